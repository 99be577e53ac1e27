// Win32 implementation of the file-system seam: wide-character calls on UTF-8 paths (the
// \\?\ form for long ones), raw handles so the bytes written are exactly the bytes given,
// and the system's own messages for failures.
//
// The root folder is held open without delete sharing, so it can be neither renamed nor
// removed while the file system lives; a relative path is the root's full path, a separator and
// the path.
//
// Writing paths are walked one directory at a time: each directory is opened without
// following a reparse point (FILE_FLAG_OPEN_REPARSE_POINT) and held open without
// FILE_SHARE_DELETE until the operation is over, so it can be neither a link nor swapped for
// one while the writer works in it. Files are written to "<dir>\.<name>.<random>.tmp",
// flushed, and moved over <name> at Close with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH) (see MoveInPlace for a <name> that is open). Every file is read
// with delete sharing. The run lock is LockFileEx on the lock file.
#include "platform/FileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>  // before the other system headers, which need its types

#include <aclapi.h>
// <windows.h> maps CreateDirectory to CreateDirectoryA; the seam's method has that name.
#undef CreateDirectory

#include <utility>
#include <vector>

#include "platform/Interrupts.h"
#include "platform/Paths.h"
#include "platform/Win32Text.h"

namespace egressa {

namespace {

// One ReadFile/WriteFile call moves at most this much (their sizes are 32-bit).
constexpr std::size_t kMaxCall = 1u << 30;

// Writes all `size` bytes in calls of at most kMaxCall.
std::error_code WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD wrote = 0;
    const DWORD ask = static_cast<DWORD>(size < kMaxCall ? size : kMaxCall);
    if (!WriteFile(file, data, ask, &wrote, nullptr)) return win32::LastError();
    if (wrote == 0) return win32::Win32Error(ERROR_WRITE_FAULT);
    data += wrote;
    size -= wrote;
  }
  return {};
}

// An owned handle.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : m_handle(handle) {}
  Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  ~Handle() { Reset(); }
  HANDLE get() const { return m_handle; }
  bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
  void Reset() {
    if (valid()) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_handle = INVALID_HANDLE_VALUE;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The name of the account that owns the entry behind `handle` ("DOMAIN\\user"), or "" when unknown.
std::string OwnerName(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  std::string result;
  if (LookupAccountSidW(nullptr, owner, name, &nameSize, domain, &domainSize, &use)) {
    result = (domainSize > 0 ? win32::Narrow(domain) + "\\" : std::string()) + win32::Narrow(name);
  }
  LocalFree(descriptor);
  return result;
}

// Whether the entry behind `handle` belongs to the user running the program.
bool OwnedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool owned = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      owned = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, owner) != 0;
    }
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return owned;
}

// Opens an existing entry for its attributes only, the link itself when it is one; the
// handle keeps it from being deleted or renamed.
Handle OpenEntry(const std::string& path, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return Handle(CreateFileW(win32::ApiPath(path).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr));
}

DWORD AttributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

FileIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return {};
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The directories of a writing path, held open, and its last component.
struct Parent {
  std::vector<Handle> held;  // every directory walked through, outermost first
  std::string dir;           // the path of the directory that holds `leaf`
  std::string leaf;
  bool first = true;  // the leaf is the path's first component
  std::string Join(const std::string& name) const {
    return dir.empty() || IsSeparator(dir.back()) ? dir + name : dir + "\\" + name;
  }
};

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

// Whether the entry behind `handle` belongs to the administrators or the system itself, the
// owners of the links Windows makes (C:\Documents and Settings, say).
bool OwnedBySystem(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool system = IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid);
  LocalFree(descriptor);
  return system;
}

// Which reparse points a writing path's directories may be reached through.
enum class Walk {
  kOwnTree,    // the project's own tree: none, but the user's own as the path's first component
  kUsersPath,  // a file the user named: those of the user, the administrators or the system
};

