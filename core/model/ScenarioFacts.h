// The fixed facts of a scenario, written once for every layer of Egressa: how many exits and
// groups a scenario holds, the range of a head count and the count the dialog starts with, how
// many people one group stands for and how they stand, how wide an exit is, where the exits are
// when none was placed, where people no group takes are scattered, the folders of the templates
// and of the project, the default floor and the simulator's path; and the rules that follow from
// these facts alone (how people are shared out among groups, which exits the script uses).
//
// Header only and free of dependencies: the bottom of the layering. Every layer includes it and
// none restates a value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace egressa {

// A position on the floor in world units.
struct WorldPosition {
  float x = 0.0f;
  float z = 0.0f;
};

constexpr int kMaxExits = 2;    // exits a scenario holds
constexpr int kMaxGroups = 40;  // people groups a scenario holds

// Each head count (pairs, adults, children) lies within kMinCount..kMaxCount.
constexpr int32_t kMinCount = 0;
constexpr int32_t kMaxCount = 99;
// The head counts a new scenario starts with in the dialog.
constexpr int32_t kStartingCount = 5;

// One placed group stands for this many people, on a circle of kGroupRadius world units around
// its centre, at -180, -144, ... 144 degrees: x = cx + r cos(a), z = cz + r sin(a).
constexpr int32_t kPeoplePerGroup = 10;
constexpr float kGroupRadius = 15.0f;
// Each exit is a pair of points this far either side of its x, at its z (ExitEndsOf).
constexpr float kExitHalfWidth = 5.0f;
// World units to a metre on a floor whose import says nothing else: an exit bar of 10 units is 1 m wide.
constexpr double kWorldUnitsPerMetre = 10.0;
// The longest walking limit a scenario may set, in metres (a limit is above 0).
constexpr double kLongestWalkLimit = 10000.0;
// People in no group get x and z each from kScatterMin up to (not including) kScatterMax.
constexpr float kScatterMin = -60.0f;
constexpr float kScatterMax = 60.0f;

// The exits the startup script takes when fewer than two are placed: with one placed exit the
// second is kDefaultSecondExit; with none both are defaults.
constexpr WorldPosition kDefaultFirstExit{0.0f, 65.0f};
constexpr WorldPosition kDefaultSecondExit{0.0f, -65.0f};

// The folder of the template files the project is made from, and the default floor's file name
// in it.
constexpr char kTemplateFolder[] = "unchanged";
constexpr char kDefaultFloorName[] = "floor.xsi";
// The folder below the work folder that receives the project.
constexpr char kProjectFolder[] = "bProj";

// The simulator's executable, in the form Windows knows it.
constexpr char kSimulatorPath[] = "C:\\Rodovazar\\BEHAVIOR_1.5\\Application\\bin\\BVRBE.exe";

// What a command asks the simulator to record besides running the scenario.
enum class Recording { kNone, kXSI, kAVI };

// How the startup script shares out `total` people among `groupCount` placed groups: one
// cluster of kPeoplePerGroup per group while there are people enough (else as many whole
// clusters as the people fill), the rest not clustered (never below 0).
struct PeopleSplit {
  int64_t total = 0;
  int64_t clusters = 0;
  int64_t nonClustered = 0;
};

constexpr int64_t TotalPeople(int32_t pairs, int32_t adults, int32_t children) {
  return 2 * static_cast<int64_t>(pairs) + adults + children;
}

constexpr PeopleSplit SplitPeople(int64_t total, int64_t groupCount) {
  PeopleSplit split;
  split.total = total;
  split.clusters = groupCount;
  if (total < kPeoplePerGroup * groupCount) split.clusters = total / kPeoplePerGroup;
  split.nonClustered = std::max<int64_t>(0, total - kPeoplePerGroup * split.clusters);
  return split;
}

// The two exits the script uses, placed or default, and whether each is a default: the first
// placed exit (if any) and the second (if two are placed).
struct ExitsUsed {
  WorldPosition first = kDefaultFirstExit;
  WorldPosition second = kDefaultSecondExit;
  bool firstIsDefault = true, secondIsDefault = true;
};

// An exit as the script holds it: the segment between its two ends (va and vb for the first exit, va2 and vb2 for
// the second).
struct ExitEnds {
  WorldPosition a, b;
};

// The two ends the startup script writes for an exit at `exit`: a bar kExitHalfWidth either side of its x, at its
// z, each x formed in single precision. Everything that needs an exit's extent (the writer, the walking analysis)
// takes it from here, never from the bar's direction.
inline ExitEnds ExitEndsOf(const WorldPosition& exit) {
  return ExitEnds{{exit.x + kExitHalfWidth, exit.z}, {exit.x - kExitHalfWidth, exit.z}};
}

inline ExitsUsed ExitsTheScriptUses(const std::vector<WorldPosition>& exits) {
  ExitsUsed used;
  if (exits.size() == 1 || exits.size() == 2) {
    used.first = exits.front();
    used.firstIsDefault = false;
  }
  if (exits.size() == 2) {
    used.second = exits.back();
    used.secondIsDefault = false;
  }
  return used;
}

}  // namespace egressa
