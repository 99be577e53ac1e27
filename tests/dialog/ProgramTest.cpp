// The real egressa program on the X display: it opens its window without toolkit warnings,
// Escape closes it without writing anything, and Enter runs "Run Behavior", which writes the
// project and starts the simulator through a stand-in `wine`; started with a scenario file, it
// writes the project egressa-batch writes for that file. Keys come from xdotool.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "egressa-program-XXXXXX").string();
  return fs::path(mkdtemp(pattern.data()));
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    files[fs::relative(entry.path(), root).generic_string()] =
        entry.is_directory() ? std::string("<dir>") : ReadAll(entry.path());
  }
  return files;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = MakeTempDir();
    m_work = m_root / "work";
    fs::create_directories(m_work);
    const char* source = std::getenv("EGRESSA_SOURCE_DIR");
    fs::copy(fs::path(source ? source : EGRESSA_SOURCE_DIR_FALLBACK) / "unchanged",
             m_work / "unchanged", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  // Starts egressa in the work directory with stderr going to a file.
  void Start(std::vector<std::string> args = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, m_work.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, (m_root / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = EGRESSA_PROGRAM;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Waits until the dialog is mapped, gives it the keyboard focus and sends one key.
  void SendKey(const char* key) {
    // Searched by process as well, since other tests may show dialogs on the same display.
    const std::string find = "timeout 20 xdotool search --sync --all --onlyvisible --pid " +
                             std::to_string(m_pid) + " --name 'Rororudu Zerido Dororovado'";
    FILE* pipe = popen(find.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    const bool found = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(found) << "the dialog did not appear";
    const std::string window = std::to_string(std::stoul(line));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key " + key).c_str()), 0);
    m_window = window;
  }

  // Answers the message of the checks before writing with its default button, "Go on": the
  // program's second window, once it shows.
  void GoOn() {
    const std::string find = "xdotool search --all --onlyvisible --pid " + std::to_string(m_pid) +
                             " --name 'Rororudu Zerido Dororovado'";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      FILE* pipe = popen(find.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      char line[64] = {};
      std::string other;
      while (fgets(line, sizeof line, pipe) != nullptr) {
        const std::string window = std::to_string(std::stoul(line));
        if (window != m_window) other = window;
      }
      pclose(pipe);
      if (!other.empty()) {
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + other + " key Return").c_str()), 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "the checks' message did not appear";
  }

  // The exit status, or -1 (and the program killed) when it does not end within 20 s.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return -1;
  }

  void ExpectNoToolkitWarnings() {
    const std::string errors = ReadAll(m_root / "stderr");
    EXPECT_EQ(errors.find("Gtk-"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("GLib-"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
  }

  fs::path m_root, m_work;
  pid_t m_pid = -1;
  std::string m_window;  // the dialog's window, as SendKey found it
};

// One test, so the two runs never press keys on the display at the same time.
TEST_F(ProgramTest, EscapeClosesItAndEnterRunsTheDefaultCommand) {
  {
    SCOPED_TRACE("Escape");
    Start();
    SendKey("Escape");
    EXPECT_EQ(Wait(), 0);
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    ExpectNoToolkitWarnings();
  }
  {
    SCOPED_TRACE("Enter");
    const fs::path bin = m_root / "bin";
    fs::create_directory(bin);
    {
      std::ofstream script(bin / "wine");
      script << "#!/bin/sh\npwd > '" << (m_root / "wine-ran").string() << "'\n";
    }
    fs::permissions(bin / "wine", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    Start();
    setenv("PATH", oldPath.c_str(), 1);
    SendKey("Return");
    GoOn();  // the 20 people no group takes are named first
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(m_root / "wine-ran") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(fs::exists(m_root / "wine-ran"));
    ExpectNoToolkitWarnings();
  }
  {
    SCOPED_TRACE("Enter with a scenario file given");
    const fs::path source(std::getenv("EGRESSA_SOURCE_DIR") ? std::getenv("EGRESSA_SOURCE_DIR")
                                                            : EGRESSA_SOURCE_DIR_FALLBACK);
    const fs::path example = source / "examples" / "run-behavior.json";
    const fs::path batch = m_root / "batch";
    fs::create_directories(batch);
    fs::copy(m_work / "unchanged", batch / "unchanged", fs::copy_options::recursive);
    ASSERT_EQ(std::system(("'" + std::string(EGRESSA_BATCH_EXE) + "' generate '" + example.string() +
                           "' --workdir '" + batch.string() + "' > /dev/null")
                              .c_str()),
              0);
    fs::remove_all(m_work / "bProj");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((m_root / "bin").string() + ":" + oldPath).c_str(), 1);
    Start({example.string()});
    setenv("PATH", oldPath.c_str(), 1);
    SendKey("Return");
    GoOn();  // 6 of its 16 people are in no placed group
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(Tree(m_work / "bProj") == Tree(batch / "bProj")) << "the two projects differ";
    EXPECT_FALSE(Tree(batch / "bProj").empty());
    ExpectNoToolkitWarnings();
  }
}

TEST_F(ProgramTest, MoreThanOneArgumentIsAUsageError) {
  Start({"a.json", "b.json"});
  EXPECT_EQ(Wait(), 2);
  EXPECT_NE(ReadAll(m_root / "stderr").find("usage: egressa [SCENARIO.json]"), std::string::npos)
      << ReadAll(m_root / "stderr");
}

}  // namespace
