// The main dialog: builds its controls from the control table and lays them out, turns events
// into calls on the scenario document and shows what it says.
#include "EscapeDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "cad/DrawingFile.h"
#include "dialog/DrawingImportDlg.h"
#include "dialog/FloorMendBar.h"
#include "dialog/Legend.h"
#include "dialog/PositionDlg.h"
#include "dialog/ShownText.h"
#include "dialog/UpDownArrows.h"
#include "dialog/UpDownControl.h"
#include "dialog/WrappingText.h"
#include "editing/Counts.h"
#include "editing/MendOffers.h"
#include "platform/Paths.h"
#include "resources/AppIcon.h"
#include "resources/DialogTemplate.h"
#include "scenario/Checks.h"
#include "scenario/ScenarioFile.h"
#include "scenario/SimulatorLauncher.h"

namespace egressa {

namespace {

using dialog_template::Kind;
using namespace dialog_template;  // the control identifiers

// Colours of the notes: what keeps something from happening, and what only warns.
const wxColour kProblemColour(176, 0, 0);
const wxColour kWarningColour(150, 84, 0);

// The list's columns.
enum ListColumn : unsigned { kNameColumn, kXColumn, kZColumn, kPeopleColumn };

int WindowId(ControlId templateId) {
  if (templateId == kCancel) return wxID_CANCEL;
  if (templateId == kUnreferenced) return wxID_ANY;
  return templateId;
}

std::optional<std::string> ShowFileDialog(wxWindow* parent, const FloorFileRequest& request) {
  wxFileDialog dialog(
      parent, "Open", ShownText(request.directory), ShownText(request.fileName),
      "Floor plans and DXF drawings (*.xsi, *.dxf)|*.xsi;*.XSI;*.dxf;*.DXF|XSI World Files (*.xsi)|*.xsi|"
      "DXF drawings (*.dxf)|*.dxf;*.DXF",
      wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

void ShowMessage(wxWindow* parent, MessageKind kind, const std::string& text, const std::string& details) {
  CMessageDlg dialog(parent, dialog_template::kTitle, kind, text, details);
  dialog.ShowModal();
}

bool AskGoOn(wxWindow* parent, const std::string& text) {
  wxMessageDialog dialog(parent, ShownText(text), dialog_template::kTitle, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
  // Going back is the default: writing despite the checks takes a deliberate choice.
  dialog.SetYesNoLabels("&Go on", "Go &back");
  return dialog.ShowModal() == wxID_YES;
}

std::optional<std::string> ShowScenarioFileDialog(wxWindow* parent, bool save, const std::string& suggested) {
  wxFileDialog dialog(parent, save ? "Save scenario" : "Open scenario", ShownText(paths::Parent(suggested)),
                      ShownText(paths::FileName(suggested)), "Scenario files (*.json)|*.json|All files (*)|*",
                      save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::string chosen(dialog.GetPath().utf8_str());
  if (save && paths::Extension(chosen).empty()) chosen += ".json";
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
    default:
      return SaveAnswer::kCancel;
  }
}

std::optional<WorldPosition> AskPosition(wxWindow* parent, const std::string& what, WorldPosition position) {
  CPositionDlg dialog(parent, what, position);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.Position();
}

int PopUp(wxWindow* window, wxMenu& menu, wxPoint pixel) { return window->GetPopupMenuSelectionFromUser(menu, pixel); }

std::optional<std::string> ChooseFolder(wxWindow* parent, const std::string& start) {
  wxDirDialog dialog(parent, "Choose the work folder (it holds unchanged/, and receives bProj/)", ShownText(start),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

CountField FieldOf(int editId) {
  if (editId == kPairsEdit) return CountField::kPairs;
  if (editId == kAdultsEdit) return CountField::kAdults;
  return CountField::kChildren;
}

// The letter after the "&" of a caption, upper case; 0 when it has none.
int AccessLetter(const char* caption) {
  for (const char* p = caption; *p != '\0'; ++p) {
    if (*p == '&' && p[1] != '\0' && p[1] != '&') return std::toupper(static_cast<unsigned char>(p[1]));
  }
  return 0;
}

// A coordinate as the list shows it: to the hundredth, as the status line does.
wxString Coordinate(float value) { return wxString::Format("%.2f", static_cast<double>(value)); }

// What each command, mode, count and button does, shown when the pointer rests on it.
const std::map<int, wxString>& ToolTips() {
  static const std::map<int, wxString> tips = {
      {kRunBehavior,
       "Writes the project bProj/ in the work folder for what is shown and starts the simulator "
       "with it (Enter)"},
      {kCreateXSI,
       "As Run Behavior, and the simulator also records every actor's motion into h:\\mocap.xsi "
       "(24 frames a second, until everybody is out)"},
      {kCreateAVI,
       "As Run Behavior, and the simulator also captures a movie into test.avi in the work folder "
       "(24 frames a second, until everybody is out)"},
      {wxID_CANCEL, "Closes without writing anything (Escape); asks first about unsaved changes"},
      {kPairsEdit, "Mother-and-child pairs: two people each (0 to 99)"},
      {kAdultsEdit, "Adults besides the pairs (0 to 99)"},
      {kChildrenEdit, "Children besides the pairs (0 to 99)"},
      {kScatterOnFloor,
       "Checked: the people no group takes stand at random points of the floor drawn from the "
       "seed, the same points on every run. Unchecked: the simulator's script scatters them over "
       "the square -60..60 itself, anew on every run"},
      {kSeedEdit,
       "The seed of the random points on the floor (0 to 4294967295): the same seed gives the same "
       "points"},
      {kNewSeed, "Draws a new seed: another set of random points on the floor"},
      {kBasic, "The default floor, floor.xsi of the templates"},
      {kUserSelected, "The floor plan file chosen with \"...\""},
      {kBrowse, "Chooses a dotXSI floor plan file, or a DXF drawing to make one from (Alt+F)"},
      {kChooseWorkFolder, "Chooses the folder that holds the templates (unchanged/) and receives the project"},
      {kPlacePeople,
       "A click on the view (or Space there) places a group of ten people; up to 40 groups, "
       "then each replaces the oldest"},
      {kPlaceExits, "A click on the view (or Space there) places an exit; up to 2, then each replaces the older"},
      {kScenarioMenu, "New, open, recent and save scenario files; undo and redo (Alt+S)"},
      {kHelp, "The mouse, the keys and the colours of the view (F1)"},
      {kPlacementsList,
       "Every exit and group with its world x and z and the people it gets; click x or z to "
       "type it, Delete removes, F2 edits the position"},
  };
  return tips;
}

wxString ToolTipOf(int id) {
  const auto found = ToolTips().find(id);
  return found == ToolTips().end() ? wxString() : found->second;
}

}  // namespace

DialogServices DefaultDialogServices() {
  DialogServices services;
  services.chooseFloorFile = ShowFileDialog;
  services.showMessage = ShowMessage;
  services.confirm = AskGoOn;
  services.chooseScenarioFile = ShowScenarioFileDialog;
  services.askSave = AskSave;
  services.editPosition = AskPosition;
  services.chooseFromMenu = PopUp;
  services.chooseFolder = ChooseFolder;
  return services;
}

std::string DialogHelpText() {
  return "Mouse, on the view:\n"
         "  click: select the placement drawn there, else place a group (or an exit) there\n"
         "  drag a selected placement: move it\n"
         "  double click on a placement: type its position\n"
         "  right click: the view's menu; wheel: zoom; middle or right drag: pan\n"
         "\n"
         "Keys, in the view (Alt+I takes you there):\n"
         "  arrows: move the crosshair (Shift: ten times as far)\n"
         "  Space: place at the crosshair; Enter: place, or edit the selected placement\n"
         "  Tab, Shift+Tab: select the next or previous placement\n"
         "  Delete: remove the selected placement; F2: type its position\n"
         "  + and -: zoom; Home or Ctrl+0: fit the floor; Menu or Shift+F10: the view's menu\n"
         "  Escape: give up the selection\n"
         "\n"
         "Keys anywhere:\n"
         "  Alt and the underlined letter: that control; Enter: Run Behavior; Escape: Cancel\n"
         "  Ctrl+Z, Ctrl+Y: undo, redo; Ctrl+N: new scenario; Ctrl+O: open; Ctrl+S: save;\n"
         "  Ctrl+Shift+S: save as; F1: this help\n"
         "\n"
         "The view shows, from above and at true scale, what the simulator will get: the floor (red), "
         "each group of ten people as the simulator makes it (green; grey when no people are left for it), "
         "the exits (the first blue, the second cyan; the default exits the simulator takes when fewer than "
         "2 are placed, yellow and dashed) and, dashed in grey, the square where people no group takes are "
         "scattered. The selected placement and the keyboard's crosshair are orange.\n"
         "\n"
         "Run Behavior writes the project bProj/ in the work folder and starts the simulator. Create XSI "
         "also records every actor's motion into h:\\mocap.xsi; Create AVI also captures a movie into "
         "test.avi in the work folder. Either recording ends when everybody is out.";
}

wxBEGIN_EVENT_TABLE(CEscapeDlg, wxDialog) EVT_PAINT(CEscapeDlg::OnPaint)
    EVT_BUTTON(wxID_CANCEL, CEscapeDlg::OnCancelButton) EVT_RADIOBUTTON(dialog_template::kBasic, CEscapeDlg::OnBasic)
        EVT_RADIOBUTTON(dialog_template::kUserSelected, CEscapeDlg::OnUserSelected)
            EVT_BUTTON(dialog_template::kBrowse, CEscapeDlg::OnBrowse)
                EVT_BUTTON(dialog_template::kChooseWorkFolder, CEscapeDlg::OnChooseWorkFolder) wxEND_EVENT_TABLE()

                    CEscapeDlg::CEscapeDlg(wxWindow* parent, WorkPlace place, DialogServices services)
    : m_services(std::move(services)) {
  if (!m_services.chooseFloorFile) m_services.chooseFloorFile = ShowFileDialog;
  if (!m_services.showMessage) m_services.showMessage = ShowMessage;
  if (!m_services.confirm) m_services.confirm = AskGoOn;
  if (!m_services.chooseScenarioFile) m_services.chooseScenarioFile = ShowScenarioFileDialog;
  if (!m_services.askSave) m_services.askSave = AskSave;
  if (!m_services.editPosition) m_services.editPosition = AskPosition;
  if (!m_services.chooseFromMenu) m_services.chooseFromMenu = PopUp;
  if (!m_services.chooseFolder) m_services.chooseFolder = ChooseFolder;
  if (!m_services.launcher) m_services.launcher = &SystemSimulatorLauncher();
  if (!m_services.openFileSystem) m_services.openFileSystem = OpenFileSystem;
  if (m_services.programFolder.empty()) paths::ProgramFolder(&m_services.programFolder);
  if (!m_services.importDrawing) {
    m_services.importDrawing = [open = m_services.openFileSystem, show = m_services.showMessage](
                                   wxWindow* owner, const std::string& drawing) {
      return ImportDrawingWithPage(owner, drawing, DrawingImportServices{nullptr, open},
                                   [&](const std::string& error) { show(owner, MessageKind::kError, error, ""); });
    };
  }
  m_document = std::make_unique<ScenarioDocument>(std::move(place), m_services.openFileSystem, *m_services.launcher);
  if (!m_services.settingsFolder.empty()) m_document->UseSettingsFolder(m_services.settingsFolder);

  Create(parent, wxID_ANY, dialog_template::kTitle, wxPoint(0, 0), wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER | wxDIALOG_NO_PARENT);
  SetIcons(MakeAppIcons());
  CreateControls();
  LayOut();
  SetToolTips();
  Move(0, 0);
  OnInitDialog();
}

CEscapeDlg::~CEscapeDlg() {
  // The list ends a cell edit still open as it goes, and says so to this dialog's handlers: it goes
  // first, while the dialog is still whole (the toolkit would destroy it after this body).
  delete m_list;
  m_list = nullptr;
}

// ---- building ----

void CEscapeDlg::CreateControls() {
  const wxFont heading = GetFont().Bold();
  for (const dialog_template::Control& c : dialog_template::kControls) {
    const int id = WindowId(c.id);
    const wxString caption = ShownText(c.caption);
    switch (c.kind) {
      case Kind::kLabel:
        new wxStaticText(this, id, caption);
        break;
      case Kind::kHeading:
        (new wxStaticText(this, id, caption))->SetFont(heading);
        break;
      case Kind::kDefaultButton:
        (new wxButton(this, id, caption))->SetDefault();
        break;
      case Kind::kButton:
        new wxButton(this, id, caption);
        break;
      case Kind::kSmallButton:
        new wxButton(this, id, caption, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        break;
      case Kind::kRadioFirst:
        new wxRadioButton(this, id, caption, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        break;
      case Kind::kRadio:
        new wxRadioButton(this, id, caption);
        break;
      case Kind::kPathEdit: {
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        edit->SetMinSize(wxSize(FromDIP(160), -1));
        break;
      }
      case Kind::kCountEdit: {
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxTextValidator(wxFILTER_DIGITS));
        edit->SetMinSize(wxSize(GetTextExtent("0000").x + FromDIP(24), -1));
        // Up and Down step the count as the arrows beside it do; leaving the field ends its typing.
        edit->Bind(wxEVT_KEY_DOWN, [this, id](wxKeyEvent& event) { OnCountKey(id, event); });
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
          m_document->EndEdit();
          m_countRun = 0;
          event.Skip();
        });
        edit->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { CountChanged(id); });
        break;
      }
      case Kind::kNumberEdit: {
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxTextValidator(wxFILTER_DIGITS));
        edit->SetMaxLength(10);
        edit->SetMinSize(wxSize(GetTextExtent("00000000000").x + FromDIP(16), -1));
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
          m_document->EndEdit();
          ApplyCounts();  // an empty or refused seed shows the seed in force again
          event.Skip();
        });
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SeedChanged(); });
        break;
      }
      case Kind::kCheck:
        new wxCheckBox(this, id, caption);
        break;
      case Kind::kUpDown: {
        const int edit = id == kPairsSpin ? kPairsEdit : id == kAdultsSpin ? kAdultsEdit : kChildrenEdit;
        const int height = Edit(edit)->GetBestSize().y;
        wxWindow* arrows = CreateUpDownArrows(this, id, wxDefaultPosition, wxSize(FromDIP(16), height));
        arrows->SetMinSize(wxSize(FromDIP(16), height));
        arrows->Bind(wxEVT_UPDOWN_DELTA, [this, edit](wxCommandEvent& event) {
          CountStepped(edit, event.GetInt(), event.GetExtraLong() != 0);
        });
        break;
      }
      case Kind::kNote:
        (new CWrappingText(this, id, 1, /*hideWhenEmpty=*/true))->SetForegroundColour(kProblemColour);
        break;
      case Kind::kLine:
        if (c.id == kCursorLine) {
          m_cursorLine = new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                          wxST_NO_AUTORESIZE | wxALIGN_LEFT);
          m_cursorLine->SetMinSize(wxSize(GetTextExtent("x -00000.0, z -00000.0").x, -1));
        } else {
          new CWrappingText(this, id, c.id == kStatusLine ? 2 : 1, /*hideWhenEmpty=*/false);
        }
        break;
      case Kind::kView:
        m_floorView = new CFloorView(this, id);
        m_floorView->SetMinSize(FromDIP(wxSize(360, 300)));
        break;
      case Kind::kList: {
        m_list = new wxDataViewListCtrl(this, id, wxDefaultPosition, wxDefaultSize, wxDV_SINGLE | wxDV_ROW_LINES);
        const int pad = FromDIP(20);
        const int widths[] = {GetTextExtent("Placement").x + pad, GetTextExtent("-0000.00").x + pad,
                              GetTextExtent("-0000.00").x + pad, GetTextExtent("People").x + pad};
        m_list->AppendTextColumn("Placement", wxDATAVIEW_CELL_INERT, widths[0]);
        m_list->AppendTextColumn("x", wxDATAVIEW_CELL_EDITABLE, widths[1], wxALIGN_RIGHT);
        m_list->AppendTextColumn("z", wxDATAVIEW_CELL_EDITABLE, widths[2], wxALIGN_RIGHT);
        m_list->AppendTextColumn("People", wxDATAVIEW_CELL_INERT, widths[3], wxALIGN_RIGHT);
        m_list->SetMinSize(wxSize(widths[0] + widths[1] + widths[2] + widths[3] + FromDIP(24), FromDIP(120)));
        break;
      }
      case Kind::kLegend:
        new CLegend(this, id);
        break;
    }
  }
  m_floorNote = static_cast<CWrappingText*>(FindWindow(kFloorNote));
  m_workNote = static_cast<CWrappingText*>(FindWindow(kWorkNote));
  m_statusLine = static_cast<CWrappingText*>(FindWindow(kStatusLine));
  m_summaryLine = static_cast<CWrappingText*>(FindWindow(kSummaryLine));
  m_mendBar = new CFloorMendBar(this, m_services.openFileSystem);
  m_mendBar->MoveAfterInTabOrder(FindWindow(kBrowse));
  m_mendBar->onMended = [this](const std::string& copy, const std::string& status) {
    m_document->ChooseFloorFile(copy);
    m_document->SetStatus(status);
    ShowFloor();
    ShowScenario();
  };
  m_mendBar->onFailed = [this](const std::string& message) {
    m_services.showMessage(this, MessageKind::kError, message, std::string());
  };
}

