// Writes the same scenario project many times in a row in one process and compares the
// process's resident memory and open file descriptors at the start and at the end. A writer
// that leaks a stream, a descriptor or a buffer per run shows up as growth here.
//
// Usage: soak_project_writer [RUNS]   (default 1000)
// Prints the figures; exits 1 when memory grew by more than 1 MiB or any descriptor stayed open.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSystem.h"
#include "project/ProjectWriter.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

long OpenDescriptors() {
  long count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count - 1;  // the directory stream itself
}

long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

ScenarioParams Params(const std::vector<ExitDoor>& exits, const std::vector<WorldPosition>& groups) {
  ScenarioParams p;
  p.scenario.pairs = 12;
  p.scenario.adults = 30;
  p.scenario.children = 7;
  p.scenario.recording = Recording::kXSI;
  p.scenario.exits = exits;
  p.scenario.groups = groups;
  p.extent = 65;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (runs < 10) {
    std::fprintf(stderr, "soak_project_writer: RUNS must be at least 10\n");
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("egressa-soak-" + std::to_string(getpid()));
  std::error_code ec;
  fs::create_directories(work, ec);
  fs::copy(fs::path(EGRESSA_SOURCE_DIR) / "unchanged", work / "unchanged", fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "soak_project_writer: cannot copy the templates to %s: %s\n", work.c_str(),
                 ec.message().c_str());
    return 1;
  }

  std::unique_ptr<FileSystem> folder;
  if (std::error_code error = OpenFileSystem(work.string(), &folder)) {
    std::fprintf(stderr, "soak_project_writer: cannot open %s: %s\n", work.c_str(), error.message().c_str());
    return 1;
  }
  const std::vector<ExitDoor> exits = {kDefaultFirstExit, kDefaultSecondExit};
  std::vector<WorldPosition> groups;
  for (int i = 0; i < kMaxGroups; ++i) groups.push_back({i * 1.5f - 30.0f, 20.0f - i});

  long failures = 0;
  // One run as a command makes it: the floor read once, then the whole project written.
  auto runOnce = [&] {
    ScenarioParams params = Params(exits, groups);
    if (ReadWholeFile(*folder, std::string(kTemplateFolder) + "/" + kDefaultFloorName, 1u << 30, &params.floor)) {
      ++failures;
      return;
    }
    CProjectWriter writer(params, *folder);
    failures += static_cast<long>(writer.Failures().size());
  };

  // A few runs first, so that one-time allocations (locale, iostream buffers) are in place.
  const int warmup = 10;
  for (int i = 0; i < warmup; ++i) runOnce();
  const long rssStart = ResidentKiB();
  const long fdStart = OpenDescriptors();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = warmup; i < runs; ++i) runOnce();
  const auto t1 = std::chrono::steady_clock::now();
  const long rssEnd = ResidentKiB();
  const long fdEnd = OpenDescriptors();

  folder.reset();
  fs::remove_all(work, ec);

  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  std::printf("runs: %d (%d measured)\n", runs, runs - warmup);
  std::printf("time per project: %.3f ms\n", ms / (runs - warmup));
  std::printf("resident memory: %ld KiB at start, %ld KiB at end (%+ld KiB)\n", rssStart, rssEnd, rssEnd - rssStart);
  std::printf("open descriptors: %ld at start, %ld at end\n", fdStart, fdEnd);
  std::printf("recorded failures: %ld\n", failures);

  const bool flat = rssEnd - rssStart <= 1024 && fdEnd == fdStart && failures == 0;
  std::printf("%s\n", flat ? "flat: yes" : "flat: NO");
  return flat ? 0 : 1;
}
