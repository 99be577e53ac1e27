// The main dialog: head counts with up/down arrows, the floor-plan choice, the work folder, the
// placing mode, the floor view with its list of placements, and the three scenario commands plus
// Cancel.
//
// The dialog is a thin window over the scenario document (scenario/ScenarioDocument.h), which
// owns the scenario, the floor choice, the selection, the scenario file and the commands: events
// become calls on the document, and the dialog shows what it says. Everything outside the process
// goes through DialogServices, so tests can answer the file and folder dialogs, the questions and
// menus, replace the simulator start and read the messages meant for the user.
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
//    moves to its group); Tab follows the screen, down the left column, then the right. Enter runs
//    "Run Behavior" wherever the focus is, except in the view (see CFloorView: arrows move a
//    crosshair, Space places, Enter places or edits the selection, Tab selects the next placement,
//    Delete removes it, F2 edits it, the Menu key opens the menu) and while a list cell is edited.
//    Ctrl+Z / Ctrl+Y undo and redo (the status says what), Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Shift+S
//    work on scenario files; F1 shows the help.
//  - Messages give the cause first with what to do, and every failed step behind Details. A
//    command whose project could not be written keeps the dialog open with all the user set; a
//    project written but a simulator not started is reported with the project's place before the
//    dialog ends with OK.
//  - Without templates in the work folder the commands are disabled and a note says why, until
//    "Choose..." finds a work folder that has them.
// Text that could be long (the notes, the status and summary lines) wraps instead of being cut.
// The dialog can be resized; the view takes the new room.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "dialog/MessageDlg.h"
#include "editing/ScenarioDocument.h"
#include "floorview/FloorView.h"
#include "platform/FileSystem.h"

class wxDataViewEvent;
class wxDataViewListCtrl;
class wxMenu;
class wxStaticText;
class wxTextCtrl;

namespace egressa {

class CFloorMendBar;
class CWrappingText;

// What the file dialog is asked for: the folder to start in and the file name to offer.
struct FloorFileRequest {
  std::string directory;
  std::string fileName;
};

// The answers to "Save changes to NAME?".
enum class SaveAnswer { kSave, kDontSave, kCancel };

struct DialogServices {
  // Shows the file-open dialog (floor files and DXF drawings); the chosen path, or nothing when the user cancels.
  std::function<std::optional<std::string>(wxWindow* parent, const FloorFileRequest&)> chooseFloorFile;
  // Makes a floor file from the DXF drawing at `drawing` (the import page, dialog/DrawingImportDlg.h); the floor
  // file written, or nothing when the user cancels or the drawing cannot be read (and was reported).
  std::function<std::optional<std::string>(wxWindow* parent, const std::string& drawing)> importDrawing;
  // Tells the user something: the text, and the details behind a Details expander (may be empty).
  std::function<void(wxWindow* parent, MessageKind, const std::string& text, const std::string& details)> showMessage;
  // Shows the checks' warnings in one message; true to go on (write), false to go back.
  std::function<bool(wxWindow* parent, const std::string& text)> confirm;
  // Shows a file dialog for a scenario file: to open one (save false) or to save one, starting
  // at `suggested`; the chosen path, or nothing when the user cancels.
  std::function<std::optional<std::string>(wxWindow* parent, bool save, const std::string& suggested)>
      chooseScenarioFile;
  // Asks whether to save changes first ("Save changes to study.json?").
  std::function<SaveAnswer(wxWindow* parent, const std::string& question)> askSave;
  // Asks for an exact position of the placement named `what`; nothing when cancelled.
  std::function<std::optional<WorldPosition>(wxWindow* parent, const std::string& what, WorldPosition)> editPosition;
  // Pops up `menu` over `window` at the client pixel; the chosen item's id, or wxID_NONE.
  std::function<int(wxWindow* window, wxMenu& menu, wxPoint pixel)> chooseFromMenu;
  // Asks for a folder, starting at `start`; nothing when cancelled.
  std::function<std::optional<std::string>(wxWindow* parent, const std::string& start)> chooseFolder;
  SimulatorLauncher* launcher = nullptr;  // null: SystemSimulatorLauncher()
  FileSystemOpener openFileSystem;        // empty: OpenFileSystem, the process's own
  std::string programFolder;              // where the installed templates are found from; empty: the program's
  std::string settingsFolder;             // where the recent files are kept; empty: nowhere (forgotten at the end)
};

// The real services: wxFileDialog, the message dialog, a message with "Go on" and "Go back", a
// Save / Don't Save / Cancel question, the position dialog, a popup menu, wxDirDialog, the system
// launcher and file system.
DialogServices DefaultDialogServices();

// The text of the help (F1, "Help"): the mouse, the keys and the colours of the view.
std::string DialogHelpText();

class CEscapeDlg : public wxDialog, private FloorViewListener {
 public:
  // The controls' identifiers are those of the layout table (resources/DialogTemplate.h); the
  // items of the menus are the dialog's own.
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
    kMenuRecentFirst = 1150,  // one per recent file, in order
  };