void CEscapeDlg::LayOut() {
  const int gap = FromDIP(6), indent = FromDIP(12), margin = FromDIP(10);
  auto at = [this](int id) { return FindWindow(WindowId(static_cast<ControlId>(id))); };
  auto headingGap = [&](wxSizer* sizer) { sizer->AddSpacer(FromDIP(10)); };

  // Left column: counts, floor, work folder, commands.
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(at(kCountsHeading), 0, wxBOTTOM, gap);
  auto* counts = new wxFlexGridSizer(3, wxSize(gap, gap / 2));
  counts->AddGrowableCol(0);
  for (const auto& [label, edit, arrows] :
       {std::tuple{kPairsLabel, kPairsEdit, kPairsSpin}, std::tuple{kAdultsLabel, kAdultsEdit, kAdultsSpin},
        std::tuple{kChildrenLabel, kChildrenEdit, kChildrenSpin}}) {
    counts->Add(at(label), 0, wxALIGN_CENTER_VERTICAL);
    counts->Add(at(edit), 0, wxALIGN_CENTER_VERTICAL);
    counts->Add(at(arrows), 0, wxALIGN_CENTER_VERTICAL);
  }
  left->Add(counts, 0, wxLEFT | wxEXPAND, indent);
  // The people in no group: where they stand, and the seed of their random points.
  left->Add(at(kScatterOnFloor), 0, wxLEFT | wxTOP, indent);
  auto* seedRow = new wxBoxSizer(wxHORIZONTAL);
  seedRow->Add(at(kSeedLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  seedRow->Add(at(kSeedEdit), 0, wxALIGN_CENTER_VERTICAL);
  seedRow->Add(at(kNewSeed), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
  left->Add(seedRow, 0, wxLEFT | wxTOP, indent + indent / 2);
  headingGap(left);
  left->Add(at(kFloorHeading), 0, wxBOTTOM, gap);
  left->Add(at(kBasic), 0, wxLEFT | wxBOTTOM, indent / 2);
  left->Add(at(kUserSelected), 0, wxLEFT | wxBOTTOM, indent / 2);
  auto* floorRow = new wxBoxSizer(wxHORIZONTAL);
  floorRow->Add(at(kFloorPathEdit), 1, wxALIGN_CENTER_VERTICAL);
  floorRow->Add(at(kBrowse), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
  left->Add(floorRow, 0, wxEXPAND | wxLEFT, indent / 2);
  left->Add(m_floorNote, 0, wxEXPAND | wxLEFT | wxTOP, indent / 2);
  left->Add(m_mendBar, 0, wxEXPAND | wxLEFT | wxTOP, indent / 2);
  headingGap(left);
  left->Add(at(kWorkHeading), 0, wxBOTTOM, gap);
  auto* workRow = new wxBoxSizer(wxHORIZONTAL);
  workRow->Add(at(kWorkFolderEdit), 1, wxALIGN_CENTER_VERTICAL);
  workRow->Add(at(kChooseWorkFolder), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
  left->Add(workRow, 0, wxEXPAND | wxLEFT, indent / 2);
  left->Add(m_workNote, 0, wxEXPAND | wxLEFT | wxTOP, indent / 2);
  left->AddStretchSpacer(1);
  left->AddSpacer(FromDIP(12));
  auto* commands = new wxGridSizer(2, wxSize(gap, gap));
  for (int id : {kRunBehavior, kCreateXSI, kCancel, kCreateAVI}) commands->Add(at(id), 0, wxEXPAND);
  left->Add(commands, 0, wxEXPAND);

  // Right column: the mode, the view with the list, the lines under it.
  auto* right = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(at(kClickHeading), 0, wxALIGN_CENTER_VERTICAL);
  top->AddStretchSpacer(1);
  top->Add(at(kScenarioMenu), 0, wxALIGN_CENTER_VERTICAL);
  top->Add(at(kHelp), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
  right->Add(top, 0, wxEXPAND | wxBOTTOM, gap / 2);
  right->Add(at(kPlacePeople), 0, wxLEFT | wxBOTTOM, indent / 2);
  right->Add(at(kPlaceExits), 0, wxLEFT | wxBOTTOM, indent / 2);
  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(m_floorView, 1, wxEXPAND);
  auto* listColumn = new wxBoxSizer(wxVERTICAL);
  listColumn->Add(at(kPlacementsHeading), 0, wxBOTTOM, gap / 2);
  listColumn->Add(m_list, 1, wxEXPAND);
  middle->Add(listColumn, 0, wxEXPAND | wxLEFT, gap);
  right->Add(middle, 1, wxEXPAND);
  auto* lines = new wxBoxSizer(wxHORIZONTAL);
  lines->Add(m_cursorLine, 0, wxRIGHT, gap);
  lines->Add(m_statusLine, 1, wxEXPAND);
  right->Add(lines, 0, wxEXPAND | wxTOP, gap / 2);
  right->Add(m_summaryLine, 0, wxEXPAND | wxTOP, gap / 2);
  right->Add(at(kLegend), 0, wxEXPAND | wxTOP, gap / 2);

  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  columns->Add(left, 0, wxEXPAND | wxRIGHT, 2 * margin);
  columns->Add(right, 1, wxEXPAND);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(columns, 1, wxEXPAND | wxALL, margin);
  SetSizer(outer);
  outer->SetSizeHints(this);
}

void CEscapeDlg::SetToolTips() {
  for (const auto& [id, tip] : ToolTips()) {
    if (wxWindow* w = FindWindow(id)) w->SetToolTip(tip);
  }
}

void CEscapeDlg::OnInitDialog() {
  static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
  static_cast<wxRadioButton*>(FindWindow(kPlacePeople))->SetValue(true);
  m_browse = FloorFileRequest{m_document->Place().folder, kDefaultFloorName};

  m_floorView->SetListener(this);
  m_floorView->SetPreviewKind(ScenePreview::Kind::kGroup);
  for (int id : {kPlacePeople, kPlaceExits}) {
    FindWindow(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
      m_floorView->SetPreviewKind(PlacingExits() ? ScenePreview::Kind::kExit : ScenePreview::Kind::kGroup);
      event.Skip();
    });
  }
  for (ControlId id : {kRunBehavior, kCreateXSI, kCreateAVI}) {
    const Recording recording = id == kRunBehavior ? Recording::kNone
                                : id == kCreateXSI ? Recording::kXSI
                                                   : Recording::kAVI;
    FindWindow(id)->Bind(wxEVT_BUTTON, [this, recording](wxCommandEvent&) { OnCommand(recording); });
  }
  FindWindow(kScatterOnFloor)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
    m_document->SetScatter(event.IsChecked() ? Scatter::kFloor : Scatter::kSquare);
    ApplyCounts();
    ShowScenario();
  });
  FindWindow(kNewSeed)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_document->NewSeed();
    ApplyCounts();
    ShowScenario();
  });
  FindWindow(kScenarioMenu)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowScenarioMenu(); });
  FindWindow(kHelp)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowHelp(); });
  m_list->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CEscapeDlg::OnListSelection, this);
  m_list->Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &CEscapeDlg::OnListValue, this);
  m_list->Bind(wxEVT_DATAVIEW_ITEM_EDITING_STARTED, [this](wxDataViewEvent& event) {
    m_listEditing = true;
    event.Skip();
  });
  m_list->Bind(wxEVT_DATAVIEW_ITEM_EDITING_DONE, [this](wxDataViewEvent& event) {
    m_listEditing = false;
    event.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, &CEscapeDlg::OnCharHook, this);
  // Templates put into the work folder while the dialog was in the background count at once.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    if (event.GetActive() && m_document->RecheckTemplates()) {
      m_document->ReloadFloor();
      ShowAll();
    }
    event.Skip();
  });

  // The scenario as the dialog starts: the starting counts, nothing placed, nothing to undo.
  ApplyCounts();
  ShowAll();
  ShowCursor(std::nullopt);
  FindWindow(kRunBehavior)->SetFocus();
}

