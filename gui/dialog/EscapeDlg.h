// The main dialog: head counts with up/down arrows, the floor-plan choice, the work folder, the
// placing mode, the floor view with its list of placements, and the three scenario commands plus
// Cancel.
//
// The dialog is a thin window over the scenario document (editing/ScenarioDocument.h), which
// owns the scenario, the floor choice, the selection, the scenario file and the commands: events
// become calls on the document, and the dialog shows what it says. Its commands are one action
// table (dialog/Actions.h): the menus, the keys, the tooltips and the help are made from it. The
// counts and the seed (CountFields.h) and the placements list (PlacementsList.h) are classes of
// their own; everything outside the process goes through DialogServices (DialogServices.h), so
// tests can answer the file and folder dialogs, the questions and menus, replace the simulator
// start and read the messages meant for the user.
//
// What a user meets:
//  - The title names the scenario file ("untitled" before one is saved or opened), with "*" in
//    front while it has unsaved changes. Cancel, Escape, the close box, Open, New and a recent
//    file ask "Save changes to NAME?" with Save, Don't Save and Cancel first; Save saves (asking
//    for a file when there is none) and a failed save keeps everything open.
//  - A click on the view selects the placement drawn there, else places one of the kind chosen at
//    the world point clicked; a selected placement can be dragged (one undo step). The list beside
//    the view shows every placement with its x, z and people, selected in step with the view; its
//    x and z can be edited in place. A right click opens the view's menu; a double click edits
//    the position in a small dialog.
//  - Keyboard: every control has an access key (Alt and the underlined letter; a heading's key
//    moves to its group); Tab follows the screen, down the left column, then the right. The keys
//    of the commands are the action table's; the view's own keys are CFloorView's, which hands
//    those meant for the placements to the dialog. A list cell being edited keeps its keys.
//  - Messages give the cause first with what to do, and every failed step behind Details. A
//    command whose project could not be written keeps the dialog open with all the user set; a
//    project written but a simulator not started is reported with the project's place before the
//    dialog ends with OK.
//  - Without templates in the work folder the commands are disabled and a note says why, until
//    "Choose..." finds a work folder that has them.
//  - The walks (editing/ScenarioWalks.h) follow every change, a dragged exit too: the line under the summary gives
//    the farthest walk and the estimate, the line under it the checks as they arise, with the people and places
//    they concern marked in the view; the cursor line gives the walk from the point under the cursor; a selected
//    group's walk to its exit is drawn. "Show walking distances" (Ctrl+M) lays the map of walks under the
//    placements, with the walking limit's contour and its own row of the legend in metres.
// Text that could be long (the notes, the status and summary lines) wraps instead of being cut.
// The dialog can be resized; the view takes the new room.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "dialog/Actions.h"
#include "dialog/DialogServices.h"
#include "editing/ScenarioDocument.h"
#include "floorview/FloorView.h"

class wxDataViewListCtrl;
class wxStaticText;
class wxTextCtrl;

namespace egressa {

class CCountFields;
class CFloorMendBar;
class CLegend;
class CPlacementsList;
class CWrappingText;

class CEscapeDlg : public wxDialog, private FloorViewListener {
 public:
  // The controls' identifiers are those of the layout table (resources/DialogTemplate.h); the
  // commands without a control of their own (menu items) are the dialog's.
  enum : int {
    kMenuRemove = 1101,
    kMenuEditPosition,
    kMenuClearGroups,
    kMenuClearExits,
    kMenuUndo,
    kMenuRedo,
    kMenuOpen,
    kMenuSave,
    kMenuSaveAs,
    kMenuNew,
    kMenuFit,
    kMenuShowWalks,
    kMenuChecks,
    kMenuExportSheet,
    kMenuPlanExits,
    kMenuGrid,
    kMenuTurnExit,
    kMenuTurnExitBack,
    kMenuWidenExit,
    kMenuNarrowExit,
    kMenuRecentFirst = 1150,  // one per recent file, in order
  };

  // Works in `place`: bProj is written below its folder, its templates and default floor are used.
  CEscapeDlg(wxWindow* parent, WorkPlace place, DialogServices services = DefaultDialogServices());
  ~CEscapeDlg() override;

  CFloorView* FloorView() const { return m_floorView; }
  wxDataViewListCtrl* PlacementsList() const;
  const ScenarioDocument& Document() const { return *m_document; }
  const EditableScenario& Edited() const { return m_document->Edited(); }
  const std::string& ScenarioPath() const { return m_document->Path(); }  // empty: never saved or opened
  // The message of the last action on the scenario ("Undo: remove Group 2"); empty when none.
  const std::string& StatusText() const { return m_document->Status(); }
  // The commands, with their menu texts, keys, tooltips and help lines.
  const ActionTable& Actions() const { return m_actions; }
  // The text of the help (F1, "Help"): the mouse, the keys and the colours of the view, the commands.
  std::string HelpText() const;

