// Checks before writing: every person, every exit and the floor, judged against the outline.
#include "scenario/Checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/MessageText.h"
#include "scenario/Metres.h"
#include "scenario/People.h"
#include "scenario/Scatter.h"

namespace egressa {

namespace {

// Where the unit of what a person reads is the metre: positions to the centimetre, lengths to the tenth of a metre.
struct Words {
  // World units in one metre; the coordinates and lengths passed in stay in world units and are
  // converted only for the text.
  double perMetre = kWorldUnitsPerMetre;
  std::string Point(float x, float z) const { return MetrePosition(x, z, perMetre); }
  std::string Length(double world) const { return MetreLength(world, perMetre); }
};

// Only exactly 1 takes the singular; 0 reads as "0 people".
std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "Group 3", "Groups 3 and 4", "Groups 3 to 40".
std::string GroupRange(std::size_t first, std::size_t last) {
  // The arguments are indices from 0, the text counts from 1: (2, 2) gives "Group 3", (2, 3)
  // "Groups 3 and 4", (2, 39) "Groups 3 to 40".
  if (first == last) return "Group " + std::to_string(first + 1);
  return "Groups " + std::to_string(first + 1) + (last == first + 1 ? " and " : " to ") + std::to_string(last + 1);
}

// The opening of the plan `exit` stands in: the nearest whose line its centre is within `reach` of, between the
// opening's ends; none when it stands in none.
std::optional<std::size_t> OpeningAt(const std::vector<ExitDoor>& openings, const ExitDoor& exit, double reach) {
  std::optional<std::size_t> found;
  double best = reach;
  for (std::size_t i = 0; i < openings.size(); ++i) {
    const ExitEnds ends = ExitEndsOf(openings[i]);
    // Widened to double before subtracting, so the differences of float coordinates are not
    // rounded to float.
    const double ux = static_cast<double>(ends.a.x) - ends.b.x, uz = static_cast<double>(ends.a.z) - ends.b.z;
    const double px = static_cast<double>(exit.x) - ends.b.x, pz = static_cast<double>(exit.z) - ends.b.z;
    const double length2 = ux * ux + uz * uz;
    // The place along the opening nearest the exit's centre, 0 at end b and 1 at end a. The clamp
    // measures a centre beyond an end to that end: with b (0, 0), a (10, 0) and a centre at (12,
    // 3), 120 / 100 is cut to 1 and d is hypot(2, 3), about 3.6. An opening of no length is
    // measured as the point b, without dividing by zero.
    const double t = length2 > 0.0 ? std::clamp((px * ux + pz * uz) / length2, 0.0, 1.0) : 0.0;
    const double d = std::hypot(px - t * ux, pz - t * uz);
    // Since best starts at reach, a centre exactly at that distance still counts; of two openings
    // equally near, the later wins.
    if (d <= best) {
      best = d;
      found = i;
    }
  }
  return found;
}

}  // namespace

std::vector<std::string> ScenarioWarnings(const CheckInput& in) {
  std::vector<std::string> texts;
  for (CheckFinding& f : ScenarioFindings(in)) texts.push_back(std::move(f.text));
  return texts;
}

// Each check appends to one list, so the order of the blocks is the order of the messages and
// moving a block reorders them. The input's pointers may be null: a missing scenario is read as an
// empty one, a missing outline silences the judgements about the floor, and the other inputs
// switch off their own checks.
std::vector<CheckFinding> ScenarioFindings(const CheckInput& in) {
  std::vector<CheckFinding> warnings;
  static const Scenario kNone;
  static const std::vector<FloorEdge> kNoOutline;
  const Scenario& s = in.scenario != nullptr ? *in.scenario : kNone;
  // Every position is judged through the outline's index: the one given, else one made here.
  std::optional<OutlineIndex> made;
  // Held outside the condition because the reference taken next may refer to it until the function
  // returns.
  if (in.index == nullptr) made.emplace(in.outline != nullptr ? *in.outline : kNoOutline);
  const OutlineIndex& index = in.index != nullptr ? *in.index : *made;
  const bool haveOutline = !index.Empty();
  const PeopleSplit people = s.People();
  // Cut at zero before the cast, since a negative count would turn into a huge unsigned one.
  const std::size_t withPeople = static_cast<std::size_t>(std::max<int64_t>(people.clusters, 0));
  const Words w{UsableUnitsPerMetre(in.unitsPerMetre)};

  // People of the rings outside the floor.
  if (haveOutline) {
    // Two bounds are needed: the people may fill more groups than are placed, or fewer; a group
    // without people has no ring to judge.
    for (std::size_t i = 0; i < withPeople && i < s.groups.size(); ++i) {
      std::vector<WorldPosition> off;
      for (const WorldPosition& p : RingPlaces(s.groups[i])) {
        if (!index.Inside(p.x, p.z)) off.push_back(p);
      }
      const int outside = static_cast<int>(off.size());
      if (outside == 0) continue;
      warnings.push_back(
          {"Group " + std::to_string(i + 1) + " at " + w.Point(s.groups[i].x, s.groups[i].z) + ": " +
               (outside == kPeoplePerGroup
                    ? "all " + std::to_string(kPeoplePerGroup) + " of its people stand"
                    : std::to_string(outside) + " of its " + std::to_string(kPeoplePerGroup) + " people stand") +
               " outside the floor.",
           off});
    }
  }
  // Rings that overlap: their people stand on one another. One warning names the first pairs.
  std::vector<std::string> pairs;
  std::vector<WorldPosition> overlapping;
  // Starting j after i meets each pair once and never compares a group with itself.
  for (std::size_t i = 0; i < withPeople && i < s.groups.size(); ++i) {
    for (std::size_t j = i + 1; j < withPeople && j < s.groups.size(); ++j) {
      const double apart = std::hypot(static_cast<double>(s.groups[i].x) - s.groups[j].x,
                                      static_cast<double>(s.groups[i].z) - s.groups[j].z);
      // Strictly less: rings whose centres are exactly two radii apart only touch and are not
      // reported.
      if (apart < 2.0 * kGroupRadius) {
        // Both centres are added for each pair, so a group that overlaps two others appears twice
        // among the places.
        overlapping.push_back(s.groups[i]);
        overlapping.push_back(s.groups[j]);
        pairs.push_back(std::to_string(i + 1) + " and " + std::to_string(j + 1) + " (" + w.Length(apart) + " apart)");
      }
    }
  }
  if (!pairs.empty()) {
    constexpr std::size_t kNamed = 4;
    // A single pair is named in the sentence itself, "The rings of groups 1 and 2 (...) overlap".
    // Several are counted first and then listed: with 6 pairs the text names four and ends in "and
    // 2 more".
    std::string text = pairs.size() == 1
                           ? "The rings of groups " + pairs[0]
                           : "The rings of " + std::to_string(pairs.size()) + " pairs of groups overlap: ";
    if (pairs.size() == 1) {
      text += " overlap";
    } else {
      for (std::size_t k = 0; k < pairs.size() && k < kNamed; ++k) text += (k == 0 ? "" : ", ") + pairs[k];
      if (pairs.size() > kNamed) text += " and " + std::to_string(pairs.size() - kNamed) + " more";
    }
    warnings.push_back({text + "; rings of radius " + w.Length(kGroupRadius) + " need their centres " +
                            w.Length(2.0 * kGroupRadius) + " apart.",
                        overlapping});
  }
  // Groups nobody is left for.
  if (s.groups.size() > withPeople) {
    // The condition above keeps this subtraction from wrapping. With 5 groups placed and people
    // for 3, the text begins "Groups 4 and 5 get nobody".
    warnings.push_back(
        {GroupRange(withPeople, s.groups.size() - 1) + (s.groups.size() - withPeople == 1 ? " gets" : " get") +
             " nobody: the " + Plural(people.total, "person", "people") + " of the counts fill " +
             Plural(static_cast<int64_t>(withPeople), "group", "groups") + " of " + std::to_string(kPeoplePerGroup) +
             ".",
         std::vector<WorldPosition>(s.groups.begin() + static_cast<std::ptrdiff_t>(withPeople), s.groups.end())});
  }
  // Exits: on the floor's edge or in an opening of the plan, no wider than that opening.
  const ExitsUsed used = ExitsTheScriptUses(s.exits);
  const ExitDoor exits[2] = {used.first, used.second};
  const bool isDefault[2] = {used.firstIsDefault, used.secondIsDefault};
  // The limit is turned into world units, the unit of the distances it is compared with: at 10
  // units per metre, 0.5 m becomes 5 units.
  const double reachLimit = kExitReachMetres * w.perMetre;
  for (int i = 0; i < 2; ++i) {
    const ExitDoor& e = exits[i];
    const std::string name = "Exit " + std::to_string(i + 1) + " at " + w.Point(e.x, e.z);
    // Without an outline an exit counts as inside and at distance 0, so neither floor warning
    // below can fire for it.
    const bool inside = !haveOutline || index.Inside(e.x, e.z);
    const double reach = haveOutline ? index.Distance(e.x, e.z) : 0.0;
    const std::optional<std::size_t> opening =
        in.openings != nullptr ? OpeningAt(*in.openings, e, reachLimit) : std::nullopt;
    if (isDefault[i]) {
      // Where the script's stand-in stands, so that nobody takes it for a door of the building.
      std::string where;
      if (!haveOutline) {
        where = "";
      } else if (!inside) {
        where = ", which lies outside the floor";
      } else if (reach <= reachLimit) {
        where = ", on the floor's edge";
      } else {
        where = ", inside the floor " + w.Length(reach) + " from its edge";
      }
      // The room is asked for only at a point on the floor, and only when there is a function to
      // ask: calling an empty std::function throws.
      if (haveOutline && inside && in.roomAt) {
        if (const std::string room = in.roomAt(e); !room.empty()) where += ", in the room " + room;
      }
      warnings.push_back({"Fewer than 2 exits are placed: the simulator adds exit " + std::to_string(i + 1) + " at " +
                              w.Point(e.x, e.z) + where + "; place the exits where the doors are.",
                          {e}});
      continue;
    }
    // An opening settles the matter before the floor's edge is looked at, so an exit standing in
    // one is judged by its width alone, even where its centre lies outside the outline.
    if (opening) {
      const ExitDoor& o = (*in.openings)[*opening];
      // With a tolerance of 0.02, an opening 10 units wide accepts an exit of up to 10.2 without a
      // warning.
      if (e.width > o.width * (1.0 + kWiderTolerance)) {
        warnings.push_back({name + " is " + MetreLength(e.width, w.perMetre, true) + " wide, wider than the " +
                                MetreLength(o.width, w.perMetre, true) + " of opening " + std::to_string(*opening + 1) +
                                " of the plan it stands in: the simulator would let people through the wall beside "
                                "it. Make it as wide as the opening.",
                            {e}});
      }
      continue;
    }
    if (!inside) {
      warnings.push_back({name + " lies outside the floor.", {e}});
      continue;
    }
    if (reach > reachLimit) {
      // The remark about openings is added only when the plan has some; otherwise there was none
      // the exit could have stood in.
      warnings.push_back(
          {name + " is " + w.Length(reach) + " from the floor's edge" +
               (in.openings != nullptr && !in.openings->empty() ? " and in no opening of the plan" : "") +
               ": an exit in the middle of the room?",
           {e}});
    }
  }
  // The walks.
  if (in.walking != nullptr && in.walking->ok) {
    for (CheckFinding& f : WalkFindings(s, *in.walking)) warnings.push_back(std::move(f));
  } else if (in.walking != nullptr && !in.walking->error.empty()) {
    // A floor the analysis cannot take (beyond its bounds, or refused by the geometry library): said, not skipped.
    std::string text = in.walking->error;
    // The branch's condition guarantees a first character. The cast matters because toupper is
    // undefined for a negative char, which a byte beyond ASCII may be.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (s.maxWalk > 0.0) text += "; the walking limit of " + text::MessageNumber(s.maxWalk) + " m is not checked";
    warnings.push_back({text + ".", {}});
  }
  // The people no group takes.
  if (people.nonClustered > 0 && s.scatter == Scatter::kSquare) {
    // Asked only when the scenario scatters over the square; people scattered on the floor are
    // covered by the count of unplaced ones that follows.
    const WorldRect square{kScatterMin, kScatterMax, kScatterMin, kScatterMax};
    // The part of the square off the floor, from 0 to 1: a share of 0.75 on the floor gives 0.25,
    // worded as 25 %. Without an outline it is 0 and the clause is dropped.
    const double off = haveOutline ? 1.0 - index.ShareOnFloor(square) : 0.0;
    std::string text = Plural(people.nonClustered, "person is", "people are") +
                       " in no placed group and will be scattered at random between " +
                       MetreCoordinate(kScatterMin, w.perMetre) + " and " + MetreCoordinate(kScatterMax, w.perMetre) +
                       " m on x and z";
    if (off > 0.0)
      text +=
          ", a square " + std::to_string(static_cast<int>(std::lround(off * 100))) + " % of which lies off the floor";
    warnings.push_back({text + ".", {}});
  }
  if (in.scatteredUnplaced > 0) {
    warnings.push_back(
        {Plural(in.scatteredUnplaced, "person", "people") + " in no placed group found no room on the floor at least " +
             MetreLength(kScatterMargin, w.perMetre, true) + " from its edges and stand at the middle of its bounds.",
         {}});
  }
  // The floor itself: a floor whose import gave its units is in the unit it says.
  if (haveOutline && !in.unitsFromPlan) {
    // Judged by the larger side of the bounds, the same measure the overload for an outline takes.
    // Units given by the import leave nothing to guess, so the check is skipped then.
    const WorldRect b = index.Bounds();
    if (std::string scale = FloorScaleWarning(std::max(b.right - b.left, b.bottom - b.top)); !scale.empty())
      warnings.push_back({std::move(scale), {}});
  }
  if (in.floorWarnings != nullptr) {
    for (const std::string& said : *in.floorWarnings) warnings.push_back({"The floor: " + said, {}});
  }
  if (in.userSelected && in.showingDefaultFloor) {
    warnings.push_back(
        {"\"User Selected\" is checked, but the floor shown is the default floor: the chosen floor could not "
         "be read, and the project would get the default floor.",
         {}});
  }
  return warnings;
}

std::string FloorScaleWarning(double across) {
  const std::optional<UnitGuess> guess = GuessSmallerUnit(across);
  if (!guess) return std::string();
  // A world unit is a tenth of a metre: 100 millimetres, or 10 centimetres.
  return "The floor is " + text::MessageNumber(std::round(across)) + " units across: it looks drawn in " +
         std::string(guess->unit) + "; scaled by " + text::MessageNumber(guess->factor) + " it would be " +
         text::MessageNumber(std::round(across * guess->factor)) + " units (world units are a tenth of a metre).";
}

std::string FloorScaleWarning(const std::vector<FloorEdge>& outline) {
  // An outline without edges has no extent to judge, so it returns before bounds are asked for.
  if (outline.empty()) return std::string();
  const WorldRect b = OutlineBounds(outline);
  return FloorScaleWarning(std::max(b.right - b.left, b.bottom - b.top));
}

std::string WarningMessage(const std::vector<std::string>& warnings) {
  std::string text = "Before the project is written:\n";
  // Each entry brings its own leading line break; together with the one ending the heading, this
  // leaves a blank line before the first warning.
  for (const std::string& w : warnings) text += "\n- " + w;
  text += "\n\nGo on and write the project as it is, or go back and change it?";
  return text;
}

}  // namespace egressa
