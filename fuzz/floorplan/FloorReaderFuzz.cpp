// libFuzzer target for the floor reader. Besides surviving any input it checks:
// - a fixed-layout outline never has more vertices than the input has lines;
// - the extent is finite and not negative, every vertex finite;
// - a result is either ok with at least one vertex, or not ok with an error and no vertices;
// - a number refused as too large for a float is named with a line the input has, and that line holds it, and it
//   is out of range by the number rule;
// - reading the same bytes in small pieces gives the same result as reading them whole.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PieceSource.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorSource.h"
#include "floorplan/NumberToken.h"

using namespace egressa;
using testing_support::PieceSource;

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "floor reader property broken: %s\n", what);
    std::abort();
  }
}

bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The 1-based line `number` of the bytes, without its line feed.
std::string_view Line(std::string_view bytes, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < number && start <= bytes.size(); ++n) {
    const std::size_t feed = bytes.find('\n', start);
    start = feed == std::string_view::npos ? bytes.size() + 1 : feed + 1;
  }
  if (start > bytes.size()) return {};
  return bytes.substr(start, bytes.find('\n', start) - start);
}

// "<name>: line <n>: "<token>" is outside the single-precision range": the line and the token are real.
void CheckRefusal(std::string_view bytes, std::string_view error, std::size_t lines) {
  constexpr std::string_view kRange = " is outside the single-precision range";
  if (error.size() < kRange.size() || error.substr(error.size() - kRange.size()) != kRange) return;
  const std::size_t at = error.find(": line ");
  Check(at != std::string_view::npos, "a refused number without its line");
  std::size_t line = 0;
  const char* digits = error.data() + at + 7;
  const auto parsed = std::from_chars(digits, error.data() + error.size(), line);
  Check(parsed.ec == std::errc() && line >= 1 && line <= lines, "a refused number on a line the input lacks");
  const std::size_t open = error.find('"', at), close = error.size() - kRange.size() - 1;
  Check(open != std::string_view::npos && open < close && error[close] == '"', "a refused number not quoted");
  const std::string_view token = error.substr(open + 1, close - open - 1);
  if (token.size() >= 3 && token.substr(token.size() - 3) == "...") return;  // shortened: its start is shown
  float value = 0.0f;
  Check(ReadFloatToken(token, value) == FloatToken::kOutOfRange, "a refused number that is not out of range");
  Check(Line(bytes, line).find(token) != std::string_view::npos, "a refused number not on the line named");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FloorRead read = ReadFloor(bytes);

  const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
                            (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
  // The fixed layout reads one vertex a line; the structural reading (fuzz_floor_structure) is bounded by bytes.
  if (read.layout == FloorLayout::kFixed) Check(read.vertices.size() <= lines, "more vertices than lines");
  Check(std::isfinite(read.extent) && read.extent >= 0.0f, "extent not finite or negative");
  for (const FloorVertex& v : read.vertices) {
    Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), "vertex not finite");
    Check(std::fabs(v.x) <= read.extent && std::fabs(v.y) <= read.extent && std::fabs(v.z) <= read.extent,
          "vertex outside the extent");
  }
  Check(read.ok() ? !read.failure : read.vertices.empty() && read.failure, "ok, vertices and failure disagree");
  if (!read.ok()) CheckRefusal(bytes, Describe(read.failure), lines);

  PieceSource source(bytes, 1 + size % 5, PieceSource::Pieces::kFixed);
  const FloorRead pieces = ReadFloorFrom(source, 0.0f, "floor", 16);
  Check(pieces.ok() == read.ok() && Describe(pieces.failure) == Describe(read.failure) &&
            pieces.failure.code == read.failure.code && Same(pieces.extent, read.extent) &&
            pieces.vertices.size() == read.vertices.size(),
        "reading in pieces differs from reading whole");
  for (std::size_t i = 0; i < read.vertices.size(); ++i) {
    const FloorVertex& a = read.vertices[i];
    const FloorVertex& b = pieces.vertices[i];
    Check(Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z), "a vertex read in pieces differs");
  }
  return 0;
}
