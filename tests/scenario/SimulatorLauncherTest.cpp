// Starting the simulator through `wine`: failures come back as values, the started process is
// collected so it never lingers as a zombie.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "scenario/SimulatorLauncher.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

// Runs the real launcher against a PATH and work directories made for the test. Two tests provoke
// a failure and compare the error text; the third puts a shell script named wine first on the
// PATH, lets it record how it was started, and waits for the record and then for the process to
// vanish. TempDir supplies the folders and ScopedPath the PATH, both undone on leaving the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "egressa-launch-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Replaces PATH for one test.
class ScopedPath {
 public:
  // Copies the old value before setenv runs, since the pointer from getenv may not survive the
  // change.
  explicit ScopedPath(const std::string& value) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SimulatorLauncher, NoWineOnThePathIsReported) {
  TempDir emptyBin, work;
  // The empty folder is the whole PATH, so a wine installed on the machine is not found either.
  ScopedPath path(emptyBin.path().string());
  const LaunchResult result = SystemSimulatorLauncher().Start(work.path().string());
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, "cannot start wine: No such file or directory");
}

TEST(SimulatorLauncher, MissingWorkDirectoryIsNamed) {
  TempDir work;
  const std::string missing = (work.path() / "gone").string();
  const LaunchResult result = SystemSimulatorLauncher().Start(missing);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, "cannot enter work directory " + missing + ": No such file or directory");
}

TEST(SimulatorLauncher, StartsWineWithThePathInTheWorkDirectoryAndCollectsIt) {
  TempDir bin, work;
  const fs::path record = bin.path() / "record";
  const fs::path wine = bin.path() / "wine";
  {
    // The inner block closes the script before it is started: Linux refuses to execute a file
    // still open for writing.
    std::ofstream script(wine);
    // The stream targets are read before the braces, whose redirection would make stdout the
    // record itself. Writing to .tmp and renaming keeps the waiting loop from seeing a
    // half-written record.
    script << "#!/bin/sh\n"
           << "s0=$(readlink /proc/$$/fd/0) s1=$(readlink /proc/$$/fd/1) s2=$(readlink /proc/$$/fd/2)\n"
           << "{ printf '%s\\n' \"$$\" \"$#\" \"$1\"; pwd; printf '%s\\n' \"$s0\" \"$s1\" \"$s2\"; }"
           << " > '" << record.string() << ".tmp'\n"
           << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
  }
  fs::permissions(wine, fs::perms::owner_all);
  ScopedPath path(bin.path().string() + ":/usr/bin:/bin");

  const LaunchResult result = SystemSimulatorLauncher().Start(work.path().string());
  ASSERT_TRUE(result.started) << result.error;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(record));
  std::istringstream lines(ReadAll(record));
  std::string pid, argc, argument, cwd;
  std::getline(lines, pid);
  std::getline(lines, argc);
  std::getline(lines, argument);
  std::getline(lines, cwd);
  EXPECT_EQ(argc, "1");
  EXPECT_EQ(argument, kSimulatorPath);
  // Both sides are made canonical because the temporary directory may be reached through a
  // symbolic link.
  EXPECT_EQ(fs::canonical(cwd), fs::canonical(work.path()));
  // Its standard streams are the null device, never this process's terminal or pipes.
  for (const char* stream : {"stdin", "stdout", "stderr"}) {
    std::string target;
    std::getline(lines, target);
    EXPECT_EQ(target, "/dev/null") << stream;
  }

  // Once the stand-in has exited, its process entry is collected (no zombie stays behind).
  const fs::path entry = fs::path("/proc") / pid;
  // A process that has exited but was not waited for keeps its /proc entry, so only collecting it
  // ends this loop before the deadline, which the first wait has partly used up.
  while (fs::exists(entry) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(fs::exists(entry)) << "process " << pid << " was not collected";
}

}  // namespace
