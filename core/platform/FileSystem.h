// The one file-system seam of Egressa and Strander: every byte the programs read from or write
// to the disk goes through a FileSystem, so tests can substitute a fake that fails any chosen
// operation.
//
// A FileSystem is rooted at a folder, given as an absolute path when it is opened
// (OpenFileSystem). It resolves every relative path below that folder itself (POSIX: openat
// from a descriptor of the folder held open; Windows: the folder's full path put in front, in
// the \\?\ form when long, with the folder held open so it cannot be renamed meanwhile). The
// process's current directory plays no part anywhere; absolute paths are taken as they are.
// Every call reports failure as a std::error_code, never as an exception.
//
// Paths given to the writing calls of the project's own tree (LockRun, CreateDirectory,
// OpenForWriting) never pass through a symbolic link (or, on Windows, any reparse point) planted
// by someone else (OpenOutput, for files the user names, has a rule of its own, below):
//  - every directory named before the last component is entered without following a link,
//    except the first component, which may be a link only when it belongs to the user
//    running the program (the rule the kernel applies in sticky directories);
//  - a link met anywhere else gives FileError::kLinkRefused and nothing is written.
// The reading calls follow links: their paths are the user's choice.
//
// Contract of the operations:
//  - Root() is the absolute path the file system was opened at; RootPath() asks the system where
//    the folder held open is now (the same text while it has not been moved or renamed).
//  - LockRun takes the exclusive run lock of the root folder without waiting: an advisory lock
//    on the lock file `name`, created if missing (owner-only permissions), and opened for
//    writing, so only someone who may write it can take it. When another process holds it the
//    call fails at once with FileError::kBusy; a lock file of another user is refused
//    (FileError::kNotOwned: Examine names the owner), and so is one that cannot be opened for
//    writing (read-only, a folder, a read-only file system). After locking, the name is checked
//    to still name the file locked (else the lock is taken again, a bounded number of times).
//    The lock lasts as long as the returned object; the system releases it when the process
//    dies. RunLock::StillHeld tells whether the name still names the locked file (a lock file
//    deleted or replaced during the run no longer keeps a second run out).
//  - CreateDirectory creates one level; a directory that already exists is success, a link
//    there is refused (see above), even one that points at a directory, unless it is the
//    first component and belongs to the user.
//  - OpenForWriting starts a new file that will take the name `path`: the bytes go to a
//    temporary file in the same directory (TemporaryName), created with `permissions` (POSIX
//    bits, less the process's file-creation mask; on Windows only the owner-write bit matters,
//    as the read-only attribute) and nothing at `path` changes yet. An existing regular file at
//    `path` that the caller may not write is left alone (the call fails, as writing in place
//    would); a directory there fails too (is_a_directory). Any other entry (a file, a link, a
//    FIFO) is replaced at Close, never opened or followed.
//  - OpenOutput starts a file the user named (an output on a command line, a file chosen in the
//    dialog, a copy made beside one) by OpenForWriting's rules, with these differences:
//     - directories above the last component may be reached through symbolic links (any
//       reparse point on Windows) that belong to the user or to root, and through other users'
//       links in folders without the sticky bit (the kernel's protected-links rule); another
//       user's link in a sticky folder such as /tmp gives kLinkRefused. On Windows a reparse
//       point is followed when it belongs to the user or to the administrators or the system.
//     - a regular file of the user's own that is replaced passes on exactly its permission bits
//       that are in `options.keptPermissions` (the file-creation mask plays no part); a new file,
//       or one of another user, gets `options.permissions` less the mask.
//     - the last component is never replaced when it is a symbolic link (kLinkNotReplaced), a
//       device, a FIFO or a socket (kNotReplaced). With `options.writeThrough` a device or a FIFO
//       is opened as it is and the bytes go straight to it (a FIFO that no process reads gives
//       kNoReader at once, never a wait); so does a link that belongs to the user or root (or
//       lies outside sticky folders) when it leads to a device, a FIFO, or a file that is the
//       process's own standard output or error (written at its end, as the stream's own writes
//       are): `-o /dev/stdout`. A socket is never written.
//     - with `options.exclusive` the name must be free: any entry there (a dangling link too)
//       gives file_exists, at the open and again at Close, which puts the file in place only
//       while the name is still free (a rename or link that refuses to replace) and otherwise
//       fails with file_exists and removes its temporary file.
//    WritableFile::WritesThrough tells a file written through from one put in place at Close.
//  - WritableFile::Append writes all `size` bytes or reports why not.
//  - WritableFile::Close makes the bytes durable and puts the file in place of `path` in one
//    step (rename; on Windows the replace call): a reader, a crash or a second writer only
//    ever sees the old file or the new one, and hard links to the old file keep its bytes.
//    When Close fails, or a WritableFile is destroyed without Close, the temporary file is
//    removed and `path` keeps what it held. A file written through has no temporary file: its
//    bytes went out as they were appended, and Close only closes it.
//  - OpenForReading opens an existing regular file without ever blocking (a FIFO or a device
//    is not opened for real: FileError::kNotRegularFile; a directory: is_a_directory; a file of
//    the kernel's /proc or /sys, whose reading may never end: FileError::kNotRegularFile). It
//    never creates anything. With LinkPolicy::kOwnOrRoot a symbolic link as the last component
//    is followed only when it belongs to the user running the program or to root, the rule the
//    kernel applies to links in shared folders (FileError::kLinkRefused otherwise).
//  - ReadableFile::Read delivers up to `capacity` bytes; *delivered == 0 with no error means
//    end of file. ReadableFile::Permissions gives the file's POSIX permission bits (0777
//    mask; Windows maps its read-only attribute), which copies pass to OpenForWriting so a
//    private source stays private. ReadableFile::Size gives the file's size when it was opened
//    (0 when not known), so a reader can refuse a file too large for it before reading a byte;
//    it is a hint, never a promise: the reader still stops at its own limit.
//    ReadableFile::Identity tells which file it is (device and file number).
//  - Examine tells what `path` names, following links: nothing (kNone, no error), a
//    directory, a regular file or something else, with its identity, permission bits and
//    whether it belongs to the user running the program. A path that cannot be examined (a
//    component is not a directory, no permission) is an error.
//  - Transfer moves everything left in `source` to the end of `destination` in blocks
//    (the real file system may use the kernel's copy call), at most `limit` bytes: a source
//    with more gives FileError::kTooLarge (on the source side) after moving no more than
//    limit + 1 bytes, whatever size the system reported. `failedSide` tells which file the
//    error belongs to.
//  - RemoveStaleTemporaries removes, from the folder of `path`, the temporary files that
//    writing `path` leaves behind when a run is killed (TemporaryName's names for its last
//    component); nothing else, and no link is followed. Missing folders are no error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/Failure.h"

