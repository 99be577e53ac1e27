// libFuzzer target for the CAD import: a DXF drawing's bytes to a floor. Checked beyond not crashing:
// - a floor that is made reads back through the floor reader in the fixed layout with no warning, with as many
//   vertices as the report says and its extent;
// - the same import again gives the same bytes (the triangles are found on several threads);
// - for a text drawing, its lines ended in CR LF instead of LF give the same floor, or the same refusal.
// Units are given (mm), so drawings without $INSUNITS get as far as their geometry; the limits are lowered so that
// one input stays within the fuzzer's time and memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cad/CadImport.h"
#include "floorplan/FloorReader.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

egressa::cad::ImportOptions Options() {
  egressa::cad::ImportOptions options;
  options.unit = "mm";
  options.chordMillimetres = 50;
  options.limits.points = 200000;
  options.limits.placed = 20000;
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const egressa::cad::ImportOptions options = Options();
  const egressa::cad::ImportResult result = egressa::cad::ImportDrawing(bytes, options);
  if (result.ok) {
    Check(!result.floor.empty(), "a made floor has bytes");
    const egressa::FloorRead read = egressa::ReadFloor(result.floor);
    Check(read.ok(), "the floor reads back");
    Check(read.layout == egressa::FloorLayout::kFixed, "in the fixed layout");
    Check(read.warnings.empty(), "with no warning");
    Check(read.vertices.size() == result.report.vertices, "with the vertices the report names");
    Check(read.extent == result.report.extent, "with the extent the report names");
    const egressa::cad::ImportResult again = egressa::cad::ImportDrawing(bytes, options);
    Check(again.ok && again.floor == result.floor, "the same import gives the same bytes");
  } else {
    Check(!result.error.empty(), "a refusal says why");
  }
  // Text drawings: CR LF line ends read as LF ones.
  if (size < 22 || std::memcmp(data, "AutoCAD Binary DXF", 18) != 0) {
    std::string crlf;
    for (char c : bytes) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    bool hadCr = bytes.find('\r') != std::string_view::npos;
    if (!hadCr) {
      const egressa::cad::ImportResult other = egressa::cad::ImportDrawing(crlf, options);
      Check(other.ok == result.ok, "CR LF reads as LF");
      if (result.ok) Check(other.floor == result.floor, "CR LF gives the same floor");
    }
  }
  return 0;
}
