// Strander's file system on the Win32 API: wide-character calls on UTF-8 paths (long ones in the
// \\?\ form), raw handles so the bytes written are exactly the bytes given, and the replacement
// of the output by one MoveFileExW that also waits until the new name is on the disk.
#include "FileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <random>

#include "win32/Win32Text.h"

namespace strander {
namespace {

constexpr std::size_t kMaxCall = 1u << 30;  // ReadFile/WriteFile sizes are 32-bit

bool Identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info) != 0;
}

}  // namespace

Win32FileSystem::~Win32FileSystem() {
  for (void* handle : m_handles) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

int Win32FileSystem::Keep(void* handle) {
  for (std::size_t i = 0; i < m_handles.size(); ++i) {
    if (m_handles[i] == nullptr) {
      m_handles[i] = handle;
      return static_cast<int>(i);
    }
  }
  m_handles.push_back(handle);
  return static_cast<int>(m_handles.size() - 1);
}

void* Win32FileSystem::Lookup(int handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= m_handles.size()) return nullptr;
  return m_handles[static_cast<std::size_t>(handle)];
}

int Win32FileSystem::OpenForReading(const std::string& path, int* handle) {
  HANDLE file = CreateFileW(win32::ApiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  // A pipe or a device (CON, NUL, COM1, ...) is never read: only files on a disk.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kNotRegularFile;
  }
  *handle = Keep(file);
  return 0;
}

int Win32FileSystem::Read(int handle, char* buffer, std::size_t capacity, std::size_t* got) {
  HANDLE file = Lookup(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  DWORD read = 0;
  if (!ReadFile(file, buffer, static_cast<DWORD>(capacity < kMaxCall ? capacity : kMaxCall), &read, nullptr))
    return static_cast<int>(GetLastError());
  *got = read;
  return 0;
}

bool Win32FileSystem::IsSameFile(int handle, const std::string& path) {
  HANDLE opened = Lookup(handle);
  if (opened == nullptr) return false;
  HANDLE named = CreateFileW(win32::ApiPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  const bool same = Identify(opened, &a) && Identify(named, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

int Win32FileSystem::CreateTemporary(const std::string& directory, int* handle, std::string* path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed() ^ static_cast<unsigned>(GetCurrentProcessId()) ^ static_cast<unsigned>(GetTickCount()));
  DWORD error = ERROR_FILE_EXISTS;
  // CREATE_NEW never opens what is there already; a taken name just means another try.
  for (int attempt = 0; attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++attempt) {
    std::string name = directory + ".strander-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    HANDLE file = CreateFileW(win32::ApiPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *handle = Keep(file);
      *path = name;
      return 0;
    }
    error = GetLastError();
  }
  return static_cast<int>(error);
}

// Windows files have no permission bits to carry over: a new file gets the folder's inherited
// access rights, as the replaced one did. (A read-only output is not replaced at all.)
int Win32FileSystem::KeepPermissions(int handle, const std::string&) {
  return Lookup(handle) == nullptr ? ERROR_INVALID_HANDLE : 0;
}

int Win32FileSystem::Write(int handle, const char* data, std::size_t size) {
  HANDLE file = Lookup(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  while (size > 0) {
    DWORD wrote = 0;
    if (!WriteFile(file, data, static_cast<DWORD>(size < kMaxCall ? size : kMaxCall), &wrote, nullptr))
      return static_cast<int>(GetLastError());
    if (wrote == 0) return ERROR_WRITE_FAULT;  // no progress: give up rather than spin
    data += wrote;
    size -= wrote;
  }
  return 0;
}

int Win32FileSystem::Close(int handle) {
  HANDLE file = Lookup(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  m_handles[static_cast<std::size_t>(handle)] = nullptr;
  return CloseHandle(file) ? 0 : static_cast<int>(GetLastError());
}

int Win32FileSystem::Rename(const std::string& from, const std::string& to) {
  if (!MoveFileExW(win32::ApiPath(from).c_str(), win32::ApiPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return static_cast<int>(GetLastError());
  return 0;
}

int Win32FileSystem::Remove(const std::string& path) {
  return DeleteFileW(win32::ApiPath(path).c_str()) ? 0 : static_cast<int>(GetLastError());
}

std::string Win32FileSystem::Reason(int error) {
  if (error == kNotRegularFile) return FileSystem::Reason(error);
  return win32::SystemReason(static_cast<unsigned long>(error));
}

FileSystem& SystemFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace strander