bool CEscapeDlg::PlacingExits() const { return static_cast<wxRadioButton*>(FindWindow(kPlaceExits))->GetValue(); }

wxTextCtrl* CEscapeDlg::Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

// ---- showing the document ----

void CEscapeDlg::ShowAll() {
  ShowWorkPlace();
  ShowFloor();
  ShowScenario();
}

void CEscapeDlg::ShowFloor() {
  const ScenarioDocument::FloorShown& floor = m_document->Floor();
  m_floorView->SetFitFrame(m_document->Frame());
  m_floorView->SetFloor(floor.outline, floor.read.extent);
  const bool user = m_document->Choice() == ScenarioDocument::FloorChoice::kUserSelected;
  static_cast<wxRadioButton*>(FindWindow(user ? kUserSelected : kBasic))->SetValue(true);
  // The field always shows the chosen file; before one is chosen, the default floor.
  const std::string& chosen = m_document->UserFloorPath();
  Edit(kFloorPathEdit)->ChangeValue(ShownText(chosen.empty() ? DefaultFloorPath(m_document->Place()) : chosen));
  const ScenarioDocument::FloorNote note = m_document->Note();
  m_floorNote->SetForegroundColour(note.problem ? kProblemColour : kWarningColour);
  m_floorNote->SetText(ShownText(note.text));
  m_mendBar->ShowOffers(paths::Absolute(floor.path, m_document->Place().folder),
                        floor.isDefault ? std::vector<cad::MendOffer>() : cad::MendOffersFor(floor.read));
}

