// The scenario document: floor choice, editing with messages, files and commands.
#include "scenario/ScenarioDocument.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/Paths.h"
#include "scenario/Checks.h"
#include "scenario/Picture.h"
#include "scenario/ScenarioFile.h"
#include "scenario/Scatter.h"

namespace egressa {

namespace {

// The buffer fits the largest floats: "-" with 39 digits and ".00" is 43 characters, twice that
// plus "(", ", " and ")" is 90, and the terminator makes 91 of 96.
std::string Shown(WorldPosition p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.z));
  return text;
}

}  // namespace

// The index counts from 0 and the name from 1, so index 0 of the exits reads "Exit 1".
std::string PlacementName(PlacementRef ref) {
  return (ref.kind == PlacementKind::kExit ? "Exit " : "Group ") + std::to_string(ref.index + 1);
}

std::optional<PlacementRef> NearestPlacement(const Scenario& scenario, WorldPosition at, double tolerance,
                                             std::optional<PlacementKind> kind) {
  std::optional<PlacementRef> nearest;
  // Starting at the tolerance makes the limit inclusive for the first hit; after that a candidate
  // must be strictly closer. With tolerance 5, an exit at distance 5 is taken, a group also at 5
  // does not displace it, and one at 4.9 does.
  double best = tolerance;
  auto consider = [&](PlacementKind k, const std::vector<WorldPosition>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double distance = std::hypot(static_cast<double>(points[i].x) - at.x, static_cast<double>(points[i].z) - at.z);
      if (distance <= best && (!nearest || distance < best)) {
        best = distance;
        nearest = PlacementRef{k, static_cast<int>(i)};
      }
    }
  };
  // Exits go first because an equal distance never replaces an earlier hit; swapping these two
  // lines would let groups win ties.
  if (!kind || *kind == PlacementKind::kExit) consider(PlacementKind::kExit, scenario.exits);
  if (!kind || *kind == PlacementKind::kGroup) consider(PlacementKind::kGroup, scenario.groups);
  return nearest;
}

ScenarioDocument::ScenarioDocument(WorkPlace place, FileSystemOpener open, SimulatorLauncher& launcher)
    : m_place(std::move(place)), m_open(std::move(open)), m_launcher(launcher) {
  // An empty opener falls back to OpenFileSystem. This has to precede the LoadFloor call below,
  // which already reads through m_open.
  if (!m_open) m_open = OpenFileSystem;
  Scenario start;
  start.pairs = start.adults = start.children = kStartingCount;
  m_scenario.Reset(start);
  LoadFloor(DefaultFloor(), true);
}

// ---- the floor ----

void ScenarioDocument::LoadFloor(const std::string& path, bool isDefault) {
  // The result is built up here and moved into m_floor only at the end, so path, read and outline
  // there always come from the same load.
  FloorShown shown;
  shown.requestedPath = path;
  std::unique_ptr<FileSystem> fileSystem;
  // The work folder is opened on the first read and reused by the fallback read. A failed opening
  // is returned as a FloorRead carrying the error text, so it takes the same path as an unreadable
  // floor.
  auto read = [&](const std::string& floor) {
    if (!fileSystem) {
      if (std::error_code error = m_open(m_place.folder, &fileSystem)) {
        FloorRead failed;
        failed.error = "cannot open the work folder " + m_place.folder + ": " + error.message();
        return failed;
      }
    }
    return ReadFloorFile(*fileSystem, floor, 0.0f);
  };
  shown.path = path;
  shown.isDefault = isDefault;
  shown.read = read(path);
  if (!shown.read.ok) {
    shown.reason = shown.read.error;
    // The default floor is tried once; when it was the floor asked for, reading it again would change nothing.
    if (!isDefault) {
      shown.fellBack = true;
      shown.path = DefaultFloor();
      shown.isDefault = true;
      shown.read = read(shown.path);
      // When both floors fail, the reason holds both errors, the requested floor's first, joined
      // by "; ".
      if (!shown.read.ok) shown.reason += "; " + shown.read.error;
    }
  }
  shown.outline = OutlineEdges(shown.read);
  m_floor = std::move(shown);
}

