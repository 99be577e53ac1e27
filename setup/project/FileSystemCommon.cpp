// The parts of the file-system seam shared by every implementation: the seam's own error
// category, the block copy that Transfer falls back to, and whole-file reads.
#include "project/FileSystem.h"

#include <algorithm>
#include <vector>

namespace egressa {

namespace {

// Holds what does not depend on the operating system: an error category for the seam's own
// failures, a block copy, and a bounded read of a whole file. The copy and the read work only
// through the virtual calls of the seam, so they serve a test's fake as well as a real file
// system. Both take an empty delivery without an error as the end of the file.
constexpr std::size_t kBlockSize = 64 * 1024;

class FileErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::kLinkRefused:
        return "is a symbolic link, which is not followed here";
      case FileError::kNotRegularFile:
        return "not a regular file (a FIFO, device or socket is never read)";
      case FileError::kBusy:
        return "another run is writing a project in this work directory";
      case FileError::kTooLarge:
        return "file too large";
    }
    // Reached for a number that matches no enumerator, since an error_code can carry any int.
    return "unknown file error";
  }
};

}  // namespace

// One object for the whole program, because error categories are equal only when their addresses
// are.
const std::error_category& FileErrorCategory() {
  static FileErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), FileErrorCategory()}; }

std::error_code FileSystem::Transfer(ReadableFile& source, WritableFile& destination, TransferSide* failedSide) {
  *failedSide = TransferSide::kNone;
  std::vector<char> block(kBlockSize);
  for (;;) {
    std::size_t delivered = 0;
    if (std::error_code error = source.Read(block.data(), block.size(), &delivered)) {
      *failedSide = TransferSide::kSource;
      return error;
    }
    if (delivered == 0) return {};
    // Passes on just the delivered bytes; the rest of the block may hold older data. What was
    // appended before an error stays in the destination.
    if (std::error_code error = destination.Append(block.data(), delivered)) {
      *failedSide = TransferSide::kDestination;
      return error;
    }
  }
}

std::error_code ReadWholeFile(FileSystem& fileSystem, const std::string& path, std::size_t limit,
                              FileContent* content, const char** failedStep) {
  const char* ignored = nullptr;
  // Lets the code below set the step without testing for null. The names are literals, and after
  // success "read" remains, so the value matters only with an error.
  const char*& step = failedStep != nullptr ? *failedStep : ignored;
  step = "open";
  content->bytes.clear();
  content->permissions = kNewFilePermissions;
  std::unique_ptr<ReadableFile> file;
  if (std::error_code error = fileSystem.OpenForReading(path, &file)) return error;
  step = "read";
  content->permissions = file->Permissions();
  std::string& bytes = content->bytes;
  for (;;) {
    // With a limit of 100000 the second pass has room for 100000 - 65536 + 1 = 34465 bytes.
    // Filling it proves the file too large, while a file of exactly 100000 bytes passes.
    const std::size_t room = limit - std::min(limit, bytes.size()) + 1;  // one byte past the limit tells
    const std::size_t block = std::min(kBlockSize, room);
    const std::size_t old = bytes.size();
    bytes.resize(old + block);
    std::size_t delivered = 0;
    std::error_code error = file->Read(bytes.data() + old, block, &delivered);
    // Trimmed before the error test, so after a failed read `content` holds only bytes that were
    // delivered.
    bytes.resize(old + delivered);
    if (error) return error;
    if (delivered == 0) return {};
    if (bytes.size() > limit) {
      // An oversized file leaves no partial content behind, unlike a read error.
      bytes.clear();
      return make_error_code(FileError::kTooLarge);
    }
  }
}

}  // namespace egressa
