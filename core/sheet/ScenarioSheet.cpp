// The sheet's content of one scenario: the plan's parts and the tables.
#include "sheet/ScenarioSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/MessageText.h"
#include "scenario/People.h"
#include "scenario/Summary.h"

namespace egressa::sheet {

namespace {

// Rounds to whole centimetres by scaling up, rounding and scaling back: 1234.56 units at 10 to the
// metre are 123.456 m, shown as 123.46 m.
std::string Metres(double units, double unitsPerMetre) {
  return text::MessageNumber(std::round(units / unitsPerMetre * 100.0) / 100.0) + " m";
}

// Both coordinates are turned into metres and rounded to centimetres one by one, x first and z
// second, as the axes run on the plan.
std::string Place(const WorldPosition& at, double unitsPerMetre) {
  return "(" + text::MessageNumber(std::round(at.x / unitsPerMetre * 100.0) / 100.0) + ", " +
         text::MessageNumber(std::round(at.z / unitsPerMetre * 100.0) / 100.0) + ") m";
}

}  // namespace

// The first operand is widened before the subtraction, so the difference is taken in double and
// not rounded to float. The result is in world units; the tables and the plan's labels divide it
// by unitsPerMetre.
double Width(const SheetExit& exit) {
  return std::hypot(static_cast<double>(exit.ends.a.x) - exit.ends.b.x,
                    static_cast<double>(exit.ends.a.z) - exit.ends.b.z);
}

SheetContent SheetOfScenario(const Scenario& scenario, const ScenarioOnFloor& look, const SheetFacts& facts) {
  SheetContent c;
  c.title = facts.title;
  c.date = facts.date;
  // A zero, negative or NaN value fails this test and the default is taken, because every length
  // on the sheet is divided by this number later.
  c.unitsPerMetre = facts.unitsPerMetre > 0.0 ? facts.unitsPerMetre : kWorldUnitsPerMetre;
  c.outline = look.check.outline;

  // The order of the two pushes fixes the exit numbers: the table below and the labels on the plan
  // both count from the position in this list.
  const ExitsUsed used = ExitsTheScriptUses(scenario.exits);
  c.exits.push_back(SheetExit{used.first, ExitEndsOf(used.first), used.firstIsDefault});
  c.exits.push_back(SheetExit{used.second, ExitEndsOf(used.second), used.secondIsDefault});

  const PeopleSplit split = scenario.People();
  // Groups beyond kMaxGroups are left off the sheet; those kept stay in placing order, which is
  // also their number on the plan.
  const std::size_t groups = std::min<std::size_t>(scenario.groups.size(), kMaxGroups);
  c.groups.assign(scenario.groups.begin(), scenario.groups.begin() + static_cast<std::ptrdiff_t>(groups));
  // Held between 0 and the number of groups kept, since the plan compares a group's index with it:
  // 5 clusters over 3 groups give 3, and then no circle is dashed.
  c.groupsWithPeople = static_cast<int>(std::clamp<int64_t>(split.clusters, 0, static_cast<int64_t>(groups)));
  // A person with a known place becomes a dot on the plan; one without is added to the count
  // written in the simulator's square.
  for (const PersonPlace& person : PeopleInScriptOrder(scenario, look.check.scattered.people)) {
    if (person.placed) {
      c.people.push_back(SheetPerson{person.at, person.kind});
    } else {
      ++c.squareScattered;
    }
  }

  const ScenarioSummary summary = Summarize(scenario);
  // The scatter row names the floor only when the scenario asks for it and the outline has edges.
  // Without an outline the people are described as spread over the simulator's square.
  c.counts = {
      {"Pairs", std::to_string(scenario.pairs) + " (a parent and a child each)"},
      {"Adults", std::to_string(scenario.adults)},
      {"Children", std::to_string(scenario.children)},
      {"People", std::to_string(split.total) + ": " + std::to_string(split.clusters * kPeoplePerGroup) + " in " +
                     std::to_string(split.clusters) + (split.clusters == 1 ? " group" : " groups") + " of ten, " +
                     std::to_string(split.nonClustered) + " scattered"},
      {"Groups placed", std::to_string(summary.groupsPlaced)},
      {"Scattered", scenario.scatter == Scatter::kFloor && !look.check.outline.empty()
                        ? std::string("on the floor, from the seed")
                        : std::string("by the simulator over its square")},
      {"Seed", std::to_string(scenario.seed)},
      {"Recording", RecordingName(scenario.recording)},
  };
  for (std::size_t i = 0; i < c.exits.size(); ++i) {
    const SheetExit& e = c.exits[i];
    c.exitRows.push_back({"Exit " + std::to_string(i + 1), Place(e.at, c.unitsPerMetre) + ", " +
                                                               Metres(Width(e), c.unitsPerMetre) + " wide" +
                                                               (e.isDefault ? ", the script's default" : ", placed")});
  }
  c.checks = look.warnings;

  // A row is added only when its fact is known, except the floor's, which is there in any case. A
  // hash must directly follow its file, since its indented label does not say which file it
  // belongs to.
  if (!facts.scenarioFile.empty()) c.files.push_back({"Scenario file", facts.scenarioFile});
  if (!facts.scenarioSha256.empty()) c.files.push_back({"  SHA-256", facts.scenarioSha256});
  c.files.push_back({"Floor", look.floorPath + (look.defaultFloor ? " (the default floor)" : "")});
  if (!facts.floorSha256.empty()) c.files.push_back({"  SHA-256", facts.floorSha256});
  if (!facts.treeSha256.empty()) c.files.push_back({"Project tree", "SHA-256 " + facts.treeSha256});
  c.program = facts.program;
  c.footer = facts.program + ", " + facts.date + " UTC. Positions in metres at " +
             text::MessageNumber(c.unitsPerMetre) + " world units to the metre; x to the right, z down the page.";
  return c;
}

namespace {

// Infinity and NaN become the word "none", so an estimate that does not exist is not printed as a
// number. Finite values keep one decimal: 83.26 gives 83.3 s.
std::string Seconds(double seconds) {
  if (!std::isfinite(seconds)) return "none";
  return text::MessageNumber(std::round(seconds * 10.0) / 10.0) + " s";
}

std::string Walk(double metres) {
  if (!std::isfinite(metres)) return "none";
  return text::MessageNumber(std::round(metres * 10.0) / 10.0) + " m";
}

}  // namespace

// Call this after SheetOfScenario, which returns fresh content and would drop what is added here.
// A failed analysis leaves a single row with its error and sets neither the map nor the most
// remote point.
void AddAnalysis(const analysis::ScenarioAnalysis& walks, const analysis::DistanceMap* map, SheetContent* content) {
  SheetContent& c = *content;
  if (!walks.ok) {
    c.walkRows = {{"Walks", "not worked out: " + walks.error}};
    return;
  }
  c.walkRows = {
      {"Farthest walk",
       Walk(walks.maxWalk) + " (mean " + Walk(walks.meanWalk) + ", 95 % within " + Walk(walks.p95Walk) + ")"},
      {"Unreachable",
       std::to_string(walks.unreachable) + (walks.unreachable == 1 ? " person" : " people") + " reach no exit"},
      {"Estimate", Seconds(walks.estimate) + " until the last is out (walk at " +
                       text::MessageNumber(analysis::kWalkingSpeed) + " m/s, " +
                       text::MessageNumber(analysis::kSpecificFlow) + " people/s per metre of exit)"},
  };
  if (walks.notPlaced > 0) {
    c.walkRows.push_back(
        {"Not placed", std::to_string(walks.notPlaced) + " scattered by the simulator itself: not in these figures"});
  }
  for (std::size_t i = 0; i < walks.exits.size(); ++i) {
    const analysis::ExitLoad& e = walks.exits[i];
    // An exit that nobody takes shows a farthest walk of 0, whatever its maxWalk holds.
    c.walkRows.push_back(
        {"Exit " + std::to_string(i + 1), std::to_string(e.people) + " people, " + Walk(e.width) + " wide, farthest " +
                                              Walk(e.people > 0 ? e.maxWalk : 0.0) + ", " + Seconds(e.estimate)});
  }
  if (map != nullptr && map->columns > 0 && map->rows > 0) {
    c.hasMap = true;
    c.map.originX = map->origin.x;
    c.map.originZ = map->origin.z;
    c.map.cell = map->cell;
    c.map.columns = map->columns;
    c.map.rows = map->rows;
    c.map.metres.resize(map->walk.size());
    for (std::size_t i = 0; i < map->walk.size(); ++i) {
      // The analysis gives walks in world units, the sheet keeps metres. NaN and infinity pass
      // through the division unchanged, and the drawing relies on them to tell cells off the floor
      // from cells that reach no exit.
      c.map.metres[i] = static_cast<float>(map->walk[i] / walks.unitsPerMetre);
    }
  }
  if (walks.hasMostRemote && walks.mostRemote.found) {
    c.hasRemote = true;
    c.remote = {static_cast<float>(walks.mostRemote.at.x), static_cast<float>(walks.mostRemote.at.z)};
    // Taken over without a division, unlike the map's cells: the drawing prints this number as
    // metres.
    c.remoteMetres = walks.mostRemote.walk;
  }
}

}  // namespace egressa::sheet