void CEscapeDlg::ShowWorkPlace() {
  Edit(kWorkFolderEdit)->ChangeValue(ShownText(m_document->Place().folder));
  const bool canRun = m_document->CanRun();
  m_workNote->SetText(ShownText(m_document->WorkNote()));
  for (int id : {kRunBehavior, kCreateXSI, kCreateAVI}) FindWindow(id)->Enable(canRun);
}

void CEscapeDlg::ShowScenario() {
  ScenePicture picture = m_document->Picture();
  m_floorView->SetFitFrame(m_document->Frame(picture));
  m_floorView->SetPicture(std::move(picture));
  ShowSelection();
  ShowPlacements();
  std::string text = SummaryLine(m_document->Summary());
  for (int id : {kPairsEdit, kAdultsEdit, kChildrenEdit}) {
    const std::string typed(Edit(id)->GetValue().utf8_str());
    const std::string note = CountNote(CountName(id), typed, ReadCount(typed));
    if (!note.empty()) text += "; " + note;
  }
  m_summaryLine->SetText(ShownText(text));
  ShowTitle();
  ShowStatus();
}

void CEscapeDlg::ShowTitle() {
  const wxString title =
      ShownText((m_document->Modified() ? "*" : "") + m_document->DisplayName() + " - " + dialog_template::kTitle);
  if (GetTitle() != title) SetTitle(title);
}

