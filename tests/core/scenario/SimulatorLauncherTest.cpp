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

#include "DiskSupport.h"
#include "StandInWine.h"
#include "scenario/SimulatorLauncher.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

using testing_support::ScopedPath;
using testing_support::StandInWine;
using testing_support::TempDir;
using testing_support::WineRecord;

TEST(SimulatorLauncher, NoWineOnThePathIsReported) {
  TempDir emptyBin, work;
  ScopedPath path(emptyBin.path().string());
  const Failure result = SystemSimulatorLauncher().Start(work.path().string());
  EXPECT_TRUE(result);
  EXPECT_EQ(Describe(result), "cannot start wine: No such file or directory");
}

TEST(SimulatorLauncher, MissingWorkDirectoryIsNamed) {
  TempDir work;
  const std::string missing = (work.path() / "gone").string();
  const Failure result = SystemSimulatorLauncher().Start(missing);
  EXPECT_TRUE(result);
  EXPECT_EQ(Describe(result), "cannot enter work directory " + missing + ": No such file or directory");
}

TEST(SimulatorLauncher, StartsWineWithThePathInTheWorkDirectoryAndCollectsIt) {
  TempDir bin, work;
  StandInWine wine(bin.path(), bin.path() / "record");
  ScopedPath path(bin.path().string() + ":/usr/bin:/bin");

  const Failure result = SystemSimulatorLauncher().Start(work.path().string());
  ASSERT_FALSE(result) << Describe(result);

  const WineRecord record = wine.Wait();
  ASSERT_TRUE(record.found);
  EXPECT_EQ(record.argc, "1");
  EXPECT_EQ(record.argument, kSimulatorPath);
  EXPECT_EQ(fs::canonical(record.cwd), fs::canonical(work.path()));
  // Its standard streams are the null device, never this process's terminal or pipes.
  const char* const names[] = {"stdin", "stdout", "stderr"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record.streams[i], "/dev/null") << names[i];

  // Once the stand-in has exited, its process entry is collected (no zombie stays behind).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const fs::path entry = fs::path("/proc") / record.pid;
  while (fs::exists(entry) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(fs::exists(entry)) << "process " << record.pid << " was not collected";
}

}  // namespace
