// The main dialog: head counts with up/down arrows, the floor-plan choice, the placement mode,
// the floor view, and the three scenario commands plus Cancel.
//
// The dialog turns events into calls on the window-free logic of ScenarioCommand.h, on the
// editable scenario (placements in world units with their undo history, EditableScenario.h),
// on the scenario file reader and writer (ScenarioFile.h) and on the project writer. Clicks
// on the view place through the view's conversion; a right click opens the view's menu
// (remove the nearest placement, edit its position, clear, undo, redo, open, save); a double
// click on a placement edits its position; Ctrl+Z / Ctrl+Y undo and redo, Ctrl+S / Ctrl+O save
// and open. Cancel, Escape and the close box ask before discarding changed placements or
// counts. Opening a bad file shows the reader's message and changes nothing. Everything outside the process goes through DialogServices, so tests can
// answer the file dialog, replace the simulator start and read the messages meant for the
// user. A command whose project could not be written completely shows every failure and keeps
// the dialog open with all the user set; a project written but a simulator not started is
// reported with the project's place before the dialog ends with OK. When the chosen floor
// cannot be read and the view falls back to the default floor, a note under the floor choice
// says so until a floor loads as asked.
// The dialog can be resized: the floor view keeps its top-left corner and takes the new room.
// Under the view a status line gives the world x, z under the cursor, and a summary line says
// what the simulator will get (scenario/Summary.h); on every change of a count, a placement or
// the floor the dialog rebuilds the view's picture (scenario/Picture.h) and that line.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/font.h>

#include "floorplan/Placements.h"
#include "scenario/EditableScenario.h"

class wxMenu;
class wxStaticText;
class wxTextCtrl;

namespace egressa {

enum class Recording;
struct Scenario;
struct WorldXZ;
class CFloorView;
class FileSystem;
class SimulatorLauncher;

// What the file dialog is asked for: the folder to start in (empty: the current directory)
// and the file name to offer.
struct FloorFileRequest {
  std::string directory;
  std::string fileName;
};

enum class MessageKind { kError, kWarning };

struct DialogServices {
  // Shows the file-open dialog; the chosen path, or nothing when the user cancels.
  std::function<std::optional<std::string>(wxWindow* parent, const FloorFileRequest&)> chooseFloorFile;
  // Tells the user something that went wrong.
  std::function<void(wxWindow* parent, MessageKind, const std::string& text)> showMessage;
  // Shows the checks' warnings in one message; true to go on (write), false to go back.
  std::function<bool(wxWindow* parent, const std::string& text)> confirm;
  // Shows a file dialog for a scenario file: to open one (save false) or to save one, starting
  // at `suggested`; the chosen path, or nothing when the user cancels.
  std::function<std::optional<std::string>(wxWindow* parent, bool save, const std::string& suggested)>
      chooseScenarioFile;
  // Asks a yes/no question ("Discard this scenario?"); true for yes.
  std::function<bool(wxWindow* parent, const std::string& question)> askYesNo;
  // Asks for an exact position of the placement named `what`; nothing when cancelled.
  std::function<std::optional<WorldPosition>(wxWindow* parent, const std::string& what, WorldPosition)>
      editPosition;
  // Pops up `menu` over `view` at the client pixel; the chosen item's id, or wxID_NONE.
  std::function<int(wxWindow* view, wxMenu& menu, wxPoint pixel)> chooseFromMenu;
  SimulatorLauncher* launcher = nullptr;  // null: SystemSimulatorLauncher()
  FileSystem* fileSystem = nullptr;       // null: the real file system
};

// The real services: wxFileDialog, wxMessageBox, a message with "Go on" and "Go back", a yes/no
// question, the position dialog, a popup menu, the system launcher and file system.
DialogServices DefaultDialogServices();

class CEscapeDlg : public wxDialog {
 public:
  // The controls' identifiers are those of the layout table (resources/DialogTemplate.h); the
  // items of the view's menu are the dialog's own.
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
  };

  // How near (in pixels) the cursor must be to a placement to pick it.
  static constexpr double kPickPixels = 6.0;
  // The question asked before changed placements or counts are thrown away.
  static constexpr char kDiscardQuestion[] = "Discard this scenario?";

  explicit CEscapeDlg(wxWindow* parent = nullptr, DialogServices services = DefaultDialogServices());
  ~CEscapeDlg() override;

