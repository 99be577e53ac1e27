// Peak memory of reading a structural floor, measured in a process of its own.
//
//   floor_memory generate KIND MEGABYTES FILE   writes a floor file of about MEGABYTES MB made of many small
//                                               templates of one KIND (see Kinds below)
//   floor_memory read FILE [BOUND]              reads FILE with ReadFloorFile and prints one line: the file's
//                                               bytes, the growth of the resident set while reading (peak), the
//                                               peak as a multiple of the file's size, wall and CPU time; exits 1
//                                               when BOUND is given and the multiple passes it
//
// The peak is the process's high-water resident set (getrusage) less the resident set just before the reading,
// so it holds everything the reading touched: the file's bytes, the parser's records, the vertices and the result.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "floorplan/FloorReader.h"
#include "platform/FileSystem.h"

using namespace egressa;

namespace {

// The kinds of file: every one ends with a flat mesh named so that no name contains "floor", so that the reader
// has to place every mesh before it in turn before it finds the floor.
// - scene:   small furnished objects, each a model with its transform, visibility, material and a triangle mesh
//            standing upright (about 500 bytes an object), as an exporter writes them;
// - models:  empty named models, one a line, the smallest template the reader keeps something of;
// - meshes:  models holding a one-triangle mesh each, written compactly on one line;
// - nested:  named models inside models, ten thousand deep, a mesh in the innermost, again and again;
// - deep:    the fewest bytes a level of nesting can take: nameless models ("SI_Model{"), a hundred thousand
//            deep, a mesh in the innermost, again and again;
// - skipped: small templates the reader skips (visibility, materials, custom parameters);
// - dense:   not many templates but one mesh of short integer coordinates and its triangles: the most vertices and
//            indices the bytes can spell, all of them read in full (the floor, named so).
constexpr const char* kKinds[] = {"scene", "models", "meshes", "nested", "deep", "skipped", "dense"};

void SceneObject(std::string& out, unsigned n) {
  const std::string id = std::to_string(n);
  char place[96];
  std::snprintf(place, sizeof place, "%f,%f,%f,", (n % 1000) * 0.5, 0.0, (n / 1000 % 1000) * 0.5);
  out += "SI_Model MDL-obj" + id +
         " {\n"
         "\tSI_Transform SRT-obj" +
         id +
         " {\n\t\t1.000000,1.000000,1.000000,\n\t\t0.000000,90.000000,0.000000,\n"
         "\t\t" +
         place +
         "\n\t}\n"
         "\tSI_Visibility {\n\t\t1,\n\t}\n"
         "\tSI_GlobalMaterial {\n\t\t\"MAT-wood\",\n\t\t\"NODE\",\n\t}\n"
         "\tSI_Mesh MSH-obj" +
         id +
         " {\n"
         "\t\tSI_Shape SHP-obj" +
         id +
         "-ORG {\n\t\t\t1,\n\t\t\t\"ORDERED\",\n\n\t\t\t3,\n\t\t\t\"POSITION\",\n"
         "\t\t\t0.000000,0.000000,0.000000,\n\t\t\t1.000000,0.000000,0.000000,\n\t\t\t0.000000,2.000000,0.000000,\n"
         "\t\t}\n"
         "\t\tSI_TriangleList tri" +
         id +
         " {\n\t\t\t1,\n\t\t\t\"NORMAL\",\n\t\t\t\"MAT-wood\",\n\t\t\t0,1,2,\n\t\t}\n"
         "\t}\n"
         "}\n";
}

void CompactMesh(std::string& out, unsigned n) {
  const std::string id = std::to_string(n);
  out += "SI_Model MDL-" + id + "{SI_Mesh MSH-" + id +
         "{SI_Shape{1,\"ORDERED\",3,\"POSITION\",0,0,0,1,0,0,0,1,0}"
         "SI_TriangleList{1,\"NORMAL\",0,1,2}}}\n";
}

void Skipped(std::string& out, unsigned n) {
  const std::string id = std::to_string(n);
  out += "SI_Visibility {\n\t1,\n}\nSI_GlobalMaterial {\n\t\"MAT-" + id +
         "\",\n\t\"NODE\",\n}\n"
         "XSI_CustomParamInfo CP-" +
         id + " {\n\t0.000000,1.000000,\n}\n";
}

// One floor mesh of side `side` vertices on a grid, "x 0 z" per vertex, and two triangles for each square.
void Dense(std::ofstream& file, std::size_t target) {
  const unsigned side = static_cast<unsigned>(std::sqrt(target / 51.0));
  const unsigned vertices = side * side, triangles = 2 * (side - 1) * (side - 1);
  file << "xsi 0300txt 0032\n\nSI_Mesh MSH-Floor {\nSI_Shape {\n1 \"ORDERED\"\n" << vertices << " \"POSITION\"\n";
  std::string chunk;
  for (unsigned z = 0; z < side; ++z) {
    for (unsigned x = 0; x < side; ++x) chunk += std::to_string(x) + " 0 " + std::to_string(z) + "\n";
    file << chunk;
    chunk.clear();
  }
  file << "}\nSI_TriangleList {\n" << triangles << " \"NORMAL\"\n";
  for (unsigned z = 0; z + 1 < side; ++z) {
    for (unsigned x = 0; x + 1 < side; ++x) {
      const unsigned a = z * side + x, b = a + 1, c = a + side, d = c + 1;
      chunk += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + " " + std::to_string(a) + " " +
               std::to_string(d) + " " + std::to_string(c) + "\n";
    }
    file << chunk;
    chunk.clear();
  }
  file << "}\n}\n";
}

// The flat mesh that ends every file: a square of side 100.
constexpr const char* kGround =
    "SI_Model MDL-Ground {\n\tSI_Mesh MSH-Ground {\n\t\tSI_Shape SHP-Ground-ORG {\n\t\t\t1,\n\t\t\t\"ORDERED\",\n"
    "\t\t\t4,\n\t\t\t\"POSITION\",\n\t\t\t-50.0,0.0,-50.0,\n\t\t\t50.0,0.0,-50.0,\n\t\t\t50.0,0.0,50.0,\n"
    "\t\t\t-50.0,0.0,50.0,\n\t\t}\n\t\tSI_PolygonList {\n\t\t\t1,\n\t\t\t\"NORMAL\",\n\t\t\t4,\n\t\t\t4,\n"
    "\t\t\t0,1,2,3,\n\t\t}\n\t}\n}\n";

int Generate(std::string_view kind, double megabytes, const char* path) {
  const std::size_t target = static_cast<std::size_t>(megabytes * 1e6);
  std::ofstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "floor_memory: cannot create %s\n", path);
    return 2;
  }
  std::string chunk = "xsi 0300txt 0032\n\n";
  std::size_t written = 0;
  unsigned n = 0;
  constexpr unsigned kDepth = 10000;
  while (written + chunk.size() < target) {
    if (kind == "scene") {
      SceneObject(chunk, n++);
    } else if (kind == "models") {
      chunk += "SI_Model MDL-" + std::to_string(n++) + " {\n}\n";
    } else if (kind == "meshes") {
      CompactMesh(chunk, n++);
    } else if (kind == "nested") {
      for (unsigned i = 0; i < kDepth; ++i) chunk += "SI_Model MDL-" + std::to_string(n++) + " {\n";
      chunk +=
          "SI_Mesh MSH-deep" + std::to_string(n) + " {SI_Shape {1,\"ORDERED\",3,\"POSITION\",0,0,0,1,0,0,0,1,0}}\n";
      chunk += std::string(kDepth, '}') + "\n";
    } else if (kind == "deep") {
      for (unsigned i = 0; i < 100000; ++i) chunk += "SI_Model{";
      chunk += "SI_Mesh{SI_Shape{3\"POSITION\"0 0 0 1 0 0 0 1 0}}";
      chunk += std::string(100000, '}');
    } else if (kind == "skipped") {
      Skipped(chunk, n++);
    } else if (kind == "dense") {
      Dense(file, target);
      return file ? 0 : 2;
    } else {
      std::fprintf(stderr, "floor_memory: unknown kind %.*s\n", static_cast<int>(kind.size()), kind.data());
      return 2;
    }
    if (chunk.size() > (1u << 20)) {
      file << chunk;
      written += chunk.size();
      chunk.clear();
    }
  }
  file << chunk << kGround;
  file.close();
  return file ? 0 : 2;
}