  // Opens the scenario file at `path`: its counts, floor and placements replace what is shown.
  // A bad file (or floor) is reported with the reader's message (and its failure returned) and
  // changes nothing. Does not ask about unsaved changes; the menus and Ctrl+O do.
  Failure OpenScenario(const std::string& path);
  // Saves to `path` (the floor shown, relative to the file where it can be); reports failures.
  bool SaveScenario(const std::string& path);
  // Writes the scenario's sheet to `path` (PDF, SVG or PNG by its extension); reports failures.
  bool ExportSheet(const std::string& path);
  void Undo();
  void Redo();
  // The view's menu at the view's client pixel, for the placement selected (if any).
  void ShowViewMenu(wxPoint pixel);
  // The scenario menu: New, Open, the recent files, Save, Save As, Export sheet, Undo, Redo.
  void ShowScenarioMenu();
  void EditPlacement(PlacementRef ref);

 private:
  // The view's clicks, drags, keys and cursor.
  void OnViewClick(const ViewClick& click) override;
  void OnViewMenu(const ViewClick& click) override;
  void OnViewDoubleClick(const ViewClick& click) override;
  void OnViewCursor(const std::optional<WorldPosition>& at) override;
  bool OnViewDragStart(const ViewClick& press) override;
  void OnViewDrag(const ViewClick& at) override;
  void OnViewDragEnd(const ViewClick& at, bool cancelled) override;
  bool OnViewKey(ViewKey key, const ViewClick& at) override;
  void OnViewPreview(const ViewClick& at, ScenePreview* preview) override;
  bool OnViewWheel(double notches, bool control, bool shift) override;

  // ---- building (EscapeDlgLayout.cpp; the actions in EscapeDlgActions.cpp) ----
  // The window identifier of a control of the table (Cancel is the toolkit's cancel button).
  static int WindowId(int templateId);
  void CreateControls();
  void LayOut();
  ActionTable MakeActions();
  void OnInitDialog();

  // ---- showing the document ----
  void ShowAll();        // everything below
  void ShowFloor();      // the floor, its field and note, the mend offers, the fit frame
  void ShowWorkPlace();  // the work folder, its note and whether the commands can run
  void ShowScenario();   // picture, selection, list, summary, title, status
  void ShowTitle();
  void ShowStatus();
  void ShowCursor(const std::optional<WorldPosition>& at);
  void ShowSelection();
  void ShowWalks();           // the map, the limit's contour, the selected group's walk, the checks and their marks
  bool ShowingWalks() const;  // "Show walking distances" is checked
  void ShowChecks();          // every check that speaks now, in a message
  void TakePlanExits();       // the plan's openings listed; the exits placed in those ticked
  void OpenWhereItWas();      // the size and place kept (WindowPlace.h), else a size that uses the screen
  void KeepWhereItIs();       // the size and place kept for the next run (with a settings folder)

  // ---- the floor and the work folder ----
  bool BrowseFloor();  // false when the user cancels
  void ChooseWorkFolder();

  // ---- placements ----
  bool PlacingExits() const;  // "Place Exits" is checked
  // One press of R (or a notch of Ctrl+wheel) turns the selected exit this far; W (Shift+wheel) widens it this much.
  static constexpr double kTurnStep = 15.0;  // degrees
  static constexpr double kWidenStep = 0.1;  // metres
  PlacementKind Mode() const { return PlacingExits() ? PlacementKind::kExit : PlacementKind::kGroup; }
  // Pops `menu` up over `window` and runs the item chosen, when it was offered and enabled.
  void RunChosen(wxWindow* window, wxMenu& menu, wxPoint pixel);
  void RemoveSelected();
  void EditSelected();

  // ---- files ----
  // Asks to save unsaved changes first; true when the caller may go on (saved, or not wanted).
  bool MayDiscard();
  bool AskAndSave(bool choosePath);
  void AskAndOpen();
  void OpenRecent(std::size_t index);
  void NewScenario();

  // ---- commands and leaving ----
  void OnCommand(Recording recording);
  void Leave();  // Cancel, Escape, the close box
  void EndWith(int result);
  void OnCharHook(wxKeyEvent& event);
  int AccessLetterOf(int control) const;  // the letter of its access key, its own or its label's; 0 none
  wxWindow* AccessTargetOf(wxWindow* label) const;
  void OnPaint(wxPaintEvent& event);
  void ShowHelp();
  void Report(const UserMessage& message, MessageKind kind);

  wxTextCtrl* Edit(int id) const;

  DialogServices m_services;
  std::unique_ptr<ScenarioDocument> m_document;
  ActionTable m_actions;
  std::unique_ptr<CCountFields> m_counts;
  CFloorView* m_floorView = nullptr;  // child windows: destroyed with the dialog
  CPlacementsList* m_list = nullptr;
  CWrappingText* m_floorNote = nullptr;
  CFloorMendBar* m_mendBar = nullptr;  // the mend offers under the floor note
  CWrappingText* m_workNote = nullptr;
  CWrappingText* m_statusLine = nullptr;
  CWrappingText* m_summaryLine = nullptr;
  CWrappingText* m_walkLine = nullptr;
  CWrappingText* m_checksLine = nullptr;
  CLegend* m_legend = nullptr;
  wxStaticText* m_cursorLine = nullptr;
  std::optional<WorldPosition> m_cursor;  // the world point under the cursor or the crosshair, for its walk
};

}  // namespace egressa
