// What the main dialog asks of the world outside the process: the file and folder choosers, the
// questions and messages, the menus, the import page, the simulator start and the file system.
// Tests answer them in place of a person; the program uses the real ones.
//
// Contract: CompleteServices fills every service left empty with the real one, so a test gives only
// the services it answers and the dialog never calls an empty one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "dialog/MessageDlg.h"
#include "editing/ScenarioDocument.h"  // FloorFileRequest
#include "model/ScenarioFacts.h"
#include "platform/FileSystem.h"
#include "scenario/SimulatorLauncher.h"

class wxMenu;
class wxWindow;

namespace egressa {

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
  // Shows a file dialog for the sheet to export (PDF, SVG or PNG), starting at `suggested`; the
  // chosen path, or nothing when the user cancels.
  std::function<std::optional<std::string>(wxWindow* parent, const std::string& suggested)> chooseSheetFile;
  // Asks whether to save changes first ("Save changes to study.json?").
  std::function<SaveAnswer(wxWindow* parent, const std::string& question)> askSave;
  // Asks for an exact position of the placement named `what` (in metres) and, for an exit, its width and direction;
  // the shape typed (world units; for a group its centre alone counts), nothing when cancelled.
  std::function<std::optional<ExitDoor>(wxWindow* parent, const std::string& what, const PlacementEdit&)> editPosition;
  // Shows the plan's openings (`items`, one line each) for the user to tick one or two, `ticked` ticked first; the
  // indices ticked, or nothing when cancelled.
  std::function<std::optional<std::vector<std::size_t>>(wxWindow* parent, const std::vector<std::string>& items,
                                                        const std::vector<std::size_t>& ticked)>
      chooseOpenings;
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

// `services` with every empty service replaced by the real one (the import page reads and writes
// through the file system given, and reports through the message given).
DialogServices CompleteServices(DialogServices services);

}  // namespace egressa
