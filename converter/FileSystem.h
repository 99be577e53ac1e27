// The narrow file-system interface a file conversion goes through, so that tests can make any
// single operation fail. PosixFileSystem is the real one.
//
// Contract: every operation returns 0 on success or an errno value on failure; handles are
// only meaningful to the file system that issued them. Read reports 0 bytes at end of input.
// Write writes all `size` bytes or fails. OpenForReading never blocks and opens only a regular
// file or a directory (whose reading then fails): a FIFO, device or socket gives kNotRegularFile.
#ifndef STRANDER_FILE_SYSTEM_H
#define STRANDER_FILE_SYSTEM_H

#include <cstddef>
#include <string>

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
  virtual int KeepPermissions(int handle, const std::string& path);
  virtual int Write(int handle, const char* data, std::size_t size) = 0;
  virtual int Close(int handle) = 0;
  // Replaces `to` by `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
};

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

}  // namespace strander

#endif  // STRANDER_FILE_SYSTEM_H
