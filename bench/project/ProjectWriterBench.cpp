// Generating a project with a large floor plan, against `cp` of the same floor bytes.
//
// Each iteration reads the floor whole (as the command procedure does, which measures the bytes
// it hands to the writer) and writes the whole project with CProjectWriter on the real file
// system, then copies the same floor file with cp(1), each after a sync; both timings are
// reported, with their ratio (target: reading and writing at most 1.5x cp) and the process's
// peak resident memory. The floor is held in memory once: the peak grows by the floor's size
// and no more (compare the 4 MB and 40 MB rows; a second copy would add as much again). Runs over
// an existing tree replace its files; fresh runs create them.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSystem.h"
#include "project/ProjectLayout.h"
#include "project/ProjectWriter.h"

extern char** environ;

using namespace egressa;

namespace {

namespace fs = std::filesystem;

// Writes `size` bytes of floor-like text in 64 KiB pieces (the benchmark's own memory stays small).
void WriteFloor(const fs::path& path, std::size_t size) {
  std::string block;
  while (block.size() < 65536) block += "\t\t\t\t\t-12.345678,0.000000,65.000000,\r\n";
  block.resize(65536);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t written = 0; written < size; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
  }
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool RunCp(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ProjectWithLargeFloorVsCp(benchmark::State& state) {
  const std::size_t floorSize = static_cast<std::size_t>(state.range(0)) * 1000 * 1000;
  const fs::path root = fs::temp_directory_path() / ("egressa-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / kTemplateFolder);
  for (const TemplateFile& file : TemplateFiles()) {
    std::ofstream(root / file.source, std::ios::binary)
        << "template " << fs::path(file.source).filename().string() << "\r\n";
  }
  const fs::path floor = root / "big-floor.xsi";
  WriteFloor(floor, floorSize);
  const fs::path cpTarget = root / "cp-copy.xsi";
  std::unique_ptr<FileSystem> work;
  if (std::error_code error = OpenFileSystem(root.string(), &work)) {
    state.SkipWithError(("cannot open " + root.string() + ": " + error.message()).c_str());
    return;
  }

  ScenarioParams params;
  params.scenario.pairs = 20;
  params.extent = 65;

  double writerTotal = 0;
  double cpTotal = 0;
  const bool fresh = state.range(1) != 0;
  for (auto _ : state) {
    if (fresh) {  // both write new files instead of replacing the previous iteration's
      std::error_code ignored;
      fs::remove_all(root / "bProj", ignored);
      fs::remove(cpTarget, ignored);
    }
    // Each side starts with the page cache written back, so neither pays for the other's
    // dirty pages.
    ::sync();
    auto t0 = std::chrono::steady_clock::now();
    if (const Failure failed = ReadWholeFile(*work, floor.string(), floorSize, &params.floor)) {
      state.SkipWithError(Describe(failed).c_str());
      break;
    }
    {
      CProjectWriter writer(params, *work);
      if (!writer.Succeeded()) state.SkipWithError(Describe(writer.Failures().front()).c_str());
    }
    params.floor = FileContent{};
    auto t1 = std::chrono::steady_clock::now();
    ::sync();
    auto t2 = std::chrono::steady_clock::now();
    if (!RunCp(floor.string(), cpTarget.string())) state.SkipWithError("cp failed");
    auto t3 = std::chrono::steady_clock::now();
    writerTotal += Seconds(t1 - t0);
    cpTotal += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["writer_ms"] = writerTotal / n * 1e3;
  state.counters["cp_ms"] = cpTotal / n * 1e3;
  state.counters["writer_per_cp"] = cpTotal > 0 ? writerTotal / cpTotal : 0;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(floorSize));
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// Arguments: floor size in MB; 1 = into a fresh tree, 0 = over the previous run's tree.
BENCHMARK(BM_ProjectWithLargeFloorVsCp)
    ->Args({4, 0})
    ->Args({40, 0})
    ->Args({40, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