// The resident set now, in bytes.
std::size_t Resident() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long size = 0, resident = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int Read(const std::string& path, double bound) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos) {
    std::fprintf(stderr, "floor_memory: give the file as an absolute path\n");
    return 2;
  }
  std::unique_ptr<FileSystem> fileSystem;
  if (std::error_code error = OpenFileSystem(slash == 0 ? "/" : path.substr(0, slash), &fileSystem)) {
    std::fprintf(stderr, "floor_memory: cannot open %s: %s\n", path.c_str(), error.message().c_str());
    return 2;
  }
  const std::string name = path.substr(slash + 1);
  const std::size_t before = Resident();
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const FloorRead read = ReadFloorFile(*fileSystem, name);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double used = CpuSeconds() - cpu;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const std::size_t high = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  const std::size_t peak = high > before ? high - before : 0;

  std::ifstream sized(path, std::ios::binary | std::ios::ate);
  const double bytes = static_cast<double>(sized.tellg());
  const double ratio = peak / bytes;
  std::printf("%-40s %9.1f MB  peak %8.1f MB  %5.2f x  %7.0f ms wall %7.0f ms CPU  %s %zu vertices\n", name.c_str(),
              bytes / 1e6, peak / 1e6, ratio, wall * 1e3, used * 1e3,
              read.ok() ? read.mesh.c_str() : "no floor:", read.vertices.size());
  if (!read.ok()) {
    std::fprintf(stderr, "floor_memory: %s\n", Describe(read.failure).c_str());
    return 1;
  }
  if (bound > 0 && ratio > bound) {
    std::fprintf(stderr, "floor_memory: %s: the reading peaked at %.2f times the file's size (bound %.2f)\n",
                 name.c_str(), ratio, bound);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "generate") == 0) return Generate(argv[2], std::atof(argv[3]), argv[4]);
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "read") == 0) {
    return Read(argv[2], argc == 4 ? std::atof(argv[3]) : 0.0);
  }
  std::fprintf(stderr, "usage: floor_memory generate {");
  for (const char* kind : kKinds) std::fprintf(stderr, "%s%s", kind, kind == *std::rbegin(kKinds) ? "" : "|");
  std::fprintf(stderr, "} MEGABYTES FILE\n       floor_memory read /ABSOLUTE/FILE [BOUND]\n");
  return 2;
}
