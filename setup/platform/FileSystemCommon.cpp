// The parts of the file-system seam shared by every implementation: the seam's own error
// category, the temporary-name rule, the block copy that Transfer falls back to, and whole-file
// reads.
#include "platform/FileSystem.h"

#include "platform/Failure.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/Win32Text.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <vector>

namespace egressa {

namespace {

// The most that Transfer and ReadWholeFile ask for in one read.
constexpr std::size_t kBlockSize = 64 * 1024;

class FileErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  // The switch has no default, so a value without a case falls through to the general text at the
  // end.
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::kLinkRefused:
        return "is a symbolic link, which is not followed here";
      case FileError::kNotRegularFile:
#ifdef _WIN32
        return "not a regular file (a pipe, console or device is never read)";
#else
        return "not a regular file (a FIFO, device or socket is never read)";
#endif
      case FileError::kBusy:
        return "another run is writing a project in this work directory";
      case FileError::kTooLarge:
        return "file too large";
    }
    return "unknown file error";
  }
};

}  // namespace

const std::error_category& FileErrorCategory() {
  // One shared object, because std::error_category compares by address: codes from different
  // categories are never equal, even with the same value.
  static FileErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), FileErrorCategory()}; }

// Chooses the step and reason to show for a failed open. A directory gets its own wording on each
// platform: an access-denied reason on Windows, a failed "read" elsewhere.
Failure OpenFailure(const std::string& path, std::error_code error) {
  if (error == std::errc::is_a_directory) {
#ifdef _WIN32
    return Failure{"open", path, win32::SystemReason(ERROR_ACCESS_DENIED)};
#else
    return Failure{"read", path, error.message()};
#endif
  }
  return Failure{"open", path, error.message()};
}

std::string TemporaryName(const std::string& leaf) {
  // Unpredictable names: another user who may write the folder cannot plant anything under the
  // next name in advance (and OpenForWriting creates it exclusively anyway).
  static thread_local std::mt19937_64 random{[] {
    static std::atomic<std::uint64_t> streams{0};
    std::random_device device;
    const std::uint64_t time = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The stream count goes into the top 16 bits, so threads that draw the same device values at
    // the same time still get different seeds.
    return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ time ^ (++streams << 48);
  }()};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = "." + leaf + ".";
  std::uint64_t bits = random();
  // Takes ten base-36 digits, lowest first: 71 gives 'z' (35), then '1', then eight zeros. The
  // leaf "a.txt" becomes ".a.txt.", those ten characters and ".tmp".
  for (int i = 0; i < 10; ++i, bits /= 36) name += kDigits[bits % 36];
  return name + ".tmp";
}

// Copies until a read delivers nothing, so a short read does not end the loop: 100 KiB may arrive
// as 64, 36 and 0. After a failure the blocks already appended remain in the destination, and
// neither file is closed here.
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
    if (std::error_code error = destination.Append(block.data(), delivered)) {
      *failedSide = TransferSide::kDestination;
      return error;
    }
  }
}

std::error_code ReadWholeFile(FileSystem& fileSystem, const std::string& path, std::size_t limit, FileContent* content,
                              const char** failedStep) {
  const char* ignored = nullptr;
  // Bound to the caller's pointer or to a local one, so the code below can record the step without
  // testing for null.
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
    // With a limit of 100 the first read asks for 101 bytes. A file of 100 bytes leaves room for 1
    // more, which delivers nothing and ends in success; a longer file reaches 101 and is refused
    // without being read to its end.
    const std::size_t room = limit - std::min(limit, bytes.size()) + 1;  // one byte past the limit tells
    const std::size_t block = std::min(kBlockSize, room);
    const std::size_t old = bytes.size();
    bytes.resize(old + block);
    std::size_t delivered = 0;
    std::error_code error = file->Read(bytes.data() + old, block, &delivered);
    // Cuts off the part of the block that was not filled, before the error check, so that after a
    // failed read the content holds just the bytes delivered.
    bytes.resize(old + delivered);
    if (error) return error;
    if (delivered == 0) return {};
    if (bytes.size() > limit) {
      bytes.clear();
      return make_error_code(FileError::kTooLarge);
    }
  }
}

}  // namespace egressa
