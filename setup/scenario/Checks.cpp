// Checks before writing: placements against the floor outline, defaults, the floor shown, unplaced people,
// and the templates a project needs.
#include "scenario/Checks.h"

#include <cmath>
#include <cstdio>

namespace egressa {

namespace {

// Tests placements against the floor's edges and gathers the findings as sentences for one
// message. ScenarioWarnings asks InsideOutline about the groups and then the exits, and
// InsideOutline relies on the distance to each edge as well as on a crossing count. WarningMessage
// then joins the sentences in the order they were found. Nothing is kept between calls, so the
// result depends on the input alone.
double DistanceToSegment(double x, double z, const FloorEdge& e) {
  const double ax = e.a.x, az = e.a.z, bx = e.b.x, bz = e.b.z;
  const double dx = bx - ax, dz = bz - az;
  const double length2 = dx * dx + dz * dz;
  // An edge of zero length takes t = 0, which measures to its single point and avoids dividing by
  // zero.
  double t = length2 > 0.0 ? ((x - ax) * dx + (z - az) * dz) / length2 : 0.0;
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  return std::hypot(x - (ax + t * dx), z - (az + t * dz));
}

std::string Point(double x, double z) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f)", x, z);
  return text;
}

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Casts a ray toward larger x and flips the answer at each edge it crosses, so edges may come in
// any order or direction. An empty outline gives false, which is why the caller tests for one
// first.
bool InsideOutline(const std::vector<FloorEdge>& outline, double x, double z) {
  bool inside = false;
  for (const FloorEdge& e : outline) {
    if (DistanceToSegment(x, z, e) <= kOnEdge) return true;
    const double az = e.a.z, bz = e.b.z;
    // The same strict comparison at both ends counts a vertex shared by two edges consistently. It
    // also skips edges of constant z, so the division below never has a zero divisor.
    if ((az > z) == (bz > z)) continue;
    // For an edge from (0, 0) to (10, 10) and z = 4, crossX is 4: a point at x = 1 flips, one at x
    // = 8 does not.
    const double crossX = e.a.x + (z - az) / (bz - az) * (e.b.x - e.a.x);
    if (crossX > x) inside = !inside;
  }
  return inside;
}

std::vector<std::string> ScenarioWarnings(const CheckInput& in) {
  std::vector<std::string> warnings;
  static const Scenario kNone;
  const Scenario& s = in.scenario != nullptr ? *in.scenario : kNone;
  const bool haveOutline = in.outline != nullptr && !in.outline->empty();
  if (haveOutline) {
    for (std::size_t i = 0; i < s.groups.size(); ++i) {
      const WorldPosition& g = s.groups[i];
      if (!InsideOutline(*in.outline, g.x, g.z)) {
        warnings.push_back("Group " + std::to_string(i + 1) + " at " + Point(g.x, g.z) +
                           " lies outside the floor.");
      }
    }
    // Checks the two exits the script will use, not just the placed ones, so a default that fills
    // a gap is tested too.
    const ExitsUsed used = ExitsTheScriptUses(s.exits);
    const WorldPosition exits[2] = {used.first, used.second};
    const bool isDefault[2] = {used.firstIsDefault, used.secondIsDefault};
    for (int i = 0; i < 2; ++i) {
      if (InsideOutline(*in.outline, exits[i].x, exits[i].z)) continue;
      warnings.push_back(std::string(isDefault[i] ? "The default exit " : "Exit ") +
                         (isDefault[i] ? "" : std::to_string(i + 1) + " ") + "at " +
                         Point(exits[i].x, exits[i].z) + " lies outside the floor" +
                         (isDefault[i] ? " (fewer than 2 exits are placed)." : "."));
    }
  }
  if (in.userSelected && in.showingDefaultFloor) {
    warnings.push_back(
        "\"User Selected\" is checked, but the floor shown is the default floor: the chosen floor could not "
        "be read, and the project would get the default floor.");
  }
  const PeopleSplit people = s.People();
  if (people.nonClustered > 0) {
    warnings.push_back(Plural(people.nonClustered, "person is", "people are") +
                       " in no placed group and will be scattered at random between -60 and 60 on x and z.");
  }
  return warnings;
}

std::string WarningMessage(const std::vector<std::string>& warnings) {
  std::string text = "Before the project is written:\n";
  for (const std::string& w : warnings) text += "\n- " + w;
  text += "\n\nGo on and write the project as it is, or go back and change it?";
  return text;
}

}  // namespace egressa