// Walks `path` down to the directory of its last component, following reparse points only as
// `walk` allows (see the header). A relative path starts at `root`.
std::error_code WalkToParent(const std::string& root, const std::string& path, Parent* parent,
                             Walk walk = Walk::kOwnTree) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  if (!IsAbsolute(path)) {
    parent->dir = root;
  } else {
    // A drive or share root is the user's choice; the walk checks from below it.
    std::size_t rootEnd = path.size() >= 2 && path[1] == ':' ? (path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2) : 0;
    if (rootEnd == 0) {
      std::size_t i = 0;
      while (i < path.size() && IsSeparator(path[i])) ++i;
      rootEnd = i;
    }
    parent->dir = path.substr(0, rootEnd);
    parent->first = false;
    start = rootEnd;
  }
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty()) return win32::Win32Error(ERROR_PATH_NOT_FOUND);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string next = parent->dir.empty() ? parts[i]
                             : IsSeparator(parent->dir.back()) || parent->dir.back() == ':'
                                 ? parent->dir + parts[i]
                                 : parent->dir + "\\" + parts[i];
    Handle entry = OpenEntry(next, false);
    if (!entry.valid()) return win32::LastError();
    const DWORD attributes = AttributesOf(entry.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      const bool allowed = walk == Walk::kOwnTree ? parent->first && OwnedByUser(entry.get())
                                                  : OwnedByUser(entry.get()) || OwnedBySystem(entry.get());
      if (!allowed) return make_error_code(FileError::kLinkRefused);
      // Held as well, so the link cannot be swapped for another while the target is used.
      parent->held.push_back(std::move(entry));
      entry = OpenEntry(next, true);  // an allowed link: hold its target too
      if (!entry.valid()) return win32::LastError();
      if (!(AttributesOf(entry.get()) & FILE_ATTRIBUTE_DIRECTORY)) return win32::Win32Error(ERROR_DIRECTORY);
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return win32::Win32Error(ERROR_DIRECTORY);
    }
    parent->held.push_back(std::move(entry));
    parent->dir = next;
    parent->first = false;
  }
  parent->leaf = parts.back();
  return {};
}

class Win32ReadableFile final : public ReadableFile {
 public:
  Win32ReadableFile(Handle handle, std::uint32_t permissions, std::uint64_t size)
      : m_handle(std::move(handle)), m_permissions(permissions), m_size(size), m_identity(IdentityOf(m_handle.get())) {}
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    *delivered = 0;
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(capacity < kMaxCall ? capacity : kMaxCall);
    if (!ReadFile(m_handle.get(), buffer, ask, &got, nullptr)) return win32::LastError();
    *delivered = got;
    return {};
  }
  std::uint32_t Permissions() const override { return m_permissions; }
  std::uint64_t Size() const override { return m_size; }
  FileIdentity Identity() const override { return m_identity; }

 private:
  Handle m_handle;
  std::uint32_t m_permissions;
  std::uint64_t m_size;
  FileIdentity m_identity;
};

