// The scenario document: everything the dialog works on, without a window.
//
// It owns the editable scenario (counts, the floor choice and the placements in world units, with
// named undo steps), the floor shown with the report of its last load, the selection, the scenario
// file last opened or saved and the recent files, the work place and whether its templates are
// there, the message of the last action, and the commands. The dialog turns events into calls on
// it and shows what it says; tests drive it without a display.
//
// Contract:
//  - Floors are read through a file system opened at the work folder (a relative path is below
//    it). The floor choice is the default floor of the work place ("Basic") or a chosen file
//    ("User Selected"); choosing is an undoable step like any edit. A chosen floor that cannot be
//    read, or holds no floor mesh, is not shown: the default floor is, and Floor() says why
//    (problem, reason). The default floor is tried once.
//  - A click selects the placement drawn under it (a group's ring or centre, an exit's bar,
//    within kHitPixels) and otherwise places one of the kind being placed at the world point
//    clicked. Placing clears the selection. The same hit decides what a right click, a double
//    click and the start of a drag are on.
//  - Paths the user gives (a floor, a scenario file, a work folder) may be relative: they are
//    taken below the work folder, here and nowhere else.
//  - Every deliberate action is one undo step, named for the user ("move Group 3"): a placement,
//    a removal, a move (a whole drag is one), a clear, a floor choice, one arrow step, one typed
//    count (typing merges until EndEdit). Undo and Redo say what they took back.
//  - Opening a file checks it whole, and its floor, before anything changes; a bad file changes
//    nothing. Opening and New start a new history.
//  - Nothing is thrown; messages for the user come back as text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/CommandMessage.h"
#include "editing/EditableScenario.h"
#include "editing/MendOffers.h"
#include "editing/ScenarioWalks.h"
#include "editing/Snapping.h"
#include "floorplan/FloorReader.h"
#include "floorplan/OutlineIndex.h"
#include "floorplan/PlanFile.h"
#include "floorplan/ScenePicture.h"
#include "model/Scenario.h"
#include "platform/FileSystem.h"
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

// How far (in pixels) from what is drawn of a placement a click still hits it.
constexpr double kHitPixels = 4.0;

// The placement whose drawn shape is under `at` (a group's ring of kGroupRadius or its centre, an
// exit's bar of 2 x kExitHalfWidth), within `tolerance` world units: the nearest, placements of
// kind `prefer` first.
std::optional<PlacementRef> PlacementHit(const Scenario& scenario, WorldPosition at, double tolerance,
                                         PlacementKind prefer);

// The world rectangle that fitting the view shows: the floor's own bounds, the default exits and
// the scatter square when the scenario uses them, and every placement as drawn, with a margin of
// 5 % of the larger side (at least one unit) all round. Without anything to frame: the square
// within `extent` + 1 of the origin.
WorldRect FrameOf(const std::vector<FloorVertex>& floor, const ScenePicture& picture, float extent);

// The recent scenario files, newest first, at most kMaxRecentFiles, each once.
constexpr std::size_t kMaxRecentFiles = 8;

// One row of the placements list.
struct PlacementRow {
  PlacementRef ref;
  std::string name;  // "Exit 1"
  WorldPosition at;
  int people = -1;  // the people the group gets (10 or 0); -1 for an exit
};

// A placement as the position dialog edits it: its centre and, for an exit, the door's width and
// direction (world units), shown and typed in metres at the floor's units per metre.
struct PlacementEdit {
  ExitDoor shape;  // for a group only the centre counts
  bool isExit = false;
  double unitsPerMetre = kWorldUnitsPerMetre;
};

// Where a file chooser starts: the folder, and the file name it offers.
struct FloorFileRequest {
  std::string directory;
  std::string fileName;
};

// How a placement made in the view snaps: to the grid shown, or not at all.
struct SnapAsk {
  double gridSpacing = 0.0;  // world units; 0: no grid
  bool free = true;          // Shift held, or no view: where the pointer is
};

class ScenarioDocument {
 public:
  ScenarioDocument(WorkPlace place, FileSystemOpener open, SimulatorLauncher& launcher);

