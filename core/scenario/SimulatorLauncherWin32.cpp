// Starting the simulator on Windows: CreateProcessW on the fixed program path, with the work
// directory as its current directory. No shell is involved and no handle is inherited; both
// handles of the new process are closed at once, since nobody waits for it.
#include "scenario/SimulatorLauncher.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/Win32Text.h"

namespace egressa {

namespace {

class WindowsLauncher final : public SimulatorLauncher {
 public:
  Failure Start(const std::string& workDir) override {
    // Checked first so a missing work directory is not reported as a fault of the simulator:
    // CreateProcessW answers both with the same kind of error.
    std::wstring directory;
    if (!workDir.empty()) {
      directory = win32::Widen(workDir);
      for (wchar_t& c : directory) {
        if (c == L'/') c = L'\\';
      }
      const std::wstring full = win32::ApiPath(workDir);
      const DWORD attributes = GetFileAttributesW(full.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Failure{"enter work directory", workDir, win32::LastError(), {}};
      }
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Failure{"enter work directory", workDir, win32::Win32Error(ERROR_DIRECTORY), {}};
      }
      // A program's current folder must be shorter than MAX_PATH: a longer work folder is given
      // in its short (8.3) form, when the volume keeps one.
      if (directory.size() >= MAX_PATH - 1) {
        std::wstring shortForm(MAX_PATH, L'\0');
        const DWORD length = GetShortPathNameW(full.c_str(), shortForm.data(), MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
          shortForm.resize(length);
          if (shortForm.rfind(L"\\\\?\\UNC\\", 0) == 0) {
            shortForm = L"\\\\" + shortForm.substr(8);
          } else if (shortForm.rfind(L"\\\\?\\", 0) == 0) {
            shortForm = shortForm.substr(4);
          }
        }
        if (length == 0 || length >= MAX_PATH || shortForm.size() >= MAX_PATH - 1) {
          return Failure{"start the simulator in", workDir, std::make_error_code(std::errc::filename_too_long),
                         "Windows cannot start a program in a folder whose path is longer than " +
                             std::to_string(MAX_PATH - 2) +
                             " characters and that has no short name; move the work folder higher up"};
        }
        directory = shortForm;
      }
    }

    const std::wstring program = win32::Widen(kSimulatorPath);
    // The command line the program sees: its own path, quoted, and nothing else.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
      return Failure{"start", kSimulatorPath, win32::LastError(), {}};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Failure{};
  }
};

}  // namespace

SimulatorLauncher& SystemSimulatorLauncher() {
  static WindowsLauncher launcher;
  return launcher;
}

}  // namespace egressa
