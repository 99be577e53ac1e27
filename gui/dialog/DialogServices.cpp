// The real services of the main dialog: the toolkit's file and folder choosers, the program's
// message and position dialogs, questions, the list of the plan's openings, popup menus, the import page, the system's
// simulator start and file system.
#include "dialog/DialogServices.h"

#include <utility>

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "dialog/DrawingImportDlg.h"
#include "dialog/PositionDlg.h"
#include "dialog/ShownText.h"
#include "platform/Paths.h"
#include "resources/DialogTemplate.h"

namespace egressa {

namespace {

// Null means the user cancelled. The style does not ask for an existing file, as the scenario
// chooser does when opening, so the caller can't count on one.
std::optional<std::string> ShowFileDialog(wxWindow* parent, const FloorFileRequest& request) {
  wxFileDialog dialog(
      parent, "Open", ToolkitPath(request.directory), ToolkitPath(request.fileName),
      "Floor plans and DXF drawings (*.xsi, *.dxf)|*.xsi;*.XSI;*.dxf;*.DXF|XSI World Files (*.xsi)|*.xsi|"
      "DXF drawings (*.dxf)|*.dxf;*.DXF",
      wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

// Returns only once the message is closed; how it was closed is not reported.
void ShowMessage(wxWindow* parent, MessageKind kind, const std::string& text, const std::string& details) {
  CMessageDlg dialog(parent, dialog_template::kTitle, kind, text, details);
  dialog.ShowModal();
}

bool AskGoOn(wxWindow* parent, const std::string& text) {
  wxMessageDialog dialog(parent, ShownText(text), dialog_template::kTitle, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
  // Going back is the default: writing despite the checks takes a deliberate choice.
  dialog.SetYesNoLabels("&Go on", "Go &back");
  // Only an explicit Yes goes on; closing the dialog counts as going back.
  return dialog.ShowModal() == wxID_YES;
}

// One chooser serves both directions. Saving asks before it overwrites a file, opening insists on
// an existing one. `suggested` is a whole path, split here into the start folder and the name
// offered.
std::optional<std::string> ShowScenarioFileDialog(wxWindow* parent, bool save, const std::string& suggested) {
  wxFileDialog dialog(parent, save ? "Save scenario" : "Open scenario", ToolkitPath(paths::Parent(suggested)),
                      ToolkitPath(paths::FileName(suggested)), "Scenario files (*.json)|*.json|All files (*)|*",
                      save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::string chosen(dialog.GetPath().utf8_str());
  // When saving, "plan" becomes "plan.json" but "plan.txt" stays as typed. A name being opened is
  // left alone, since it has to match the file that exists.
  if (save && paths::Extension(chosen).empty()) chosen += ".json";
  return chosen;
}

std::optional<std::string> ShowSheetFileDialog(wxWindow* parent, const std::string& suggested) {
  wxFileDialog dialog(
      parent, "Export sheet", ShownText(paths::Parent(suggested)), ShownText(paths::FileName(suggested)),
      "PDF (*.pdf)|*.pdf|SVG picture (*.svg)|*.svg|PNG image (*.png)|*.png", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::string chosen(dialog.GetPath().utf8_str());
  // A name without an extension takes the one of the kind chosen.
  if (paths::Extension(chosen).empty()) {
    // The order must match that of the kinds in the dialog's filter above, because the filter's
    // index picks the extension: SVG is the second kind, index 1, and gives ".svg".
    static const char* const kExtensions[] = {".pdf", ".svg", ".png"};
    const int kind = dialog.GetFilterIndex();
    // An index outside the table falls back to PDF.
    chosen += kExtensions[kind >= 0 && kind < 3 ? kind : 0];
  }
  return chosen;
}

SaveAnswer AskSave(wxWindow* parent, const std::string& question) {
  wxMessageDialog dialog(parent, ShownText(question), dialog_template::kTitle,
                         wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
  dialog.SetExtendedMessage("Your changes are lost if you don't save them.");
  dialog.SetYesNoCancelLabels("&Save", "Do&n't Save", "&Cancel");
  switch (dialog.ShowModal()) {
    case wxID_YES:
      return SaveAnswer::kSave;
    case wxID_NO:
      return SaveAnswer::kDontSave;
    // Cancel and any other way out of the dialog end here, so changes are given up only on an
    // explicit "Don't Save".
    default:
      return SaveAnswer::kCancel;
  }
}

// Null means cancelled. The edited shape is read while the dialog that holds it still exists.
std::optional<ExitDoor> AskPosition(wxWindow* parent, const std::string& what, const PlacementEdit& placement) {
  CPositionDlg dialog(parent, what, placement);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.Shape();
}

// Openings are passed both ways as indexes into `items`, so each index in `ticked` must be below
// its size. Null means cancelled, while an empty list means the user accepted with nothing ticked.
std::optional<std::vector<std::size_t>> ChooseOpenings(wxWindow* parent, const std::vector<std::string>& items,
                                                       const std::vector<std::size_t>& ticked) {
  wxArrayString choices;
  // The choices keep the order of `items`; the indexes of the selections rely on that.
  for (const std::string& item : items) choices.Add(ShownText(item));
  wxMultiChoiceDialog dialog(parent,
                             "Tick the one or two openings the exits are to stand in (Space ticks, Enter places):",
                             "Exits from the plan", choices);
  wxArrayInt selections;
  for (const std::size_t i : ticked) selections.Add(static_cast<int>(i));
  dialog.SetSelections(selections);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::vector<std::size_t> chosen;
  // The number of ticks is not limited here, though the prompt asks for one or two. The caller
  // must be ready for none or for more.
  for (const int i : dialog.GetSelections()) chosen.push_back(static_cast<std::size_t>(i));
  return chosen;
}

// Waits for the choice and returns the item's identifier, or wxID_NONE when the menu is dismissed.
// For a menu filled by ActionTable::AppendTo this is the action's identifier, as ActionTable::Run
// takes it.
int PopUp(wxWindow* window, wxMenu& menu, wxPoint pixel) { return window->GetPopupMenuSelectionFromUser(menu, pixel); }

std::optional<std::string> ChooseFolder(wxWindow* parent, const std::string& start) {
  wxDirDialog dialog(parent, "Choose the work folder (it holds unchanged/, and receives bProj/)", ToolkitPath(start),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

}  // namespace

// Sets the dialogs only. The launcher, the file system, the program folder and the drawing import
// are filled in by CompleteServices.
DialogServices DefaultDialogServices() {
  DialogServices services;
  services.chooseFloorFile = ShowFileDialog;
  services.showMessage = ShowMessage;
  services.confirm = AskGoOn;
  services.chooseScenarioFile = ShowScenarioFileDialog;
  services.chooseSheetFile = ShowSheetFileDialog;
  services.askSave = AskSave;
  services.editPosition = AskPosition;
  services.chooseFromMenu = PopUp;
  services.chooseFolder = ChooseFolder;
  services.chooseOpenings = ChooseOpenings;
  return services;
}

// Fills only what the caller left empty, so a single service can be replaced while the others stay
// real. A new service needs its line here as well as in DefaultDialogServices.
DialogServices CompleteServices(DialogServices services) {
  const DialogServices real = DefaultDialogServices();
  if (!services.chooseFloorFile) services.chooseFloorFile = real.chooseFloorFile;
  if (!services.showMessage) services.showMessage = real.showMessage;
  if (!services.confirm) services.confirm = real.confirm;
  if (!services.chooseScenarioFile) services.chooseScenarioFile = real.chooseScenarioFile;
  if (!services.chooseSheetFile) services.chooseSheetFile = real.chooseSheetFile;
  if (!services.askSave) services.askSave = real.askSave;
  if (!services.editPosition) services.editPosition = real.editPosition;
  if (!services.chooseFromMenu) services.chooseFromMenu = real.chooseFromMenu;
  if (!services.chooseFolder) services.chooseFolder = real.chooseFolder;
  if (!services.chooseOpenings) services.chooseOpenings = real.chooseOpenings;
  // Only the address is kept, so the launcher must outlive the services that point to it.
  if (!services.launcher) services.launcher = &SystemSimulatorLauncher();
  if (!services.openFileSystem) services.openFileSystem = OpenFileSystem;
  if (services.programFolder.empty()) paths::ProgramFolder(&services.programFolder);
  // This has to come after the lines above: the import copies the file system and message
  // services, which must be filled by then. The copies keep it working once this function has
  // returned, but a service replaced later does not reach it.
  if (!services.importDrawing) {
    services.importDrawing = [open = services.openFileSystem, show = services.showMessage,
                              settings = services.settingsFolder](wxWindow* owner, const std::string& drawing) {
      return ImportDrawingWithPage(owner, drawing, DrawingImportServices{nullptr, open, settings},
                                   [&](const std::string& error) { show(owner, MessageKind::kError, error, ""); });
    };
  }
  return services;
}

}  // namespace egressa