  // ---- the work place ----
  const WorkPlace& Place() const { return m_place; }
  // Why no project can be written here (CheckTemplates); empty when the templates are there.
  const std::string& TemplatesProblem() const { return m_templatesProblem; }
  bool CanRun() const { return m_templatesProblem.empty(); }
  // The note for the work folder while no project can be written there: what is missing and what
  // to do; empty when the templates are there.
  std::string WorkNote() const;
  // Looks at the template folder again (it may have been filled meanwhile); true when that
  // changed whether a project can be written, or which templates are used: a work folder that
  // was using the installed templates and now holds its own unchanged/ (copied in while the
  // dialog ran) uses its own from then on, as a work folder found with them would.
  bool RecheckTemplates();
  // Works in the absolute folder `folder` from now on: its work place (FindWorkPlace, with the
  // installed templates found from `programFolder`), its default floor and templates. The
  // scenario stays as it is; its path is kept. A failure ({"work in", folder, code}) when the
  // folder cannot be opened or looked into (nothing changes then).
  Failure ChangeWorkFolder(const std::string& folder, const std::string& programFolder);
  // `path` as the document takes it: absolute, a relative path below the work folder.
  std::string Resolve(const std::string& path) const;

  // ---- the floor ----
  enum class FloorChoice { kBasic, kUserSelected };
  enum class FloorProblem {
    kNone,        // the floor asked for is shown
    kUnreadable,  // the file could not be read
    kNoFloor,     // the file was read but holds no floor mesh
  };
  struct FloorShown {
    std::string path;       // the floor shown: the chosen file, or the default floor
    bool isDefault = true;  // the work place's default floor is shown
    FloorRead read;         // what the reader found in it
    std::vector<FloorEdge> outline;
    // The room names, walls and obstacles of the plan file beside the floor (PlanFile.h); none without one. A plan
    // file that cannot be read leaves them out and says why in `planWarnings`; the floor is shown all the same.
    std::vector<PlanLabel> labels;
    std::vector<float> walls, obstacles;  // world x and z of triangle corners, as PlanFacts holds them
    // The plan's exits, the openings its import found (numbered from 1 in this order).
    std::vector<PlanOpening> openings;
    std::vector<std::string> planWarnings;
    // The outline's index, made once per floor read: the picture's scattered people and the
    // checks ask it on every change.
    std::shared_ptr<const OutlineIndex> index = std::make_shared<const OutlineIndex>();
    std::string requestedPath;                   // the floor the last load asked for
    bool fellBack = false;                       // the chosen floor could not be shown: the default floor is
    FloorProblem problem = FloorProblem::kNone;  // what kept the requested floor from being shown
    std::string reason;  // why the requested floor (and the default, if it failed too) is not shown
    // World units to the metre: the import's (the plan file beside the floor), else kWorldUnitsPerMetre.
    double unitsPerMetre = kWorldUnitsPerMetre;
    bool unitsFromPlan = false;
  };
  FloorChoice Choice() const;
  const std::string& UserFloorPath() const { return m_scenario.ChosenFloor(); }  // "" when none was chosen
  const FloorShown& Floor() const { return m_floor; }
  // The floor shown's world units to the metre: everything a person reads or types is in metres at it.
  double UnitsPerMetre() const { return m_floor.unitsPerMetre; }
  // A position as the status line words it, to the millimetre as the list shows it: "(1.5, -4.055) m".
  std::string Where(WorldPosition p) const;
  // An exit's door as the status line words it: "1.2 m wide at 90 degrees".
  std::string DoorWords(const ExitDoor& door) const;
  // Each is one undoable step; false when the choice was already so (the floor is read again all
  // the same, so a file saved meanwhile is shown as it is now).
  bool ChooseBasic();
  bool ChooseUserSelected();                      // the file chosen last
  bool ChooseFloorFile(const std::string& path);  // a new chosen file, shown at once
  // The file the user browsed to (`drawing`: the drawing it was made from, or empty), chosen as
  // ChooseFloorFile does; the next browse starts there.
  bool ChooseBrowsedFloor(const std::string& path, const std::string& drawing);
  // Where the next floor browse starts: the file last browsed to or opened with a scenario, else
  // the default floor's name in the work folder.
  const FloorFileRequest& BrowseStart() const { return m_browse; }
  // The path the floor field shows: the chosen file, or before one is chosen the default floor.
  std::string FloorFieldPath() const;
  // The mends offered for the floor shown (none for the default floor).
  std::vector<cad::MendOffer> Offers() const;
  // The note under the floor choice: why the chosen floor is not shown (and what was looked for),
  // or what the view shows differently from the file, or that the floor may be in millimetres or
  // centimetres (FloorScaleWarning); empty when there is nothing to say. `problem` tells a floor
  // not shown from a warning.
  struct FloorNote {
    std::string text;
    bool problem = false;
  };
  FloorNote Note() const;
  // What metres are on the floor shown, beside the note: "Metres: 100 world units to the metre, as the floor was
  // imported".
  std::string UnitsNote() const;
  // Reads the floor of the current choice again (its file may have changed, or the templates come).
  void ReloadFloor() { LoadFloor(nullptr); }
  // What fitting the view shows now (FrameOf), also for the picture already made of it.
  WorldRect Frame() const { return Frame(Picture()); }
  WorldRect Frame(const ScenePicture& picture) const;

