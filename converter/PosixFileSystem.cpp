/*
 * Carries out file operations directly on POSIX descriptors, with the descriptor itself serving as
 * the handle and failures mostly coming back as the errno value just set. The class keeps no state
 * between calls, so what links them is the handle and the path CreateTemporary hands out. That
 * file can be given permissions and written only until Close, after which Rename puts it in place
 * or Remove discards it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FileSystem.h"

namespace strander {

int PosixFileSystem::OpenForReading(const std::string& path, int* handle) {
  // O_NONBLOCK: a FIFO without a writer would otherwise hold the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  // A directory opens (reading it then fails with its own reason); a FIFO, device or socket does not.
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return kNotRegularFile;
  }
  // Only the open needed O_NONBLOCK. The current flags are fetched first so that clearing this one
  // leaves the others set.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *handle = fd;
  return 0;
}

int PosixFileSystem::KeepPermissions(int handle, const std::string& path) {
  struct stat existing {};
  // lstat does not follow a symbolic link, so a link at the path counts as nothing to keep.
  if (::lstat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return 0;
  return ::fchmod(handle, existing.st_mode & 07777) == 0 ? 0 : errno;
}

int PosixFileSystem::Read(int handle, char* buffer, std::size_t capacity, std::size_t* got) {
  for (;;) {
    const ssize_t n = ::read(handle, buffer, capacity);
    if (n >= 0) {
      *got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

bool PosixFileSystem::IsSameFile(int handle, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(handle, &opened) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int PosixFileSystem::CreateTemporary(const std::string& directory, int* handle, std::string* path) {
  // No separator is added: "out/" gives "out/.strander-XXXXXX", so a non-empty directory must end
  // in its slash.
  std::string pattern = directory + ".strander-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // mkostemp makes the file private; give it what a plain create would have given.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // fchmod ignores the mask, so it is applied here: a mask of 022 gives 0644.
  if (::fchmod(fd, 0666 & ~mask) != 0) {
    // Saved first, because close and unlink may overwrite errno.
    const int error = errno;
    ::close(fd);
    ::unlink(buffer.data());
    return error;
  }
  *handle = fd;
  *path = buffer.data();
  return 0;
}

int PosixFileSystem::Write(int handle, const char* data, std::size_t size) {
  while (size > 0) {
    // write may accept fewer bytes than asked, so the loop resumes after those taken.
    const ssize_t n = ::write(handle, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress: give up rather than spin
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFileSystem::Close(int handle) { return ::close(handle) == 0 ? 0 : errno; }

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace strander
