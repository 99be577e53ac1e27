// POSIX implementation of the file-system seam, and the block copy shared by all of them.
#include "project/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace egressa {

namespace {

// Implements the file-system seam with POSIX calls and turns errno into std::error_code.
// PosixFileSystem opens files and hands out objects that own their descriptors. A writable file is
// opened without truncation and counts what is written, and the count becomes the file's length at
// close, so each byte sent to the descriptor has to be counted. Transfer tries the kernel's copy
// on Linux when both files are of the types defined here, and otherwise runs the block loop
// through Read and Append.
constexpr std::size_t kBlockSize = 64 * 1024;

// Reads errno, so it must come before any other call that could change it.
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

class PosixReadableFile final : public ReadableFile {
 public:
  explicit PosixReadableFile(int fd) : m_fd(fd) {}
  ~PosixReadableFile() override { ::close(m_fd); }
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    *delivered = 0;
    for (;;) {
      ssize_t n = ::read(m_fd, buffer, capacity);
      if (n >= 0) {
        *delivered = static_cast<std::size_t>(n);
        return {};
      }
      // A signal that arrives before any data is no failure; the read is simply repeated.
      if (errno != EINTR) return LastError();
    }
  }
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// Writes from the start of the file over whatever it held and cuts it to the written length
// when it is closed (or destroyed), so the result is the same as truncating first.
class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : m_fd(fd) {}
  // The path for a file dropped without Close: it is still cut to length, but errors are lost.
  ~PosixWritableFile() override {
    if (m_fd >= 0) {
      (void)::ftruncate(m_fd, m_written);
      ::close(m_fd);
    }
  }
  std::error_code Append(const char* data, std::size_t size) override {
    if (m_fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    while (size > 0) {
      // A write may take only part of the data: if 40000 of 65536 bytes go out, the next pass
      // sends the other 25536. Bytes written before an error stay counted and so stay in the file.
      ssize_t n = ::write(m_fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      data += n;
      size -= static_cast<std::size_t>(n);
      m_written += n;
    }
    return {};
  }
  std::error_code Close() override {
    if (m_fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    int fd = m_fd;
    // Cleared before anything can fail, so neither the destructor nor a second Close touches a
    // descriptor number that may since have been reused.
    m_fd = -1;
    std::error_code error;
    if (::ftruncate(fd, m_written) != 0) error = LastError();
    // An interrupted close is not reported, and a failed truncation takes precedence as the first
    // error.
    if (::close(fd) != 0 && errno != EINTR && !error) error = LastError();
    return error;
  }
  int fd() const { return m_fd; }
  // For bytes that reached the descriptor without Append. Uncounted, they would be cut off at
  // close.
  void Wrote(off_t bytes) { m_written += bytes; }

 private:
  int m_fd;
  off_t m_written = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::error_code ChangeDirectory(const std::string& path) override {
    if (::chdir(path.c_str()) != 0) return LastError();
    return {};
  }
  std::error_code CreateDirectory(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    // Saved because stat may overwrite errno.
    int error = errno;
    struct stat st;
    // EEXIST is also the answer when a plain file has the name, and that stays an error. stat
    // follows links, so a link to a directory counts as success.
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return std::error_code(error, std::generic_category());
  }
  std::error_code OpenForWriting(const std::string& path, std::unique_ptr<WritableFile>* file) override {
    file->reset();
    int fd;
    do {
      // There is no O_TRUNC: the old content stays until the file is closed and cut to the written
      // length.
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    *file = std::make_unique<PosixWritableFile>(fd);
    return {};
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    file->reset();
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    struct stat st;
    // A directory can be opened read-only, so it is refused here instead of at the first read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return std::make_error_code(std::errc::is_a_directory);
    }
    *file = std::make_unique<PosixReadableFile>(fd);
    return {};
  }
  bool SameFile(const std::string& first, const std::string& second) override {
    struct stat a;
    struct stat b;
    // Device and inode together identify a file, so hard links, and a symbolic link and its
    // target, count as the same.
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
  }
  std::error_code Transfer(ReadableFile& source, WritableFile& destination, TransferSide* failedSide) override;
};

#if defined(__linux__)
// In-kernel copy between two plain files; falls back to the block loop for anything else
// (the first call tells: EXDEV, EINVAL, ENOSYS, ... before a single byte moved).
bool KernelCopy(int in, PosixWritableFile& out, std::error_code* error, TransferSide* failedSide) {
  // A true result means the copy is settled, with the outcome in `error`; false means no byte
  // moved and the caller may start the block loop.
  bool movedAny = false;
  for (;;) {
    // Null offsets make the kernel use and advance the files' own positions, so the data lands
    // after earlier appends. One call asks for at most 1 GiB.
    ssize_t n = ::copy_file_range(in, nullptr, out.fd(), nullptr, 1 << 30, 0);
    if (n > 0) {
      out.Wrote(n);
      movedAny = true;
      continue;
    }
    if (n == 0) {
      *error = {};
      return true;
    }
    if (errno == EINTR) continue;
    // Falling back is possible only while both positions are where they started.
    if (!movedAny) return false;  // let the block loop try (and report) instead
    *error = LastError();
    *failedSide = TransferSide::kDestination;
    return true;
  }
}
#endif

std::error_code PosixFileSystem::Transfer(ReadableFile& source, WritableFile& destination,
                                          TransferSide* failedSide) {
#if defined(__linux__)
  // The interface allows other implementations, which have no descriptor to give the kernel. A
  // closed destination is left to the block loop, where Append reports it.
  auto* in = dynamic_cast<PosixReadableFile*>(&source);
  auto* out = dynamic_cast<PosixWritableFile*>(&destination);
  if (in != nullptr && out != nullptr && out->fd() >= 0) {
    std::error_code error;
    *failedSide = TransferSide::kNone;
    if (KernelCopy(in->fd(), *out, &error, failedSide)) return error;
  }
#endif
  // The qualified name calls the base version directly; a virtual call would come back here
  // forever.
  return FileSystem::Transfer(source, destination, failedSide);
}

}  // namespace

std::error_code FileSystem::Transfer(ReadableFile& source, WritableFile& destination, TransferSide* failedSide) {
  *failedSide = TransferSide::kNone;
  std::vector<char> block(kBlockSize);
  for (;;) {
    std::size_t delivered = 0;
    if (std::error_code error = source.Read(block.data(), block.size(), &delivered)) {
      *failedSide = TransferSide::kSource;
      return error;
    }
    // Only an empty delivery ends the loop, so short reads are fine: 150000 bytes may go as 65536,
    // 65536 and 18928.
    if (delivered == 0) return {};
    if (std::error_code error = destination.Append(block.data(), delivered)) {
      *failedSide = TransferSide::kDestination;
      return error;
    }
  }
}

bool FileSystem::SameFile(const std::string&, const std::string&) { return false; }

// Built on first use and kept until the program exits; callers must not delete it.
FileSystem& RealFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace egressa