  // ---- the scenario ----
  const EditableScenario& Edited() const { return m_scenario; }
  // The scenario as it is written and saved: what was edited, with the floor shown (none for the
  // default floor).
  Scenario Current() const;
  // "untitled" or the scenario file's name, for the title.
  std::string DisplayName() const;
  bool Modified() const { return m_scenario.Modified(); }
  // A new scenario: the starting counts, nothing placed, the default floor, the people no group
  // takes scattered on the floor from a fresh seed, no file, no history.
  void New();

  // ---- placing and selecting ----
  std::optional<PlacementRef> Selected() const { return m_selected; }
  // Selects `ref` (nothing when it names no placement) or nothing.
  void Select(std::optional<PlacementRef> ref);
  // Selects the next placement (exits first, then groups), or the previous one; past the last
  // (first) the selection ends and false comes back, so a keyboard user can move on.
  bool SelectNext(bool forward);
  enum class ClickResult { kPlaced, kSelected };
  // A click on the view at `at`, where one pixel spans `unitsPerPixel` world units: selects the
  // placement drawn there (PlacementHit, kind `mode` first), else places one of kind `mode`.
  // With `snap` (Shift not held) a placement made goes where SnapAt puts it.
  ClickResult Click(PlacementKind mode, WorldPosition at, double unitsPerPixel, SnapAsk snap = SnapAsk());
  // Where a placement of `kind` made (or, while dragging, the dragged one moved) at `at` would go and what shape an
  // exit would take there (Snapping.h: the plan's openings, the floor's edges, the grid within kSnapPixels).
  Snapped SnapAt(PlacementKind kind, WorldPosition at, double unitsPerPixel, SnapAsk snap) const;
  // The placement drawn at `at` (PlacementHit, kind `mode` first); nothing when none is.
  std::optional<PlacementRef> HitAt(PlacementKind mode, WorldPosition at, double unitsPerPixel) const;
  // Selects what is drawn at `at`, or nothing (a right click, before its menu).
  void SelectAt(PlacementKind mode, WorldPosition at, double unitsPerPixel);
  // A drag pressed at `at`: taken up (BeginDrag) only when it is on the selected placement.
  bool BeginDragAt(PlacementKind mode, WorldPosition at, double unitsPerPixel);
  // Where `ref` stands; nothing when it names no placement.
  std::optional<WorldPosition> PositionOf(PlacementRef ref) const;
  // The placement `ref` as the position dialog edits it; nothing when it names no placement.
  std::optional<PlacementEdit> EditOf(PlacementRef ref) const;
  // Gives `ref` the shape typed (a group its centre): one step, "edit Exit 1"; false when nothing changes.
  bool ApplyEdit(PlacementRef ref, const ExitDoor& shape);
  PlacementRef Place(PlacementKind kind, WorldPosition at);
  // Places where `snapped` says: an exit as the door it becomes there.
  PlacementRef PlaceSnapped(PlacementKind kind, const Snapped& snapped);
  // The selected exit turned by `degrees` (toward +z) or widened by `metres` (narrowed when negative, to at least
  // kLeastExitMetres): steps of the same kind in a row merge into one; false when no exit is selected.
  static constexpr double kLeastExitMetres = 0.1;
  bool TurnSelected(double degrees);
  bool WidenSelected(double metres);
  bool Remove(PlacementRef ref);
  bool RemoveSelected();
  bool Move(PlacementRef ref, WorldPosition to);
  // A coordinate typed in metres for one axis of a placement (ParseMetres' rules, at the floor's
  // units per metre); false with the reason ("z: \"7 people\" is not a number of metres") when
  // the text is not one, or nothing changes.
  bool SetCoordinate(PlacementRef ref, bool isX, const std::string& text, std::string* reason);
  // A drag of `ref` grabbed at `grab`: each DragTo moves it by as much as the pointer moved, all
  // of it one undo step; EndDrag(true) puts it back and leaves no step.
  bool BeginDrag(PlacementRef ref, WorldPosition grab);
  void DragTo(WorldPosition at, double unitsPerPixel = 0.0, SnapAsk snap = SnapAsk());
  void EndDrag(bool cancel);
  bool Dragging() const { return m_drag.has_value(); }
  bool Clear(PlacementKind kind);
  // The plan's opening `index` (from 0) as a list of them words it: "2: door at (1.5, -4) m, 0.9 m wide at 90
  // degrees, layer A-DOOR"; empty when there is none.
  std::string OpeningWords(std::size_t index) const;
  // The exits become the plan's openings `chosen` (from 0; one or kMaxExits of them), in that order: one undo step,
  // "exits from the plan". False with the reason, changing nothing, when the choice is none, too many or names no
  // opening, or the exits are those doors already.
  bool TakePlanExits(const std::vector<std::size_t>& chosen, std::string* reason);
  // The rows of the placements list: exits, then groups, each with the people it gets.
  std::vector<PlacementRow> Rows() const;

