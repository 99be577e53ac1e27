// The narrow file-system interface a file conversion goes through, so that tests can make any
// single operation fail. SystemFileSystem() is the real one: PosixFileSystem, or
// Win32FileSystem on Windows.
//
// Contract: every operation returns 0 on success or an error number of the file system on
// failure (errno values for the POSIX one, GetLastError() codes for the Win32 one), which
// Reason() turns into the system's message; handles are only meaningful to the file system
// that issued them. Read reports 0 bytes at end of input. Write writes all `size` bytes or
// fails. OpenForReading never blocks and opens only a regular file or a directory (whose
// reading then fails): a FIFO, device or socket gives kNotRegularFile.
#ifndef STRANDER_FILE_SYSTEM_H
#define STRANDER_FILE_SYSTEM_H

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace strander {

// The failure of OpenForReading for a FIFO, device or socket (errno values are positive).
inline constexpr int kNotRegularFile = -1;

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int OpenForReading(const std::string& path, int* handle) = 0;
  virtual int Read(int handle, char* buffer, std::size_t capacity, std::size_t* got) = 0;
  // True when `path` names the very file open as `handle` (the same file, not just the same
  // content); false when it names another file or nothing.
  virtual bool IsSameFile(int handle, const std::string& path) = 0;
  // Creates a new, empty file with a unique name in `directory` ("" is the current directory),
  // with the permissions a newly created file normally gets.
  virtual int CreateTemporary(const std::string& directory, int* handle, std::string* path) = 0;
  // Gives the file open as `handle` the permission bits of the regular file at `path`, when
  // there is one (a replaced output keeps its permissions); nothing else is success too.
  // Default: success without a change (for fakes).
  virtual int KeepPermissions(int, const std::string&) { return 0; }
  virtual int Write(int handle, const char* data, std::size_t size) = 0;
  virtual int Close(int handle) = 0;
  // Replaces `to` by `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // The system's message for an error number this file system returned (default: errno text).
  virtual std::string Reason(int error) {
    return error == kNotRegularFile ? "not a regular file (a FIFO, device or socket is never read)"
                                    : std::strerror(error);
  }
};

// The process's own file system.
FileSystem& SystemFileSystem();

#ifdef _WIN32
// Wide-character Win32 calls on UTF-8 paths; Reason() is the system's FormatMessageW text.
class Win32FileSystem final : public FileSystem {
 public:
  ~Win32FileSystem() override;
  int OpenForReading(const std::string& path, int* handle) override;
  int Read(int handle, char* buffer, std::size_t capacity, std::size_t* got) override;
  bool IsSameFile(int handle, const std::string& path) override;
  int CreateTemporary(const std::string& directory, int* handle, std::string* path) override;
  int Write(int handle, const char* data, std::size_t size) override;
  int Close(int handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int KeepPermissions(int handle, const std::string& path) override;
  int Remove(const std::string& path) override;
  std::string Reason(int error) override;

 private:
  // Handles are indexes into this table of open Win32 handles (null where closed).
  int Keep(void* handle);
  void* Lookup(int handle) const;
  std::vector<void*> m_handles;
};
#else
class PosixFileSystem final : public FileSystem {
 public:
  int OpenForReading(const std::string& path, int* handle) override;
  int Read(int handle, char* buffer, std::size_t capacity, std::size_t* got) override;
  bool IsSameFile(int handle, const std::string& path) override;
  int CreateTemporary(const std::string& directory, int* handle, std::string* path) override;
  int KeepPermissions(int handle, const std::string& path) override;
  int Write(int handle, const char* data, std::size_t size) override;
  int Close(int handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
};
#endif

}  // namespace strander

#endif  // STRANDER_FILE_SYSTEM_H
