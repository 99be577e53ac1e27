// The scenario document: everything the dialog works on, without a window.
//
// It owns the editable scenario (counts and placements in world units, with undo), the floor
// choice (the work place's default floor, "Basic", or a file the user chose, "User Selected")
// with the floor shown and the report of its last load, the scenario file last opened or saved,
// the message of the last action, and the commands. The dialog turns events into calls on it
// and shows what it says; tests drive it without a display.
//
// Contract:
//  - Floors are read through a file system opened at the work folder (a relative path is below
//    it). A chosen floor that cannot be read, or holds no floor, is not shown: the default floor
//    is, and Floor() says why (fellBack, reason). The default floor is tried once.
//  - A click places at the world point clicked. A click within `tolerance` world units of a
//    placement of the kind being placed picks it instead of stacking another on it.
//  - Opening a file checks it whole, and its floor, before anything changes; a bad file changes
//    nothing. Opening starts a new undo history.
//  - Every change of placements or counts is one undo step (see EditableScenario.h).
//  - Nothing is thrown; messages for the user come back as text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"
#include "model/Scenario.h"
#include "platform/FileSystem.h"
#include "scenario/EditableScenario.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/SimulatorLauncher.h"
#include "scenario/Summary.h"
#include "scenario/WorkPlace.h"

namespace egressa {

// "Exit 1", "Group 12": placements are counted from 1 for people.
std::string PlacementName(PlacementRef ref);

// Of the placements of `scenario`, the one nearest to `at` within `tolerance` world units: among
// exits only, groups only, or both (nothing for `kind`). On a tie the exit, then the earlier
// placement, wins.
std::optional<PlacementRef> NearestPlacement(const Scenario& scenario, WorldPosition at, double tolerance,
                                             std::optional<PlacementKind> kind = std::nullopt);

class ScenarioDocument {
 public:
  ScenarioDocument(WorkPlace place, FileSystemOpener open, SimulatorLauncher& launcher);

  const WorkPlace& Place() const { return m_place; }

  // ---- the floor ----
  enum class FloorChoice { kBasic, kUserSelected };
  struct FloorShown {
    std::string path;              // the floor shown: the chosen file, or the default floor
    bool isDefault = true;         // the work place's default floor is shown
    FloorRead read;                // what the reader found in it
    std::vector<FloorEdge> outline;
    std::string requestedPath;     // the floor the last load asked for
    bool fellBack = false;         // the chosen floor could not be shown: the default floor is
    std::string reason;            // why the requested floor (and the default, if it failed too) is not shown
  };
  FloorChoice Choice() const { return m_choice; }
  const std::string& UserFloorPath() const { return m_userFloor; }  // "" when none was chosen
  const FloorShown& Floor() const { return m_floor; }
  void ChooseBasic();
  void ChooseUserSelected();                      // shows the chosen file
  void ChooseFloorFile(const std::string& path);  // a new chosen file, shown at once

  // ---- the scenario ----
  const EditableScenario& Edited() const { return m_scenario; }
  // The scenario as it is written and saved: what was edited, with the floor shown (none for the
  // default floor).
  Scenario Current() const;
  void PlaceOrPick(PlacementKind kind, WorldPosition at, double tolerance);
  bool Remove(PlacementRef ref);
  bool Move(PlacementRef ref, WorldPosition to);
  bool Clear(PlacementKind kind);
  bool SetCount(CountField field, int32_t value);  // held within kMinCount..kMaxCount
  bool Undo();
  bool Redo();
  bool Modified() const { return m_scenario.Modified(); }
  // The message of the last action ("Group 2 removed"); empty when none.
  const std::string& Status() const { return m_status; }
  void SetStatus(std::string text) { m_status = std::move(text); }

  // ---- files ----
  const std::string& Path() const { return m_path; }  // the file last opened or saved; "" none
  // Opens the scenario file at `path`: its counts, floor and placements replace the document's.
  // False with the reader's message in `error` for a bad file (or floor); nothing changes then.
  bool Open(const std::string& path, std::string* error);
  // Saves to `path` (the floor shown, relative to the file where it can be).
  bool Save(const std::string& path, std::string* error);

  // ---- what the simulator will get ----
  ScenePicture Picture() const;
  ScenarioSummary Summary() const;
  // The checks before writing (Checks.h) for the scenario as it stands.
  std::vector<std::string> Warnings() const;
  // Writes the project for the scenario as it stands and starts the simulator (RunScenarioCommand).
  CommandOutcome Run(Recording recording);

 private:
  void LoadFloor(const std::string& path, bool isDefault);
  std::string DefaultFloor() const { return DefaultFloorPath(m_place); }

  WorkPlace m_place;
  FileSystemOpener m_open;
  SimulatorLauncher& m_launcher;
  FloorChoice m_choice = FloorChoice::kBasic;
  std::string m_userFloor;
  FloorShown m_floor;
  EditableScenario m_scenario;
  std::string m_path;
  std::string m_status;
};

}  // namespace egressa
