// The walking checks: people who reach no exit, people the script sends the long way, walks beyond the limit and
// the floor's most remote point beyond it; one finding per group (and one for the people scattered on the floor).
#include <cmath>
#include <map>

#include "platform/MessageText.h"
#include "scenario/Checks.h"
#include "scenario/Metres.h"

namespace egressa {

namespace {

using analysis::kUnreachable;
using analysis::PersonWalk;

std::string Rounded(double value) { return text::MessageNumber(std::round(value * 10.0) / 10.0); }
std::string Metres(double metres) { return Rounded(metres) + " m"; }
// A place in world units, worded in metres.
std::string At(const analysis::ScenarioAnalysis& w, double x, double z) { return MetrePosition(x, z, w.unitsPerMetre); }
WorldPosition Place(const analysis::Point& p) { return {static_cast<float>(p.x), static_cast<float>(p.z)}; }
std::string ExitName(int exit) { return "exit " + std::to_string(exit + 1); }

// The people of one group (or of none) a check concerns.
struct Concerned {
  std::vector<WorldPosition> places;
  int exit = 0;        // the exit of the worst of them
  double walk = 0.0;   // the worst one's walk
  double other = 0.0;  // and their walk to the other exit
};

// "Group 3 at (1.25, -4) m" for a group; the scattered people are named by the caller.
std::string GroupName(const Scenario& s, const analysis::ScenarioAnalysis& w, int group) {
  const WorldPosition& c = s.groups[static_cast<std::size_t>(group)];
  return "Group " + std::to_string(group + 1) + " at " + At(w, c.x, c.z);
}

// "4 of its 10 people" / "all 10 of its people" for a group, "4 people scattered on the floor" otherwise.
std::string HowMany(const Scenario& s, const analysis::ScenarioAnalysis& w, int group, std::size_t count) {
  if (group < 0) {
    return std::to_string(count) + (count == 1 ? " person" : " people") + " scattered on the floor";
  }
  const std::string of = std::to_string(kPeoplePerGroup);
  if (count == static_cast<std::size_t>(kPeoplePerGroup))
    return GroupName(s, w, group) + ": all " + of + " of its people";
  return GroupName(s, w, group) + ": " + std::to_string(count) + " of its " + of + " people";
}

}  // namespace

std::vector<CheckFinding> WalkFindings(const Scenario& s, const analysis::ScenarioAnalysis& w) {
  std::vector<CheckFinding> findings;
  // By group in the script's order (the people scattered on the floor, -1, first).
  std::map<int, Concerned> nowhere, cannotReach, longWay, beyond;
  for (const PersonWalk& p : w.persons) {
    const int other = 1 - p.exit;
    const double toOther = other == p.nearestExit ? p.nearestWalk : kUnreachable;
    if (!p.reachable) {
      // Those off the floor are told by the check of the rings (they cannot get out either way).
      if (p.onFloor) nowhere[p.group].places.push_back(Place(p.at));
      continue;
    }
    if (p.walk == kUnreachable) {
      Concerned& c = cannotReach[p.group];
      c.places.push_back(Place(p.at));
      if (c.places.size() == 1 || p.nearestWalk < c.other) {
        c.exit = p.exit;
        c.other = p.nearestWalk;
      }
    } else if (p.nearestExit == other && p.walk > kFartherExit * toOther) {
      Concerned& c = longWay[p.group];
      c.places.push_back(Place(p.at));
      if (c.places.size() == 1 || p.walk / std::max(toOther, 1e-9) > c.walk / std::max(c.other, 1e-9)) {
        c.exit = p.exit;
        c.walk = p.walk;
        c.other = toOther;
      }
    }
    if (s.maxWalk > 0.0 && p.walk != kUnreachable && p.walk > s.maxWalk) {
      Concerned& c = beyond[p.group];
      c.places.push_back(Place(p.at));
      if (p.walk > c.walk) {
        c.walk = p.walk;
        c.exit = p.exit;
      }
    }
  }
  const std::string clearance = text::MessageNumber(w.clearance) + " m";
  for (const auto& [group, c] : nowhere) {
    findings.push_back({HowMany(s, w, group, c.places.size()) + " can" +
                            " reach no exit: walled in, or behind a passage narrower than twice the clearance of " +
                            clearance +
                            (group < 0 ? "; the first stands at " + At(w, c.places[0].x, c.places[0].z) : "") +
                            ". Move " + (group < 0 ? "them" : "the group") + ", or open the way in the floor.",
                        c.places});
  }
  for (const auto& [group, c] : cannotReach) {
    findings.push_back({HowMany(s, w, group, c.places.size()) + (c.places.size() == 1 ? " is" : " are") +
                            " sent by the script to " + ExitName(c.exit) +
                            " (the nearer in a straight line), which cannot be reached from there, though " +
                            ExitName(1 - c.exit) + " is " + Metres(c.other) + " away on foot.",
                        c.places});
  }
  for (const auto& [group, c] : longWay) {
    findings.push_back({HowMany(s, w, group, c.places.size()) + (c.places.size() == 1 ? " is" : " are") +
                            " sent by the script to " + ExitName(c.exit) +
                            " (the nearer in a straight line), more than " + Rounded(kFartherExit) +
                            " times as far to walk as " + ExitName(1 - c.exit) + ": " + Metres(c.walk) + " against " +
                            Metres(c.other) + (c.places.size() == 1 ? "." : " at worst."),
                        c.places});
  }
  for (const auto& [group, c] : beyond) {
    findings.push_back({HowMany(s, w, group, c.places.size()) + (c.places.size() == 1 ? " walks" : " walk") +
                            " farther than the limit of " + Metres(s.maxWalk) +
                            " to the exit the script sends them to: " + Metres(c.walk) + " to " + ExitName(c.exit) +
                            (c.places.size() == 1 ? "." : " at the most."),
                        c.places});
  }
  if (s.maxWalk > 0.0 && w.hasMostRemote && w.mostRemote.found && w.mostRemote.walk > s.maxWalk) {
    findings.push_back({"The floor's most remote walkable point, at " + At(w, w.mostRemote.at.x, w.mostRemote.at.z) +
                            ", is " + Metres(w.mostRemote.walk) +
                            " from the nearest exit on foot, beyond the limit of " + Metres(s.maxWalk) + ".",
                        {Place(w.mostRemote.at)}});
  }
  return findings;
}

}  // namespace egressa
