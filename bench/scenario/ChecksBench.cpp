// The checks and the scatter on the CAD benchmark's office floor (make_office.py: ten storeys, 652,670
// outline edges once imported): the outline's index built, 396 people (every count at its most)
// scattered on the floor, the checks of a scenario whose people are scattered on the floor and of one
// whose 15 people are scattered over the square (the share of the square on the floor: 10,000 points),
// each alone and as a command does them one after another. With --linear, the same scatter and square
// check with the rules that test every edge, as before the index (one run each: seconds).
//
//     bench_scenario_checks OFFICE.dxf [--linear] [benchmark options]
//
// Ends by timing, nine times each, the index, the scatter and checks of 396 people with it (what the
// dialog does on every change, and a command once it has read the floor and made its index), the
// whole check of the scenario on its floor as the dialog and a command make it (CheckOnFloor: the
// scatter, the walks, which this floor is beyond the bounds of, and the checks) and the index with
// the scatter and checks together; exits 1 when the median of the second or the third misses the
// target of 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cad/CadImport.h"
#include "floorplan/FloorReader.h"
#include "floorplan/OutlineGeometry.h"
#include "floorplan/OutlineIndex.h"
#include "scenario/Checks.h"
#include "scenario/FloorCheck.h"
#include "scenario/Scatter.h"

using namespace egressa;

