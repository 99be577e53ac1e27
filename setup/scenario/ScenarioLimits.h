// The fixed facts of a scenario, written once for every part of Egressa: how many exits and
// groups a scenario holds, the range of a head count, how many people one group stands for,
// where the exits are when none was placed, the folder of the template files, the default
// floor and the simulator's path; also the rules that follow from them alone.
//
// Header only and free of dependencies, so the project writer below the scenario library,
// the floor view and both front ends read the same values. Also the people split, the rule by
// which the startup script shares the people out among the placed groups, and the exits the
// script uses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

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

// One placed group stands for this many people.
constexpr int32_t kPeoplePerGroup = 10;

// The exits the startup script takes when fewer than two are placed: with one placed exit the
// second is kDefaultSecondExit; with none (or a count other than 1 or 2) both are defaults.
constexpr WorldPosition kDefaultFirstExit{0.0f, 65.0f};
constexpr WorldPosition kDefaultSecondExit{0.0f, -65.0f};

// The folder below the work directory that holds the template files the project is made from.
constexpr char kTemplateFolder[] = "unchanged";
// The floor shown and written when no other is chosen, relative to the work directory.
constexpr char kDefaultFloorPath[] = "unchanged/floor.xsi";
static_assert(std::string_view(kDefaultFloorPath).substr(0, sizeof kTemplateFolder - 1) == kTemplateFolder);

// The simulator's executable, in the form Windows knows it.
constexpr char kSimulatorPath[] = "C:\\Rodovazar\\BEHAVIOR_1.5\\Application\\bin\\BVRBE.exe";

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

constexpr PeopleSplit SplitPeople(int64_t total, int32_t groupCount) {
  PeopleSplit split;
  split.total = total;
  split.clusters = groupCount;
  if (total < kPeoplePerGroup * static_cast<int64_t>(groupCount)) split.clusters = total / kPeoplePerGroup;
  split.nonClustered = std::max<int64_t>(0, total - kPeoplePerGroup * split.clusters);
  return split;
}

// The same for a scenario's head counts.
constexpr PeopleSplit SplitPeople(int32_t pairs, int32_t adults, int32_t children, int32_t groupCount) {
  return SplitPeople(TotalPeople(pairs, adults, children), groupCount);
}

// The two exits the script uses, placed or default, and whether each is a default.
struct ExitsUsed {
  WorldPosition first = kDefaultFirstExit;
  WorldPosition second = kDefaultSecondExit;
  bool firstIsDefault = true, secondIsDefault = true;
};

constexpr ExitsUsed ExitsTheScriptUses(const WorldPosition* exits, int32_t exitCount) {
  ExitsUsed used;
  if (exits != nullptr && (exitCount == 1 || exitCount == 2)) {
    used.first = exits[0];
    used.firstIsDefault = false;
  }
  if (exits != nullptr && exitCount == 2) {
    used.second = exits[1];
    used.secondIsDefault = false;
  }
  return used;
}

}  // namespace egressa
