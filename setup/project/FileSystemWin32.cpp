// Win32 implementation of the project writer's file-system seam: wide-character calls on
// UTF-8 paths, long paths through the \\?\ form, the system's own messages for failures.
// Files are opened as raw handles, so the bytes written are exactly the bytes given.
#include "project/FileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// <windows.h> maps CreateDirectory to CreateDirectoryA; the seam's method has that name.
#undef CreateDirectory

#include <vector>

#include "win32/Win32Text.h"

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// One WriteFile/ReadFile call moves at most this much (their sizes are 32-bit).
constexpr std::size_t kMaxCall = 1u << 30;

class Win32ReadableFile final : public ReadableFile {
 public:
  explicit Win32ReadableFile(HANDLE handle) : m_handle(handle) {}
  ~Win32ReadableFile() override { CloseHandle(m_handle); }
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    *delivered = 0;
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(capacity < kMaxCall ? capacity : kMaxCall);
    if (!ReadFile(m_handle, buffer, ask, &got, nullptr)) return win32::LastError();
    *delivered = got;
    return {};
  }

 private:
  HANDLE m_handle;
};

// Writes from the start of the file over whatever it held and cuts it to the written length
// when it is closed (or destroyed), so the result is the same as truncating first.
class Win32WritableFile final : public WritableFile {
 public:
  explicit Win32WritableFile(HANDLE handle) : m_handle(handle) {}
  ~Win32WritableFile() override {
    if (m_handle != INVALID_HANDLE_VALUE) {
      CutToLength();
      CloseHandle(m_handle);
    }
  }
  std::error_code Append(const char* data, std::size_t size) override {
    if (m_handle == INVALID_HANDLE_VALUE) return win32::Win32Error(ERROR_INVALID_HANDLE);
    while (size > 0) {
      DWORD wrote = 0;
      const DWORD ask = static_cast<DWORD>(size < kMaxCall ? size : kMaxCall);
      if (!WriteFile(m_handle, data, ask, &wrote, nullptr)) return win32::LastError();
      if (wrote == 0) return win32::Win32Error(ERROR_WRITE_FAULT);
      data += wrote;
      size -= wrote;
      m_written += wrote;
    }
    return {};
  }
  std::error_code Close() override {
    if (m_handle == INVALID_HANDLE_VALUE) return win32::Win32Error(ERROR_INVALID_HANDLE);
    HANDLE handle = m_handle;
    std::error_code error;
    if (!CutToLength()) error = win32::LastError();
    m_handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle) && !error) error = win32::LastError();
    return error;
  }

 private:
  bool CutToLength() {
    LARGE_INTEGER end;
    end.QuadPart = m_written;
    return SetFilePointerEx(m_handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(m_handle);
  }

  HANDLE m_handle;
  LONGLONG m_written = 0;
};

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE handle = CreateFileW(win32::ApiPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return ok;
}

class Win32FileSystem final : public FileSystem {
 public:
  std::error_code ChangeDirectory(const std::string& path) override {
    // The current directory cannot take the \\?\ form; the plain wide path it is.
    std::wstring wide = win32::Widen(path);
    if (!SetCurrentDirectoryW(wide.c_str())) return win32::LastError();
    return {};
  }
  std::error_code CreateDirectory(const std::string& path) override {
    const std::wstring wide = win32::ApiPath(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && IsDirectory(wide)) return {};
    return win32::Win32Error(error);
  }
  std::error_code OpenForWriting(const std::string& path, std::unique_ptr<WritableFile>* file) override {
    file->reset();
    HANDLE handle = CreateFileW(win32::ApiPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return win32::LastError();
    *file = std::make_unique<Win32WritableFile>(handle);
    return {};
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    file->reset();
    const std::wstring wide = win32::ApiPath(path);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Opening a directory as a file is refused as "access denied"; say what it really is.
      if (error == ERROR_ACCESS_DENIED && IsDirectory(wide)) return std::make_error_code(std::errc::is_a_directory);
      return win32::Win32Error(error);
    }
    *file = std::make_unique<Win32ReadableFile>(handle);
    return {};
  }
  bool SameFile(const std::string& first, const std::string& second) override {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return Identify(first, &a) && Identify(second, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }
};

}  // namespace

// The block copy every file system falls back to (the same loop as on other systems).
std::error_code FileSystem::Transfer(ReadableFile& source, WritableFile& destination, TransferSide* failedSide) {
  *failedSide = TransferSide::kNone;
  std::vector<char> block(kBlockSize);
  for (;;) {
    std::size_t delivered = 0;
    if (std::error_code error = source.Read(block.data(), block.size(), &delivered)) {
      *failedSide = TransferSide::kSource;
      return error;
    }
    if (delivered == 0) return {};
    if (std::error_code error = destination.Append(block.data(), delivered)) {
      *failedSide = TransferSide::kDestination;
      return error;
    }
  }
}

bool FileSystem::SameFile(const std::string&, const std::string&) { return false; }

FileSystem& RealFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}
