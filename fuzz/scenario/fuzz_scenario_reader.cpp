// Fuzzes the scenario-file reader of egressa-batch. Property: every input is either rejected with
// a non-empty one-line message, or accepted with every value inside its range (counts 0..99, at
// most 2 exits and 40 groups, finite coordinates, door widths and directions within range, a non-empty floor path
// without NUL, a walking limit within range).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "scenario/ScenarioFile.h"

using namespace egressa;

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

bool CountInRange(int32_t n) { return n >= kMinCount && n <= kMaxCount; }

template <class Point>
bool PointsFinite(const std::vector<Point>& points) {
  for (const WorldPosition& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return false;
  return true;
}

bool DoorsInRange(const std::vector<ExitDoor>& exits) {
  for (const ExitDoor& e : exits) {
    if (!(e.width > 0.0f && e.width <= kMaxExitWidth)) return false;
    if (!(e.direction >= -kMaxExitDirection && e.direction <= kMaxExitDirection)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ScenarioRead read = ParseScenario(text, "fuzz.json");
  if (read.failure) {
    const std::string message = Describe(read.failure);
    Require(read.failure.code == FailureCode::kInvalid && !read.failure.detail.empty(),
            "a rejection carries its code and a message");
    Require(message.find('\n') == std::string::npos, "the message is one line");
    return 0;
  }
  const Scenario& s = read.scenario;
  Require(CountInRange(s.pairs) && CountInRange(s.adults) && CountInRange(s.children), "counts within 0..99");
  Require(s.exits.size() <= static_cast<std::size_t>(kMaxExits), "at most 2 exits");
  Require(s.groups.size() <= static_cast<std::size_t>(kMaxGroups), "at most 40 groups");
  Require(PointsFinite(s.exits) && PointsFinite(s.groups), "coordinates finite");
  Require(DoorsInRange(s.exits), "exit widths and directions within range");
  Require(s.recording == Recording::kNone || s.recording == Recording::kXSI || s.recording == Recording::kAVI,
          "a known recording mode");
  Require(!s.hasFloor || (!s.floor.empty() && s.floor.find('\0') == std::string::npos), "a usable floor path");
  Require(s.maxWalk == 0.0 || (s.maxWalk > 0.0 && s.maxWalk <= kLongestWalkLimit), "no limit, or one within range");
  return 0;
}
