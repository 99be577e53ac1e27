// The walking analysis against its targets: the default floor with 40 groups (under 20 ms), a 100 m x 100 m office
// floor with 40 holes and 400 people (under 300 ms), and the map following an exit dragged along the default floor's
// wall (under 50 ms a frame); each beside reading that floor from the bytes of its file. Every figure is a fresh
// analysis from the floor's outline: the walking space, both exits' fields, every person's walks, the map and the
// most remote point.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/ScenarioAnalysis.h"
#include "cad/PlanArea.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"

using namespace egressa;

namespace {

std::string DefaultFloorBytes() {
  const char* dir = std::getenv("EGRESSA_SOURCE_DIR");
  const std::string path = std::string(dir != nullptr ? dir : EGRESSA_SOURCE_DIR_FALLBACK) + "/unchanged/floor.xsi";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().empty()) throw std::runtime_error("cannot read " + path);
  return bytes.str();
}

// The office: 1000 x 1000 units centred on the origin, 40 rooms and cores of 6 m x 4 m as holes in 5 rows of 8, a
// group of ten below each, an exit on the north wall and one on the south wall.
std::string OfficeFloorBytes() {
  cad::AreaPolygon office;
  office.outer = {{-500, -500}, {500, -500}, {500, 500}, {-500, 500}};
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 8; ++column) {
      const double x = -440 + column * 110, z = -400 + row * 180;
      office.holes.push_back({{x, z}, {x, z + 40}, {x + 60, z + 40}, {x + 60, z}});
    }
  }
  cad::AreaMesh mesh;
  std::string error;
  if (!cad::TriangulateArea({office}, 1.0 / 64, &mesh, &error)) throw std::runtime_error(error);
  FloorMesh floor;
  for (const cad::PlanPoint& p : mesh.vertices)
    floor.vertices.push_back({static_cast<float>(p.x), 0.0f, static_cast<float>(p.y)});
  floor.triangles = mesh.triangles;
  return WriteFloorScene(floor, "office benchmark");
}

Scenario OfficeScenario() {
  Scenario s;
  s.pairs = 99;
  s.adults = 99;
  s.children = 99;  // 396 people: 39 groups of ten and 6 scattered, placed by the floor's seed
  s.scatter = Scatter::kFloor;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 8; ++column) {
      s.groups.push_back({static_cast<float>(-410 + column * 110), static_cast<float>(-310 + row * 180)});
    }
  }
  s.exits = {{0, -500}, {300, 500}};
  return s;
}

Scenario DefaultScenario() {
  Scenario s;
  s.pairs = 99;
  s.adults = 99;
  s.children = 99;
  for (int i = 0; i < 40; ++i) {
    s.groups.push_back({static_cast<float>(-40 + (i % 8) * 11.5), static_cast<float>(-45 + (i / 8) * 22.5)});
  }
  s.exits = {{0, 65}, {-56, 0}};
  return s;
}

// Six scattered people for the office (the rest are in rings); points between the rows of rooms.
std::vector<WorldPosition> OfficeScattered() {
  return {{-450, -450}, {450, -450}, {-450, 450}, {450, 450}, {0, 0}, {100, 100}};
}

void ReadFloorOf(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    FloorRead read = ReadFloor(bytes, 0.0f, "floor");
    benchmark::DoNotOptimize(read.vertices.data());
  }
}

void Analyse(benchmark::State& state, const std::string& bytes, const Scenario& scenario,
             const std::vector<WorldPosition>& scattered, bool mostRemote = true) {
  const std::vector<FloorEdge> outline = OutlineEdges(ReadFloor(bytes, 0.0f, "floor"));
  analysis::ScenarioAnalysis result;
  analysis::AnalysisSettings settings;
  settings.mostRemote = mostRemote;
  for (auto _ : state) {
    result = analysis::AnalyseScenario(scenario, outline, scattered, settings);
    benchmark::DoNotOptimize(result.persons.data());
  }
  if (!result.ok) state.SkipWithError(result.error.c_str());
  state.counters["people"] = static_cast<double>(result.persons.size());
  state.counters["farthest_m"] = result.maxWalk;
  state.counters["remote_m"] = result.mostRemote.walk;
}

void BM_ReadDefaultFloor(benchmark::State& state) { ReadFloorOf(state, DefaultFloorBytes()); }
void BM_AnalyseDefaultFloor40Groups(benchmark::State& state) {
  Analyse(state, DefaultFloorBytes(), DefaultScenario(), {});
}
// Without the map and the most remote point: the walking space, the fields and the people alone.
void BM_PeopleDefaultFloor40Groups(benchmark::State& state) {
  Analyse(state, DefaultFloorBytes(), DefaultScenario(), {}, false);
}
void BM_PeopleOffice400People(benchmark::State& state) {
  Analyse(state, OfficeFloorBytes(), OfficeScenario(), OfficeScattered(), false);
}
void BM_ReadOfficeFloor(benchmark::State& state) { ReadFloorOf(state, OfficeFloorBytes()); }
void BM_AnalyseOffice400People(benchmark::State& state) {
  Analyse(state, OfficeFloorBytes(), OfficeScenario(), OfficeScattered());
}

// One frame of a drag: the first exit moved one step along the default floor's north wall, the analysis made again
// (the walking space kept, the moved exit's field made anew) with its map and most remote point.
void BM_DragExitDefaultFloor(benchmark::State& state) {
  const std::vector<FloorEdge> outline = OutlineEdges(ReadFloor(DefaultFloorBytes(), 0.0f, "floor"));
  Scenario s = DefaultScenario();
  analysis::Analyser analyser;
  analyser.Analyse(s, outline, {}, {});
  int step = 0;
  for (auto _ : state) {
    s.exits[0].x = static_cast<float>(-10 + (step++ % 21));
    analysis::ScenarioAnalysis result = analyser.Analyse(s, outline, {}, {});
    benchmark::DoNotOptimize(analyser.Map().walk.data());
    benchmark::DoNotOptimize(result.persons.data());
  }
}

}  // namespace

BENCHMARK(BM_ReadDefaultFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseDefaultFloor40Groups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragExitDefaultFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeopleDefaultFloor40Groups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeopleOffice400People)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOfficeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseOffice400People)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
