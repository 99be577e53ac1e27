// Helpers for tests that reach the disk: a fresh temporary directory removed with everything
// in it (even what a test made unwritable), whole-file reads and writes, and taking write
// permission away from a path, even for root.
// On Windows a file is made unwritable by its read-only attribute; a directory cannot be.
// PutFile and GetFile go through a file system of the seam, so they take paths of any length
// on every platform (the C++ library's own file calls stop at 260 characters on Windows).
#pragma once

#ifdef _WIN32
#include <random>

#include "platform/Win32Text.h"
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace testing_support {

namespace fs = std::filesystem;

#ifdef _WIN32

// The read-only attribute stops writes to a file; on a directory it stops nothing. (Under wine
// run as root the attribute is a mode bit that root ignores: false then too.)
inline bool MakeUnwritable(const fs::path& path) {
  if (fs::is_directory(path)) return false;
  std::error_code error;
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, error);
  if (error) return false;
  std::FILE* probe = _wfopen(path.wstring().c_str(), L"r+b");
  if (probe == nullptr) return true;
  std::fclose(probe);
  return false;
}

// The system's own words for a file that does not exist and for a directory opened as a file.
inline std::string MissingFileReason() { return win32::SystemReason(2 /* ERROR_FILE_NOT_FOUND */); }
inline std::string DirectoryAsFileReason() { return win32::SystemReason(5 /* ERROR_ACCESS_DENIED */); }

inline void MakeWritable(const fs::path& path) {
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
}

// Moves every folder below `root` up to the level just below it, a level at a time, so that no
// path stays longer than the C++ library's calls reach on Windows (260 characters; tests make
// deeper folders through the file-system seam). Every path it uses is at most two levels below
// `root`.
inline void BringFoldersUp(const fs::path& root) {
  std::error_code ignored;  // a folder that cannot be listed is left where it is
  for (int round = 0; round < 64; ++round) {
    std::vector<fs::path> deeper;
    for (const auto& child : fs::directory_iterator(root, ignored)) {
      if (!child.is_directory(ignored)) continue;
      for (const auto& grandchild : fs::directory_iterator(child.path(), ignored)) {
        if (grandchild.is_directory(ignored)) deeper.push_back(grandchild.path());
      }
    }
    std::size_t moved = 0;
    for (std::size_t i = 0; i < deeper.size(); ++i) {
      std::error_code error;
      fs::rename(deeper[i], root / ("up-" + std::to_string(round) + "-" + std::to_string(i)), error);
      if (!error) ++moved;
    }
    if (moved == 0) return;  // nothing deeper, or nothing that can move
  }
}

inline std::string MakeTemporaryDirectory(const std::string& stem) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / (stem + "-" + std::to_string(random() % 1000000000));
    std::error_code error;
    if (fs::create_directory(candidate, error)) return candidate.string();
    if (error) std::abort();
  }
}

#else

// Sets or clears the immutable attribute (which stops even root from writing); false when the
// file system does not support it.
inline bool SetImmutable(const fs::path& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Takes away write permission from a file or directory: by mode bits for an ordinary user,
// by the immutable attribute for root (whom mode bits do not stop). False when impossible.
inline bool MakeUnwritable(const fs::path& path) {
  if (::geteuid() != 0) return ::chmod(path.c_str(), fs::is_directory(path) ? 0555 : 0444) == 0;
  return SetImmutable(path, true);
}

// Only files and folders themselves: a link is never followed (a test's link to /dev/null must not
// change /dev/null), and a device, FIFO or socket needs no write permission to go.
inline void MakeWritable(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return;
  if (::geteuid() == 0) SetImmutable(path, false);
  ::chmod(path.c_str(), S_ISDIR(st.st_mode) ? 0755 : 0644);
}

inline std::string MissingFileReason() { return "No such file or directory"; }
inline std::string DirectoryAsFileReason() { return "Is a directory"; }

inline std::string MakeTemporaryDirectory(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) std::abort();
  return buffer.data();
}

#endif

// A fresh directory below the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  explicit TempDir(const std::string& stem = "egressa-test") : m_path(MakeTemporaryDirectory(stem)) {}
  ~TempDir() {
    std::error_code ignored;
#ifdef _WIN32
    BringFoldersUp(m_path);
#endif
    // Give back write permission a test may have taken away, so everything can go.
    MakeWritable(m_path);
    for (auto it = fs::recursive_directory_iterator(m_path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      MakeWritable(it->path());
    }
    fs::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }
  std::string str() const { return m_path.string(); }

 private:
  fs::path m_path;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Writes `bytes` to `path` ('/' or native separators) through `fileSystem`, creating the folders
// on the way when the path is relative (below the file system's root); fails the test when it
// cannot.
inline void PutFile(egressa::FileSystem& fileSystem, const std::string& path, const std::string& bytes) {
  const std::string native = egressa::paths::Native(path);
  for (std::size_t slash = egressa::paths::IsAbsolute(native) ? std::string::npos
                                                              : native.find(egressa::paths::kSeparator);
       slash != std::string::npos; slash = native.find(egressa::paths::kSeparator, slash + 1)) {
    ASSERT_FALSE(fileSystem.CreateDirectory(native.substr(0, slash))) << native.substr(0, slash);
  }
  std::unique_ptr<egressa::WritableFile> out;
  ASSERT_FALSE(fileSystem.OpenForWriting(native, egressa::kNewFilePermissions, &out)) << native;
  ASSERT_FALSE(out->Append(bytes.data(), bytes.size())) << native;
  ASSERT_FALSE(out->Close()) << native;
}

// The bytes of the file at `path` below the root of `fileSystem`; "<unreadable: REASON>" when it
// cannot be read.
inline std::string GetFile(egressa::FileSystem& fileSystem, const std::string& path) {
  egressa::FileContent content;
  if (const egressa::Failure failed =
          egressa::ReadWholeFile(fileSystem, egressa::paths::Native(path), 1u << 30, &content)) {
    return "<unreadable: " + failed.Reason() + ">";
  }
  return content.bytes;
}

}  // namespace testing_support
