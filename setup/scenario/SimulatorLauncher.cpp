// Starting the outside simulator: directly on Windows, through `wine` elsewhere.
//
// Elsewhere the child is started with posix_spawnp from an argument vector, in the work
// directory (a spawn file action), with the program's environment and the null device as its
// standard input, output and error: a caller that reads this program's output through a pipe
// (`out=$(egressa-batch ...)`) is never held open by the simulator. Nobody waits for the
// simulator; a detached thread per start collects its exit status with waitpid so it never
// lingers as a zombie while this program runs, without touching the process-wide SIGCHLD
// disposition that the toolkit and other child processes rely on.
#include "scenario/SimulatorLauncher.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;
#endif

namespace egressa {

namespace {

#ifdef _WIN32

class WindowsLauncher final : public SimulatorLauncher {
 public:
  LaunchResult Start(const std::string& workDir) override {
    std::string commandLine = std::string("\"") + kSimulatorPath + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(kSimulatorPath, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workDir.empty() ? nullptr : workDir.c_str(), &startup, &process)) {
      char message[512] = {};
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     GetLastError(), 0, message, sizeof message, nullptr);
      std::string reason = message;
      while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
      return {false, std::string("cannot start ") + kSimulatorPath + ": " + reason};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {true, {}};
  }
};

#else

class WineLauncher final : public SimulatorLauncher {
 public:
  LaunchResult Start(const std::string& workDir) override {
    // Checked first so a missing work directory is not reported as a missing `wine`:
    // the spawn reports both as the same error number.
    if (!workDir.empty()) {
      struct stat info {};
      if (stat(workDir.c_str(), &info) != 0) {
        return {false, "cannot enter work directory " + workDir + ": " + std::strerror(errno)};
      }
      if (!S_ISDIR(info.st_mode)) {
        return {false, "cannot enter work directory " + workDir + ": " + std::strerror(ENOTDIR)};
      }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::string program = "wine";
    std::string path = kSimulatorPath;
    char* argv[] = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      return {false, "cannot start wine: " + std::string(std::strerror(rc))};
    }
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return {true, {}};
  }
};

#endif

}  // namespace

SimulatorLauncher& SystemSimulatorLauncher() {
#ifdef _WIN32
  static WindowsLauncher launcher;
#else
  static WineLauncher launcher;
#endif
  return launcher;
}

}  // namespace egressa
