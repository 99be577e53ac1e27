// UTF-8/UTF-16 conversion, API path forms, system messages and the Win32 error category.
#include "platform/Win32Text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>  // before the other system headers, which need its types

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace win32 {

std::wstring Widen(const std::string& utf8) {
  // The system call treats a length of zero as an error, so empty text never reaches it.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. As the size is passed explicitly, no terminator is counted and
  // embedded NULs are converted like other characters. Without the flag for strict checking, bad
  // sequences are replaced instead of failing the call.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  // Measured first and converted second, as in Widen. The two last arguments must be null for
  // CP_UTF8.
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring ApiPath(const std::string& utf8) {
  std::wstring path = Widen(utf8);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  // Relative paths are resolved by the system against the current directory, and that only
  // works below MAX_PATH; longer ones are made absolute first so the prefix can be added.
  if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
  // Without a buffer the call returns the size including the terminator, while the second call
  // returns the length without it. Success therefore means written < needed; a larger result means
  // the path no longer fits, and the unprefixed form is returned.
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  // A network path loses its two leading backslashes before the prefix: \\server\share\x becomes
  // \\?\UNC\server\share\x.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string SystemReason(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer and stores its address through the cast pointer, so it has to
  // be released with LocalFree. Inserts are ignored because a message containing %1 would
  // otherwise ask for arguments that are not passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message;
  if (length > 0 && buffer != nullptr) message.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "system error 0x%08lX", code);
    return hex;
  }
  return Narrow(message);
}

namespace {

class Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  std::string message(int code) const override { return SystemReason(static_cast<unsigned long>(code)); }
  // Comparing an error_code with a std::errc value comes through here, so ERROR_SHARING_VIOLATION
  // equals device_or_resource_busy. A code not listed keeps this category and equals no std::errc
  // value.
  std::error_condition default_error_condition(int code) const noexcept override {
    switch (static_cast<unsigned long>(code)) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
        return std::errc::no_such_file_or_directory;
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT:
        return std::errc::permission_denied;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return std::errc::device_or_resource_busy;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
      case ERROR_DIRECTORY:
        return std::errc::not_a_directory;
      case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
      case ERROR_INVALID_HANDLE:
        return std::errc::bad_file_descriptor;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY:
        return std::errc::not_enough_memory;
      case ERROR_INVALID_NAME:
      case ERROR_INVALID_PARAMETER:
        return std::errc::invalid_argument;
      case ERROR_CANT_RESOLVE_FILENAME:
        return std::errc::too_many_symbolic_link_levels;
      default:
        return std::error_condition(code, *this);
    }
  }
};

}  // namespace

// Categories are compared by address, so all codes must share this one object. It is built on
// first use, which also serves callers that run during static initialization.
const std::error_category& Win32Category() {
  static const Category category;
  return category;
}

// Call it straight after the failed call, as another system call may overwrite the thread's last
// error.
std::error_code LastError() { return Win32Error(GetLastError()); }

std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // On failure the list is empty, without even the program's name.
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  // The pointers and their strings are one allocation, released by one call after the copies are
  // made.
  LocalFree(wide);
  return arguments;
}

void UseBinaryStandardStreams() {
  // Output already buffered is written under the old mode before the translation changes.
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

UINT g_inputPage = 0, g_outputPage = 0;  // the console's own, while changed

// A page still 0 was never read, so it is left alone. Running twice only sets the same pages
// again.
void RestoreConsolePages() {
  if (g_inputPage != 0) SetConsoleCP(g_inputPage);
  if (g_outputPage != 0) SetConsoleOutputCP(g_outputPage);
}

// The default handler ends the process without running the atexit functions, so an interrupt needs
// its own restore.
BOOL WINAPI RestoreOnControl(DWORD) {
  RestoreConsolePages();
  return FALSE;  // and on to the next handler
}

}  // namespace

void UseUtf8Console() {
  // The pages must be saved before they are changed, and before either restore function is
  // registered.
  g_inputPage = GetConsoleCP();
  g_outputPage = GetConsoleOutputCP();
  if (g_inputPage == 0 && g_outputPage == 0) return;  // no console
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  std::atexit(RestoreConsolePages);
  SetConsoleCtrlHandler(RestoreOnControl, TRUE);
}

void WriteText(void* handle, const std::string& utf8) {
  if (utf8.empty()) return;
  DWORD mode = 0;
  // This call succeeds only for a console handle, so it tells a console from a pipe or a file.
  if (GetConsoleMode(static_cast<HANDLE>(handle), &mode)) {
    // A console shows text in its own code page unless given wide characters.
    const std::wstring wide = Widen(utf8);
    DWORD written = 0;
    WriteConsoleW(static_cast<HANDLE>(handle), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  DWORD written = 0;
  WriteFile(static_cast<HANDLE>(handle), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace win32
