// How soon a cancelled import stops: imports a drawing on a thread of its own and sets its cancellation flag at
// moments spread over the import's whole run, timing each from the flag to the import's return.
//
//   bench_cad_cancel DRAWING [FLOOR_LAYERS [OBSTACLE_LAYERS]]
//
// Prints, for each moment, the time until the import returned, and the largest; exits 1 when that is above
// 100 ms (the dialog's import page must be able to stop an import within 100 ms).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cad/CadImport.h"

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
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cad_cancel DRAWING [FLOOR_LAYERS [OBSTACLE_LAYERS]]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  egressa::cad::ImportOptions options;
  if (argc > 2) options.floorLayers = Split(argv[2]);
  if (argc > 3) options.obstacleLayers = Split(argv[3]);

  const Clock::time_point start = Clock::now();
  const egressa::cad::ImportResult whole = egressa::cad::ImportDrawing(bytes, options);
  const double total = Milliseconds(Clock::now() - start);
  std::printf("import without cancelling: %.0f ms (%s)\n", total, whole.ok ? "a floor" : whole.error.c_str());

  double worst = 0;
  const int moments = 20;
  for (int k = 0; k < moments; ++k) {
    const auto delay = std::chrono::duration<double, std::milli>(total * k / moments);
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    Clock::time_point returned;
    bool cancelled = false;
    std::thread importing([&] {
      cancelled = egressa::cad::ImportDrawing(bytes, options).cancelled;
      returned = Clock::now();
    });
    std::this_thread::sleep_for(delay);
    const Clock::time_point set = Clock::now();
    cancel = true;
    importing.join();
    const double latency = std::max(0.0, Milliseconds(returned - set));
    worst = std::max(worst, cancelled ? latency : 0.0);
    std::printf("cancelled at %6.0f ms: %s after %.1f ms\n", delay.count(), cancelled ? "stopped" : "had ended",
                latency);
  }
  std::printf("largest time from the flag to the import's return: %.1f ms (target 100 ms)\n", worst);
  return worst <= 100 ? 0 : 1;
}