void ScenarioDocument::ChooseBasic() {
  m_choice = FloorChoice::kBasic;
  LoadFloor(DefaultFloor(), true);
}

// The choice stays kUserSelected even when LoadFloor falls back to the default floor; m_choice
// records what was asked for and m_floor.isDefault what is shown. Warnings passes both on.
void ScenarioDocument::ChooseUserSelected() {
  m_choice = FloorChoice::kUserSelected;
  LoadFloor(m_userFloor, false);
}

// The path is remembered whether or not the floor can be read, and ChooseBasic leaves it alone, so
// switching back to the user's floor tries the same file again.
void ScenarioDocument::ChooseFloorFile(const std::string& path) {
  m_userFloor = path;
  ChooseUserSelected();
}

// ---- the scenario ----

Scenario ScenarioDocument::Current() const {
  // The floor fields inside m_scenario are not updated when the floor choice changes, so they are
  // overwritten from m_floor here. After a fallback isDefault is true, and the scenario is
  // therefore written and saved without a floor.
  Scenario value = m_scenario.Value();
  value.hasFloor = !m_floor.isDefault;
  value.floor = value.hasFloor ? m_floor.path : std::string();
  return value;
}

void ScenarioDocument::PlaceOrPick(PlacementKind kind, WorldPosition at, double tolerance) {
  const Scenario& value = m_scenario.Value();
  // A click on a placement of the kind being placed picks it rather than stacking another on it,
  // so a double click edits the placement instead of adding two.
  if (const std::optional<PlacementRef> nearest = NearestPlacement(value, at, tolerance, kind)) {
    // The index is valid for this list because the search above was limited to the same kind.
    const WorldPosition& where = (kind == PlacementKind::kExit ? value.exits : value.groups)[nearest->index];
    m_status = PlacementName(*nearest) + " is at " + Shown(where) +
               ": double-click to type its position, right-click to remove it";
    return;
  }
  const EditableScenario::Placed placed = m_scenario.Place(kind, at);
  // With all places of a kind taken, the new position goes to an existing placement, so the
  // message has to say which one moved.
  if (placed.replacedOldest) {
    m_status = (kind == PlacementKind::kExit ? "All " + std::to_string(kMaxExits) + " exits placed: "
                                             : "All " + std::to_string(kMaxGroups) + " groups placed: ") +
               PlacementName(placed.at) + ", the oldest, moved to " + Shown(at);
  } else {
    m_status = PlacementName(placed.at) + " placed at " + Shown(at);
  }
}

// A refused removal leaves the previous status standing; Move, Clear and SetCount follow the same
// rule.
bool ScenarioDocument::Remove(PlacementRef ref) {
  if (!m_scenario.Remove(ref)) return false;
  m_status = PlacementName(ref) + " removed";
  return true;
}

bool ScenarioDocument::Move(PlacementRef ref, WorldPosition to) {
  if (!m_scenario.Move(ref, to)) return false;
  m_status = PlacementName(ref) + " moved to " + Shown(to);
  return true;
}

bool ScenarioDocument::Clear(PlacementKind kind) {
  if (!m_scenario.Clear(kind)) return false;
  m_status = kind == PlacementKind::kGroup ? "All groups removed" : "All exits removed";
  return true;
}

bool ScenarioDocument::SetCount(CountField field, int32_t value) {
  if (!m_scenario.SetCount(field, value)) return false;
  // A count change has no message of its own, so the text about an earlier action is dropped.
  m_status.clear();
  return true;
}

// Only the edited scenario steps back; the floor choice and the floor shown are not part of the
// undo history. Unlike the edits above, a call that does nothing still sets a status.
bool ScenarioDocument::Undo() {
  const bool undone = m_scenario.Undo();
  m_status = undone ? "Undone" : "Nothing to undo";
  return undone;
}

bool ScenarioDocument::Redo() {
  const bool redone = m_scenario.Redo();
  m_status = redone ? "Redone" : "Nothing to redo";
  return redone;
}