namespace egressa {

// Failures of the seam that have no system error number of their own.
enum class FileError {
  kLinkRefused = 1,  // a symbolic link where the writer may not follow one
  kNotRegularFile,   // a FIFO, device or socket where a file's bytes are expected
  kBusy,             // another run holds the work directory's lock
  kTooLarge,         // a file beyond the size its reader accepts
  kNotOwned,         // a lock file that belongs to another user
  kNotReplaced,      // a device, FIFO or socket where an output was named: never replaced by a file
  kLinkNotReplaced,  // a symbolic link where an output was named: never replaced, nor written through
  kNoReader,         // a FIFO written through that no process reads
};
const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

}  // namespace egressa

template <>
struct std::is_error_code_enum<egressa::FileError> : std::true_type {};

namespace egressa {

// Permission bits of a newly generated file (before the file-creation mask).
constexpr std::uint32_t kNewFilePermissions = 0666;

// Which file an open file or a path is: equal identities are the same file (hard links and
// symbolic links to one file included).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) = 0;
  // Default: kNewFilePermissions (a fake that does not override it reads like a new file).
  virtual std::uint32_t Permissions() const { return kNewFilePermissions; }
  // Default: 0, not known (a fake that does not override it gives no size).
  virtual std::uint64_t Size() const { return 0; }
  // Default: no identity (all zero), equal to no real file's.
  virtual FileIdentity Identity() const { return {}; }
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual std::error_code Append(const char* data, std::size_t size) = 0;
  virtual std::error_code Close() = 0;
  // Default: no, the file is put in place at Close.
  virtual bool WritesThrough() const { return false; }
};

// Held for as long as a run owns its work directory.
class RunLock {
 public:
  virtual ~RunLock() = default;
  // Whether the lock file's name still names the file locked. Default: yes (fakes).
  virtual bool StillHeld() const { return true; }
};

enum class TransferSide { kNone, kSource, kDestination };

enum class EntryKind { kNone, kDirectory, kRegularFile, kOther };

