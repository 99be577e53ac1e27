/*
 * Tells drawing files by their extension, reads one whole within the size limit, and words the
 * originator note.
 */
#include "cad/DrawingFile.h"

#include <cctype>
#include <system_error>
#include <utility>

#include "platform/Paths.h"

namespace egressa::cad {

bool IsDrawingPath(const std::string& path) {
  std::string extension = paths::Extension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".dxf";
}

Failure ReadDrawingFile(FileSystem& fileSystem, const std::string& path, std::string* bytes) {
  FileContent content;
  // `bytes` is assigned only after a successful read, so on failure the caller's string is left as
  // it was.
  if (Failure failed = ReadWholeFile(fileSystem, path, kMaxDrawingBytes, &content, kDrawingLimitOf)) return failed;
  *bytes = std::move(content.bytes);
  return Failure{};
}

std::string ImportNote(const std::string& path) { return "imported from " + paths::FileName(path); }

}  // namespace egressa::cad