  // ---- counts ----
  // A count held within kMinCount..kMaxCount. `typing`: part of one typed edit, which is one
  // undo step until EndEdit; otherwise a step of its own (an arrow press).
  bool SetCount(CountField field, int32_t value, bool typing = false);
  void EndEdit() { m_scenario.EndMerge(); }

  // ---- the people no group takes ----
  // On the floor at random points drawn from the seed (a new scenario's way, with a fresh seed),
  // or in the script's fixed square. Each change is an undo step; a typed seed merges until
  // EndEdit like a typed count.
  bool SetScatter(Scatter scatter);
  bool SetSeed(uint32_t seed, bool typing = false);
  // A fresh seed from the seed source: another set of random points.
  bool NewSeed();
  // Where fresh seeds come from (the system's random device unless a test gives its own).
  void UseSeedSource(std::function<uint32_t()> source) { m_seeds = std::move(source); }

  // ---- the walks ----
  // The walking limit as the field shows it: its metres ("35", "22.5"), empty for none.
  std::string WalkLimitText() const;
  // A limit typed into the field: metres above 0 and at most kLongestWalkLimit, or empty for none; an undoable
  // step (typing merges until EndEdit). False with the reason when the text is no such number; nothing changes
  // then.
  bool SetWalkLimit(const std::string& text, std::string* reason, bool typing = false);
  // The walks of the scenario as it stands on the floor shown (ScenarioWalks.h), brought up to date: the checks as
  // they arise, the map, the cursor's walk, a group's path.
  ScenarioWalks& Walks();

  // ---- undo ----
  bool Undo();
  bool Redo();
  // "Undo move Group 3", "Undo" when there is nothing to undo: for menus.
  std::string UndoLabel() const;
  std::string RedoLabel() const;

  // The message of the last action ("Group 2 removed"); empty when none.
  const std::string& Status() const { return m_status; }
  void SetStatus(std::string text) { m_status = std::move(text); }

