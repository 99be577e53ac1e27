// The scenario model: count reading, placement conversion, record filling.
#include "scenario/Scenario.h"
#include "project/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace egressa {

namespace {

// Both directions use these factors, multiplying in Scale and dividing in Unscale, so a change
// here keeps the two inverse to each other but moves every converted placement.
constexpr float kExitFactorX = 0.86f;
constexpr float kExitFactorZ = 0.93f;
constexpr float kGroupFactorX = 0.72f;
constexpr float kGroupFactorZ = 0.78f;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The three single-precision values multiplied in double precision, rounded to float once.
float Scale(float coordinate, float extent, float factor) {
  return static_cast<float>(static_cast<double>(coordinate) * static_cast<double>(extent) *
                            static_cast<double>(factor));
}

}  // namespace

// Blanks, sign and digits are taken in one forward pass, and whatever follows the digits is
// ignored: " -12abc" gives -12, while "abc" and "-" give 0.
int32_t ReadCount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so INT32_MIN itself is reachable; stop growing once
  // the magnitude has left the range, but keep the loop bounded by the text.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The test comes before the growth, so the magnitude can pass kLimit by one digit at most:
    // 2147483648 followed by a 9 becomes 21474836489, which fits easily in 64 bits, and later
    // digits are only skipped.
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (negative) {
    // Negated while still 64 bits wide, because 2147483648 has no positive 32-bit form:
    // "-2147483649" is cut to that magnitude and gives INT32_MIN.
    return static_cast<int32_t>(-std::min(magnitude, kLimit));
  }
  return static_cast<int32_t>(std::min<int64_t>(magnitude, kLimit - 1));
}

int32_t ClampCount(int32_t value) { return std::clamp<int32_t>(value, kMinCount, kMaxCount); }

int32_t StepCount(int32_t current, int32_t delta) {
  // Returns before the clamp, so a current value outside the range is kept as it is when nothing
  // was stepped.
  if (delta == 0) return current;
  // Widened first, since subtracting in 32 bits could overflow; the clamp then brings the result
  // into range before it is narrowed.
  const int64_t next = static_cast<int64_t>(current) - delta;
  return static_cast<int32_t>(std::clamp<int64_t>(next, kMinCount, kMaxCount));
}

// The view's y becomes the world's z. With an extent of 100 the view point (0.5, 0.5) lands at
// about (43, 46.5).
WorldPosition ExitToWorld(ViewPoint p, float extent) {
  return WorldPosition{Scale(p.x, extent, kExitFactorX), Scale(p.y, extent, kExitFactorZ)};
}

// The same view point and extent give about (36, 39) for a group, so a position must go back
// through GroupToView, not ExitToView.
WorldPosition GroupToWorld(ViewPoint p, float extent) {
  return WorldPosition{Scale(p.x, extent, kGroupFactorX), Scale(p.y, extent, kGroupFactorZ)};
}

namespace {

float Unscale(float coordinate, float extent, float factor) {
  const double scale = static_cast<double>(extent) * static_cast<double>(factor);
  // Without a usable scale the division would give infinity or NaN, so the coordinate falls back
  // to 0.
  if (scale == 0.0 || !std::isfinite(scale)) return 0.0f;
  return static_cast<float>(static_cast<double>(coordinate) / scale);
}

}  // namespace

ViewPoint ExitToView(WorldPosition p, float extent) {
  return ViewPoint{Unscale(p.x, extent, kExitFactorX), Unscale(p.z, extent, kExitFactorZ)};
}

ViewPoint GroupToView(WorldPosition p, float extent) {
  return ViewPoint{Unscale(p.x, extent, kGroupFactorX), Unscale(p.z, extent, kGroupFactorZ)};
}

int32_t TruncateExtent(float extent) {
  // NaN has to go first: it compares false with both limits below and would reach the integer
  // cast, which is undefined for it.
  if (std::isnan(extent)) return 0;
  const double t = std::trunc(static_cast<double>(extent));
  // Compared as doubles, which hold both 32-bit limits exactly, because casting an out-of-range
  // value is undefined. Infinities end at the limits too; 12.9 gives 12 and -12.9 gives -12.
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(t);
}

ScenarioParams MakeScenarioParams(const Scenario& s) {
  ScenarioParams params;
  params.pairs = s.pairs;
  params.adults = s.adults;
  params.children = s.children;
  params.dumpToXSI = s.recording == Recording::kXSI;
  params.dumpToAVI = s.recording == Recording::kAVI;
  // The record gets bare pointers without lengths, so the counts are what keeps a reader inside
  // the arrays; a negative count becomes 0.
  params.groupCount = std::clamp<int32_t>(s.groupCount, 0, static_cast<int32_t>(s.groups.size()));
  params.exitCount = std::clamp<int32_t>(s.exitCount, 0, static_cast<int32_t>(s.exits.size()));
  params.exits = s.exits.data();
  params.groups = s.groups.data();
  params.floorPath = s.floorPath;
  params.floor = s.floor;
  params.workDir = s.workDir;
  params.extent = TruncateExtent(s.floorExtent);
  return params;
}

Scenario BuildScenario(std::string_view pairsText, std::string_view adultsText,
                       std::string_view childrenText, Recording recording,
                       const PlacementRings& rings, float extent, std::string floorPath,
                       std::string workDir) {
  Scenario s;
  s.pairs = ReadCount(pairsText);
  s.adults = ReadCount(adultsText);
  s.children = ReadCount(childrenText);
  s.recording = recording;
  // Every slot is converted; only the first exitCount / groupCount are used by the writer.
  const auto& exits = rings.Exits();
  const auto& groups = rings.Groups();
  // Bounded by both containers, so a difference in their sizes cannot run past either; a slot
  // without a counterpart keeps its zero position.
  for (size_t i = 0; i < s.exits.size() && i < exits.size(); ++i) {
    s.exits[i] = ExitToWorld(exits[i], extent);
  }
  for (size_t i = 0; i < s.groups.size() && i < groups.size(); ++i) {
    s.groups[i] = GroupToWorld(groups[i], extent);
  }
  // Taken over unclamped; MakeScenarioParams holds the counts within the arrays when the record is
  // made.
  s.exitCount = rings.ExitCount();
  s.groupCount = rings.GroupCount();
  s.floorPath = std::move(floorPath);
  s.workDir = std::move(workDir);
  s.floorExtent = extent;
  return s;
}

FloorLoad LoadFloor(FileSystem& fileSystem, const std::string& floorPath, const std::string& workDir) {
  // An empty path stays empty instead of being resolved, so it is not turned into the work
  // directory itself.
  const std::string path = floorPath.empty() ? floorPath : paths::ResolveAgainst(workDir, floorPath);
  FloorLoad load;
  auto content = std::make_shared<FileContent>();
  const char* step = "open";
  if (std::error_code error = ReadWholeFile(fileSystem, path, kMaxFloorBytes, content.get(), &step)) {
    load.failure =
        WriteFailure{step, path, error == FileError::kTooLarge ? std::string(kFloorTooLarge) : error.message()};
    return load;
  }
  // Must run before the move below, which leaves `content` null.
  load.read = ReadFloor(content->bytes, 0.0f, path);
  load.content = std::move(content);
  load.ok = true;
  return load;
}

}  // namespace egressa