void CEscapeDlg::ShowStatus() {
  const std::string& status = m_document->Status();
  m_statusLine->SetText(status.empty() ? wxString("Click to place or select, drag to move, right-click for the "
                                                  "menu, wheel to zoom; in the view the keys work too (F1: help)")
                                       : ShownText(status));
}

void CEscapeDlg::ShowCursor(const std::optional<WorldPosition>& at) {
  m_cursorLine->SetLabel(at ? wxString::Format("x %.1f, z %.1f", at->x, at->z) : wxString());
}

void CEscapeDlg::ShowSelection() {
  const std::optional<PlacementRef> selected = m_document->Selected();
  m_floorView->SetSelection(selected && selected->kind == PlacementKind::kExit, selected ? selected->index : -1);
  if (m_list == nullptr) return;
  m_fillingList = true;
  int row = -1;
  if (selected) {
    const std::vector<PlacementRow> rows = m_document->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ref == *selected) row = static_cast<int>(i);
    }
  }
  if (row < 0) {
    m_list->UnselectAll();
  } else if (m_list->GetSelectedRow() != row && row < m_list->GetItemCount()) {
    m_list->SelectRow(static_cast<unsigned>(row));
    m_list->EnsureVisible(m_list->RowToItem(row));
  }
  m_fillingList = false;
}

void CEscapeDlg::ShowPlacements() {
  const std::vector<PlacementRow> rows = m_document->Rows();
  m_fillingList = true;
  auto values = [](const PlacementRow& row) {
    return std::vector<wxString>{ShownText(row.name), Coordinate(row.at.x), Coordinate(row.at.z),
                                 row.people < 0 ? wxString() : wxString::Format("%d", row.people)};
  };
  if (static_cast<std::size_t>(m_list->GetItemCount()) != rows.size()) {
    m_list->DeleteAllItems();
    for (const PlacementRow& row : rows) {
      wxVector<wxVariant> data;
      for (const wxString& v : values(row)) data.push_back(wxVariant(v));
      m_list->AppendItem(data);
    }
  } else {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::vector<wxString> now = values(rows[r]);
      for (unsigned c = 0; c < now.size(); ++c) {
        if (m_list->GetTextValue(static_cast<unsigned>(r), c) != now[c]) {
          m_list->SetTextValue(now[c], static_cast<unsigned>(r), c);
        }
      }
    }
  }
  m_fillingList = false;
  ShowSelection();
}

void CEscapeDlg::ApplyCounts() {
  m_applyingCounts = true;
  const std::pair<int, CountField> edits[] = {
      {kPairsEdit, CountField::kPairs}, {kAdultsEdit, CountField::kAdults}, {kChildrenEdit, CountField::kChildren}};
  for (const auto& [id, field] : edits) {
    wxTextCtrl* edit = Edit(id);
    const int32_t wanted = m_document->Edited().Count(field);
    if (edit->GetValue().empty() || ClampCount(ReadCount(std::string(edit->GetValue().utf8_str()))) != wanted) {
      edit->SetValue(std::to_string(wanted));
    }
  }
  // Where the people in no group stand, and the seed (used only on the floor).
  const Scenario& value = m_document->Edited().Value();
  const bool onFloor = value.scatter == Scatter::kFloor;
  static_cast<wxCheckBox*>(FindWindow(kScatterOnFloor))->SetValue(onFloor);
  wxTextCtrl* seed = Edit(kSeedEdit);
  if (seed->GetValue() != std::to_string(value.seed)) seed->ChangeValue(std::to_string(value.seed));
  seed->SetBackgroundColour(wxNullColour);
  for (int id : {kSeedLabel, kSeedEdit, kNewSeed}) FindWindow(id)->Enable(onFloor);
  m_applyingCounts = false;
}

// ---- counts ----

void CEscapeDlg::SeedChanged() {
  if (m_applyingCounts) return;
  wxTextCtrl* edit = Edit(kSeedEdit);
  const std::string typed(edit->GetValue().utf8_str());
  // Digits only (the validator keeps others out); more than the largest seed is refused as typed.
  std::optional<uint32_t> seed;
  if (!typed.empty() && typed.size() <= 10 &&
      std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const unsigned long long value = std::stoull(typed);
    if (value <= UINT32_MAX) seed = static_cast<uint32_t>(value);
  }
  edit->SetBackgroundColour(seed || typed.empty() ? wxNullColour : wxColour(255, 214, 214));
  edit->Refresh();
  if (!seed) {
    if (!typed.empty()) {
      m_document->SetStatus("The seed is a whole number from 0 to " + std::to_string(UINT32_MAX) + "; " +
                            std::to_string(m_document->Edited().Value().seed) + " is still in force");
      ShowStatus();
    }
    return;
  }
  m_document->SetSeed(*seed, /*typing=*/true);
  ShowScenario();
}

void CEscapeDlg::CountChanged(int editId) {
  wxTextCtrl* edit = Edit(editId);
  if (edit == nullptr) return;
  const int32_t value = ReadCount(std::string(edit->GetValue().utf8_str()));
  const int32_t held = ClampCount(value);
  if (held != value) {
    // Raises the change notification once more, which then finds the value in range.
    edit->SetValue(std::to_string(held));
    edit->SetInsertionPointEnd();
    return;
  }
  // Text that is not a plain number (pasted "abc" or "7 people") is marked, and the summary
  // says what it counts as.
  const std::string note = CountNote(CountName(editId), std::string(edit->GetValue().utf8_str()), value);
  const wxColour background = note.empty() ? wxNullColour : wxColour(255, 214, 214);
  if (edit->GetBackgroundColour() != background || !note.empty()) {
    edit->SetBackgroundColour(background);
    edit->SetToolTip(note.empty() ? ToolTipOf(editId) : "Not a plain number: " + ShownText(note));
    edit->Refresh();
  }
  if (!m_applyingCounts) {
    // Typing into one field is one step until the field is left; each arrow press is one.
    if (!m_stepping && m_countRun != editId) {
      m_document->EndEdit();
      m_countRun = editId;
    }
    m_document->SetCount(FieldOf(editId), held, /*typing=*/true);
  }
  ShowScenario();
}

const char* CEscapeDlg::CountName(int editId) {
  return editId == kPairsEdit ? "pairs" : editId == kAdultsEdit ? "adults" : "children";
}

void CEscapeDlg::OnCountKey(int editId, wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      CountStepped(editId, -1, false);
      return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      CountStepped(editId, 1, false);
      return;
    default:
      event.Skip();
  }
}

void CEscapeDlg::CountStepped(int editId, int delta, bool held) {
  wxTextCtrl* edit = Edit(editId);
  if (edit == nullptr || delta == 0) return;
  // A press is a step of its own; the repeats of a held arrow join it.
  if (!held) m_document->EndEdit();
  m_countRun = 0;
  const int32_t value = ReadCount(std::string(edit->GetValue().utf8_str()));
  m_stepping = true;
  edit->SetValue(std::to_string(StepCount(value, delta)));
  m_stepping = false;
}