// Writes a temporary file beside its destination and moves it over the destination at
// Close; anything short of a successful Close removes the temporary file.
// Puts `temporary` in place of `destination` in one step. A destination that is open (a floor
// plan copied onto itself is still being read) cannot be replaced while open; it can be
// renamed, though, since every reader here shares delete: it is moved aside first and
// removed once the new file is in place (it goes when its last reader closes).
std::error_code MoveInPlace(const std::wstring& temporary, const std::wstring& destination) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(temporary.c_str(), destination.c_str(), flags)) return {};
  const DWORD error = GetLastError();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return win32::Win32Error(error);
  const DWORD attributes = GetFileAttributesW(destination.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return win32::Win32Error(error);
  }
  const std::wstring aside = temporary + L".old";
  if (!MoveFileExW(destination.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return win32::Win32Error(error);
  if (!MoveFileExW(temporary.c_str(), destination.c_str(), flags)) {
    const std::error_code failed = win32::LastError();
    MoveFileExW(aside.c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH);  // put the old one back
    return failed;
  }
  DeleteFileW(aside.c_str());
  return {};
}

class Win32WritableFile final : public WritableFile {
 public:
  Win32WritableFile(Parent parent, Handle file, std::string temporary, bool readOnly, bool exclusive = false)
      : m_parent(std::move(parent)),
        m_file(std::move(file)),
        m_temporary(std::move(temporary)),
        m_readOnly(readOnly),
        m_exclusive(exclusive),
        m_slot(interrupts::Register(m_file.get())) {}
  ~Win32WritableFile() override {
    interrupts::Unregister(m_slot);
    if (m_file.valid()) {
      m_file.Reset();
      DeleteFileW(win32::ApiPath(m_temporary).c_str());
    }
  }
  std::error_code Append(const char* data, std::size_t size) override {
    if (!m_file.valid()) return win32::Win32Error(ERROR_INVALID_HANDLE);
    return WriteAll(m_file.get(), data, size);
  }
  std::error_code Close() override {
    if (!m_file.valid()) return win32::Win32Error(ERROR_INVALID_HANDLE);
    std::error_code error;
    if (!FlushFileBuffers(m_file.get())) error = win32::LastError();
    interrupts::Unregister(m_slot);
    m_slot = -1;
    if (!CloseHandle(m_file.release()) && !error) error = win32::LastError();
    const std::wstring temporary = win32::ApiPath(m_temporary);
    if (!error && m_readOnly) SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring destination = win32::ApiPath(m_parent.Join(m_parent.leaf));
    // Without the replace flag the move fails when anything at all has the name meanwhile.
    if (!error && m_exclusive && !MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) {
      error = win32::LastError();
    } else if (!error && !m_exclusive) {
      error = MoveInPlace(temporary, destination);
    }
    if (error) {
      SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(temporary.c_str());
    }
    return error;
  }

 private:
  Parent m_parent;  // holds the directories until the file is in place
  Handle m_file;
  std::string m_temporary;
  bool m_readOnly;
  bool m_exclusive;  // the name is taken only while free
  int m_slot;        // on the list of temporaries removed when the program is interrupted
};

// A device or a pipe written straight through: no temporary file, nothing to put in place.
class Win32ThroughFile final : public WritableFile {
 public:
  explicit Win32ThroughFile(Handle file) : m_file(std::move(file)) {}
  std::error_code Append(const char* data, std::size_t size) override {
    if (!m_file.valid()) return win32::Win32Error(ERROR_INVALID_HANDLE);
    return WriteAll(m_file.get(), data, size);
  }
  std::error_code Close() override {
    if (!m_file.valid()) return win32::Win32Error(ERROR_INVALID_HANDLE);
    if (!CloseHandle(m_file.release())) return win32::LastError();
    return {};
  }
  bool WritesThrough() const override { return true; }

 private:
  Handle m_file;
};

class Win32RunLock final : public RunLock {
 public:
  explicit Win32RunLock(Handle handle) : m_handle(std::move(handle)) {}
  // Held without delete sharing, the lock file can be neither deleted nor replaced meanwhile.
  bool StillHeld() const override { return m_handle.valid(); }

 private:
  Handle m_handle;  // closing it releases the lock
};

class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem(std::string root, Handle handle) : m_root(std::move(root)), m_handle(std::move(handle)) {}

  const std::string& Root() const override { return m_root; }

  std::error_code RootPath(std::string* path) override {
    // The folder is held without delete sharing, so it still has the name it was opened at.
    *path = m_root;
    return {};
  }

  std::error_code Examine(const std::string& path, EntryInfo* info) override {
    *info = EntryInfo{};
    Handle entry(CreateFileW(win32::ApiPath(Full(path)).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
      return win32::Win32Error(error);
    }
    if (GetFileType(entry.get()) != FILE_TYPE_DISK) {
      info->kind = EntryKind::kOther;
      return {};
    }
    const DWORD attributes = AttributesOf(entry.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
    info->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kDirectory : EntryKind::kRegularFile;
    info->identity = IdentityOf(entry.get());
    info->permissions = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    info->ownedByUser = OwnedByUser(entry.get());
    info->owner = OwnerName(entry.get());
    return {};
  }

  std::error_code LockRun(const std::string& name, std::unique_ptr<RunLock>* lock) override {
    lock->reset();
    Parent parent;
    if (std::error_code error = WalkToParent(m_root, name, &parent)) return error;
    const std::string full = parent.Join(parent.leaf);
    // Someone else's lock file is refused as such: it is theirs to remove.
    if (Handle existing = OpenEntry(full, false); existing.valid() && !OwnedByUser(existing.get())) {
      return make_error_code(FileError::kNotOwned);
    }
    // Opened for writing, so only someone who may write it can hold it, and without delete
    // sharing, so it can be neither deleted nor swapped while it is held. A lock file that cannot
    // be opened so (read-only, a folder, a read-only disc) is a refusal: nothing keeps a second
    // run out then.
    Handle file(CreateFileW(win32::ApiPath(full).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return win32::LastError();
    const DWORD attributes = AttributesOf(file.get());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return make_error_code(FileError::kLinkRefused);
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return make_error_code(FileError::kNotRegularFile);
    OVERLAPPED whole{};
    if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
      const DWORD error = GetLastError();
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return make_error_code(FileError::kBusy);
      return win32::Win32Error(error);
    }
    *lock = std::make_unique<Win32RunLock>(std::move(file));
    return {};
  }

  std::error_code RemoveStaleTemporaries(const std::string& path) override {
    Parent parent;
    if (std::error_code error = WalkToParent(m_root, path, &parent)) {
      return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
    }
    WIN32_FIND_DATAW found;
    const std::wstring pattern = win32::ApiPath(parent.Join("." + parent.leaf + ".*"));
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? std::error_code()
                                                                            : win32::Win32Error(error);
    }
    std::error_code first;
    do {
      const std::string name = win32::Narrow(found.cFileName);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsTemporaryOf(name, parent.leaf)) continue;
      const std::wstring stale = win32::ApiPath(parent.Join(name));
      SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(stale.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && !first) first = win32::LastError();
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return first;
  }

  std::error_code CreateDirectory(const std::string& path) override {
    Parent parent;
    if (std::error_code error = WalkToParent(m_root, path, &parent)) return error;
    const std::string full = parent.Join(parent.leaf);
    if (CreateDirectoryW(win32::ApiPath(full).c_str(), nullptr)) return {};
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return win32::Win32Error(error);
    Handle entry = OpenEntry(full, false);
    if (!entry.valid()) return win32::Win32Error(error);
    const DWORD attributes = AttributesOf(entry.get());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // The user's own link to a directory is accepted as the first component.
      if (!parent.first || !OwnedByUser(entry.get())) return make_error_code(FileError::kLinkRefused);
      Handle target = OpenEntry(full, true);
      if (!target.valid()) return win32::LastError();
      return (AttributesOf(target.get()) & FILE_ATTRIBUTE_DIRECTORY) ? std::error_code()
                                                                     : win32::Win32Error(ERROR_DIRECTORY);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    return win32::Win32Error(error);
  }

  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    file->reset();
    Parent parent;
    if (std::error_code error = WalkToParent(m_root, path, &parent)) return error;
    Handle existing = OpenEntry(parent.Join(parent.leaf), false);
    if (existing.valid()) {
      const DWORD attributes = AttributesOf(existing.get());
      if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::make_error_code(std::errc::is_a_directory);
        // A read-only file keeps its content, as it would when written in place.
        if (attributes & FILE_ATTRIBUTE_READONLY) return win32::Win32Error(ERROR_ACCESS_DENIED);
      }
    }
    existing.Reset();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = parent.Join(TemporaryName(parent.leaf));
      HANDLE handle = CreateFileW(win32::ApiPath(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
      if (handle == INVALID_HANDLE_VALUE) return win32::LastError();
      const bool readOnly = (permissions & 0200) == 0;
      *file = std::make_unique<Win32WritableFile>(std::move(parent), Handle(handle), std::move(temporary), readOnly);
      return {};
    }
    return win32::Win32Error(ERROR_FILE_EXISTS);
  }

  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    file->reset();
    Parent parent;
    if (std::error_code error = WalkToParent(m_root, path, &parent, Walk::kUsersPath)) return error;
    const std::string full = parent.Join(parent.leaf);
    Handle existing = OpenEntry(full, false);
    const bool replacing = existing.valid();
    if (existing.valid()) {
      if (options.exclusive) return win32::Win32Error(ERROR_FILE_EXISTS);
      const DWORD attributes = AttributesOf(existing.get());
      // NUL, CON, COM1, a pipe: never replaced, written to only when that is what was asked.
      if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
        existing.Reset();
        if (!options.writeThrough) return make_error_code(FileError::kNotReplaced);
        Handle device(CreateFileW(win32::ApiPath(full).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
        if (!device.valid()) return win32::LastError();
        *file = std::make_unique<Win32ThroughFile>(std::move(device));
        return {};
      }
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return make_error_code(FileError::kLinkNotReplaced);
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::make_error_code(std::errc::is_a_directory);
      if (attributes & FILE_ATTRIBUTE_READONLY) return win32::Win32Error(ERROR_ACCESS_DENIED);
    } else if (options.exclusive) {
      // A name that cannot even be looked at (in use, not ours to see) is taken all the same.
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) {
        return error == ERROR_PATH_NOT_FOUND ? win32::Win32Error(error) : win32::Win32Error(ERROR_FILE_EXISTS);
      }
    }
    existing.Reset();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = parent.Join(TemporaryName(parent.leaf));
      HANDLE handle = CreateFileW(win32::ApiPath(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
      if (handle == INVALID_HANDLE_VALUE) return win32::LastError();
      // A file replaced was writable (a read-only one is refused above), and so is its successor.
      const bool readOnly = (options.permissions & 0200) == 0 && !replacing;
      *file = std::make_unique<Win32WritableFile>(std::move(parent), Handle(handle), std::move(temporary), readOnly,
                                                  options.exclusive);
      return {};
    }
    return win32::Win32Error(ERROR_FILE_EXISTS);
  }

  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links) override {
    file->reset();
    if (links == LinkPolicy::kOwnOrRoot) {
      // A link (any reparse point) of another user is not followed.
      Handle entry = OpenEntry(Full(path), false);
      if (entry.valid() && (AttributesOf(entry.get()) & FILE_ATTRIBUTE_REPARSE_POINT) && !OwnedByUser(entry.get())) {
        return make_error_code(FileError::kLinkRefused);
      }
    }
    const std::wstring wide = win32::ApiPath(Full(path));
    // Delete sharing lets a file being read be replaced meanwhile (a floor plan copied onto
    // itself), as a rename over an open file does elsewhere; the reader keeps the old bytes.
    Handle handle(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) {
      const DWORD error = GetLastError();
      // Opening a directory as a file is refused as "access denied"; say what it really is.
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::make_error_code(std::errc::is_a_directory);
      }
      return win32::Win32Error(error);
    }
    // A pipe or a device (CON, NUL, COM1, ...) is never read: only files on a disk.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) return make_error_code(FileError::kNotRegularFile);
    const DWORD attributes = AttributesOf(handle.get());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return std::make_error_code(std::errc::is_a_directory);
    }
    const std::uint32_t permissions =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    LARGE_INTEGER size{};
    const std::uint64_t bytes =
        GetFileSizeEx(handle.get(), &size) && size.QuadPart > 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    *file = std::make_unique<Win32ReadableFile>(std::move(handle), permissions, bytes);
    return {};
  }

 private:
  // A path as the system takes it: relative ones below the root.
  std::string Full(const std::string& path) const {
    if (paths::IsAbsolute(path)) return path;
    return IsSeparator(m_root.back()) ? m_root + path : m_root + "\\" + path;
  }

  std::string m_root;
  Handle m_handle;  // the root folder, held so it is not renamed or removed meanwhile
};

}  // namespace

std::error_code OpenFileSystem(const std::string& root, std::unique_ptr<FileSystem>* fileSystem) {
  fileSystem->reset();
  if (root.empty() || !paths::IsAbsolute(root)) return std::make_error_code(std::errc::invalid_argument);
  Handle handle(CreateFileW(win32::ApiPath(root).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return win32::LastError();
  const DWORD attributes = AttributesOf(handle.get());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return win32::Win32Error(ERROR_DIRECTORY);
  *fileSystem = std::make_unique<Win32FileSystem>(root, std::move(handle));
  return {};
}

}  // namespace egressa
