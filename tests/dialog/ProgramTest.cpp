// The real egressa program on the X display: it opens its window without toolkit warnings,
// Escape closes it without writing anything, and Enter runs "Run Behavior", which writes the
// project and starts the simulator through a stand-in `wine` (also in a work folder whose path is
// longer than 300 characters); started with a scenario file, it writes the project egressa-batch
// writes for that file. Keys come from xdotool.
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

#include "DiskSupport.h"
#include "Fixtures.h"
#include "StandInWine.h"
#include "TreeSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::TreeSnapshot;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::MakeWorkDir(m_work); }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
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
    const std::string errors = ReadFile(m_root / "stderr");
    EXPECT_EQ(errors.find("Gtk-"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("GLib-"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
  }

  testing_support::TempDir m_temp{"egressa-program"};
  const fs::path m_root = m_temp.path();
  fs::path m_work = m_root / "work";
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
    testing_support::StandInWine wine(m_root / "bin", m_root / "wine-ran");
    {
      testing_support::ScopedPath path(testing_support::PathWith(wine.Bin()));
      Start();
    }
    SendKey("Return");
    GoOn();  // the 20 people no group takes are named first
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
    EXPECT_TRUE(wine.Wait().found);
    ExpectNoToolkitWarnings();
  }
  {
    SCOPED_TRACE("Enter in a work folder whose path is longer than 300 characters");
    const fs::path shallow = m_work;
    for (int i = 0; i < 6; ++i) m_work /= std::string(55, static_cast<char>('a' + i));
    testing_support::MakeWorkDir(m_work);
    ASSERT_GT(m_work.string().size(), 300u);
    testing_support::StandInWine wine(m_root / "deep-bin", m_root / "deep-wine-ran");
    {
      testing_support::ScopedPath path(testing_support::PathWith(wine.Bin()));
      Start();
    }
    SendKey("Return");
    GoOn();
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
    const testing_support::WineRecord record = wine.Wait();
    ASSERT_TRUE(record.found);
    EXPECT_EQ(fs::canonical(record.cwd), fs::canonical(m_work));
    ExpectNoToolkitWarnings();
    m_work = shallow;
  }
  {
    SCOPED_TRACE("Enter with a scenario file given");
    const fs::path example = testing_support::SourceDir() / "examples" / "run-behavior.json";
    const fs::path batch = m_root / "batch";
    fs::create_directories(batch);
    fs::copy(m_work / "unchanged", batch / "unchanged", fs::copy_options::recursive);
    ASSERT_EQ(std::system(("'" + std::string(EGRESSA_BATCH_EXE) + "' generate '" + example.string() +
                           "' --workdir '" + batch.string() + "' > /dev/null")
                              .c_str()),
              0);
    fs::remove_all(m_work / "bProj");
    {
      testing_support::ScopedPath path(testing_support::PathWith(m_root / "bin"));
      Start({example.string()});
    }
    SendKey("Return");
    GoOn();  // 6 of its 16 people are in no placed group
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(TreeSnapshot(m_work / "bProj") == TreeSnapshot(batch / "bProj")) << "the two projects differ";
    EXPECT_FALSE(TreeSnapshot(batch / "bProj").empty());
    ExpectNoToolkitWarnings();
  }
}

TEST_F(ProgramTest, MoreThanOneArgumentIsAUsageError) {
  Start({"a.json", "b.json"});
  EXPECT_EQ(Wait(), 2);
  EXPECT_NE(ReadFile(m_root / "stderr").find("usage: egressa [SCENARIO.json]"), std::string::npos)
      << ReadFile(m_root / "stderr");
}

}  // namespace