// ---- the floor and the work folder ----

void CEscapeDlg::OnBasic(wxCommandEvent&) {
  m_document->ChooseBasic();
  ShowFloor();
  ShowScenario();
}

void CEscapeDlg::OnUserSelected(wxCommandEvent&) {
  // Without a file chosen yet, "User Selected" asks for one; given up, "Basic" stays.
  if (m_document->UserFloorPath().empty()) {
    if (!BrowseFloor()) static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
    return;
  }
  m_document->ChooseUserSelected();
  ShowFloor();
  ShowScenario();
}

void CEscapeDlg::OnBrowse(wxCommandEvent&) { BrowseFloor(); }

bool CEscapeDlg::BrowseFloor() {
  const std::optional<std::string> chosen = m_services.chooseFloorFile(this, m_browse);
  if (!chosen || chosen->empty()) return false;
  std::string path = paths::Absolute(*chosen, m_document->Place().folder);
  const std::string drawing = cad::IsDrawingPath(path) ? path : std::string();
  if (!drawing.empty()) {
    // A drawing becomes a floor file first; the scenario names the floor file.
    const std::optional<std::string> floor = m_services.importDrawing(this, drawing);
    if (!floor || floor->empty()) return false;
    path = *floor;
  }
  m_browse.directory = paths::Parent(path);
  m_browse.fileName = paths::FileName(path);
  m_document->ChooseFloorFile(path);
  if (!drawing.empty()) {
    m_document->SetStatus("Floor " + paths::FileName(path) + " made from " + paths::FileName(drawing) + " and chosen");
  }
  ShowFloor();
  ShowScenario();
  return true;
}

void CEscapeDlg::OnChooseWorkFolder(wxCommandEvent&) {
  const std::optional<std::string> chosen = m_services.chooseFolder(this, m_document->Place().folder);
  if (!chosen || chosen->empty()) return;
  std::string error;
  if (!m_document->ChangeWorkFolder(paths::Absolute(*chosen, m_document->Place().folder), m_services.programFolder,
                                    &error)) {
    m_services.showMessage(this, MessageKind::kError, error, std::string());
    return;
  }
  if (m_document->UserFloorPath().empty()) m_browse.directory = m_document->Place().folder;
  ShowAll();
}

// ---- placements ----

void CEscapeDlg::OnViewClick(const ViewClick& click) {
  m_document->Click(Mode(), click.at, click.unitsPerPixel);
  ShowScenario();
}

bool CEscapeDlg::OnViewDragStart(const ViewClick& press) {
  const std::optional<PlacementRef> selected = m_document->Selected();
  const std::optional<PlacementRef> hit =
      PlacementHit(m_document->Edited().Value(), press.at, kHitPixels * press.unitsPerPixel, Mode());
  return selected && hit && *hit == *selected && m_document->BeginDrag(*selected, press.at);
}

void CEscapeDlg::OnViewDrag(const ViewClick& at) {
  m_document->DragTo(at.at);
  ShowScenario();
}

void CEscapeDlg::OnViewDragEnd(const ViewClick&, bool cancelled) {
  m_document->EndDrag(cancelled);
  ShowScenario();
}

void CEscapeDlg::OnViewMenu(const ViewClick& click) {
  // A right click selects what it is on, so the menu acts on it.
  m_document->Select(PlacementHit(m_document->Edited().Value(), click.at, kHitPixels * click.unitsPerPixel, Mode()));
  ShowScenario();
  ShowViewMenu(click.pixel);
}

void CEscapeDlg::OnViewDoubleClick(const ViewClick& click) {
  if (const std::optional<PlacementRef> hit =
          PlacementHit(m_document->Edited().Value(), click.at, kHitPixels * click.unitsPerPixel, Mode())) {
    EditPlacement(*hit);
  }
}

void CEscapeDlg::OnViewCursor(const std::optional<WorldPosition>& at) { ShowCursor(at); }

bool CEscapeDlg::OnViewKey(ViewKey key, const ViewClick& at) {
  const std::optional<PlacementRef> selected = m_document->Selected();
  switch (key) {
    case ViewKey::kActivate:
      if (selected) {
        EditPlacement(*selected);
        return true;
      }
      [[fallthrough]];
    case ViewKey::kPlace:
      m_document->Place(Mode(), at.at);
      ShowScenario();
      return true;
    case ViewKey::kNext:
    case ViewKey::kPrevious: {
      const bool moved = m_document->SelectNext(key == ViewKey::kNext);
      if (moved) {
        const PlacementRef ref = *m_document->Selected();
        const Scenario& value = m_document->Edited().Value();
        m_floorView->SetCrosshair((ref.kind == PlacementKind::kExit ? value.exits : value.groups)[ref.index]);
      }
      ShowScenario();
      return moved;
    }
    case ViewKey::kDelete:
      if (m_document->RemoveSelected()) ShowScenario();
      return true;
    case ViewKey::kEdit:
      if (selected) EditPlacement(*selected);
      return true;
    case ViewKey::kMenu:
      if (!selected) {
        m_document->Select(PlacementHit(m_document->Edited().Value(), at.at, kHitPixels * at.unitsPerPixel, Mode()));
        ShowScenario();
      }
      ShowViewMenu(at.pixel);
      return true;
    case ViewKey::kEscape:
      if (!selected) return false;
      m_document->Select(std::nullopt);
      m_document->SetStatus(std::string());
      ShowScenario();
      return true;
  }
  return false;
}

void CEscapeDlg::EditPlacement(PlacementRef ref) {
  const Scenario& value = m_document->Edited().Value();
  const auto& points = ref.kind == PlacementKind::kExit ? value.exits : value.groups;
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= points.size()) return;
  m_document->Select(ref);
  ShowSelection();
  const std::optional<WorldPosition> typed = m_services.editPosition(this, PlacementName(ref), points[ref.index]);
  if (typed) m_document->Move(ref, *typed);
  ShowScenario();
}

void CEscapeDlg::ShowViewMenu(wxPoint pixel) {
  const std::optional<PlacementRef> selected = m_document->Selected();
  const Scenario& value = m_document->Edited().Value();
  wxMenu menu;
  menu.Append(kMenuRemove,
              selected ? ShownText("Remove " + PlacementName(*selected)) + "\tDel" : wxString("Remove\tDel"));
  menu.Append(kMenuEditPosition, "Edit position...\tF2");
  menu.Enable(kMenuRemove, selected.has_value());
  menu.Enable(kMenuEditPosition, selected.has_value());
  menu.AppendSeparator();
  menu.Append(kMenuClearGroups, "Clear groups");
  menu.Append(kMenuClearExits, "Clear exits");
  menu.Enable(kMenuClearGroups, !value.groups.empty());
  menu.Enable(kMenuClearExits, !value.exits.empty());
  menu.AppendSeparator();
  menu.Append(kMenuUndo, ShownText(m_document->UndoLabel()) + "\tCtrl+Z");
  menu.Append(kMenuRedo, ShownText(m_document->RedoLabel()) + "\tCtrl+Y");
  menu.Enable(kMenuUndo, m_document->Edited().CanUndo());
  menu.Enable(kMenuRedo, m_document->Edited().CanRedo());
  menu.Append(kMenuFit, "Fit the floor\tCtrl+0");
  menu.AppendSeparator();
  menu.Append(kMenuOpen, "Open scenario...\tCtrl+O");
  menu.Append(kMenuSave, "Save scenario\tCtrl+S");
  menu.Append(kMenuSaveAs, "Save scenario as...\tCtrl+Shift+S");
  const int chosen = m_services.chooseFromMenu(m_floorView, menu, pixel);
  // Only an item that was offered and enabled does anything.
  const wxMenuItem* item = chosen == wxID_NONE ? nullptr : menu.FindItem(chosen);
  if (item != nullptr && item->IsEnabled()) RunMenuItem(chosen);
}

