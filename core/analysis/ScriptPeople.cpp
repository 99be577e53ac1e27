// The script's people and exits, from the text the writer gives it, and its ClosestExit.
#include "analysis/ScriptPeople.h"

#include <charconv>
#include <cmath>
#include <string>

#include "project/NumberFormat.h"

namespace egressa::analysis {

// With six significant digits 123.45678 is written as 123.457, and that is the value returned.
// Text that cannot be read back gives the float itself.
double AsWritten(float value) {
  const std::string text = FormatCoordinate(value);
  double read = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
  return result.ec == std::errc() ? read : static_cast<double>(value);
}

std::array<ScriptExit, 2> ExitsAsWritten(const Scenario& scenario) {
  const ExitsUsed used = ExitsTheScriptUses(scenario.exits);
  const ExitDoor places[2] = {used.first, used.second};
  const bool defaults[2] = {used.firstIsDefault, used.secondIsDefault};
  std::array<ScriptExit, 2> exits;
  for (int i = 0; i < 2; ++i) {
    const ExitEnds ends = ExitEndsOf(places[i]);
    exits[i].a = {AsWritten(ends.a.x), AsWritten(ends.a.z)};
    exits[i].b = {AsWritten(ends.b.x), AsWritten(ends.b.z)};
    // Taken from the rounded ends, so the centre agrees with the bar that is measured.
    exits[i].centre = (exits[i].a + exits[i].b) * 0.5;
    exits[i].isDefault = defaults[i];
  }
  return exits;
}

std::vector<ScriptPerson> PeopleAsWritten(const Scenario& scenario, const std::vector<WorldPosition>& scattered) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<ScriptPerson> people;
  for (const WorldPosition& p : scattered) people.push_back({{AsWritten(p.x), AsWritten(p.z)}, -1});
  const PeopleSplit split = scenario.People();
  // A negative cluster count becomes 0 before the cast, which would otherwise wrap to a huge
  // number; groups beyond those listed are ignored.
  const std::size_t groups =
      std::min<std::size_t>(static_cast<std::size_t>(std::max<int64_t>(split.clusters, 0)), scenario.groups.size());
  for (std::size_t g = 0; g < groups; ++g) {
    const Point centre{AsWritten(scenario.groups[g].x), AsWritten(scenario.groups[g].z)};
    for (int i = 0; i < kPeoplePerGroup; ++i) {
      // With ten people, i = 0 gives -180 degrees, the point (cx - 15, cz), and i = 5 gives 0
      // degrees, (cx + 15, cz). Only the centre is rounded as written, not the ring's points.
      const double degrees = -180.0 + 360.0 / kPeoplePerGroup * i;
      const double a = degrees / 180.0 * kPi;
      people.push_back(
          {{centre.x + kGroupRadius * std::cos(a), centre.z + kGroupRadius * std::sin(a)}, static_cast<int>(g)});
    }
  }
  return people;
}

// Measures straight to the ends, ignoring walls and the bar between them: from (5, 1), an exit
// from (0, 0) to (10, 0) is about 5.1 away, not 1, so another with an end 4 away wins.
int ScriptExitFor(Point person, const std::array<ScriptExit, 2>& exits) {
  auto nearerEnd = [&](const ScriptExit& e) {
    const double d1 = Distance(e.a, person), d2 = Distance(e.b, person);
    return d1 < d2 ? d1 : d2;
  };
  return nearerEnd(exits[0]) <= nearerEnd(exits[1]) ? 0 : 1;
}

}  // namespace egressa::analysis
