// Reading a dotXSI floor of 1,000,000 vertices (about 40 MB): the block reader against a line-by-line reading with
// formatted stream extraction, side by side, and the structural reading of the same vertices. Peak heap bytes per
// read show what each keeps: the fixed layout the vertices and one block; the "padded" file (the same mesh after
// 40 MB of other lines) also the lines before the mesh; the structural reading the whole file.
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "StreamFloorReader.h"
#include "floorplan/FloorReader.h"
#include "platform/FileSystem.h"

using namespace egressa;

// ---- heap accounting: bytes live and the peak since the last reset ----
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
void Count(long long delta) {
  const long long now = g_live.fetch_add(delta) + delta;
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void ResetPeak() { g_peak.store(g_live.load()); }
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  Count(static_cast<long long>(size));
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - 16;
  Count(-static_cast<long long>(*reinterpret_cast<std::size_t*>(base)));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kVertices = 1000000;

// The mesh: count line, "POSITION", then one "x,y,z," line per vertex, CR LF ends, printf-style %f numbers.
std::string Mesh() {
  std::string s =
      "\t\t\tSI_Mesh MSH-Floor {\r\n\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n\t\t\t\t\t2,\r\n"
      "\t\t\t\t\t\"ORDERED\",\r\n\r\n\t\t\t\t\t" +
      std::to_string(kVertices) + ",\r\n\t\t\t\t\t\"POSITION\",\r\n";
  char line[96];
  unsigned state = 12345;
  for (int i = 0; i < kVertices; ++i) {
    state = state * 1103515245u + 12345u;
    const double angle = i * (6.283185307179586 / kVertices);
    const double r = 400.0 + (state >> 16) % 1000 / 10.0;
    std::snprintf(line, sizeof line, "\t\t\t\t\t%f,%f,%f,\r\n", r * std::cos(angle), (state >> 8) % 100 / 50.0 - 1.0,
                  r * std::sin(angle));
    s += line;
  }
  s += "\t\t\t\t}\r\n\t\t\t}\r\n";
  return s;
}

struct Files {
  std::filesystem::path dir, plain, padded, structural;
  std::size_t plainBytes = 0, paddedBytes = 0, structuralBytes = 0;
  std::unique_ptr<FileSystem> fileSystem;  // rooted at `dir`: the reader's seam, as the programs use it
  Files() {
    dir = std::filesystem::temp_directory_path() / ("floor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    plain = dir / "floor.xsi";
    padded = dir / "padded.xsi";
    structural = dir / "structural.xsi";
    const std::string mesh = Mesh();
    std::ofstream(plain, std::ios::binary) << "xsi 0300txt 0032\r\n\r\n" << mesh;
    std::ofstream out(padded, std::ios::binary);
    out << "xsi 0300txt 0032\r\n\r\n";
    const std::string filler = "\t\t\t\t\t; " + std::string(120, 'x') + "\r\n";
    for (std::size_t n = 0; n < mesh.size(); n += filler.size()) out << filler;
    out << mesh;
    out.close();
    // The same mesh two models deep, indented by blanks: not the fixed layout, read by its structure.
    std::ofstream nested(structural, std::ios::binary);
    nested << "xsi 0300txt 0032\r\n\r\nSI_Model MDL-Scene_Root {\r\n  SI_Model MDL-Hall {\r\n    "
           << std::string_view(mesh).substr(3) << "  }\r\n}\r\n";
    nested.close();
    structuralBytes = std::filesystem::file_size(structural);
    plainBytes = std::filesystem::file_size(plain);
    paddedBytes = std::filesystem::file_size(padded);
    if (std::error_code error = OpenFileSystem(dir.string(), &fileSystem)) {
      std::fprintf(stderr, "cannot open %s: %s\n", dir.string().c_str(), error.message().c_str());
      std::exit(1);
    }
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles() {
  static Files files;
  return files;
}

enum FileKind { kPlain = 0, kPadded = 1, kStructural = 2 };

template <typename Reader>
void Run(benchmark::State& state, FileKind kind, Reader read) {
  Files& files = TheFiles();
  const std::filesystem::path& file = kind == kPlain ? files.plain : kind == kPadded ? files.padded : files.structural;
  const std::size_t bytes = kind == kPlain    ? files.plainBytes
                            : kind == kPadded ? files.paddedBytes
                                              : files.structuralBytes;
  const std::string path = file.string();
  long long peak = 0;
  std::size_t vertices = 0;
  for (auto _ : state) {
    ResetPeak();
    const long long before = g_live.load();
    FloorRead r = read(path);
    if (!r.ok()) state.SkipWithError(Describe(r.failure).c_str());
    vertices = r.vertices.size();
    benchmark::DoNotOptimize(r.extent);
    peak = std::max(peak, g_peak.load() - before);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["peak_heap_MB"] = peak / 1e6;
}

void BM_BlockReader(benchmark::State& state) {
  Run(state, state.range(0) != 0 ? kPadded : kPlain,
      [](const std::string& path) { return ReadFloorFile(*TheFiles().fileSystem, path); });
}
void BM_StreamReader(benchmark::State& state) {
  Run(state, state.range(0) != 0 ? kPadded : kPlain,
      [](const std::string& path) { return StreamReadFloor(path, 0.0f); });
}
// The same vertices read by their structure (the fixed layout tried first, then the whole file parsed).
void BM_StructuralReader(benchmark::State& state) {
  Run(state, kStructural, [](const std::string& path) { return ReadFloorFile(*TheFiles().fileSystem, path); });
}

BENCHMARK(BM_BlockReader)->ArgName("padded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StructuralReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamReader)->ArgName("padded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
