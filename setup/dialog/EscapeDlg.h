// The main dialog: head counts with up/down arrows, the floor-plan choice, the placement mode,
// the floor view, and the three scenario commands plus Cancel.
//
// The dialog is a thin window over the scenario document (scenario/ScenarioDocument.h), which
// owns the scenario, the floor choice, the scenario file and the commands: events become calls on
// the document, and the dialog shows what it says. Clicks on the view place (or pick) at the
// world point clicked; a right click opens the view's menu (remove the nearest placement, edit
// its position, clear, undo, redo, open, save); a double click on a placement edits its position;
// Ctrl+Z / Ctrl+Y undo and redo, Ctrl+S / Ctrl+O save and open. Cancel, Escape and the close box
// ask before discarding changed placements or counts. Everything outside the process goes
// through DialogServices, so tests can answer the file dialog, replace the simulator start and
// read the messages meant for the user. A command whose project could not be written shows why
// and keeps the dialog open with all the user set; a project written but a simulator not started
// is reported with the project's place before the dialog ends with OK. When the chosen floor
// cannot be read, the default floor is shown and a note under the floor choice says so.
// The dialog can be resized: the floor view keeps its top-left corner and takes the new room.
// Under the view a status line gives the world x, z under the cursor, and a summary line says
// what the simulator will get (scenario/Summary.h), rebuilt on every change.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/font.h>

#include "floorview/FloorView.h"
#include "platform/FileSystem.h"
#include "scenario/ScenarioDocument.h"

class wxMenu;
class wxStaticText;
class wxTextCtrl;

namespace egressa {

// What the file dialog is asked for: the folder to start in and the file name to offer.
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
  FileSystemOpener openFileSystem;        // empty: OpenFileSystem, the process's own
};

// The real services: wxFileDialog, wxMessageBox, a message with "Go on" and "Go back", a yes/no
// question, the position dialog, a popup menu, the system launcher and file system.
DialogServices DefaultDialogServices();

class CEscapeDlg : public wxDialog, private FloorViewListener {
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

  // Works in `place`: bProj is written below its folder, its templates and default floor are used.
  CEscapeDlg(wxWindow* parent, WorkPlace place, DialogServices services = DefaultDialogServices());
  ~CEscapeDlg() override;

  CFloorView* FloorView() const { return m_floorView; }
  const ScenarioDocument& Document() const { return *m_document; }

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

  const EditableScenario& Edited() const { return m_document->Edited(); }
  const std::string& ScenarioPath() const { return m_document->Path(); }  // empty: never saved or opened
  // The message of the last action on the scenario, shown on the status line after the cursor's
  // position ("Group 2 removed"); empty when none is shown.
  const std::string& StatusText() const { return m_document->Status(); }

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
  // The view's clicks and cursor.
  void OnViewClick(const ViewClick& click) override;
  void OnViewMenu(const ViewClick& click) override;
  void OnViewDoubleClick(const ViewClick& click) override;
  void OnViewCursor(const std::optional<WorldPosition>& at) override;

  bool PlacingExits() const;  // "Place Exits" is checked
  std::optional<PlacementRef> PlacementNear(const ViewClick& click,
                                            std::optional<PlacementKind> kind = std::nullopt) const;
  void RunMenuItem(int id, std::optional<PlacementRef> nearest);
  void AskAndOpen();
  void AskAndSave(bool choosePath);
  void SyncView();
  void ApplyCounts();
  void ShowStatus();
  void CreateControls();
  void ShowScenario();
  void ShowFloor();
  void ShowCursor(const std::optional<WorldPosition>& at);
  void OnSize(wxSizeEvent& event);
  void LayOutView();
  int BelowView() const;  // pixels under the view: the two lines and a margin
  void OnInitDialog();
  void CountChanged(int editId);
  void CountStepped(int editId, int delta);
  void OnCountKey(int editId, wxKeyEvent& event);
  static const char* CountName(int editId);  // "pairs", "adults", "children" in the summary
  void RunCommand(Recording recording);
  // The checks before writing: false when the user goes back.
  bool CheckBeforeWriting();
  void EndWith(int result);
  wxTextCtrl* Edit(int id) const;

  DialogServices m_services;
  std::unique_ptr<ScenarioDocument> m_document;
  CFloorView* m_floorView = nullptr;  // a child window: destroyed with the dialog
  wxStaticText* m_floorNote = nullptr;
  wxStaticText* m_statusLine = nullptr;
  wxStaticText* m_summaryLine = nullptr;
  wxPoint m_viewOrigin;  // the view's top-left corner, from the layout's placeholder
  int m_lineHeight = 0, m_lineGap = 0;
  wxSize m_margin;
  FloorFileRequest m_browse{{}, kDefaultFloorName};  // where the next browse starts
  wxFont m_headingFont;
  wxSize m_clientSize;
  bool m_settingCount = false;
  bool m_applyingCounts = false;  // the edits are being set from the scenario: not an edit

  wxDECLARE_EVENT_TABLE();
};

}  // namespace egressa
