// A stand-in for the simulator, for tests of the Windows build under wine: installed at the
// simulator's fixed path in the test prefix, it writes its command line and its current
// directory (UTF-8, one per line, CR LF) to simulator-start.txt in that directory and exits.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string out(static_cast<std::size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  wchar_t directory[4096];
  const DWORD length = GetCurrentDirectoryW(4096, directory);
  if (length == 0 || length >= 4096) return 1;
  const std::string record = Utf8(GetCommandLineW()) + "\r\n" + Utf8(directory) + "\r\n";
  HANDLE file = CreateFileW(L"simulator-start.txt.part", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD wrote = 0;
  const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &wrote, nullptr);
  CloseHandle(file);
  // Appears whole or not at all, for the test that waits for it.
  if (!ok || !MoveFileExW(L"simulator-start.txt.part", L"simulator-start.txt", MOVEFILE_REPLACE_EXISTING)) return 1;
  return 0;
}
