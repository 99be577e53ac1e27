// The narrow file-system seam of the project writer.
//
// The writer reaches the disk only through a FileSystem: changing the current directory,
// creating one directory level, creating or replacing a file for writing, opening a file for
// reading, and the block reads, writes and closes on those files. Every call reports failure
// as a std::error_code (never an exception), so tests can substitute a fake that fails any
// chosen operation. RealFileSystem() is the process's own file system (POSIX calls).
//
// Contract of the operations:
//  - CreateDirectory creates one level; a directory that already exists is success.
//  - OpenForWriting creates the file or opens an existing one whose content is replaced:
//    once the file is closed it holds exactly the bytes appended, nothing of the old content.
//    (The real file system writes over the old blocks and cuts the file to length at Close,
//    which spares re-runs freeing and reallocating every block.)
//  - OpenForReading never creates anything.
//  - Read delivers up to `capacity` bytes; *delivered == 0 with no error means end of file.
//  - Append writes all `size` bytes or reports why not.
//  - Close releases the file; an error from it means data may not have reached the disk.
//    A file that is destroyed without Close is closed silently.
//  - SameFile tells whether two paths name one existing file (false when either is missing).
//  - Transfer moves everything left in `source` to the end of `destination` in blocks
//    (the real file system may use the kernel's copy call); `failedSide` tells which
//    file the error belongs to.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

namespace egressa {

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) = 0;
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual std::error_code Append(const char* data, std::size_t size) = 0;
  virtual std::error_code Close() = 0;
};

enum class TransferSide { kNone, kSource, kDestination };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::error_code ChangeDirectory(const std::string& path) = 0;
  virtual std::error_code CreateDirectory(const std::string& path) = 0;
  virtual std::error_code OpenForWriting(const std::string& path, std::unique_ptr<WritableFile>* file) = 0;
  virtual std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;
  // Default: false (a fake that does not override it never sees two paths as one file).
  virtual bool SameFile(const std::string& first, const std::string& second);

  // Default: a loop of 64 KiB Read and Append calls.
  virtual std::error_code Transfer(ReadableFile& source, WritableFile& destination, TransferSide* failedSide);
};

// The process's file system. Thread-compatible; holds no state of its own.
FileSystem& RealFileSystem();

}  // namespace egressa
