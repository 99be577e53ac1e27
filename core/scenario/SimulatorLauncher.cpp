// Starting the outside simulator through `wine` (the Windows build has its own launcher in
// SimulatorLauncherWin32.cpp).
//
// The child is started with posix_spawnp from an argument vector, in the work
// directory (a spawn file action), with the program's environment and the null device as its
// standard input, output and error: a caller that reads this program's output through a pipe
// (`out=$(egressa-batch ...)`) is never held open by the simulator. Nobody waits for the
// simulator; a detached thread per start collects its exit status with waitpid so it never
// lingers as a zombie while this program runs, without touching the process-wide SIGCHLD
// disposition that the toolkit and other child processes rely on.
#include "scenario/SimulatorLauncher.h"

#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace egressa {

namespace {

class WineLauncher final : public SimulatorLauncher {
 public:
  Failure Start(const std::string& workDir) override {
    // Checked first so a missing work directory is not reported as a missing `wine`:
    // the spawn reports both as the same error number.
    if (!workDir.empty()) {
      struct stat info {};
      if (stat(workDir.c_str(), &info) != 0) {
        return Failure{"enter work directory", workDir, std::error_code(errno, std::system_category()), {}};
      }
      if (!S_ISDIR(info.st_mode)) {
        return Failure{"enter work directory", workDir, std::error_code(ENOTDIR, std::system_category()), {}};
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
      return Failure{"start", "wine", std::error_code(rc, std::system_category()), {}};
    }
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return Failure{};
  }
};

}  // namespace

SimulatorLauncher& SystemSimulatorLauncher() {
  static WineLauncher launcher;
  return launcher;
}

}  // namespace egressa
