// The scenario model without a window: what one scenario holds (head counts, recording,
// placed exits and groups in world units, floor, work directory), reading the head counts
// typed into the dialog, converting placements from view coordinates into world units, and
// filling the record the project writer is constructed from. Everything here is pure and runs
// in tests without a display; the dialog and egressa-batch build a Scenario and hand it to the
// command procedure (ScenarioCommand.h). The limits come from ScenarioLimits.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "floorplan/FloorReader.h"
#include "floorplan/Placements.h"
#include "project/ProjectWriter.h"
#include "scenario/ScenarioLimits.h"

namespace egressa {

// Reads a count as typed: leading blanks skipped, an optional sign, then decimal digits up to
// the first other character. Text without digits gives 0. A value beyond the 32-bit range is
// held at INT32_MAX (or INT32_MIN when negative) rather than wrapping.
int32_t ReadCount(std::string_view text);

// Holds a count within kMinCount..kMaxCount, the range the dialog keeps in its count edits.
int32_t ClampCount(int32_t value);

// The value an up/down control step gives: the current value minus the notification's delta
// (negative delta = upper arrow), held within kMinCount..kMaxCount. A delta of 0 leaves the value unchanged.
int32_t StepCount(int32_t current, int32_t delta);

// View coordinates to world units. Each product of the three single-precision values
// (coordinate, extent, factor) is formed in double precision and rounded to float once.
// Exits use the factors 0.86f (x) and 0.93f (z); people groups 0.72f and 0.78f.
WorldPosition ExitToWorld(ViewPoint p, float extent);
WorldPosition GroupToWorld(ViewPoint p, float extent);

// World units back to view coordinates, for drawing: each coordinate divided by the product of
// extent and factor, in double precision, rounded to float once. An extent of 0 (no floor)
// gives (0, 0). A view point made from a world position this way maps back to it within a
// float's rounding; the world position itself, not the round trip, is what a command writes.
ViewPoint ExitToView(WorldPosition p, float extent);
ViewPoint GroupToView(WorldPosition p, float extent);

// The floor extent truncated toward zero; NaN gives 0 and values beyond the 32-bit range are
// held at its ends.
int32_t TruncateExtent(float extent);

enum class Recording { kNone, kXSI, kAVI };

// What a command hands on; owns its arrays so the record made from it can point into them.
struct Scenario {
  int32_t pairs = 0, adults = 0, children = 0;
  Recording recording = Recording::kNone;
  std::array<WorldPosition, kMaxExits> exits{};
  int32_t exitCount = 0;
  std::array<WorldPosition, kMaxGroups> groups{};
  int32_t groupCount = 0;
  std::string floorPath;
  std::string workDir;
  float floorExtent = 0.0f;
  // The floor's bytes as read when the command started (see LoadFloor); when null the command
  // procedure reads floorPath itself, once.
  std::shared_ptr<const FileContent> floor;
};

// A floor plan read once for a command: its bytes, and what the floor reader found in exactly
// those bytes, so the extent measured is the extent of the floor written into the project.
struct FloorLoad {
  bool ok = false;                             // the file was read (read.ok tells whether it holds a floor)
  std::shared_ptr<const FileContent> content;  // when ok
  FloorRead read;                              // when ok: the reader's result over content->bytes
  WriteFailure failure;                        // when !ok: {"open" or "read", path, reason}
};

// Reads the regular file at `path` through `fileSystem` (at most kMaxFloorBytes) and reads the
// floor from its bytes with the extent starting at 0. A relative `path` is taken inside
// `workDir` when that is given, as the writer takes it once it has made workDir current.
FloorLoad LoadFloor(FileSystem& fileSystem, const std::string& path, const std::string& workDir = {});

// Fills the writer's record from a scenario: the recording flags from `recording`, the counts
// and arrays (pointing into `s`, which must outlive the record), the paths, and the extent
// truncated toward zero. Placement counts are held within the capacities of the arrays.
ScenarioParams MakeScenarioParams(const Scenario& s);

// Builds a scenario from the dialog's inputs: counts read from the three edit texts, every
// slot of both rings converted with the extent (only the first exitCount/groupCount are used).
Scenario BuildScenario(std::string_view pairsText, std::string_view adultsText,
                       std::string_view childrenText, Recording recording,
                       const PlacementRings& rings, float extent, std::string floorPath,
                       std::string workDir);

}  // namespace egressa
