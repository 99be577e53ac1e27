// What a scenario's people walk before the simulator is run: for every person the script makes, where they stand,
// the exit the script sends them to and how far that is to walk, the exit nearest by walking and whether any exit
// can be reached; per exit the people it gets and a hand estimate of the time it needs; for the floor its most
// remote walkable point.
//
// - Walks are measured over the floor's walking space (WalkingSpace.h) at the clearance asked for, to within the
//   clearance of an exit's bar (ExitField.h); people and exits stand where the script stands them
//   (ScriptPeople.h). Lengths are in metres, world units divided by the units per metre; positions in world units.
// - The hand estimate of an exit: the longer of the farthest walk of its people at kWalkingSpeed and the time it
//   takes its people to pass it at kSpecificFlow per metre of its width; people who cannot reach it do not count.
//   The scenario's estimate is the longest of its exits'.
// - Figures over the people: the longest, the mean and the 95th percentile (the smallest walk that at least 95 % of
//   the people do not exceed) of the walks to the exits the script sends them to, over the people who can reach
//   theirs.
// - A Analyser keeps the walking space while the floor and the clearance stay, and each exit's field while that
//   exit stays, so a scenario analysed again after an exit moved costs the exit's field alone; it also answers the
//   view's questions (the walk at a point, a person's path, the map).
//
// Contract: no exceptions; a floor the geometry library cannot take comes back as `error`. An Analyser is used
// from one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DistanceMap.h"
#include "analysis/ExitField.h"
#include "analysis/ScriptPeople.h"
#include "analysis/WalkingSpace.h"
#include "floorplan/FloorReader.h"
#include "model/Scenario.h"

namespace egressa::analysis {

constexpr double kDefaultClearance = 0.25;  // metres a walker keeps from walls and holes
constexpr double kMaxClearance = 5.0;       // metres; more would close every door
constexpr double kWalkingSpeed = 1.34;      // metres a second
constexpr double kSpecificFlow = 1.3;       // people a second through a metre of exit width
constexpr double kRemoteTolerance = 0.05;   // metres the most remote walk may fall short of the true one
constexpr int kMapCells = 160;              // the map's cells along the floor's longer side

struct AnalysisSettings {
  double clearance = kDefaultClearance;  // metres
  double unitsPerMetre = kWorldUnitsPerMetre;
  bool mostRemote = true;  // find the floor's most remote walkable point (it needs the map)
};

struct PersonWalk {
  Point at;                    // world units, where the script stands them
  int group = -1;              // 0 for the first group; -1 scattered on the floor
  int exit = 0;                // the script's choice: 0 first exit, 1 second
  double walk = kUnreachable;  // metres to that exit
  int nearestExit = -1;        // the exit nearest by walking, -1 when none can be reached
  double nearestWalk = kUnreachable;
  bool reachable = false;  // some exit can be reached
  bool onFloor = false;    // they stand on the floor (off it no walk starts)
};

struct ExitLoad {
  Point centre;  // world units, as written
  Point a, b;    // its ends
  bool isDefault = true;
  double width = 0.0;     // metres
  int64_t people = 0;     // people the script sends here
  int64_t reaching = 0;   // of them, those who can reach it
  double maxWalk = 0.0;   // metres: the farthest walk of those who reach it (0 when nobody does)
  double walkTime = 0.0;  // seconds: maxWalk at kWalkingSpeed
  double flowTime = 0.0;  // seconds: `reaching` people through its width at kSpecificFlow
  double estimate = 0.0;  // seconds: the longer of the two
};

struct ScenarioAnalysis {
  bool ok = false;
  std::string error;  // when !ok
  double clearance = kDefaultClearance;
  double unitsPerMetre = kWorldUnitsPerMetre;
  std::vector<PersonWalk> persons;  // in the order the script makes them
  std::array<ExitLoad, 2> exits{};
  bool hasMostRemote = false;                           // asked for
  RemotePoint mostRemote;                               // `walk` in metres
  int64_t walking = 0;                                  // people who can reach the exit the script sends them to
  double maxWalk = 0.0, meanWalk = 0.0, p95Walk = 0.0;  // metres, over `walking`
  int64_t unreachable = 0;                              // people who can reach no exit
  double estimate = 0.0;                                // seconds
  int64_t notPlaced = 0;  // people the script scatters over its square itself: where they stand is not known
};

class Analyser {
 public:
  Analyser();
  ~Analyser();
  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  // `scattered`: where Egressa stands the people no group takes (Scatter.h), for a scenario that scatters them on
  // the floor.
  ScenarioAnalysis Analyse(const Scenario& scenario, const std::vector<FloorEdge>& outline,
                           const std::vector<WorldPosition>& scattered, const AnalysisSettings& settings);

  // After Analyse, over its floor and exits (none before): the walking space, the field of one exit (0, 1) or of
  // the nearest (2), the map of walks to the nearest exit (world units; made when first asked for), the walk in
  // metres from a point to the nearest exit (NaN off the floor, kUnreachable where none is reached) and a walk's
  // path to one exit (or the nearest, 2) in world units, from where a person at `from` starts walking.
  const WalkingSpace* Space() const;
  const ExitField* Field(int which) const;
  const DistanceMap& Map();
  double WalkAt(Point p) const;
  std::vector<Point> PathFrom(Point from, int which) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// One analysis with a fresh Analyser.
ScenarioAnalysis AnalyseScenario(const Scenario& scenario, const std::vector<FloorEdge>& outline,
                                 const std::vector<WorldPosition>& scattered, const AnalysisSettings& settings);

}  // namespace egressa::analysis