// ---- files ----

bool ScenarioDocument::Open(const std::string& path, std::string* error) {
  std::unique_ptr<FileSystem> fileSystem;
  if (std::error_code failed = m_open(m_place.folder, &fileSystem)) {
    *error = "cannot read scenario file " + path + ": cannot open the work folder " + m_place.folder + ": " +
             failed.message();
    return false;
  }
  // Everything is checked before anything changes.
  OpenedScenario opened = OpenScenarioFile(*fileSystem, path);
  if (!opened.ok) {
    *error = opened.error;
    return false;
  }
  // The floor is taken before the Reset below, which moves the opened scenario away together with
  // its floor path. On success the error text is not touched, so callers go by the return value.
  if (opened.scenario.hasFloor) {
    ChooseFloorFile(opened.scenario.floor);
  } else {
    ChooseBasic();
  }
  m_scenario.Reset(std::move(opened.scenario));
  m_path = path;
  m_status = "Opened " + path;
  return true;
}

bool ScenarioDocument::Save(const std::string& path, std::string* error) {
  std::unique_ptr<FileSystem> fileSystem;
  if (std::error_code failed = m_open(m_place.folder, &fileSystem)) {
    *error = "cannot write scenario file " + path + ": cannot open the work folder " + m_place.folder + ": " +
             failed.message();
    return false;
  }
  *error = SaveScenarioFile(*fileSystem, path, Current());
  // SaveScenarioFile reports success as an empty string. The scenario is marked saved and the path
  // adopted only after that, so a failed save leaves both as they were.
  if (!error->empty()) return false;
  m_scenario.MarkSaved();
  m_path = path;
  m_status = "Saved to " + path;
  return true;
}

// ---- what the simulator will get ----

ScenePicture ScenarioDocument::Picture() const { return PictureOf(m_scenario.Value(), m_floor.outline); }

// Head counts and placements do not depend on the floor, so the edited value serves without going
// through Current.
ScenarioSummary ScenarioDocument::Summary() const { return Summarize(m_scenario.Value()); }

std::vector<std::string> ScenarioDocument::Warnings() const {
  // CheckInput holds pointers to this copy and to parts of m_floor, so the copy must live until
  // ScenarioWarnings returns.
  const Scenario current = Current();
  CheckInput input;
  input.outline = &m_floor.outline;
  input.scenario = &current;
  input.floorWarnings = &m_floor.read.warnings;
  // Scattering is tried out with the scenario's own seed and only the people left outside
  // clusters, to count those who find no place on the floor shown.
  if (current.scatter == Scatter::kFloor) {
    input.scatteredUnplaced = ScatterOnFloor(m_floor.outline, current.People().nonClustered, current.seed).unplaced;
  }
  input.userSelected = m_choice == FloorChoice::kUserSelected;
  input.showingDefaultFloor = m_floor.isDefault;
  return ScenarioWarnings(input);
}

// A work folder that cannot be opened gives an outcome with one "open" failure, and
// RunScenarioCommand is never reached, so callers handle it like other write failures.
CommandOutcome ScenarioDocument::Run(Recording recording) {
  std::unique_ptr<FileSystem> workFolder;
  if (std::error_code error = m_open(m_place.folder, &workFolder)) {
    CommandOutcome outcome;
    outcome.status = CommandStatus::kWriteFailed;
    outcome.projectFolder = paths::ResolveAgainst(m_place.folder, kProjectFolder);
    outcome.failures.push_back(Failure{"open", m_place.folder, error.message()});
    outcome.message = "The project in " + outcome.projectFolder +
                      " could not be written, so the simulator was not started:\n\n" +
                      Describe(outcome.failures.back());
    return outcome;
  }
  // The floor is read again now: the file may have changed since it was chosen (saved again from
  // a modelling tool, say). Those bytes give the extent the camera is placed with and are the
  // bytes copied into the project.
  return RunScenarioCommand(Current(), recording, m_place, *workFolder, m_launcher);
}

}  // namespace egressa