namespace {

std::vector<FloorEdge> g_outline;
FloorRead g_floor;

// Every count at its most: 99 pairs, 99 adults, 99 children, two exits on the middle storey's walls.
Scenario Crowded(Scatter scatter) {
  Scenario s;
  s.pairs = s.adults = s.children = 99;
  s.scatter = scatter;
  s.seed = 20261216;
  s.exits = {{-1000.0f, 0.0f}, {1000.0f, 0.0f}};
  return s;
}
// The 50-second case: five of each over the square, ten groups placed.
Scenario SquareScatter() {
  Scenario s;
  s.pairs = s.adults = s.children = 5;
  s.scatter = Scatter::kSquare;
  for (int i = 0; i < 10; ++i) s.groups.push_back({-300.0f + 60.0f * i, 100.0f});
  return s;
}

std::vector<std::string> Checks(const OutlineIndex& index, const Scenario& s) {
  CheckInput in;
  in.index = &index;
  in.scenario = &s;
  if (s.scatter == Scatter::kFloor)
    in.scatteredUnplaced = ScatterOnFloor(index, s.People().nonClustered, s.seed).unplaced;
  return ScenarioWarnings(in);
}

// What a command does with the floor it has read.
std::size_t Command(const Scenario& s) {
  const OutlineIndex index(g_outline);
  std::size_t n = 0;
  if (s.scatter == Scatter::kFloor) n += ScatterOnFloor(index, s.People().nonClustered, s.seed).people.size();
  return n + Checks(index, s).size();
}

void BM_IndexBuild(benchmark::State& state) {
  for (auto _ : state) {
    OutlineIndex index(g_outline);
    benchmark::DoNotOptimize(index.EdgeCount());
  }
}

void BM_Scatter396(benchmark::State& state) {
  const OutlineIndex index(g_outline);
  for (auto _ : state) benchmark::DoNotOptimize(ScatterOnFloor(index, 396, 20261216).people.data());
}

void BM_ChecksScatteredOnFloor(benchmark::State& state) {
  const OutlineIndex index(g_outline);
  const Scenario s = Crowded(Scatter::kFloor);
  for (auto _ : state) benchmark::DoNotOptimize(Checks(index, s).size());
}

void BM_ChecksOverTheSquare(benchmark::State& state) {
  const OutlineIndex index(g_outline);
  const Scenario s = SquareScatter();
  for (auto _ : state) benchmark::DoNotOptimize(Checks(index, s).size());
}

void BM_CommandScatteredOnFloor(benchmark::State& state) {
  const Scenario s = Crowded(Scatter::kFloor);
  for (auto _ : state) benchmark::DoNotOptimize(Command(s));
}

void BM_CommandOverTheSquare(benchmark::State& state) {
  const Scenario s = SquareScatter();
  for (auto _ : state) benchmark::DoNotOptimize(Command(s));
}

// Before the index: each candidate tested against every edge, as the rules define it.
void BM_LinearScatter396(benchmark::State& state) {
  const WorldRect bounds = OutlineBounds(g_outline);
  for (auto _ : state) {
    // The first candidates of the same SplitMix64 draws are enough to show the cost per candidate.
    std::uint64_t seed = 20261216, found = 0;
    for (int candidate = 0; candidate < 396 && found < 396; ++candidate) {
      double u[2];
      for (double& d : u) {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        d = static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
      }
      const float x = static_cast<float>(bounds.left + u[0] * (bounds.right - bounds.left));
      const float z = static_cast<float>(bounds.top + u[1] * (bounds.bottom - bounds.top));
      if (InsideOutline(g_outline, x, z) && DistanceToOutline(g_outline, x, z) >= kScatterMargin) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
}

void BM_LinearShareOfTheSquare(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ShareOnFloor(g_outline, WorldRect{-60, 60, -60, 60}));
}

}  // namespace

BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scatter396)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksScatteredOnFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksOverTheSquare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandScatteredOnFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandOverTheSquare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_scenario_checks OFFICE.dxf [--linear] [benchmark options]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  cad::ImportOptions options;
  options.floorLayers = {"FLOOR"};
  options.obstacleLayers = {"COLUMNS", "WALLS", "FURNITURE"};
  const cad::ImportResult imported = cad::ImportDrawing(bytes, options);
  if (!imported.ok) {
    std::fprintf(stderr, "bench_scenario_checks: %s: %s\n", argv[1], imported.error.c_str());
    return 1;
  }
  g_floor = ReadFloor(imported.floor);
  g_outline = OutlineEdges(g_floor);
  std::printf("the office floor: %zu outline edges\n", g_outline.size());
  int kept = 1;
  bool linear = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--linear") == 0) {
      linear = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (linear) {
    benchmark::RegisterBenchmark("BM_LinearScatter396", BM_LinearScatter396)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_LinearShareOfTheSquare", BM_LinearShareOfTheSquare)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The medians of nine runs: the floor's index, what the dialog and a command do with it for 396
  // people (the target), and the two together.
  const auto median = [](auto&& work) {
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
      const auto start = std::chrono::steady_clock::now();
      work();
      runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  };
  const Scenario crowded = Crowded(Scatter::kFloor);
  const double index = median([] { benchmark::DoNotOptimize(OutlineIndex(g_outline).EdgeCount()); });
  const OutlineIndex built(g_outline);
  const double people = median([&] {
    benchmark::DoNotOptimize(ScatterOnFloor(built, 396, crowded.seed).people.data());
    benchmark::DoNotOptimize(Checks(built, crowded).size());
  });
  const double whole = median([&] { benchmark::DoNotOptimize(Command(crowded)); });
  analysis::Analyser analyser;  // the dialog's, kept from one check to the next
  const double onFloor = median([&] {
    benchmark::DoNotOptimize(CheckOnFloor(crowded, g_floor, FloorCheckOptions{}, &analyser, &built).findings.size());
  });
  constexpr double kTarget = 50.0;
  const auto verdict = [&](double ms) { return ms < kTarget ? "met" : "missed"; };
  std::printf(
      "medians of 9: the outline's index %.1f ms; 396 people scattered and the checks with it %.2f ms (target "
      "under %.0f ms: %s); the whole check on the floor, walks included, %.2f ms (%s); index, scatter and checks "
      "%.1f ms\n",
      index, people, kTarget, verdict(people), onFloor, verdict(onFloor), whole);
  return people < kTarget && onFloor < kTarget ? 0 : 1;
}
