// How soon an import page that is closed during an import lets go of the processor: the import runner imports a
// drawing on its thread, the runner goes (as when the page closes) at moments spread over the import's run, and the
// time from then until the runner's thread has ended is measured (ImportRunner::WaitForAll).
//
//   bench_runner_cancel DRAWING [FLOOR_LAYERS [OBSTACLE_LAYERS]]
//
// Prints each moment's time and the largest; exits 1 when that is above 100 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cad/CadImport.h"
#include "editing/ImportRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  using egressa::cad::ImportRunner;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_runner_cancel DRAWING [FLOOR_LAYERS [OBSTACLE_LAYERS]]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const auto bytes =
      std::make_shared<const std::string>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  egressa::cad::ImportOptions options;
  if (argc > 2) options.floorLayers = Split(argv[2]);
  if (argc > 3) options.obstacleLayers = Split(argv[3]);

  const Clock::time_point start = Clock::now();
  egressa::cad::ImportDrawing(*bytes, options);
  const double total = Milliseconds(Clock::now() - start);
  std::printf("import to its end: %.0f ms\n", total);

  double worst = 0;
  const int moments = 20;
  for (int k = 0; k < moments; ++k) {
    const auto delay = std::chrono::duration<double, std::milli>(total * k / moments);
    Clock::time_point closed;
    {
      ImportRunner runner(bytes, [](std::uint64_t, egressa::cad::ImportResult) {});
      runner.Request(1, options);
      std::this_thread::sleep_for(delay);
      closed = Clock::now();
    }  // the page closed
    ImportRunner::WaitForAll();
    const double latency = Milliseconds(Clock::now() - closed);
    worst = std::max(worst, latency);
    std::printf("page closed at %6.0f ms: its thread ended %.1f ms later\n", delay.count(), latency);
  }
  std::printf("largest time from the page closed to its import's thread ended: %.1f ms (target 100 ms)\n", worst);
  return worst <= 100 ? 0 : 1;
}
