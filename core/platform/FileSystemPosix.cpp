// POSIX implementation of the file-system seam (the parts shared by every implementation are
// in FileSystemCommon.cpp).
//
// The root folder is held open as a descriptor; relative paths are opened from it with the
// *at calls. Writing paths are walked one directory at a time with openat(O_NOFOLLOW |
// O_DIRECTORY), so a link planted in the tree while the writer runs is met as a link, never
// followed. Files are written to a temporary name beside their own (TemporaryName) and renamed
// over it at Close.
#include "platform/FileSystem.h"

#include "platform/Interrupts.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace egressa {

namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// Writes all `size` bytes, through short writes and interrupted calls.
std::error_code WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}
std::error_code Errno(int error) { return std::error_code(error, std::generic_category()); }

// An owned descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  ~Fd() { Reset(); }
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }
  void Reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

int OpenAt(int dir, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The directory that holds the last component of a writing path, and that component.
struct Parent {
  explicit Parent(int rootFd) : root(rootFd) {}
  int root;  // the file system's root folder
  Fd dir;    // invalid: the root folder
  std::string leaf;
  int fd() const { return dir.get() >= 0 ? dir.get() : root; }
  bool first = true;  // the leaf is the path's first component
};

// Which links a writing path's directories may be reached through.
enum class Walk {
  // The project's own tree: none, but a link of the user's own as the path's first component.
  kOwnTree,
  // A file the user named: links of the user or root anywhere, other users' outside sticky folders.
  kUsersPath,
};

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

// The components of `path` between its separators.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The text of the link `name` in `dir`, whose status `before` was taken without following it; it
// must still be that very link once read.
std::error_code ReadLinkText(int dir, const std::string& name, const struct stat& before, std::string* text) {
  std::vector<char> target(static_cast<std::size_t>(before.st_size > 0 ? before.st_size : 255) + 2);
  ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
  if (n < 0) return LastError();
  if (static_cast<std::size_t>(n) >= target.size()) return make_error_code(FileError::kLinkRefused);
  struct stat after {};
  if (::fstatat(dir, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (after.st_ino != before.st_ino || after.st_dev != before.st_dev || after.st_uid != before.st_uid) {
    return make_error_code(FileError::kLinkRefused);
  }
  text->assign(target.data(), static_cast<std::size_t>(n));
  return {};
}

// Opens the first component when it is a link: allowed only for a link that belongs to the
// user running the program. The target is opened from the text read out of that very link.
std::error_code OpenOwnLink(int dir, const std::string& name, Fd* out) {
  struct stat before {};
  if (::fstatat(dir, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (!S_ISLNK(before.st_mode)) return Errno(ENOTDIR);
  if (before.st_uid != ::geteuid()) return make_error_code(FileError::kLinkRefused);
  std::string text;
  if (std::error_code error = ReadLinkText(dir, name, before, &text)) return error;
  int fd = OpenAt(dir, text.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return LastError();
  *out = Fd(fd);
  return {};
}

// Whether a link with the status `link` in the folder `folder` may be followed for a file the
// user named: the user's own or root's anywhere, another user's only outside sticky folders
// (where anyone may plant one).
bool MayFollow(const struct stat& link, int folder) {
  if (link.st_uid == ::geteuid() || link.st_uid == 0) return true;
  struct stat st {};
  return ::fstat(folder, &st) == 0 && (st.st_mode & S_ISVTX) == 0;
}

// Enters the directory `name` below the one `parent` is in, following a link there as `walk`
// allows; `links` counts the links followed so far.
std::error_code Enter(Parent* parent, const std::string& name, Walk walk, int* links) {
  int fd = OpenAt(parent->fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd >= 0) {
    parent->dir = Fd(fd);
    parent->first = false;
    return {};
  }
  const int error = errno;
  if (error != ELOOP && error != ENOTDIR) return Errno(error);
  struct stat st {};
  if (::fstatat(parent->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
    return Errno(error);
  }
  if (walk == Walk::kOwnTree) {
    if (!parent->first) return make_error_code(FileError::kLinkRefused);
    Fd next;
    if (std::error_code e = OpenOwnLink(parent->fd(), name, &next)) return e;
    parent->dir = std::move(next);
    parent->first = false;
    return {};
  }
  if (++*links > kMaxLinks) return Errno(ELOOP);
  if (!MayFollow(st, parent->fd())) return make_error_code(FileError::kLinkRefused);
  std::string text;
  if (std::error_code e = ReadLinkText(parent->fd(), name, st, &text)) return e;
  // The link's text is walked by the same rule, from the link's own folder or from the top.
  Parent target(parent->root);
  target.dir = Fd(text.rfind('/', 0) == 0 ? OpenAt(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY)
                                          : ::fcntl(parent->fd(), F_DUPFD_CLOEXEC, 0));
  if (target.dir.get() < 0) return LastError();
  const std::vector<std::string> parts = Components(text);
  if (parts.empty() && text.rfind('/', 0) != 0) return Errno(ENOENT);
  for (const std::string& part : parts) {
    if (std::error_code e = Enter(&target, part, walk, links)) return e;
  }
  parent->dir = std::move(target.dir);
  parent->first = false;
  return {};
}

// Walks `path` down to the directory of its last component, following links only as `walk`
// allows (see the header).
std::error_code WalkToParent(const std::string& path, Parent* parent, Walk walk = Walk::kOwnTree) {
  if (!path.empty() && path[0] == '/') {
    int fd = OpenAt(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return LastError();
    parent->dir = Fd(fd);
    parent->first = false;
  }
  const std::vector<std::string> parts = Components(path);
  if (parts.empty()) return Errno(ENOENT);
  int links = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (std::error_code error = Enter(parent, parts[i], walk, &links)) return error;
  }
  parent->leaf = parts.back();
  return {};
}

class PosixReadableFile final : public ReadableFile {
 public:
  PosixReadableFile(int fd, const struct stat& st)
      : m_fd(fd),
        m_permissions(static_cast<std::uint32_t>(st.st_mode & 0777)),
        m_size(static_cast<std::uint64_t>(st.st_size)),
        m_identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} {}
  ~PosixReadableFile() override { ::close(m_fd); }
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    *delivered = 0;
    for (;;) {
      ssize_t n = ::read(m_fd, buffer, capacity);
      if (n >= 0) {
        *delivered = static_cast<std::size_t>(n);
        return {};
      }
      if (errno != EINTR) return LastError();
    }
  }
  std::uint32_t Permissions() const override { return m_permissions; }
  std::uint64_t Size() const override { return m_size; }
  FileIdentity Identity() const override { return m_identity; }
  int fd() const { return m_fd; }

 private:
  int m_fd;
  std::uint32_t m_permissions;
  std::uint64_t m_size;
  FileIdentity m_identity;
};

// Holds back the interrupting signals (SIGINT, SIGTERM, SIGHUP) of this thread while it lives; one
// that came meanwhile is delivered as it ends.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupting;
    sigemptyset(&interrupting);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupting, signal);
    m_held = ::pthread_sigmask(SIG_BLOCK, &interrupting, &m_before) == 0;
  }
  ~InterruptsHeld() {
    if (m_held) ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
  }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t m_before;
  bool m_held = false;
};

// Writes a temporary file beside its destination and renames it over the destination at
// Close; anything short of a successful Close removes the temporary file.
class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int root, Fd dir, Fd file, std::string temporary, std::string leaf, bool exclusive)
      : m_root(root),
        m_dir(std::move(dir)),
        m_file(std::move(file)),
        m_temporary(std::move(temporary)),
        m_leaf(std::move(leaf)),
        m_exclusive(exclusive),
        m_slot(interrupts::Register(DirFd(), m_temporary.c_str())) {}
  ~PosixWritableFile() override {
    if (m_file.get() >= 0) {
      m_file.Reset();
      ::unlinkat(DirFd(), m_temporary.c_str(), 0);
    }
    interrupts::Unregister(m_slot);
  }
  std::error_code Append(const char* data, std::size_t size) override {
    if (m_file.get() < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    return WriteAll(m_file.get(), data, size);
  }
  std::error_code Close() override {
    if (m_file.get() < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    std::error_code error;
    if (::fdatasync(m_file.get()) != 0 && errno != EINVAL) error = LastError();
    if (::close(m_file.release()) != 0 && errno != EINTR && !error) error = LastError();
    if (!error) error = m_exclusive ? PutInFreeName() : Rename();
    if (error) ::unlinkat(DirFd(), m_temporary.c_str(), 0);
    interrupts::Unregister(m_slot);
    m_slot = -1;
    return error;
  }
  int fd() const { return m_file.get(); }

 private:
  int DirFd() const { return m_dir.get() >= 0 ? m_dir.get() : m_root; }

  std::error_code Rename() {
    if (::renameat(DirFd(), m_temporary.c_str(), DirFd(), m_leaf.c_str()) != 0) return LastError();
    return {};
  }

  // Takes the name only while nothing at all is there: a rename that refuses to replace, or, on a
  // file system without one, a hard link (which refuses too) and the temporary name removed.
  std::error_code PutInFreeName() {
    if (::renameat2(DirFd(), m_temporary.c_str(), DirFd(), m_leaf.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    if (::linkat(DirFd(), m_temporary.c_str(), DirFd(), m_leaf.c_str(), 0) != 0) return LastError();
    ::unlinkat(DirFd(), m_temporary.c_str(), 0);
    return {};
  }

  int m_root;  // the file system's root: it outlives every file it opened
  Fd m_dir;
  Fd m_file;
  std::string m_temporary;
  std::string m_leaf;
  bool m_exclusive;  // the name is taken only while free
  int m_slot;        // on the list of temporaries removed when the program is interrupted
};

// A device, a FIFO or the standard output written straight through: no temporary file, nothing
// to put in place.
class PosixThroughFile final : public WritableFile {
 public:
  explicit PosixThroughFile(Fd file) : m_file(std::move(file)) {}
  std::error_code Append(const char* data, std::size_t size) override {
    if (m_file.get() < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    return WriteAll(m_file.get(), data, size);
  }
  std::error_code Close() override {
    if (m_file.get() < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    if (::close(m_file.release()) != 0 && errno != EINTR) return LastError();
    return {};
  }
  bool WritesThrough() const override { return true; }

 private:
  Fd m_file;
};

class PosixRunLock final : public RunLock {
 public:
  PosixRunLock(Fd fd, Fd dir, std::string leaf) : m_fd(std::move(fd)), m_dir(std::move(dir)), m_leaf(std::move(leaf)) {}
  bool StillHeld() const override {
    struct stat held {
    }, named{};
    return ::fstat(m_fd.get(), &held) == 0 &&
           ::fstatat(m_dir.get(), m_leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
  }

 private:
  Fd m_fd;  // closing it releases the lock
  Fd m_dir;
  std::string m_leaf;
};

// The user's name for a numeric owner, or the number itself.
std::string OwnerName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
  return "user " + std::to_string(uid);
}

// Files of the kernel's own file systems give what the kernel makes up as it is read, possibly
// without end (/proc/kmsg waits for messages, /proc/self/pagemap is as large as the address
// space): never read as a floor, a template or an input.
bool OnKernelFileSystem(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  return type == PROC_SUPER_MAGIC || type == SYSFS_MAGIC || type == DEBUGFS_MAGIC || type == TRACEFS_MAGIC ||
         type == SECURITYFS_MAGIC || type == CGROUP_SUPER_MAGIC || type == CGROUP2_SUPER_MAGIC;
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem(std::string root, Fd fd) : m_root(std::move(root)), m_fd(std::move(fd)) {}

  const std::string& Root() const override { return m_root; }

  std::error_code RootPath(std::string* path) override {
    // The name it was opened at while that still names the folder held; else what the system
    // says the folder is called now.
    struct stat held {
    }, named{};
    if (::fstat(m_fd.get(), &held) != 0) return LastError();
    if (::stat(m_root.c_str(), &named) == 0 && IdentityOf(named) == IdentityOf(held)) {
      *path = m_root;
      return {};
    }
    const std::string link = "/proc/self/fd/" + std::to_string(m_fd.get());
    std::vector<char> target(4096);
    for (;;) {
      const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
      if (n < 0) return LastError();
      if (static_cast<std::size_t>(n) < target.size()) {
        *path = std::string(target.data(), static_cast<std::size_t>(n));
        // A folder deleted meanwhile has no name left to give.
        const std::string deleted = " (deleted)";
        if (path->size() > deleted.size() &&
            path->compare(path->size() - deleted.size(), deleted.size(), deleted) == 0) {
          return Errno(ENOENT);
        }
        return {};
      }
      if (target.size() >= (1u << 20)) return Errno(ENAMETOOLONG);
      target.resize(target.size() * 2);
    }
  }

  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    lock->reset();
    Parent parent(m_fd.get());
    if (std::error_code error = WalkToParent(name, &parent)) return error;
    // The name may be deleted and made again between the open and the lock (another run, a
    // clean-up): the lock counts only when, once taken, the name still names the file locked.
    for (int attempt = 0; attempt < 8; ++attempt) {
      // Owner-only: nobody else can open it, so nobody else can hold it to keep the owner out.
      int fd = OpenAt(parent.fd(), parent.leaf.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
      if (fd < 0) {
        if (errno == ELOOP) return make_error_code(FileError::kLinkRefused);
        const int error = errno;
        struct stat there {};
        // Someone else's lock file is refused as such, whatever stopped the open.
        if (::fstatat(parent.fd(), parent.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            there.st_uid != ::geteuid()) {
          return make_error_code(FileError::kNotOwned);
        }
        return Errno(error);
      }
      Fd owned(fd);
      struct stat st {};
      if (::fstat(fd, &st) != 0) return LastError();
      if (!S_ISREG(st.st_mode)) return make_error_code(FileError::kNotRegularFile);
      if (st.st_uid != ::geteuid()) return make_error_code(FileError::kNotOwned);
      while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return make_error_code(FileError::kBusy);
        return LastError();
      }
      Fd dir(::fcntl(parent.fd(), F_DUPFD_CLOEXEC, 0));
      if (dir.get() < 0) return LastError();
      auto held = std::make_unique<PosixRunLock>(std::move(owned), std::move(dir), parent.leaf);
      if (held->StillHeld()) {
        *lock = std::move(held);
        return {};
      }
    }
    return make_error_code(FileError::kBusy);
  }

  std::error_code CreateDirectory(const std::string& path) override {
    Parent parent(m_fd.get());
    if (std::error_code error = WalkToParent(path, &parent)) return error;
    if (::mkdirat(parent.fd(), parent.leaf.c_str(), 0777) == 0) return {};
    int error = errno;
    struct stat st {};
    if (error != EEXIST || ::fstatat(parent.fd(), parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return Errno(error);
    }
    if (S_ISDIR(st.st_mode)) return {};
    if (!S_ISLNK(st.st_mode)) return Errno(error);
    if (!parent.first) return make_error_code(FileError::kLinkRefused);
    Fd target;  // the user's own link to a directory is accepted as the first component
    return OpenOwnLink(parent.fd(), parent.leaf, &target);
  }

  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    file->reset();
    Parent parent(m_fd.get());
    if (std::error_code error = WalkToParent(path, &parent)) return error;
    struct stat st {};
    if (::fstatat(parent.fd(), parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) return Errno(EISDIR);
      // A file made read-only (or immutable) keeps its content, as it would when written in place;
      // one without any write permission is read-only even for root, who may write anything.
      if (S_ISREG(st.st_mode)) {
        if (::faccessat(parent.fd(), parent.leaf.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
          return LastError();
        }
        if ((st.st_mode & 0222) == 0) return Errno(EACCES);
      }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = TemporaryName(parent.leaf);
      // An interruption between making the temporary file and putting it on the interrupt list
      // would leave it behind: it waits until the file is on the list.
      const InterruptsHeld held;
      int fd = OpenAt(parent.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                      static_cast<mode_t>(permissions & 0777));
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return LastError();
      *file = std::make_unique<PosixWritableFile>(m_fd.get(), std::move(parent.dir), Fd(fd), std::move(temporary),
                                                  std::move(parent.leaf), false);
      return {};
    }
    return Errno(EEXIST);
  }

  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    file->reset();
    Parent parent(m_fd.get());
    if (std::error_code error = WalkToParent(path, &parent, Walk::kUsersPath)) return error;
    mode_t mode = static_cast<mode_t>(options.permissions & 0777);
    bool exact = false;  // the mode of a file replaced, not reduced by the file-creation mask
    struct stat st {};
    if (::fstatat(parent.fd(), parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (options.exclusive) return Errno(EEXIST);
      if (S_ISDIR(st.st_mode)) return Errno(EISDIR);
      if (S_ISLNK(st.st_mode)) {
        if (!options.writeThrough) return make_error_code(FileError::kLinkNotReplaced);
        if (!MayFollow(st, parent.fd())) return make_error_code(FileError::kLinkRefused);
        return WriteThrough(parent, &st, file);
      }
      if (!S_ISREG(st.st_mode)) {
        if (!options.writeThrough || S_ISSOCK(st.st_mode)) return make_error_code(FileError::kNotReplaced);
        return WriteThrough(parent, nullptr, file);
      }
      // As OpenForWriting: a file made read-only keeps its content, for root too.
      if (::faccessat(parent.fd(), parent.leaf.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
      }
      if ((st.st_mode & 0222) == 0) return Errno(EACCES);
      if (st.st_uid == ::geteuid()) {
        mode = static_cast<mode_t>(st.st_mode & options.keptPermissions & 0777);
        exact = true;
      }
    } else if (errno != ENOENT) {
      return LastError();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = TemporaryName(parent.leaf);
      const InterruptsHeld held;
      int fd = OpenAt(parent.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return LastError();
      Fd owned(fd);
      if (exact && ::fchmod(fd, mode) != 0) {
        const std::error_code error = LastError();
        ::unlinkat(parent.fd(), temporary.c_str(), 0);
        return error;
      }
      *file = std::make_unique<PosixWritableFile>(m_fd.get(), std::move(parent.dir), std::move(owned),
                                                  std::move(temporary), std::move(parent.leaf), options.exclusive);
      return {};
    }
    return Errno(EEXIST);
  }

  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links) override {
    file->reset();
    struct stat link {};
    const bool guarded = links == LinkPolicy::kOwnOrRoot;
    if (guarded && ::fstatat(m_fd.get(), path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode) &&
        link.st_uid != ::geteuid() && link.st_uid != 0) {
      return make_error_code(FileError::kLinkRefused);
    }
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    int fd = OpenAt(m_fd.get(), path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return LastError();
    Fd owned(fd);
    if (guarded && S_ISLNK(link.st_mode)) {
      // The link followed is the link checked: not one swapped in between.
      struct stat again {};
      if (::fstatat(m_fd.get(), path.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_ino != link.st_ino ||
          again.st_dev != link.st_dev || again.st_uid != link.st_uid) {
        return make_error_code(FileError::kLinkRefused);
      }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return LastError();
    if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(st.st_mode) || OnKernelFileSystem(fd)) return make_error_code(FileError::kNotRegularFile);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *file = std::make_unique<PosixReadableFile>(owned.release(), st);
    return {};
  }

  std::error_code RemoveStaleTemporaries(const std::string& path) override {
    Parent parent(m_fd.get());
    if (std::error_code error = WalkToParent(path, &parent)) {
      return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
    }
    const int fd = OpenAt(parent.fd(), ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return LastError();
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const std::error_code error = LastError();
      ::close(fd);
      return error;
    }
    std::vector<std::string> stale;
    while (const struct dirent* entry = ::readdir(dir)) {
      if (IsTemporaryOf(entry->d_name, parent.leaf)) stale.emplace_back(entry->d_name);
    }
    std::error_code first;
    for (const std::string& name : stale) {
      // Without AT_REMOVEDIR a folder of that name is never removed; a link goes, not its target.
      if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0 && errno != ENOENT && !first) first = LastError();
    }
    ::closedir(dir);
    return first;
  }

  std::error_code Examine(const std::string& path, EntryInfo* info) override {
    *info = EntryInfo{};
    struct stat st {};
    if (::fstatat(m_fd.get(), path.c_str(), &st, 0) != 0) {
      // Nothing there is an answer; a path that cannot be followed is not.
      if (errno == ENOENT) return {};
      return LastError();
    }
    info->kind = S_ISDIR(st.st_mode)   ? EntryKind::kDirectory
                 : S_ISREG(st.st_mode) ? EntryKind::kRegularFile
                                       : EntryKind::kOther;
    info->identity = IdentityOf(st);
    info->permissions = static_cast<std::uint32_t>(st.st_mode & 0777);
    info->ownedByUser = st.st_uid == ::geteuid();
    info->owner = OwnerName(st.st_uid);
    return {};
  }

  std::error_code Transfer(ReadableFile& source, WritableFile& destination, std::uint64_t limit,
                           TransferSide* failedSide) override;

 private:
  // Opens the device, FIFO or link (`link`: its status, checked again once it is opened) at the
  // leaf of `parent` to write straight to it.
  static std::error_code WriteThrough(const Parent& parent, const struct stat* link,
                                      std::unique_ptr<WritableFile>* file) {
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of waiting for one.
    int fd = OpenAt(parent.fd(), parent.leaf.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      const int error = errno;
      // A link that leads nowhere (or round in a loop) is a link all the same, and left as it is.
      if (link != nullptr && (error == ENOENT || error == ELOOP)) return make_error_code(FileError::kLinkNotReplaced);
      struct stat there {};
      if (error == ENXIO && ::fstatat(parent.fd(), parent.leaf.c_str(), &there, 0) == 0) {
        return make_error_code(S_ISFIFO(there.st_mode) ? FileError::kNoReader : FileError::kNotReplaced);
      }
      return Errno(error);
    }
    Fd owned(fd);
    if (link != nullptr) {
      // The link followed is the link checked, not one swapped in meanwhile.
      struct stat again {};
      if (::fstatat(parent.fd(), parent.leaf.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
          IdentityOf(again) != IdentityOf(*link) || again.st_uid != link->st_uid) {
        return make_error_code(FileError::kLinkRefused);
      }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return LastError();
    if (S_ISREG(st.st_mode)) {
      // Only the process's own output or error stream (/dev/stdout) is a file written through, at
      // its end as the stream's own writes are; any other file behind a link is not replaced.
      if (link == nullptr || !IsStandardStream(st)) return make_error_code(FileError::kLinkNotReplaced);
      if (::fcntl(fd, F_SETFL, O_APPEND) != 0) return LastError();
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return LastError();
    } else {
      return make_error_code(FileError::kNotReplaced);
    }
    *file = std::make_unique<PosixThroughFile>(std::move(owned));
    return {};
  }

  // Whether the file with the status `st` is the one the process's standard output or error writes to.
  static bool IsStandardStream(const struct stat& st) {
    for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat standard {};
      if (::fstat(stream, &standard) == 0 && IdentityOf(standard) == IdentityOf(st)) return true;
    }
    return false;
  }

  std::string m_root;
  Fd m_fd;
};

#if defined(__linux__)
// In-kernel copy between two plain files; falls back to the block loop for anything else
// (the first call tells: EXDEV, EINVAL, ENOSYS, ... before a single byte moved).
bool KernelCopy(int in, int out, std::uint64_t limit, std::error_code* error, TransferSide* failedSide) {
  bool movedAny = false;
  std::uint64_t moved = 0;
  for (;;) {
    // One byte past the limit tells a source that is too large.
    const std::uint64_t room = limit - std::min(limit, moved) + 1;
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr,
                                  static_cast<std::size_t>(std::min<std::uint64_t>(room, 1u << 30)), 0);
    if (n > 0) {
      movedAny = true;
      moved += static_cast<std::uint64_t>(n);
      if (moved > limit) {
        *error = make_error_code(FileError::kTooLarge);
        *failedSide = TransferSide::kSource;
        return true;
      }
      continue;
    }
    if (n == 0) {
      *error = {};
      return true;
    }
    if (errno == EINTR) continue;
    if (!movedAny) return false;  // let the block loop try (and report) instead
    *error = LastError();
    *failedSide = TransferSide::kDestination;
    return true;
  }
}
#endif

std::error_code PosixFileSystem::Transfer(ReadableFile& source, WritableFile& destination, std::uint64_t limit,
                                          TransferSide* failedSide) {
#if defined(__linux__)
  auto* in = dynamic_cast<PosixReadableFile*>(&source);
  auto* out = dynamic_cast<PosixWritableFile*>(&destination);
  if (in != nullptr && out != nullptr && out->fd() >= 0) {
    std::error_code error;
    *failedSide = TransferSide::kNone;
    if (KernelCopy(in->fd(), out->fd(), limit, &error, failedSide)) return error;
  }
#endif
  return FileSystem::Transfer(source, destination, limit, failedSide);
}

}  // namespace

std::error_code OpenFileSystem(const std::string& root, std::unique_ptr<FileSystem>* fileSystem) {
  fileSystem->reset();
  if (!paths::IsAbsolute(root)) return std::make_error_code(std::errc::invalid_argument);
  int fd = OpenAt(AT_FDCWD, root.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return LastError();
  *fileSystem = std::make_unique<PosixFileSystem>(root, Fd(fd));
  return {};
}

}  // namespace egressa
