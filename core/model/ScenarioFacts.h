// The fixed facts of a scenario, written once for every layer of Egressa: how many exits and
// groups a scenario holds, the range of a head count and the count the dialog starts with, how
// many people one group stands for and how they stand, what an exit is (a door: its centre, width
// and direction) and how wide it is unless told, where the exits are when none was placed, where
// people no group takes are scattered, the folders of the templates and of the project, the
// default floor and the simulator's path; and the rules that follow from these facts alone (how
// people are shared out among groups, which exits the script uses, where an exit's two ends are).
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
// An exit is as wide as this unless it says otherwise (the 1 m bar along x every exit once was);
// the script gets the two ends of its door (ExitEndsOf).
constexpr float kExitWidth = 10.0f;
constexpr float kExitHalfWidth = kExitWidth / 2.0f;
// The widest exit a scenario may hold, in world units, and the directions it may give, in degrees
// either way from +x.
constexpr float kMaxExitWidth = 1.0e6f;
constexpr float kMaxExitDirection = 360.0f;
// World units to a metre on a floor whose import says nothing else: an exit bar of 10 units is 1 m wide.
constexpr double kWorldUnitsPerMetre = 10.0;
// The longest walking limit a scenario may set, in metres (a limit is above 0).
constexpr double kLongestWalkLimit = 10000.0;
// People in no group get x and z each from kScatterMin up to (not including) kScatterMax.
constexpr float kScatterMin = -60.0f;
constexpr float kScatterMax = 60.0f;

// An exit: a door, by its centre (the position it is), its width in world units and the direction
// its opening runs in, degrees from +x turning toward +z (90 runs along +z). The default, kExitWidth
// at direction 0, is the bar along x that every exit was before exits had a width; scenario files
// write it as a bare [x, z], so files that hold only such exits keep their bytes.
struct ExitDoor : WorldPosition {
  float width = kExitWidth;
  float direction = 0.0f;

  constexpr ExitDoor() = default;
  constexpr ExitDoor(float centreX, float centreZ, float doorWidth = kExitWidth, float doorDirection = 0.0f)
      : WorldPosition{centreX, centreZ}, width(doorWidth), direction(doorDirection) {}
  constexpr ExitDoor(WorldPosition centre, float doorWidth = kExitWidth, float doorDirection = 0.0f)
      : WorldPosition(centre), width(doorWidth), direction(doorDirection) {}

  // The bar of old: as wide as kExitWidth, along x.
  constexpr bool IsPlainBar() const { return width == kExitWidth && direction == 0.0f; }
};

// Same centre, width and direction, bit for bit as numbers compare.
inline bool SameExit(const ExitDoor& a, const ExitDoor& b) {
  return a.x == b.x && a.z == b.z && a.width == b.width && a.direction == b.direction;
}

// The exits the startup script takes when fewer than two are placed: with one placed exit the
// second is kDefaultSecondExit; with none both are defaults.
constexpr ExitDoor kDefaultFirstExit{0.0f, 65.0f};
constexpr ExitDoor kDefaultSecondExit{0.0f, -65.0f};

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
  ExitDoor first = kDefaultFirstExit;
  ExitDoor second = kDefaultSecondExit;
  bool firstIsDefault = true, secondIsDefault = true;
};

// An exit as the script holds it: the segment between its two ends (va and vb for the first exit, va2 and vb2 for
// the second).
struct ExitEnds {
  WorldPosition a, b;
};

// The cosine and sine of `degrees`, the same on every platform: exact at the multiples of 90, and
// otherwise from a series in plain double arithmetic after the angle is brought within 45 degrees of
// an axis (a library's cos and sin may differ in the last bit between systems, and a project must
// not).
struct DirectionVector {
  double cos = 1.0, sin = 0.0;
};
inline DirectionVector DirectionOf(double degrees) {
  if (!(degrees == degrees) || degrees > 1e9 || degrees < -1e9) return DirectionVector{};
  double d = degrees - 360.0 * static_cast<double>(static_cast<long long>(degrees / 360.0));
  if (d < 0.0) d += 360.0;
  // The nearest axis (0, 90, 180, 270) and the rest, within 45 degrees either side of it.
  int quarter = static_cast<int>((d + 45.0) / 90.0);
  const double rest = d - 90.0 * quarter;
  quarter %= 4;
  double c = 1.0, s = 0.0;
  if (rest != 0.0) {
    const double r = rest * (3.14159265358979323846 / 180.0), r2 = r * r;
    // |r| <= pi/4: the terms up to r^17 leave less than 1e-17.
    double term = 1.0, cosSum = 1.0;
    for (int k = 1; k <= 8; ++k) {
      term *= -r2 / ((2.0 * k - 1.0) * (2.0 * k));
      cosSum += term;
    }
    double sinTerm = r, sinSum = r;
    for (int k = 1; k <= 8; ++k) {
      sinTerm *= -r2 / ((2.0 * k) * (2.0 * k + 1.0));
      sinSum += sinTerm;
    }
    c = cosSum;
    s = sinSum;
  }
  switch (quarter) {
    case 1:
      return DirectionVector{-s, c};
    case 2:
      return DirectionVector{-c, -s};
    case 3:
      return DirectionVector{s, -c};
    default:
      return DirectionVector{c, s};
  }
}

// The two ends the startup script writes for `exit`: half its width either way from its centre along its
// direction, each coordinate formed in double precision from the single-precision centre and rounded to single
// precision once; a coordinate the door does not run along is the centre's own (a z of -0 stays -0). So a plain
// bar (kExitWidth along x) has its ends at x + 5 and x - 5, as every exit had. Everything that needs an exit's
// extent (the writer, the walking analysis, the checks, the view) takes it from here.
inline ExitEnds ExitEndsOf(const ExitDoor& exit) {
  const DirectionVector along = DirectionOf(exit.direction);
  const double half = static_cast<double>(exit.width) / 2.0;
  const double dx = half * along.cos, dz = half * along.sin;
  auto moved = [](float from, double by) { return by == 0.0 ? from : static_cast<float>(from + by); };
  return ExitEnds{{moved(exit.x, dx), moved(exit.z, dz)}, {moved(exit.x, -dx), moved(exit.z, -dz)}};
}

inline ExitsUsed ExitsTheScriptUses(const std::vector<ExitDoor>& exits) {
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
