// Reading and validating the scenario files of egressa-batch.
//
// A scenario file is a JSON object with the optional fields pairs, adults, children (integers
// 0..99), recording ("none", "xsi", "avi"), floor (a path), exits (0..2 entries) and groups
// (0..40 entries), each entry a two-element array [x, z] of numbers in world units. Reading
// either yields a ScenarioFile whose every value lies inside those ranges, with coordinates
// rounded to finite single-precision numbers, or one message that names the file, the field
// and the reason (invalid JSON is located by line and column). Nothing is thrown and nothing
// touches the disk except ReadScenarioFile's read of the file itself. It shares the project's
// value types (WorldPosition, Recording and the capacities) and calls nothing else of Egressa,
// so it can be fuzzed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/ScenarioCommand.h"
#include "project/ProjectWriter.h"

namespace egressa {

constexpr int32_t kMaxScenarioCount = 99;  // pairs, adults and children are 0..99
constexpr std::size_t kMaxScenarioFileBytes = 1 << 20;  // a real scenario is a few hundred bytes

// "none", "xsi" or "avi": the spelling used in scenario files and in the summary.
const char* RecordingName(Recording recording);

struct ScenarioFile {
  int32_t pairs = 0;
  int32_t adults = 0;
  int32_t children = 0;
  Recording recording = Recording::kNone;
  bool hasFloor = false;  // false: the default floor of the work directory
  std::string floor;      // as written in the file, relative to the caller's directory
  std::vector<WorldPosition> exits;   // at most kMaxExits
  std::vector<WorldPosition> groups;  // at most kMaxGroups
};

struct ScenarioRead {
  bool ok = false;
  ScenarioFile scenario;  // meaningful only when ok
  std::string error;      // when !ok: "NAME: what: why", never empty
};

// Validates the JSON text of a scenario. `name` is used in messages (usually the path).
ScenarioRead ParseScenario(std::string_view text, std::string_view name = "scenario");

// Reads the file at `path` (at most kMaxScenarioFileBytes) and validates it.
ScenarioRead ReadScenarioFile(const std::string& path);

// The 1-based line and column of byte `offset` of `text`; columns count UTF-8 characters (a
// leading byte-order mark counts for nothing). An offset past the end gives the position just
// after the last character.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};
TextPosition PositionOfOffset(std::string_view text, std::size_t offset);

}  // namespace egressa
