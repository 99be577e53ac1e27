/*
 * Converts a file block by block through a caller-supplied FileSystem, and reads a file name from
 * a stream. ConvertFile opens the input, makes a temporary file beside the output, streams the
 * converted text into it, then closes and renames it. Each early return leaves the tidying to the
 * Cleanup object, whose fields say what is still open or on disk.
 */
#include "FileConversion.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "OutputName.h"
#include "StatementConverter.h"

namespace strander {
namespace {

// Keeps the trailing slash, so directory and name can simply be joined: "a/b.pc" gives "a/", and
// "b.pc" gives an empty string.
std::string DirectoryOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Closes what is still open and removes the temporary file unless it was handed over.
class Cleanup {
 public:
  explicit Cleanup(FileSystem& fileSystem) : m_fileSystem(fileSystem) {}
  // Closes before removing, because Windows does not delete a file that is still open without
  // delete sharing, as the temporary one is.
  ~Cleanup() {
    if (m_input >= 0) m_fileSystem.Close(m_input);
    if (m_output >= 0) m_fileSystem.Close(m_output);
    if (!m_temporary.empty()) m_fileSystem.Remove(m_temporary);
  }
  Cleanup(const Cleanup&) = delete;
  Cleanup& operator=(const Cleanup&) = delete;

  int m_input = -1;
  int m_output = -1;
  std::string m_temporary;

 private:
  FileSystem& m_fileSystem;
};

}  // namespace

std::string Describe(const ConvertFailure& failure) {
  return "cannot " + failure.operation + " " + failure.path + ": " + failure.reason;
}

ConvertResult ConvertFile(const std::string& inputName, FileSystem& fileSystem) {
  ConvertResult result;
  // The name rule changes the file's own name only, never the directories leading to it.
  const std::string directory = DirectoryOf(inputName);
  result.outputName = directory + OutputName(std::string_view(inputName).substr(directory.size()));
  const std::string& outputName = result.outputName;
  auto fail = [&result](ConvertFailure failure) {
    result.failure = std::move(failure);
    return result;
  };

  auto Failure = [&fileSystem](std::string operation, std::string path, int error, bool badInput) {
    return ConvertFailure{std::move(operation), std::move(path), fileSystem.Reason(error), badInput};
  };

  Cleanup files(fileSystem);
  if (int error = fileSystem.OpenForReading(inputName, &files.m_input))
    return fail(Failure("open", inputName, error, true));
  // Compares the files and not their names, so a link or another spelling of the input is caught
  // too. Without this the final rename could replace the input.
  if (fileSystem.IsSameFile(files.m_input, outputName))
    return fail({"write", outputName, "it is the input file " + inputName, true});
  if (int error = fileSystem.CreateTemporary(directory, &files.m_output, &files.m_temporary))
    return fail(Failure("create", outputName, error, false));
  if (int error = fileSystem.KeepPermissions(files.m_output, outputName))
    return fail(Failure("create", outputName, error, false));

  // One input block and room for the conversion of two.
  constexpr std::size_t kOutputSize = kOpeningText.size() + 2 * StatementConverter::MaxOutput(kBlockSize);
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  std::unique_ptr<char[]> pending(new char[kOutputSize]);
  StatementConverter converter;
  char* out = converter.Start(pending.get());
  for (;;) {
    std::size_t got = 0;
    if (int error = fileSystem.Read(files.m_input, block.get(), kBlockSize, &got))
      return fail(Failure("read", inputName, error, false));
    if (got == 0) break;
    out = converter.Feed(std::string_view(block.get(), got), out);
    // Writes out unless another worst-case block still fits, so each Feed starts with room for
    // MaxOutput(kBlockSize) bytes.
    if (out + StatementConverter::MaxOutput(kBlockSize) > pending.get() + kOutputSize) {
      if (int error = fileSystem.Write(files.m_output, pending.get(), static_cast<std::size_t>(out - pending.get())))
        return fail(Failure("write", outputName, error, false));
      out = pending.get();
    }
  }
  out = converter.Finish(out);
  if (int error = fileSystem.Write(files.m_output, pending.get(), static_cast<std::size_t>(out - pending.get())))
    return fail(Failure("write", outputName, error, false));

  const int output = files.m_output;
  // Disowned before Close, so that Cleanup does not close the handle a second time if Close
  // reports an error. That error counts as a failed write, and the output is not replaced.
  files.m_output = -1;
  if (int error = fileSystem.Close(output)) return fail(Failure("write", outputName, error, false));
  if (int error = fileSystem.Rename(files.m_temporary, outputName))
    return fail(Failure("replace", outputName, error, false));
  // Cleared only after the rename has succeeded; when it fails, Cleanup still removes the
  // temporary file.
  files.m_temporary.clear();
  result.ok = true;
  return result;
}

ConvertResult ConvertFile(const std::string& inputName) { return ConvertFile(inputName, SystemFileSystem()); }

NameRead ReadFileName(std::istream& in) {
  NameRead read;
  bool sawAnything = false;
  // The wider int_type keeps the end of the stream distinct from a byte of value 0xFF.
  std::istream::int_type c;
  while ((c = in.get()) != std::istream::traits_type::eof()) {
    sawAnything = true;
    if (c == '\n') break;
    // Characters past the limit are still read, so the rest of a long line is not left in the
    // stream for the next reader.
    if (read.name.size() < kMaxNameLength) read.name.push_back(static_cast<char>(c));
  }
  if (!sawAnything) {
    read.error = "no file name given (standard input ended)";
  } else if (read.name.empty()) {
    read.error = "no file name given (empty line)";
  } else if (read.name.find('\0') != std::string::npos) {
    read.error = "the file name contains a NUL byte";
  } else {
    read.ok = true;
  }
  return read;
}

}  // namespace strander