void CEscapeDlg::ShowScenarioMenu() {
  wxMenu menu;
  menu.Append(kMenuNew, "New scenario\tCtrl+N");
  menu.Append(kMenuOpen, "Open scenario...\tCtrl+O");
  auto* recent = new wxMenu;
  const std::vector<std::string>& files = m_document->RecentFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    recent->Append(kMenuRecentFirst + static_cast<int>(i),
                   wxString::Format("&%d ", static_cast<int>(i + 1)) +
                       ShownText(paths::FileName(files[i]) + "  (" + paths::Parent(files[i]) + ")"));
  }
  if (files.empty()) {
    recent->Append(kMenuRecentFirst, "No recent files");
    recent->Enable(kMenuRecentFirst, false);
  }
  menu.AppendSubMenu(recent, "Open recent");
  menu.Append(kMenuSave, "Save scenario\tCtrl+S");
  menu.Append(kMenuSaveAs, "Save scenario as...\tCtrl+Shift+S");
  menu.AppendSeparator();
  menu.Append(kMenuUndo, ShownText(m_document->UndoLabel()) + "\tCtrl+Z");
  menu.Append(kMenuRedo, ShownText(m_document->RedoLabel()) + "\tCtrl+Y");
  menu.Enable(kMenuUndo, m_document->Edited().CanUndo());
  menu.Enable(kMenuRedo, m_document->Edited().CanRedo());
  wxWindow* button = FindWindow(kScenarioMenu);
  const int chosen = m_services.chooseFromMenu(button, menu, wxPoint(0, button->GetSize().y));
  const wxMenuItem* item = chosen == wxID_NONE ? nullptr : menu.FindItem(chosen);
  if (item != nullptr && item->IsEnabled()) RunMenuItem(chosen);
}

void CEscapeDlg::RunMenuItem(int id) {
  switch (id) {
    case kMenuRemove:
      if (m_document->RemoveSelected()) ShowScenario();
      break;
    case kMenuEditPosition:
      if (const std::optional<PlacementRef> selected = m_document->Selected()) EditPlacement(*selected);
      break;
    case kMenuClearGroups:
    case kMenuClearExits:
      if (m_document->Clear(id == kMenuClearGroups ? PlacementKind::kGroup : PlacementKind::kExit)) ShowScenario();
      break;
    case kMenuUndo:
      Undo();
      break;
    case kMenuRedo:
      Redo();
      break;
    case kMenuFit:
      m_floorView->FitFloor();
      break;
    case kMenuNew:
      NewScenario();
      break;
    case kMenuOpen:
      AskAndOpen();
      break;
    case kMenuSave:
      AskAndSave(false);
      break;
    case kMenuSaveAs:
      AskAndSave(true);
      break;
    default:
      if (id >= kMenuRecentFirst && id < kMenuRecentFirst + static_cast<int>(kMaxRecentFiles)) {
        OpenRecent(static_cast<std::size_t>(id - kMenuRecentFirst));
      }
      break;
  }
}

void CEscapeDlg::OnListSelection(wxDataViewEvent&) {
  if (m_fillingList) return;
  const int row = m_list->GetSelectedRow();
  const std::vector<PlacementRow> rows = m_document->Rows();
  m_document->Select(row >= 0 && static_cast<std::size_t>(row) < rows.size() ? std::optional(rows[row].ref)
                                                                             : std::nullopt);
  ShowSelection();
  ShowStatus();
}

void CEscapeDlg::OnListValue(wxDataViewEvent& event) {
  if (m_fillingList) return;
  const int row = m_list->ItemToRow(event.GetItem());
  const int column = event.GetColumn();
  const std::vector<PlacementRow> rows = m_document->Rows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || (column != kXColumn && column != kZColumn)) return;
  const wxString typed = m_list->GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column));
  // A cell left as it was shown changes nothing (it shows the value rounded).
  if (typed == Coordinate(column == kXColumn ? rows[row].at.x : rows[row].at.z)) return;
  const std::string text(typed.utf8_str());
  std::string reason;
  if (!m_document->SetCoordinate(rows[row].ref, column == kXColumn, text, &reason) && !reason.empty()) {
    m_document->SetStatus(rows[row].name + " " + reason);
  }
  // Shows the value the placement has, whether or not the text was taken.
  CallAfter([this] { ShowScenario(); });
}

bool CEscapeDlg::ListHasFocus() const {
  for (wxWindow* w = FindFocus(); w != nullptr; w = w->GetParent()) {
    if (w == m_list) return true;
  }
  return false;
}

void CEscapeDlg::Undo() {
  m_document->Undo();
  ApplyCounts();
  ShowFloor();
  ShowScenario();
}

void CEscapeDlg::Redo() {
  m_document->Redo();
  ApplyCounts();
  ShowFloor();
  ShowScenario();
}

// ---- files ----

bool CEscapeDlg::MayDiscard() {
  if (!m_document->Modified()) return true;
  switch (m_services.askSave(this, "Save changes to " + m_document->DisplayName() + "?")) {
    case SaveAnswer::kSave:
      return AskAndSave(false);
    case SaveAnswer::kDontSave:
      return true;
    case SaveAnswer::kCancel:
      break;
  }
  return false;
}

bool CEscapeDlg::SaveScenario(const std::string& path) {
  std::string error;
  bool readOnly = false;
  if (!m_document->Save(paths::Absolute(path, m_document->Place().folder), &error, &readOnly)) {
    m_services.showMessage(this, MessageKind::kError, error, std::string());
    // A read-only file is kept: the file chooser offers another name at once.
    return readOnly && AskAndSave(true);
  }
  ShowScenario();
  return true;
}

bool CEscapeDlg::AskAndSave(bool choosePath) {
  std::string path = m_document->Path();
  if (choosePath || path.empty()) {
    const std::string suggested =
        path.empty() ? paths::ResolveAgainst(m_document->Place().folder, "scenario.json") : path;
    const std::optional<std::string> chosen = m_services.chooseScenarioFile(this, true, suggested);
    if (!chosen || chosen->empty()) return false;
    path = *chosen;
  }
  return SaveScenario(path);
}

