// The real egressa program on an X display of the test's own: it opens its window without toolkit warnings,
// Escape closes it without writing anything, and Enter runs "Run Behavior", which writes the
// project and starts the simulator through a stand-in `wine` (also in a work folder whose path is
// longer than 300 characters); started with a scenario file, it writes the project egressa-batch
// writes for that file. Keys come from xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "PrivateDisplay.h"
#include "StandInWine.h"
#include "TreeSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::TreeSnapshot;

// How long the test waits at most for the program to show a window, take a key or end: far more than it ever
// takes, for a loaded machine (parallel builds, other suites) makes it late; a test that passes waits only
// until it happened.
constexpr std::chrono::seconds kBound{60};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_display.Name().empty()) << "Xvfb did not start";
    testing_support::MakeWorkDir(m_work);
    // The recent files the program (and the toolkit's file chooser) keeps go to folders of the
    // test's own.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* old = std::getenv(name);
      m_oldEnvironment.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, (m_root / name).c_str(), 1);
    }
  }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    for (const auto& [name, old] : m_oldEnvironment) {
      if (old) {
        ::setenv(name.c_str(), old->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  // Starts egressa in the work directory with stdout and stderr going to files; `display` false
  // starts it without DISPLAY.
  void Start(std::vector<std::string> args = {}, bool display = true) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, m_work.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (m_root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (m_root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    }
    std::string displayVariable = "DISPLAY=" + m_display.Name();
    if (display) env.push_back(displayVariable.data());
    env.push_back(nullptr);
    std::string program = EGRESSA_PROGRAM;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Waits until the dialog is mapped, gives it the keyboard focus and sends one key.
  void SendKey(const char* key) {
    // Searched by process as well, since other tests may show dialogs on the same display.
    const std::string find = Xdo() + "timeout " + std::to_string(kBound.count()) +
                             " xdotool search --sync --all --onlyvisible --pid " + std::to_string(m_pid) +
                             " --name 'Rororudu Zerido Dororovado'";
    FILE* pipe = popen(find.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    const bool found = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(found) << "the dialog did not appear";
    const std::string window = std::to_string(std::stoul(line));
    ASSERT_EQ(std::system((Xdo() + "xdotool windowfocus --sync " + window + " key " + key).c_str()), 0);
    m_window = window;
  }

  // Answers the checks' message: "Go on" is a deliberate choice, its access key; Enter goes back.
  void GoOn(const std::string& key = "alt+g") {
    const std::string other = OtherWindow("'Rororudu Zerido Dororovado'");
    ASSERT_FALSE(other.empty()) << "the checks' message did not appear";
    ASSERT_EQ(std::system((Xdo() + "xdotool windowfocus --sync " + other + " key " + key).c_str()), 0);
  }

  // The visible windows of the program other than the dialog whose names match `name` (an xdotool
  // pattern, quoted for the shell).
  std::vector<std::string> OtherWindows(const std::string& name) {
    const std::string find =
        Xdo() + "xdotool search --all --onlyvisible --pid " + std::to_string(m_pid) + " --name " + name;
    std::vector<std::string> others;
    FILE* pipe = popen(find.c_str(), "r");
    if (pipe == nullptr) return others;
    char line[64] = {};
    while (fgets(line, sizeof line, pipe) != nullptr) {
      const std::string window = std::to_string(std::stoul(line));
      if (window != m_window) others.push_back(window);
    }
    pclose(pipe);
    return others;
  }
  // Waits for a visible window of the program other than the dialog whose name matches `name`; its
  // id, or "" when none appeared within the bound.
  std::string OtherWindow(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> others = OtherWindows(name);
      if (!others.empty()) return others.back();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
  }
  // Waits until the dialog is the program's only window again (a file chooser, a message or the
  // position dialog closed), so that keys sent next reach it; false when that does not happen.
  bool DialogAlone() {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
      if (OtherWindows("'.'").empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The exit status, or -1 (and the program killed) when it does not end within the bound.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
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

  // Presses keys, one after another, in the dialog (which SendKey found).
  void Keys(const std::string& keys) {
    ASSERT_EQ(std::system((Xdo() + "xdotool windowfocus --sync " + m_window + " key --delay 60 " + keys).c_str()), 0)
        << keys;
  }
  // Waits for another window of the program than the dialog (a file chooser, the position dialog),
  // gives it the keyboard focus, presses `first` there (if any), types `text` into it, presses
  // `keys` (if any), then Return until it closes. The keys queue at the window that has the focus,
  // which handles them in order however late it comes to them; but a file chooser still looking
  // through the folder typed takes no Return yet, so Return goes again after a while, sent to that
  // window alone (once it is gone, nothing reaches the dialog).
  void TypeIntoNextWindow(const std::string& first, const std::string& text, const std::string& keys = "") {
    const std::string other = OtherWindow("'.'");
    ASSERT_FALSE(other.empty()) << "no second window appeared";
    const std::string focus = Xdo() + "xdotool windowfocus --sync " + other;
    if (!first.empty()) {
      ASSERT_EQ(std::system((focus + " key " + first).c_str()), 0);
    }
    ASSERT_EQ(std::system((focus + " type --delay 20 '" + text + "'").c_str()), 0);
    if (!keys.empty()) {
      ASSERT_EQ(std::system((focus + " key --delay 60 " + keys).c_str()), 0);
    }
    const std::string press = Xdo() + "xdotool key --window " + other + " Return 2>/dev/null";
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
      (void)std::system(press.c_str());
      for (int i = 0; i < 20; ++i) {
        if (OtherWindows("'.'").empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    FAIL() << "the second window did not close";
  }

  // The start of a command line that runs xdotool on the test's display.
  std::string Xdo() const { return "DISPLAY=" + m_display.Name() + " "; }

  testing_support::PrivateDisplay m_display;
  testing_support::TempDir m_temp{"egressa-program"};
  const fs::path m_root = m_temp.path();
  fs::path m_work = m_root / "work";
  pid_t m_pid = -1;
  std::string m_window;  // the dialog's window, as SendKey found it
  std::vector<std::pair<std::string, std::optional<std::string>>> m_oldEnvironment;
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
    GoOn("Return");  // the default exits are named first; Enter goes back, and nothing is written
    ASSERT_TRUE(DialogAlone()) << "the checks' message did not close";
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    SendKey("Return");
    GoOn();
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
    ASSERT_EQ(std::system(("'" + std::string(EGRESSA_BATCH_EXE) + "' generate '" + example.string() + "' --workdir '" +
                           batch.string() + "' > /dev/null")
                              .c_str()),
              0);
    fs::remove_all(m_work / "bProj");
    {
      testing_support::ScopedPath path(testing_support::PathWith(m_root / "bin"));
      Start({example.string()});
    }
    SendKey("Return");
    GoOn();  // it places fewer than 2 exits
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

// The whole job without a mouse: counts, a floor chosen in the file dialog, two exits and three
// groups placed with the crosshair, one group removed and one moved to a typed position, run.
TEST_F(ProgramTest, TheWholeJobIsDoneWithTheKeyboardAlone) {
  const fs::path hall = m_root / "plans" / "hall.xsi";
  fs::create_directories(hall.parent_path());
  fs::copy_file(m_work / "unchanged" / "floor.xsi", hall);
  testing_support::StandInWine wine(m_root / "bin", m_root / "wine-ran");
  {
    testing_support::ScopedPath path(testing_support::PathWith(wine.Bin()));
    Start();
  }
  SendKey("alt+m");
  Keys("ctrl+a 7 alt+a ctrl+a 1 2 alt+l ctrl+a 0");                    // 7 pairs, 12 adults, no children: 26 people
  Keys("alt+f space");                                                 // "..." opens the file chooser
  TypeIntoNextWindow("ctrl+l", hall.string());                         // its location field
  Keys("alt+e alt+i shift+Left space shift+Right shift+Right space");  // two exits
  Keys("alt+p alt+i shift+Left shift+Up space shift+Right space shift+Down shift+Down space");  // three groups
  Keys("Tab Tab Tab Delete");  // Exit 1, Exit 2, Group 1: removed; Group 2 becomes Group 1
  Keys("F2");
  TypeIntoNextWindow("", "1.25", "Tab ctrl+a minus 2 period 0 2 5");  // the position dialog, in metres
  Keys("alt+r");
  GoOn();  // the checks name what they found
  EXPECT_EQ(Wait(), 0);
  ASSERT_TRUE(wine.Wait().found);
  const std::string startup = ReadFile(m_work / "bProj" / "Piccolo" / "startup.pc");
  EXPECT_NE(startup.find("TotalPeople=26;"), std::string::npos);
  EXPECT_NE(startup.find("new DrvVector(12.5,0,-20.25)"), std::string::npos) << "the group moved by keys";
  std::size_t clusters = 0;
  const std::string cluster = "MyCluster(v0, \"Archer\", \"Clustered\");";
  for (std::size_t at = startup.find(cluster); at != std::string::npos; at = startup.find(cluster, at + 1)) {
    ++clusters;
  }
  EXPECT_EQ(clusters, 2u) << "two groups left";
  EXPECT_EQ(ReadFile(m_work / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"), ReadFile(hall));
  ExpectNoToolkitWarnings();
}

TEST_F(ProgramTest, HelpAndVersionArePrintedWithOrWithoutADisplay) {
  for (bool display : {false, true}) {
    SCOPED_TRACE(display ? "with a display" : "without a display");
    Start({"--help"}, display);
    EXPECT_EQ(Wait(), 0);
    const std::string help = ReadFile(m_root / "stdout");
    EXPECT_EQ(help.rfind("usage: egressa [SCENARIO.json]\n", 0), 0u) << help;
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_NE(help.find("up to 2 exits and 40 groups"), std::string::npos) << help;
    Start({"--version"}, display);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(ReadFile(m_root / "stdout"), "egressa " EGRESSA_VERSION "\n");
  }
  Start({"--frobnicate"});
  EXPECT_EQ(Wait(), 2);
  EXPECT_NE(ReadFile(m_root / "stderr").find("Try 'egressa --help'"), std::string::npos) << ReadFile(m_root / "stderr");
}

}  // namespace