// Which links the reading of a path's last component follows (see OpenForReading).
enum class LinkPolicy { kFollow, kOwnOrRoot };

// How OpenOutput treats what it finds at the path it is given (see the contract).
struct OutputOptions {
  std::uint32_t permissions = kNewFilePermissions;  // of a new file, less the file-creation mask
  std::uint32_t keptPermissions = 0777;             // of a replaced file of the user's, kept exactly
  bool exclusive = false;                           // the name must be free, up to the moment it is taken
  bool writeThrough = false;                        // a device or FIFO named (`-o /dev/stdout`) is written to
};

// What Examine finds at a path.
struct EntryInfo {
  EntryKind kind = EntryKind::kNone;
  FileIdentity identity;
  std::uint32_t permissions = 0;  // POSIX bits (0777 mask); Windows maps its read-only attribute
  bool ownedByUser = false;       // it belongs to the user running the program
  std::string owner;              // the owner's name as the system gives it (its number when it has none)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual const std::string& Root() const = 0;
  virtual std::error_code RootPath(std::string* path) = 0;
  virtual std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) = 0;
  virtual std::error_code CreateDirectory(const std::string& path) = 0;
  virtual std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                         std::unique_ptr<WritableFile>* file) = 0;
  virtual std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                                     std::unique_ptr<WritableFile>* file) = 0;
  // Every override takes the same default for `links`.
  virtual std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                         LinkPolicy links = LinkPolicy::kFollow) = 0;
  virtual std::error_code Examine(const std::string& path, EntryInfo* info) = 0;
  virtual std::error_code RemoveStaleTemporaries(const std::string& path) = 0;

  // Default: a loop of 64 KiB Read and Append calls.
  virtual std::error_code Transfer(ReadableFile& source, WritableFile& destination, std::uint64_t limit,
                                   TransferSide* failedSide);
};

// The process's own file system rooted at the folder `root`, an absolute path. Fails with the
// system's reason when `root` is not absolute (invalid_argument), does not exist or is not a
// directory.
std::error_code OpenFileSystem(const std::string& root, std::unique_ptr<FileSystem>* fileSystem);

// How a file system is opened at a folder: OpenFileSystem, or a test's fake.
using FileSystemOpener = std::function<std::error_code(const std::string& root, std::unique_ptr<FileSystem>*)>;

// The name of the temporary file that OpenForWriting writes beside `leaf` before it takes
// `leaf`'s place: ".LEAF.XXXXXXXXXX.tmp" with ten random characters of [0-9a-z].
std::string TemporaryName(const std::string& leaf);
// Whether `name` is one of TemporaryName(leaf)'s names, or such a name with ".old" after it (a
// file moved aside while being replaced on Windows).
bool IsTemporaryOf(const std::string& name, const std::string& leaf);

// A whole file read into memory through `fileSystem`: its bytes and permission bits.
struct FileContent {
  std::string bytes;
  std::uint32_t permissions = kNewFilePermissions;
};

// Reads the regular file at `path` whole (OpenForReading's rules apply). A file longer than
// `limit` bytes is refused, TooLarge(path, limit, limitOf): at once when its reported size says
// so, else after reading at most limit + 1 bytes, so an endless source cannot exhaust memory.
// Other failures are {"open" or "read", path, code}.
Failure ReadWholeFile(FileSystem& fileSystem, const std::string& path, std::size_t limit, FileContent* content,
                      std::string_view limitOf = "a file read whole may have");

// Writes `bytes` as the file at `path` through `fileSystem` (OpenForWriting's rules apply): the name
// takes the new bytes whole once they are durable, or keeps what it held when anything fails:
// {"create" or "write", path, code}.
Failure WriteWholeFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes,
                       std::uint32_t permissions = kNewFilePermissions);

// Writes `bytes` as the file the user named at `path` through `fileSystem` (OpenOutput's rules
// apply): put in place whole once durable, or written through when `options` allow it and the
// path names a device or FIFO (`*wroteThrough` tells, when given). Failures: {"create" or "write",
// path, code}.
Failure WriteOutputFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes,
                        const OutputOptions& options, bool* wroteThrough = nullptr);

// Whether the paths `a` and `b` name one file: the same path once made absolute below the root, or
// two names (links) of one regular file.
bool NamesSameFile(FileSystem& fileSystem, const std::string& a, const std::string& b);

}  // namespace egressa