void CEscapeDlg::AskAndOpen() {
  if (!MayDiscard()) return;
  const std::string suggested = m_document->Path().empty()
                                    ? paths::ResolveAgainst(m_document->Place().folder, "scenario.json")
                                    : m_document->Path();
  const std::optional<std::string> chosen = m_services.chooseScenarioFile(this, false, suggested);
  if (!chosen || chosen->empty()) return;
  OpenScenario(*chosen);
}

void CEscapeDlg::OpenRecent(std::size_t index) {
  if (index >= m_document->RecentFiles().size() || !MayDiscard()) return;
  const std::string path = m_document->RecentFiles()[index];
  OpenScenario(path);
}

void CEscapeDlg::NewScenario() {
  if (!MayDiscard()) return;
  m_document->New();
  ApplyCounts();
  ShowAll();
}

bool CEscapeDlg::OpenScenario(const std::string& path, std::string* error) {
  std::string failure;
  // Everything is checked before anything on the screen changes.
  if (!m_document->Open(paths::Absolute(path, m_document->Place().folder), &failure)) {
    if (error != nullptr) *error = failure;
    m_services.showMessage(this, MessageKind::kError, failure, std::string());
    return false;
  }
  if (!m_document->UserFloorPath().empty()) {
    m_browse.directory = paths::Parent(m_document->UserFloorPath());
    m_browse.fileName = paths::FileName(m_document->UserFloorPath());
  }
  ApplyCounts();
  ShowAll();
  return true;
}

// ---- commands and leaving ----

void CEscapeDlg::OnCommand(Recording recording) {
  m_document->EndEdit();
  if (!m_document->CanRun()) {
    m_document->SetStatus(m_document->TemplatesProblem());
    ShowStatus();
    return;
  }
  if (!CheckBeforeWriting()) return;
  CommandOutcome outcome;
  {
    wxBusyCursor busy;
    outcome = m_document->Run(recording);
  }
  const UserMessage message = m_document->Explain(outcome);
  if (!message.text.empty()) Report(message, outcome.ProjectWritten() ? MessageKind::kWarning : MessageKind::kError);
  // A project that could not be written keeps the dialog open with everything the user set,
  // so the cause can be mended and the command pressed again.
  if (outcome.ProjectWritten()) EndWith(wxID_OK);
}

void CEscapeDlg::Report(const UserMessage& message, MessageKind kind) {
  m_services.showMessage(this, kind, message.text, message.details);
}

bool CEscapeDlg::CheckBeforeWriting() {
  const std::vector<std::string> warnings = m_document->Warnings();
  return warnings.empty() || m_services.confirm(this, WarningMessage(warnings));
}

void CEscapeDlg::OnCancelButton(wxCommandEvent&) {
  m_document->EndEdit();
  if (!MayDiscard()) return;
  EndWith(wxID_CANCEL);
}

void CEscapeDlg::EndWith(int result) {
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
    Hide();
  }
}

void CEscapeDlg::ShowHelp() {
  m_services.showMessage(this, MessageKind::kInformation, DialogHelpText(), std::string());
}

bool CEscapeDlg::AccessKey(int letter) {
  for (const dialog_template::Control& c : dialog_template::kControls) {
    if (AccessLetter(c.caption) != letter) continue;
    wxWindow* window = FindWindow(WindowId(c.id));
    if (window == nullptr) return false;
    switch (c.kind) {
      case Kind::kLabel:
      case Kind::kHeading:
        if (wxWindow* target = FindWindow(WindowId(c.target)); target != nullptr && target->IsEnabled()) {
          target->SetFocus();
        }
        return true;
      case Kind::kCheck: {
        auto* check = static_cast<wxCheckBox*>(window);
        if (!check->IsEnabled()) return true;
        check->SetFocus();
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(check->GetValue() ? 1 : 0);
        check->GetEventHandler()->ProcessEvent(event);
        return true;
      }
      case Kind::kRadioFirst:
      case Kind::kRadio: {
        auto* radio = static_cast<wxRadioButton*>(window);
        radio->SetFocus();
        if (!radio->GetValue()) {
          radio->SetValue(true);
          wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
          event.SetEventObject(radio);
          event.SetInt(1);
          radio->GetEventHandler()->ProcessEvent(event);
        }
        return true;
      }
      case Kind::kDefaultButton:
      case Kind::kButton:
      case Kind::kSmallButton: {
        if (!window->IsEnabled()) return true;
        window->SetFocus();
        wxCommandEvent event(wxEVT_BUTTON, window->GetId());
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        return true;
      }
      default:
        window->SetFocus();
        return true;
    }
  }
  // The mend offers' buttons have letters of their own, which the table leaves free.
  return m_mendBar != nullptr && m_mendBar->PressKey(letter);
}

void CEscapeDlg::OnCharHook(wxKeyEvent& event) {
  // Keys for the placements go to the view first while it has the focus.
  if (FindFocus() == m_floorView && m_floorView->HandleKey(event)) return;
  // A list cell being edited keeps its keys (Enter takes the value, Escape gives it up).
  if (m_listEditing) {
    event.Skip();
    return;
  }
  int key = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  // Ctrl+letter may come as its control character; Enter, Tab and Backspace are such characters too.
  if ((modifiers & wxMOD_CONTROL) != 0 && key >= 1 && key <= 26) key += 'A' - 1;
  if (key >= 'a' && key <= 'z') key += 'A' - 'a';
  const bool control = modifiers == wxMOD_CONTROL, controlShift = modifiers == (wxMOD_CONTROL | wxMOD_SHIFT);
  if (control && key == 'Z') {
    Undo();
  } else if ((control && key == 'Y') || (controlShift && key == 'Z')) {
    Redo();
  } else if (control && key == 'S') {
    AskAndSave(false);
  } else if (controlShift && key == 'S') {
    AskAndSave(true);
  } else if (control && key == 'O') {
    AskAndOpen();
  } else if (control && key == 'N') {
    NewScenario();
  } else if (control && (key == '0' || key == WXK_NUMPAD0)) {
    m_floorView->FitFloor();
  } else if (modifiers == wxMOD_NONE && key == WXK_F1) {
    ShowHelp();
  } else if (modifiers == wxMOD_ALT && key >= 'A' && key <= 'Z' && AccessKey(key)) {
    // done
  } else if (modifiers == wxMOD_NONE && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
    // Enter runs the default command wherever the focus is (the view and list cells aside); when no
    // project can be written the status line says why.
    OnCommand(Recording::kNone);
  } else if (modifiers == wxMOD_NONE && ListHasFocus() && (key == WXK_DELETE || key == WXK_NUMPAD_DELETE)) {
    if (m_document->RemoveSelected()) ShowScenario();
  } else if (modifiers == wxMOD_NONE && ListHasFocus() && key == WXK_F2) {
    if (const std::optional<PlacementRef> selected = m_document->Selected()) EditPlacement(*selected);
  } else {
    event.Skip();  // Escape and everything else as usual
  }
}

void CEscapeDlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!IsIconized()) return;  // the controls paint themselves
  const wxIcon icon = GetIcons().GetIcon(32);
  const wxSize client = GetClientSize();
  dc.DrawIcon(icon, (client.x - icon.GetWidth() + 1) / 2, (client.y - icon.GetHeight() + 1) / 2);
}

}  // namespace egressa