  // ---- files ----
  const std::string& Path() const { return m_path; }  // the file last opened or saved; "" none
  // Where a file chooser for a scenario file starts: the file last opened or saved, else
  // scenario.json in the work folder.
  std::string SuggestedScenarioPath() const;
  // Opens the scenario file at `path`: its counts, floor and placements replace the document's.
  // The reader's failure for a bad file (or floor, OpenScenarioFile); nothing changes then.
  Failure Open(const std::string& path);
  // Saves to `path` (the floor shown, relative to the file where it can be). A file there that is
  // read-only (no write permission; on Windows the read-only attribute) is left as it is: the
  // failure's code is FailureCode::kReadOnly and it says to save under another name.
  Failure Save(const std::string& path);
  // The recent files, newest first. With a settings folder (absolute; made when missing, with the
  // folders above it) the list is read from and kept in its file "recent-files" (RecentFiles.h:
  // no name can split there); without one it lasts as long as the document. A list that cannot be
  // read is none; one that cannot be kept lasts for this run, and the status line after the Open
  // or Save says why.
  void UseSettingsFolder(const std::string& folder);
  const std::vector<std::string>& RecentFiles() const { return m_recent; }

  // ---- what the simulator will get ----
  ScenePicture Picture() const;
  ScenarioSummary Summary() const;
  // Draws the scenario as it stands on its sheet (sheet/SheetFile.h) and writes it to `path` (taken
  // against the work folder when relative), the format by its extension (.pdf, .svg, .png), on the
  // user's paper: the floor shown, the walks with their map, the scenario file and the floor with
  // their SHA-256. False with a message in `error` (naming the file, the reason and the mend).
  bool ExportSheet(const std::string& path, std::string* error);
  // Where a file chooser for a sheet starts: beside the scenario file, named as it, else sheet.pdf
  // in the work folder.
  std::string SuggestedSheetPath() const;

  // When the work folder holds the project of another scenario (its run record names another
  // scenario file, or another scenario never saved), the question to ask before replacing it,
  // naming that scenario and when it was written; empty when there is nothing to ask.
  std::string ReplaceQuestion();
  // Writes the project for the scenario as it stands and starts the simulator (RunScenarioCommand):
  // the command reads the floor shown, and when the checks (Checks.h) speak about it asks `confirm`
  // (empty: writes all the same); a "no" writes nothing (kChecksRefused). The run record names the
  // file last opened or saved and whether unsaved changes were written.
  CommandOutcome Run(Recording recording, const ConfirmWarnings& confirm = ConfirmWarnings());
  // What to tell the user about `outcome` (ExplainCommand, in this document's work folder).
  UserMessage Explain(const CommandOutcome& outcome);

 private:
  // Reads the floor of the current choice, or takes `given`, the chosen floor read already for this action.
  void LoadFloor(FloorFile* given = nullptr);
  ScenarioSource Source();  // where the scenario as it stands comes from, for the run record
  std::string DefaultFloor() const { return DefaultFloorPath(m_place); }
  void Changed();  // after any change: keeps the selection valid, reloads a floor choice that changed
  void Remember(const std::string& path);  // a recent file
  Scenario Starting();                     // what New starts with

  WorkPlace m_place;
  FileSystemOpener m_open;
  SimulatorLauncher& m_launcher;
  std::string m_templatesProblem;  // for a command refused
  std::string m_templatesNote;     // the same, for the note shown before any command
  bool m_templateFolderMissing = false;
  FloorShown m_floor;
  bool m_loadedUser = false;  // the choice and file the floor shown was loaded for
  std::string m_loadedFile;
  EditableScenario m_scenario;
  std::optional<PlacementRef> m_selected;
  struct Drag {
    PlacementRef ref;
    WorldPosition start, offset;
    bool moved = false;
  };
  std::optional<Drag> m_drag;
  std::string m_path;
  FloorFileRequest m_browse;
  std::string m_status;
  std::string m_settingsFolder;
  std::vector<std::string> m_recent;
  std::function<uint32_t()> m_seeds;
  ScenarioWalks m_walks;
};

}  // namespace egressa
