#include "converter/FileConversion.h"

#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "converter/OutputName.h"
#include "converter/StatementConverter.h"
#include "platform/Paths.h"

namespace strander {
namespace {

using egressa::EntryInfo;
using egressa::EntryKind;
using egressa::Failure;
using egressa::FileError;

std::string DirectoryOf(const std::string& path) {
  const std::string directory = egressa::paths::Parent(path);
  if (directory.empty()) return directory;
  // Keep the separator as the name had it, so the output name is the input's directory verbatim.
  return path.substr(0, path.size() - egressa::paths::FileName(path).size());
}

}  // namespace

ConvertResult ConvertFile(const std::string& inputName, egressa::FileSystem& fileSystem) {
  ConvertResult result;
  // The name rule changes the file's own name only, never the directories leading to it.
  const std::string directory = DirectoryOf(inputName);
  result.outputName = directory + OutputName(std::string_view(inputName).substr(directory.size()));
  const std::string& outputName = result.outputName;
  auto fail = [&result](Failure failure, bool badInput) {
    result.failure = std::move(failure);
    result.badInput = badInput;
    return result;
  };

  std::unique_ptr<egressa::ReadableFile> input;
  if (std::error_code error = fileSystem.OpenForReading(inputName, &input)) {
    // In the system's words (OpenFailure): on POSIX systems, where a directory opens and its
    // reading fails, a directory as the input is a failed read, a failure of the work; every
    // other failure to open is the named file's.
    Failure failure = egressa::OpenFailure(inputName, error);
    const bool badInput = failure.operation == "open";
    return fail(std::move(failure), badInput);
  }
  // What is at the output name decides whether it may be replaced at all.
  EntryInfo existing;
  if (std::error_code error = fileSystem.Examine(outputName, &existing)) {
    return fail(Failure{"create", outputName, error, {}}, false);
  }
  if (existing.kind == EntryKind::kRegularFile && existing.identity == input->Identity()) {
    return fail(Failure{"write", outputName, make_error_code(egressa::FailureCode::kSameFile),
                        "it is the input file " + inputName},
                true);
  }
  if (existing.kind == EntryKind::kRegularFile && !existing.ownedByUser) {
    return fail(Failure{"write", outputName, make_error_code(FileError::kNotOwned),
                        "it belongs to another user, so it is left as it is"},
                false);
  }
  // A new output gets the input's permission bits; an output of the user's that is replaced keeps
  // the bits its owner gave it (a private output stays private), never wider than the input's (a
  // private input does not become readable through its output). A link, a device or a FIFO under
  // the output's name is left as it is.
  egressa::OutputOptions options;
  options.permissions = input->Permissions() & 0777;
  options.keptPermissions = options.permissions;
  std::unique_ptr<egressa::WritableFile> output;
  if (std::error_code error = fileSystem.OpenOutput(outputName, options, &output)) {
    // A directory under the output's name cannot be replaced by a file.
    return fail(Failure{error == std::errc::is_a_directory ? "replace" : "create", outputName, error, {}}, false);
  }

  // One input block and room for the conversion of two.
  constexpr std::size_t kOutputSize = kOpeningText.size() + 2 * StatementConverter::MaxOutput(kBlockSize);
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  std::unique_ptr<char[]> pending(new char[kOutputSize]);
  StatementConverter converter;
  char* out = converter.Start(pending.get());
  std::uint64_t total = 0;
  for (;;) {
    std::size_t got = 0;
    if (std::error_code error = input->Read(block.get(), kBlockSize, &got)) {
      return fail(Failure{"read", inputName, error, {}}, false);
    }
    if (got == 0) break;
    total += got;
    if (total > kMaxInputBytes) return fail(egressa::TooLarge(inputName, kMaxInputBytes, kInputLimitOf), true);
    out = converter.Feed(std::string_view(block.get(), got), out);
    if (out + StatementConverter::MaxOutput(kBlockSize) > pending.get() + kOutputSize) {
      if (std::error_code error = output->Append(pending.get(), static_cast<std::size_t>(out - pending.get()))) {
        return fail(Failure{"write", outputName, error, {}}, false);
      }
      out = pending.get();
    }
  }
  out = converter.Finish(out);
  if (std::error_code error = output->Append(pending.get(), static_cast<std::size_t>(out - pending.get()))) {
    return fail(Failure{"write", outputName, error, {}}, false);
  }
  if (std::error_code error = output->Close()) return fail(Failure{"write", outputName, error, {}}, false);
  return result;
}

NameRead ReadFileName(std::istream& in) {
  NameRead read;
  bool sawAnything = false;
  std::istream::int_type c;
  std::size_t length = 0;  // characters of the line, kept or not
  std::istream::int_type previous = 0;
  while ((c = in.get()) != std::istream::traits_type::eof()) {
    sawAnything = true;
    if (c == '\n') break;
    if (read.name.size() < kMaxNameLength) read.name.push_back(static_cast<char>(c));
    ++length;
    previous = c;
  }
  // A console on Windows ends the line with CR LF: the CR is the line end, not the name's.
  if (c == '\n' && previous == '\r' && length <= kMaxNameLength) read.name.pop_back();
  const char* refused = !sawAnything                                ? "no file name given (standard input ended)"
                        : read.name.empty()                         ? "no file name given (empty line)"
                        : read.name.find('\0') != std::string::npos ? "the file name contains a NUL byte"
                                                                    : nullptr;
  if (refused != nullptr) {
    read.failure = Failure{"read", "the file name", make_error_code(egressa::FailureCode::kInvalid), refused};
  }
  return read;
}

}  // namespace strander
