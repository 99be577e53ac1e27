// The scenario: the one value that goes from a scenario file or the dialog, through the command
// procedure, to the project writer. Placements are in world units, exactly as they will be
// written; nothing converts them on the way. Exits are doors (ExitDoor: centre, width, direction).
//
// A scenario holds at most kMaxExits exits and kMaxGroups groups and counts within
// kMinCount..kMaxCount when it comes from the scenario file reader or the editable scenario;
// the writer still holds itself to those capacities for any value it is given. Plain data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ScenarioFacts.h"

namespace egressa {

// Where the people no group takes stand: on random points of the floor that Egressa chooses from
// the seed (kFloor), or on random points of the fixed square kScatterMin..kScatterMax that the
// startup script chooses itself (kSquare, the old way).
enum class Scatter { kSquare, kFloor };

struct Scenario {
  int32_t pairs = 0;
  int32_t adults = 0;
  int32_t children = 0;
  Recording recording = Recording::kNone;
  // The file the simulator records into for kXSI and kAVI, as the script names it (a Windows path,
  // or a name relative to the simulator's start folder); when not set, the script's own fixed names.
  bool hasRecordingFile = false;
  std::string recordingFile;
  Scatter scatter = Scatter::kSquare;
  uint32_t seed = 0;                  // the random points of kFloor
  bool hasFloor = false;              // false: the default floor of the template folder
  std::string floor;                  // when hasFloor: the floor plan's path
  std::vector<ExitDoor> exits;        // in placing order, at most kMaxExits
  std::vector<WorldPosition> groups;  // in placing order, at most kMaxGroups
  double maxWalk = 0.0;               // metres every walk should stay within (the checks say so); 0: no limit

  // How the people are shared out among the placed groups (SplitPeople).
  PeopleSplit People() const {
    const int64_t placed = std::min<int64_t>(static_cast<int64_t>(groups.size()), kMaxGroups);
    return SplitPeople(TotalPeople(pairs, adults, children), placed);
  }
};

// Same counts, recording and its file (compared only when set), scatter and seed, floor (compared only when hasFloor),
// placements bit for bit (an exit's width and direction too), and limit.
inline bool operator==(const Scenario& a, const Scenario& b) {
  auto same = [](const std::vector<WorldPosition>& p, const std::vector<WorldPosition>& q) {
    if (p.size() != q.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i].x != q[i].x || p[i].z != q[i].z) return false;
    }
    return true;
  };
  auto sameExits = [](const std::vector<ExitDoor>& p, const std::vector<ExitDoor>& q) {
    if (p.size() != q.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (!SameExit(p[i], q[i])) return false;
    }
    return true;
  };
  return a.pairs == b.pairs && a.adults == b.adults && a.children == b.children && a.recording == b.recording &&
         a.hasRecordingFile == b.hasRecordingFile && (!a.hasRecordingFile || a.recordingFile == b.recordingFile) &&
         a.scatter == b.scatter && a.seed == b.seed && a.hasFloor == b.hasFloor &&
         (!a.hasFloor || a.floor == b.floor) && sameExits(a.exits, b.exits) && same(a.groups, b.groups) &&
         a.maxWalk == b.maxWalk;
}
inline bool operator!=(const Scenario& a, const Scenario& b) { return !(a == b); }

// "square" or "floor": the spelling of scenario files.
constexpr const char* ScatterName(Scatter scatter) { return scatter == Scatter::kFloor ? "floor" : "square"; }

// "none", "xsi" or "avi": the spelling of scenario files and of the summary.
constexpr const char* RecordingName(Recording recording) {
  return recording == Recording::kXSI ? "xsi" : recording == Recording::kAVI ? "avi" : "none";
}

}  // namespace egressa
