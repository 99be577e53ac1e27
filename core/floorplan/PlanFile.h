// The plan file: what a floor imported from a drawing knows beyond its mesh, kept beside the floor file.
//
// `NAME.xsi` gets `NAME.plan.json` beside it (PlanFilePath): a UTF-8 JSON object with
// - "units_per_metre": the world units per metre of the import (a number above 0);
// - "labels": the room names found inside the floor, each {"text": ..., "x": ..., "z": ..., "height": ...} in world
//   units (x and z of the floor's plane; "height" is the text's height, 0 when the drawing gives none);
// - "walls", "obstacles": what is not floor, as triangles for the view to fill: a list of numbers in world units,
//   x and z of each corner, three corners to a triangle (six numbers), one triangle to a line; left out when the
//   import kept none;
// - "openings": the plan's exits, the openings of its outline and of the walls that lead out, each {"x": ..., "z": ...,
//   "width": ..., "direction": ..., "kind": ..., "layer": ...}: its centre and width in world units, the direction
//   it runs in (degrees from +x toward +z, 0 to 180), how it was found ("gap", "door", "exit line") and the layer
//   it was found on ("" for a gap). Numbered from 1 in this order wherever a person picks one.
// Unknown fields are passed over when reading and never written back.
//
// Contract: pure text functions and one read and one write through the file-system seam; no exceptions.
// - Writing gives one text for one plan on every platform: CR LF line ends, numbers in their shortest exact form.
// - Reading is bounded and tolerant: at most kMaxPlanFileBytes are read, at most kMaxPlanLabels labels kept (each
//   text at most kMaxLabelBytes, cut at a character), at most kMaxPlanOpenings openings, LF or CR LF, a byte order
//   mark allowed. A label without a text or with a position that is not a finite number is left out and counted, so
//   is an opening without a finite centre or a width above 0; a bad "units_per_metre" is dropped with a warning, and
//   so is a "walls" or "obstacles" that is not a list of finite numbers in sixes or holds more than
//   kMaxPlanShapeNumbers. A file that is missing is kAbsent; one that cannot be read, is not JSON or not an object is
//   kBad with a warning naming the file and the reason: the floor beside it is never refused for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ScenarioFacts.h"
#include "platform/FileSystem.h"

namespace egressa {

struct PlanLabel {
  std::string text;     // UTF-8, as the drawing says it (decoded), one line
  double x = 0, z = 0;  // world units
  double height = 0;    // world units; 0: not given
};

struct PlanOpening {
  double x = 0, z = 0;   // its centre, world units
  double width = 0;      // world units, above 0
  double direction = 0;  // degrees from +x toward +z, within [0, 180)
  std::string kind;      // "gap", "door", "exit line"
  std::string layer;     // the layer it was found on, as the drawing spells it; "" for a gap
};

struct PlanFacts {
  std::optional<double> unitsPerMetre;
  std::vector<PlanLabel> labels;
  // World x and z of each triangle corner of the walls and the obstacles, three corners to a triangle.
  std::vector<float> walls, obstacles;
  std::vector<PlanOpening> openings;
};

// The opening as an exit of a scenario: its centre, width and direction.
ExitDoor ExitOfOpening(const PlanOpening& opening);

constexpr std::size_t kMaxPlanFileBytes = std::size_t{64} << 20;
constexpr char kPlanFileLimitOf[] = "a plan file may have";
constexpr std::size_t kMaxPlanLabels = 200000;
constexpr std::size_t kMaxLabelBytes = 256;
constexpr std::size_t kMaxPlanShapeNumbers = 3000000;
constexpr std::size_t kMaxPlanOpenings = 100000;

enum class PlanFileState { kAbsent, kRead, kBad };

struct PlanFileRead {
  PlanFileState state = PlanFileState::kAbsent;
  PlanFacts facts;
  std::vector<std::string> warnings;  // each names the file, what is wrong and what was done about it
};

// `floorPath` with its extension (".xsi", any case; or none) replaced by ".plan.json".
std::string PlanFilePath(const std::string& floorPath);

// The file's text.
std::string PlanFileText(const PlanFacts& facts);

// The facts in `text`; `name` names the file in warnings.
PlanFileRead ParsePlanFile(std::string_view text, const std::string& name);

// Reads the plan file beside the floor file `floorPath` through `fileSystem`.
PlanFileRead ReadPlanFileBeside(FileSystem& fileSystem, const std::string& floorPath);

// Writes the plan file beside the floor file `floorPath` (replacing its name whole, or keeping what was there);
// a failure as WriteWholeFile gives it.
Failure WritePlanFileBeside(FileSystem& fileSystem, const std::string& floorPath, const PlanFacts& facts);

}  // namespace egressa