  CFloorView* FloorView() const { return m_floorView; }
  const std::string& StartDir() const { return m_startDir; }
  const std::string& UserFloorPath() const { return m_floorPath; }

  // The handlers, public so the event table and tests reach the same code.
  void OnRunBehavior(wxCommandEvent& event);
  void OnCreateXSI(wxCommandEvent& event);
  void OnCreateAVI(wxCommandEvent& event);
  void OnCancelButton(wxCommandEvent& event);
  void OnPairsChanged(wxCommandEvent& event);
  void OnAdultsChanged(wxCommandEvent& event);
  void OnChildrenChanged(wxCommandEvent& event);
  void OnPairsSpin(wxCommandEvent& event);
  void OnAdultsSpin(wxCommandEvent& event);
  void OnChildrenSpin(wxCommandEvent& event);
  void OnBasic(wxCommandEvent& event);
  void OnUserSelected(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnCharHook(wxKeyEvent& event);

  const EditableScenario& Edited() const { return m_scenario; }
  const std::string& ScenarioPath() const { return m_scenarioPath; }  // empty: never saved or opened
  // The message of the last action on the scenario, shown on the status line after the cursor's
  // position ("Group 2 removed"); empty when none is shown.
  std::string StatusText() const;

  // Opens the scenario file at `path`: its counts, floor and placements replace what is shown.
  // A bad file (or floor) is reported with the reader's message (also into `error`) and
  // changes nothing. Does not ask about unsaved changes; the menu and Ctrl+O do.
  bool OpenScenario(const std::string& path, std::string* error = nullptr);
  // Saves to `path` (the floor shown, relative to the file where it can be); reports failures.
  bool SaveScenario(const std::string& path);
  void Undo();
  void Redo();
  // The view's menu for a right click at the client pixel, and the actions behind its items.
  void ShowViewMenu(wxPoint pixel);
  void EditPlacement(PlacementRef ref);

 private:
  void PlaceAt(ViewPoint point, bool exitClick, wxPoint pixel);
  void RunMenuItem(int id, std::optional<PlacementRef> nearest);
  void AskAndOpen();
  void AskAndSave(bool choosePath);
  std::optional<PlacementRef> PlacementNear(wxPoint pixel, std::optional<bool> exits = std::nullopt) const;
  void SyncView();
  void ApplyCounts();
  void ShowStatus(const std::string& text);
  ScenarioFile ShownScenario() const;
  void CreateControls();
  // The scenario on the screen; `extent` (when given) replaces the view's floor extent.
  Scenario CurrentScenario(Recording recording, std::optional<float> extent = std::nullopt) const;
  void ShowScenario();
  void ShowCursor(const std::optional<WorldXZ>& at);
  void OnSize(wxSizeEvent& event);
  void LayOutView();
  int BelowView() const;  // pixels under the view: the two lines and a margin
  void OnInitDialog();
  void CountChanged(int editId);
  void CountStepped(int editId, int delta);
  void OnCountKey(int editId, wxKeyEvent& event);
  static const char* CountName(int editId);  // "pairs", "adults", "children" in the summary
  void RunCommand(Recording recording);
  // The checks before writing: false when the user goes back or nothing can be written.
  bool CheckBeforeWriting(const Scenario& scenario);
  void ShowFloor(const std::string& path);
  void ShowLoadReport();
  void EndWith(int result);
  wxTextCtrl* Edit(int id) const;

  DialogServices m_services;
  CFloorView* m_floorView = nullptr;  // a child window: destroyed with the dialog
  wxStaticText* m_floorNote = nullptr;
  wxStaticText* m_statusLine = nullptr;
  wxStaticText* m_summaryLine = nullptr;
  wxPoint m_viewOrigin;  // the view's top-left corner, from the layout's placeholder
  int m_lineHeight = 0, m_lineGap = 0;
  wxSize m_margin;
  std::string m_floorPath;            // the user-selected floor path, shown in its edit
  std::string m_startDir;             // the current directory when the dialog started
  FloorFileRequest m_browse{{}, "floor.xsi"};  // where the next browse starts
  wxFont m_headingFont;
  wxSize m_clientSize;
  bool m_settingCount = false;
  bool m_applyingCounts = false;  // the edits are being set from the scenario: not an edit
  EditableScenario m_scenario;
  std::string m_scenarioPath;  // the file last opened or saved
  std::string m_lastAction;    // shown on the status line

  wxDECLARE_EVENT_TABLE();
};

}  // namespace egressa
