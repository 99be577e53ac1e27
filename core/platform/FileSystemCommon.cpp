// The parts of the file-system seam shared by every implementation: the seam's own error
// category, the temporary-name rule, the block copy that Transfer falls back to, and whole-file
// reads and writes, and whether two paths name one file.
#include "platform/FileSystem.h"

#include "platform/Failure.h"
#include "platform/Paths.h"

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

constexpr std::size_t kBlockSize = 64 * 1024;

class FileErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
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
      case FileError::kNotOwned:
        return "it belongs to another user";
      case FileError::kNotReplaced:
#ifdef _WIN32
        return "not a file on a disk (a device or a pipe), so it is not replaced by one: name a file instead";
#else
        return "not a regular file (a device, FIFO or socket), so it is not replaced by one: name a regular file "
               "instead";
#endif
      case FileError::kLinkNotReplaced:
        return "is a symbolic link, which is not replaced by a file nor written through: name the file itself";
      case FileError::kNoReader:
        return "a FIFO that no process is reading, so nothing was written to it: start its reader first";
    }
    return "unknown file error";
  }
};

}  // namespace

const std::error_category& FileErrorCategory() {
  static FileErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), FileErrorCategory()}; }

std::string TemporaryName(const std::string& leaf) {
  // Unpredictable names: another user who may write the folder cannot plant anything under the
  // next name in advance (and OpenForWriting creates it exclusively anyway).
  static thread_local std::mt19937_64 random{[] {
    static std::atomic<std::uint64_t> streams{0};
    std::random_device device;
    const std::uint64_t time = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ time ^ (++streams << 48);
  }()};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = "." + leaf + ".";
  std::uint64_t bits = random();
  for (int i = 0; i < 10; ++i, bits /= 36) name += kDigits[bits % 36];
  return name + ".tmp";
}

bool IsTemporaryOf(const std::string& name, const std::string& leaf) {
  // "." leaf "." ten of [0-9a-z] ".tmp", then maybe ".old".
  const std::string head = "." + leaf + ".";
  std::string rest = name;
  if (rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".old") == 0) rest.resize(rest.size() - 4);
  if (rest.size() != head.size() + 10 + 4 || rest.compare(0, head.size(), head) != 0 ||
      rest.compare(rest.size() - 4, 4, ".tmp") != 0) {
    return false;
  }
  for (std::size_t i = head.size(); i < head.size() + 10; ++i) {
    const char c = rest[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::error_code FileSystem::Transfer(ReadableFile& source, WritableFile& destination, std::uint64_t limit,
                                     TransferSide* failedSide) {
  *failedSide = TransferSide::kNone;
  std::vector<char> block(kBlockSize);
  std::uint64_t moved = 0;
  for (;;) {
    std::size_t delivered = 0;
    // One byte past the limit tells a source that is too large, however it reported its size.
    const std::uint64_t room = limit - std::min(limit, moved) + 1;
    if (std::error_code error = source.Read(
            block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), room)), &delivered)) {
      *failedSide = TransferSide::kSource;
      return error;
    }
    if (delivered == 0) return {};
    moved += delivered;
    if (moved > limit) {
      *failedSide = TransferSide::kSource;
      return make_error_code(FileError::kTooLarge);
    }
    if (std::error_code error = destination.Append(block.data(), delivered)) {
      *failedSide = TransferSide::kDestination;
      return error;
    }
  }
}

Failure ReadWholeFile(FileSystem& fileSystem, const std::string& path, std::size_t limit, FileContent* content,
                      std::string_view limitOf) {
  content->bytes.clear();
  content->permissions = kNewFilePermissions;
  std::unique_ptr<ReadableFile> file;
  if (std::error_code error = fileSystem.OpenForReading(path, &file)) return Failure{"open", path, error, {}};
  content->permissions = file->Permissions();
  std::string& bytes = content->bytes;
  // A file that says it is too long is refused before any of it is read; one that says its size is read into a
  // buffer of that size at once (no doubling on the way). The limit is still counted while reading, whatever
  // size the system reported.
  const std::uint64_t reported = file->Size();
  if (reported > limit) return TooLarge(path, limit, limitOf);
  if (reported > 0) bytes.reserve(static_cast<std::size_t>(reported) + 1);
  for (;;) {
    const std::size_t room = limit - std::min(limit, bytes.size()) + 1;  // one byte past the limit tells
    const std::size_t block = std::min(kBlockSize, room);
    const std::size_t old = bytes.size();
    bytes.resize(old + block);
    std::size_t delivered = 0;
    std::error_code error = file->Read(bytes.data() + old, block, &delivered);
    bytes.resize(old + delivered);
    if (error) return Failure{"read", path, error, {}};
    if (delivered == 0) return Failure{};
    if (bytes.size() > limit) {
      bytes.clear();
      return TooLarge(path, limit, limitOf);
    }
  }
}

Failure WriteWholeFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes,
                       std::uint32_t permissions) {
  std::unique_ptr<WritableFile> file;
  if (std::error_code error = fileSystem.OpenForWriting(path, permissions, &file)) {
    return Failure{"create", path, error, {}};
  }
  if (std::error_code error = file->Append(bytes.data(), bytes.size())) return Failure{"write", path, error, {}};
  if (std::error_code error = file->Close()) return Failure{"write", path, error, {}};
  return Failure{};
}

Failure WriteOutputFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes,
                        const OutputOptions& options, bool* wroteThrough) {
  if (wroteThrough != nullptr) *wroteThrough = false;
  std::unique_ptr<WritableFile> file;
  if (std::error_code error = fileSystem.OpenOutput(path, options, &file)) return Failure{"create", path, error, {}};
  if (wroteThrough != nullptr) *wroteThrough = file->WritesThrough();
  if (std::error_code error = file->Append(bytes.data(), bytes.size())) return Failure{"write", path, error, {}};
  if (std::error_code error = file->Close()) return Failure{"write", path, error, {}};
  return Failure{};
}

bool NamesSameFile(FileSystem& fileSystem, const std::string& a, const std::string& b) {
  if (paths::Absolute(a, fileSystem.Root()) == paths::Absolute(b, fileSystem.Root())) return true;
  EntryInfo first, second;
  return !fileSystem.Examine(a, &first) && !fileSystem.Examine(b, &second) && first.kind == EntryKind::kRegularFile &&
         second.kind == EntryKind::kRegularFile && first.identity == second.identity;
}

}  // namespace egressa