  // Works in `place`: bProj is written below its folder, its templates and default floor are used.
  CEscapeDlg(wxWindow* parent, WorkPlace place, DialogServices services = DefaultDialogServices());
  ~CEscapeDlg() override;

  CFloorView* FloorView() const { return m_floorView; }
  wxDataViewListCtrl* PlacementsList() const { return m_list; }
  const ScenarioDocument& Document() const { return *m_document; }
  const EditableScenario& Edited() const { return m_document->Edited(); }
  const std::string& ScenarioPath() const { return m_document->Path(); }  // empty: never saved or opened
  // The message of the last action on the scenario ("Undo: remove Group 2"); empty when none.
  const std::string& StatusText() const { return m_document->Status(); }

  // Opens the scenario file at `path`: its counts, floor and placements replace what is shown.
  // A bad file (or floor) is reported with the reader's message (also into `error`) and
  // changes nothing. Does not ask about unsaved changes; the menus and Ctrl+O do.
  bool OpenScenario(const std::string& path, std::string* error = nullptr);
  // Saves to `path` (the floor shown, relative to the file where it can be); reports failures.
  bool SaveScenario(const std::string& path);
  void Undo();
  void Redo();
  // The view's menu at the view's client pixel, for the placement selected (if any).
  void ShowViewMenu(wxPoint pixel);
  // The scenario menu: New, Open, the recent files, Save, Save As, Undo, Redo.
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

  // ---- building ----
  void CreateControls();
  void LayOut();
  void SetToolTips();
  void OnInitDialog();

  // ---- showing the document ----
  void ShowAll();        // everything below
  void ShowFloor();      // the floor, its field and note, the fit frame
  void ShowWorkPlace();  // the work folder, its note and whether the commands can run
  void ShowScenario();   // picture, selection, list, summary, title, status
  void ShowTitle();
  void ShowStatus();
  void ShowCursor(const std::optional<WorldPosition>& at);
  void ShowSelection();
  void ShowPlacements();
  void ApplyCounts();  // the counts, the scatter and the seed into their fields

  // ---- counts ----
  void CountChanged(int editId);
  void CountStepped(int editId, int delta, bool held);
  void OnCountKey(int editId, wxKeyEvent& event);
  static const char* CountName(int editId);  // "pairs", "adults", "children" in the summary
  void SeedChanged();

  // ---- the floor and the work folder ----
  void OnBasic(wxCommandEvent& event);
  void OnUserSelected(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  bool BrowseFloor();  // false when the user cancels
  void OnChooseWorkFolder(wxCommandEvent& event);

  // ---- placements ----
  bool PlacingExits() const;  // "Place Exits" is checked
  PlacementKind Mode() const { return PlacingExits() ? PlacementKind::kExit : PlacementKind::kGroup; }
  void RunMenuItem(int id);
  void OnListSelection(wxDataViewEvent& event);
  void OnListValue(wxDataViewEvent& event);
  bool ListHasFocus() const;

  // ---- files ----
  // Asks to save unsaved changes first; true when the caller may go on (saved, or not wanted).
  bool MayDiscard();
  bool AskAndSave(bool choosePath);
  void AskAndOpen();
  void OpenRecent(std::size_t index);
  void NewScenario();

  // ---- commands and leaving ----
  void OnCommand(Recording recording);
  bool CheckBeforeWriting();  // false when the user goes back
  void OnCancelButton(wxCommandEvent& event);
  void EndWith(int result);
  void OnCharHook(wxKeyEvent& event);
  bool AccessKey(int letter);  // Alt+letter: true when a control has it
  void OnPaint(wxPaintEvent& event);
  void ShowHelp();
  void Report(const UserMessage& message, MessageKind kind);

  wxTextCtrl* Edit(int id) const;

  DialogServices m_services;
  std::unique_ptr<ScenarioDocument> m_document;
  CFloorView* m_floorView = nullptr;  // child windows: destroyed with the dialog
  wxDataViewListCtrl* m_list = nullptr;
  CWrappingText* m_floorNote = nullptr;
  CFloorMendBar* m_mendBar = nullptr;  // the mend offers under the floor note
  CWrappingText* m_workNote = nullptr;
  CWrappingText* m_statusLine = nullptr;
  CWrappingText* m_summaryLine = nullptr;
  wxStaticText* m_cursorLine = nullptr;
  FloorFileRequest m_browse;      // where the next browse starts
  bool m_applyingCounts = false;  // the edits are being set from the document: not an edit
  bool m_stepping = false;        // a count is being set by its arrows
  int m_countRun = 0;             // the edit whose typing the current undo step gathers; 0 none
  bool m_fillingList = false;     // the list is being filled from the document: not an edit
  bool m_listEditing = false;     // a cell of the list is being edited

  wxDECLARE_EVENT_TABLE();
};

}  // namespace egressa
