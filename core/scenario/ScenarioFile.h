// Scenario files: reading and writing the scenario value (model/Scenario.h) as the dialog and
// egressa-batch share it.
//
// A scenario file is a JSON object with the optional fields pairs, adults, children (integers
// 0..99), recording ("none", "xsi", "avi"), recording_file (a file name, RecordingFileReason), scatter ("square", the
// default, or "floor"), seed (an integer 0..4294967295, default 0), floor (a path), max_walk (the walking limit in
// metres, above 0 and at most kLongestWalkLimit; none when absent), exits (0..2 entries, each [x, z] or a door
// {"at": [x, z], "width": w, "direction": d}: width above 0 and at most kMaxExitWidth, default
// kExitWidth; direction in degrees within +-kMaxExitDirection, default 0; or "plan:N,M", the openings the floor's
// plan file lists, by their numbers, which OpenScenarioFile takes from it) and groups (0..40
// entries), each entry a two-element array [x, z] of numbers in world units. Reading
// either yields a Scenario whose every value lies inside those ranges, with coordinates rounded
// to finite single-precision numbers, or one message that names the file, the field and the
// reason (invalid JSON is located by line and column; text nested deeper than kMaxJsonNesting
// levels is invalid before any of it is parsed). Writing gives text that reads back as the
// same value, every coordinate bit for bit. A relative floor path in a file is relative to the
// file's own folder; OpenScenarioFile resolves it.
//
// Reading (ScenarioFileRead.cpp) and writing (ScenarioFileWrite.cpp) reach the disk only
// through the file-system seam: a relative path is taken below the file system's root. Nothing
// is thrown. The reader calls nothing of Egressa but the floor reader, so it can be fuzzed on
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/PlanFile.h"
#include "model/Scenario.h"
#include "platform/FileSystem.h"

namespace egressa {

constexpr std::size_t kMaxScenarioFileBytes = 1 << 20;  // a real scenario is a few hundred bytes
constexpr std::string_view kScenarioLimitOf = "a scenario file may have";
constexpr int kMaxJsonNesting = 64;  // arrays and objects inside each other; deeper text is refused

struct ScenarioRead {
  Scenario scenario;  // meaningful only without a failure
  // A file that cannot be read: {"read scenario file", path, code}; a text that is no scenario:
  // {"", name, FailureCode::kInvalid, "what: why"}, described "NAME: what: why".
  Failure failure;
  std::string sha256;  // ReadScenarioFile, without a failure: the SHA-256 of the file's bytes as read
  // "exits": "plan:1,3": the numbers (from 1) of the plan file's openings to take for the exits; OpenScenarioFile
  // takes them from the plan file beside the floor (scenario.exits stays empty until then).
  std::vector<int> planExits;
};

// Validates the JSON text of a scenario. `name` is used in messages (usually the path).
ScenarioRead ParseScenario(std::string_view text, std::string_view name = "scenario");

// Reads the regular file at `path` (at most kMaxScenarioFileBytes; a FIFO or device is refused,
// never waited on) through `fileSystem` and validates it. The floor path is left as written.
ScenarioRead ReadScenarioFile(FileSystem& fileSystem, const std::string& path);

// Reads and validates the file at `path` as ReadScenarioFile does, then makes a relative floor
// path absolute against the file's folder and reads the floor (LoadFloorFile, through the same
// `fileSystem`, its bytes kept as asked): a floor that cannot be read, or holds no floor, gives
// "floor plan: " and the reader's reason. The floor read is handed on, with the plan file beside
// it, so the action that opened the scenario reads neither a second time.
struct OpenedScenario {
  Scenario scenario;  // floor absolute when hasFloor
  FloorFile floor;    // when hasFloor: the floor plan as read
  // The scenario's failure, or the floor's: {"", "floor plan", code, the reader's error}.
  Failure failure;
  std::string sha256;  // without a failure: the SHA-256 of the file's bytes as read
  PlanFileRead plan;   // when hasFloor: the plan file beside it (PlanFile.h; kAbsent when there is none)
};
OpenedScenario OpenScenarioFile(FileSystem& fileSystem, const std::string& path,
                                FloorBytes floorBytes = FloorBytes::kDrop);

// The text of a scenario file for `s`, fields in the order pairs, adults, children, recording,
// recording_file (only when set), scatter, seed, floor (only when hasFloor), max_walk (only when set), exits, groups;
// coordinates in their shortest form that reads back as the same float; an exit that is a plain bar as [x, z] (so
// files of such exits keep their bytes), any other as {"at": [x, z], "width": w, "direction": d}; CR LF line ends. A
// failure (FailureCode::kNotWritable, with the reason) when a value cannot be written so that it reads back (a floor
// path that is not UTF-8, a coordinate that is not finite).
Failure ScenarioText(const Scenario& s, std::string* text);

// Writes `s` to `path` through `fileSystem`, storing its floor path relative to the file's
// folder where it can be (FloorPathForFile). The file system's rules for a written file hold: a
// temporary file beside `path` replaces it only when complete, so a failure leaves any earlier
// file whole. A failure is {"write scenario file", path, code, detail}: "cannot write scenario
// file PATH: reason".
Failure SaveScenarioFile(FileSystem& fileSystem, const std::string& path, const Scenario& s);

// A floor path as a scenario file at the absolute `scenarioPath` stores it: relative to the
// file's folder ('/' separated) when the two share a folder below the file-system root,
// otherwise absolute. `floorPath` is absolute.
std::string FloorPathForFile(const std::string& floorPath, const std::string& scenarioPath);

// A floor path read from the scenario file at the absolute `scenarioPath`, made absolute: a
// relative one is taken against the file's folder. Lexically normal.
std::string ResolveFloorPath(const std::string& floor, const std::string& scenarioPath);

// The longest recording file name (Windows' MAX_PATH less its terminating NUL).
constexpr std::size_t kMaxRecordingFileName = 259;

// Why `name` cannot be a recording file (the scenario field "recording_file"), as one clause for a
// message; empty when it can. The name goes into the simulator's script as it is, so it must be a
// Windows file name (a path with a drive, a share or none, whose last part is a file) of printable
// ASCII without the characters Windows refuses and without '"', at most kMaxRecordingFileName long.
std::string RecordingFileReason(std::string_view name);

// A coordinate typed by the user ("12.5", " -3", "1e2"; blanks around it are ignored), rounded
// to single precision as the reader rounds file coordinates. False with the reason ("is not a
// number", "is outside the single-precision range") otherwise.
bool ParseCoordinate(std::string_view text, float* value, std::string* reason);

// The shortest text that reads back as the same float ("5", "10.75", "1e+06"); "null" when
// not finite.
std::string ShortestFloatText(float value);
// The same for a double ("35", "0.25").
std::string ShortestDoubleText(double value);

// The 1-based line and column of byte `offset` of `text`; columns count UTF-8 characters (a
// leading byte-order mark counts for nothing). An offset past the end gives the position just
// after the last character.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};
TextPosition PositionOfOffset(std::string_view text, std::size_t offset);

}  // namespace egressa
