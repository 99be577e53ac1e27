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

std::optional<Failure> ReadDrawingFile(FileSystem& fileSystem, const std::string& path, std::string* bytes) {
  FileContent content;
  const char* step = nullptr;
  if (std::error_code error = ReadWholeFile(fileSystem, path, kMaxDrawingBytes, &content, &step)) {
    return Failure{step != nullptr ? step : "read", path,
                   error == FileError::kTooLarge ? std::string(kDrawingTooLarge) : error.message()};
  }
  *bytes = std::move(content.bytes);
  return std::nullopt;
}

std::string ImportNote(const std::string& path) { return "imported from " + paths::FileName(path); }

}  // namespace egressa::cad
