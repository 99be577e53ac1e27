// The main dialog: builds its controls from the layout table, keeps the counts in range,
// switches the floor, and runs the scenario commands.
#include "EscapeDlg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "dialog/PositionDlg.h"
#include "dialog/UpDownArrows.h"
#include "dialog/UpDownControl.h"
#include "floorplan/FloorView.h"
#include "project/ProjectLayout.h"
#include "project/ProjectWriter.h"
#include "resources/AppIcon.h"
#include "resources/DialogTemplate.h"
#include "scenario/Checks.h"
#include "scenario/Picture.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"
#include "scenario/ScenarioLimits.h"
#include "scenario/SimulatorLauncher.h"
#include "scenario/Summary.h"

namespace egressa {

namespace {

namespace fs = std::filesystem;
using dialog_template::Kind;
using namespace dialog_template;  // the control identifiers

// The note about an unreadable floor sits under the floor path field (dialog units).
constexpr int kNoteX = 7, kNoteY = 134, kNoteWidth = 168, kNoteHeight = 11;
// Below the layout: the status line (world x, z under the cursor) under the view, and the
// summary line across the dialog; the margin the view keeps to the right edge (dialog units).
constexpr int kLineHeight = 9, kLineGap = 2, kMargin = 7;

int WindowId(ControlId templateId) {
  if (templateId == kCancel) return wxID_CANCEL;
  if (templateId == kUnreferenced) return wxID_ANY;
  return templateId;
}

std::string CurrentDirectory() {
  std::error_code error;
  fs::path cwd = fs::current_path(error);
  return error ? std::string() : cwd.string();
}

std::optional<std::string> ShowFileDialog(wxWindow* parent, const FloorFileRequest& request) {
  wxFileDialog dialog(parent, "Open", wxString::FromUTF8(request.directory),
                      wxString::FromUTF8(request.fileName), "XSI World Files (*.xsi)|*.xsi",
                      wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

void ShowMessageBox(wxWindow* parent, MessageKind kind, const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), dialog_template::kTitle,
               wxOK | (kind == MessageKind::kError ? wxICON_ERROR : wxICON_WARNING), parent);
}

bool AskGoOn(wxWindow* parent, const std::string& text) {
  wxMessageDialog dialog(parent, wxString::FromUTF8(text), dialog_template::kTitle,
                         wxYES_NO | wxYES_DEFAULT | wxICON_WARNING);
  dialog.SetYesNoLabels("Go on", "Go back");
  return dialog.ShowModal() == wxID_YES;
}

std::optional<std::string> ShowScenarioFileDialog(wxWindow* parent, bool save,
                                                  const std::string& suggested) {
  const fs::path path(suggested);
  wxFileDialog dialog(parent, save ? "Save scenario" : "Open scenario",
                      wxString::FromUTF8(path.parent_path().string()),
                      wxString::FromUTF8(path.filename().string()),
                      "Scenario files (*.json)|*.json|All files (*)|*",
                      save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::string chosen(dialog.GetPath().utf8_str());
  if (save && fs::path(chosen).extension().empty()) chosen += ".json";
  return chosen;
}

bool AskYesNo(wxWindow* parent, const std::string& question) {
  return wxMessageBox(wxString::FromUTF8(question), dialog_template::kTitle,
                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent) == wxYES;
}

std::optional<WorldPosition> AskPosition(wxWindow* parent, const std::string& what,
                                         WorldPosition position) {
  CPositionDlg dialog(parent, what, position);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.Position();
}

int PopUp(wxWindow* view, wxMenu& menu, wxPoint pixel) {
  return view->GetPopupMenuSelectionFromUser(menu, pixel);
}

// "Exit 1", "Group 12": placements are counted from 1 for people.
std::string Name(PlacementRef ref) {
  return (ref.kind == PlacementKind::kExit ? "Exit " : "Group ") + std::to_string(ref.index + 1);
}

std::string Shown(WorldPosition p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.z));
  return text;
}

CountField FieldOf(int editId) {
  if (editId == kPairsEdit) return CountField::kPairs;
  if (editId == kAdultsEdit) return CountField::kAdults;
  return CountField::kChildren;
}

}  // namespace

DialogServices DefaultDialogServices() {
  DialogServices services;
  services.chooseFloorFile = ShowFileDialog;
  services.showMessage = ShowMessageBox;
  services.confirm = AskGoOn;
  services.chooseScenarioFile = ShowScenarioFileDialog;
  services.askYesNo = AskYesNo;
  services.editPosition = AskPosition;
  services.chooseFromMenu = PopUp;
  return services;
}

wxBEGIN_EVENT_TABLE(CEscapeDlg, wxDialog)
  EVT_PAINT(CEscapeDlg::OnPaint)
  EVT_BUTTON(dialog_template::kRunBehavior, CEscapeDlg::OnRunBehavior)
  EVT_BUTTON(dialog_template::kCreateXSI, CEscapeDlg::OnCreateXSI)
  EVT_BUTTON(dialog_template::kCreateAVI, CEscapeDlg::OnCreateAVI)
  EVT_BUTTON(wxID_CANCEL, CEscapeDlg::OnCancelButton)
  EVT_TEXT(dialog_template::kPairsEdit, CEscapeDlg::OnPairsChanged)
  EVT_TEXT(dialog_template::kChildrenEdit, CEscapeDlg::OnChildrenChanged)
  EVT_TEXT(dialog_template::kAdultsEdit, CEscapeDlg::OnAdultsChanged)
  EVT_COMMAND(dialog_template::kPairsSpin, wxEVT_UPDOWN_DELTA, CEscapeDlg::OnPairsSpin)
  EVT_COMMAND(dialog_template::kAdultsSpin, wxEVT_UPDOWN_DELTA, CEscapeDlg::OnAdultsSpin)
  EVT_COMMAND(dialog_template::kChildrenSpin, wxEVT_UPDOWN_DELTA, CEscapeDlg::OnChildrenSpin)
  EVT_RADIOBUTTON(dialog_template::kBasic, CEscapeDlg::OnBasic)
  EVT_RADIOBUTTON(dialog_template::kUserSelected, CEscapeDlg::OnUserSelected)
  EVT_BUTTON(dialog_template::kBrowse, CEscapeDlg::OnBrowse)
wxEND_EVENT_TABLE()

CEscapeDlg::CEscapeDlg(wxWindow* parent, DialogServices services)
    : m_services(std::move(services)) {
  if (!m_services.chooseFloorFile) m_services.chooseFloorFile = ShowFileDialog;
  if (!m_services.showMessage) m_services.showMessage = ShowMessageBox;
  if (!m_services.confirm) m_services.confirm = AskGoOn;
  if (!m_services.chooseScenarioFile) m_services.chooseScenarioFile = ShowScenarioFileDialog;
  if (!m_services.askYesNo) m_services.askYesNo = AskYesNo;
  if (!m_services.editPosition) m_services.editPosition = AskPosition;
  if (!m_services.chooseFromMenu) m_services.chooseFromMenu = PopUp;
  if (!m_services.launcher) m_services.launcher = &SystemSimulatorLauncher();
  if (!m_services.fileSystem) m_services.fileSystem = &RealFileSystem();

  Create(parent, wxID_ANY, dialog_template::kTitle, wxPoint(0, 0), wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxDIALOG_NO_PARENT);
  SetIcons(MakeAppIcons());
  CreateControls();
  SetClientSize(m_clientSize);
  SetMinClientSize(m_clientSize);
  Move(0, 0);
  OnInitDialog();
  Bind(wxEVT_SIZE, &CEscapeDlg::OnSize, this);
  LayOutView();
}

CEscapeDlg::~CEscapeDlg() = default;

void CEscapeDlg::CreateControls() {
  // Dialog units are taken from the toolkit's default font, which gives the dialog a size
  // this platform's controls fit into. The controls then use the layout's own 8-point font
  // (its face, where missing, is substituted), so the captions fit their slots; the headings
  // use the default font in bold.
  std::vector<wxRect> rects;
  for (const dialog_template::Control& c : dialog_template::kControls) {
    rects.emplace_back(ConvertDialogToPixels(wxPoint(c.x, c.y)),
                       ConvertDialogToPixels(wxSize(c.width, c.height)));
  }
  const wxRect noteRect(ConvertDialogToPixels(wxPoint(kNoteX, kNoteY)),
                        ConvertDialogToPixels(wxSize(kNoteWidth, kNoteHeight)));
  // The layout's client area, made taller so that the status and summary lines fit under the
  // view where the layout puts it.
  m_lineHeight = ConvertDialogToPixels(wxSize(0, kLineHeight)).y;
  m_lineGap = ConvertDialogToPixels(wxSize(0, kLineGap)).y;
  m_margin = ConvertDialogToPixels(wxSize(kMargin, kMargin));
  m_clientSize =
      ConvertDialogToPixels(wxSize(dialog_template::kWidth, dialog_template::kHeight));
  for (size_t i = 0; i < rects.size(); ++i) {
    if (dialog_template::kControls[i].kind != Kind::kPlaceholder) continue;
    m_clientSize.y = std::max(m_clientSize.y, rects[i].GetBottom() + 1 + BelowView());
  }
  m_headingFont = GetFont().Bold();
  SetFont(wxFont(wxFontInfo(dialog_template::kFontPoints).FaceName(dialog_template::kFontFace)));

  size_t index = 0;
  for (const dialog_template::Control& c : dialog_template::kControls) {
    const wxRect& r = rects[index++];
    const wxPoint pos = r.GetPosition();
    wxSize size = r.GetSize();
    const int id = WindowId(c.id);
    const wxString caption = wxString::FromUTF8(c.caption);
    switch (c.kind) {
      case Kind::kLabel:
        // A caption wider than its slot in this face keeps its whole text.
        size.x = std::max(size.x, GetTextExtent(caption).x + 2);
        new wxStaticText(this, id, caption, pos, size, wxALIGN_LEFT | wxST_NO_AUTORESIZE);
        break;
      case Kind::kHeading: {
        auto* heading =
            new wxStaticText(this, id, caption, pos, size, wxALIGN_LEFT | wxST_NO_AUTORESIZE);
        heading->SetFont(m_headingFont);
        break;
      }
      case Kind::kPlaceholder: {
        auto* placeholder = new wxStaticText(this, id, wxEmptyString, pos, size,
                                             wxBORDER_SIMPLE | wxST_NO_AUTORESIZE);
        placeholder->Hide();
        break;
      }
      case Kind::kDefaultButton:
        (new wxButton(this, id, caption, pos, size))->SetDefault();
        break;
      case Kind::kButton:
        new wxButton(this, id, caption, pos, size, c.width < 20 ? wxBU_EXACTFIT : 0);
        break;
      case Kind::kRadioFirst:
        new wxRadioButton(this, id, caption, pos, size, wxRB_GROUP);
        break;
      case Kind::kRadio:
        new wxRadioButton(this, id, caption, pos, size);
        break;
      case Kind::kPathEdit:
        new wxTextCtrl(this, id, wxEmptyString, pos, size, wxTE_READONLY | wxBORDER_SUNKEN);
        break;
      case Kind::kCountEdit: {
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, pos, size, wxBORDER_SUNKEN,
                                    wxTextValidator(wxFILTER_DIGITS));
        // Up and Down step the count as the arrows beside it do.
        edit->Bind(wxEVT_KEY_DOWN, [this, id](wxKeyEvent& event) { OnCountKey(id, event); });
        break;
      }
      case Kind::kUpDown:
        CreateUpDownArrows(this, id, pos, size);
        break;
    }
  }
  m_floorNote = new wxStaticText(this, kFloorNote, wxEmptyString, noteRect.GetPosition(),
                                 noteRect.GetSize(),
                                 wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  m_floorNote->SetForegroundColour(wxColour(176, 0, 0));
  m_floorNote->Hide();
  m_statusLine = new wxStaticText(this, kStatusLine, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  m_summaryLine = new wxStaticText(this, kSummaryLine, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize,
                                   wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
}

void CEscapeDlg::OnInitDialog() {
  static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
  static_cast<wxRadioButton*>(FindWindow(kPlacePeople))->SetValue(true);
  const wxRect placeholder = FindWindow(kViewPlaceholder)->GetRect();
  for (int id : {kPairsEdit, kAdultsEdit, kChildrenEdit}) Edit(id)->SetValue("5");
  m_startDir = CurrentDirectory();
  m_floorPath = kDefaultFloorPath;
  Edit(kFloorPathEdit)->SetValue(wxString::FromUTF8(m_floorPath));

  m_viewOrigin = placeholder.GetPosition();
  m_floorView = new CFloorView(this, wxID_ANY, placeholder.GetPosition(), placeholder.GetSize());
  m_floorView->SetPlacingExits(
      [this] { return static_cast<wxRadioButton*>(FindWindow(kPlaceExits))->GetValue(); });
  ShowLoadReport();
  m_floorView->SetLoadListener([this](const CFloorView::LoadReport&) {
    ShowLoadReport();
    ShowScenario();
  });
  m_floorView->SetPlacingExits([this] {
    return static_cast<wxRadioButton*>(FindWindow(kPlaceExits))->GetValue();
  });
  m_floorView->SetLanding([this](ViewPoint p, bool exit) {
    const float extent = m_floorView->Extent();
    const WorldPosition w = exit ? ExitToWorld(p, extent) : GroupToWorld(p, extent);
    return WorldXZ{w.x, w.z};
  });
  m_floorView->SetPlacementListener([this] { ShowScenario(); });
  m_floorView->SetCursorListener(
      [this](const std::optional<WorldXZ>& at) { ShowCursor(at); });
  // Clicks, right clicks and double clicks on the view act on the editable scenario.
  m_floorView->SetPlacementHandler(
      [this](ViewPoint point, bool exitClick, wxPoint pixel) { PlaceAt(point, exitClick, pixel); });
  m_floorView->SetMenuHandler([this](wxPoint pixel) { ShowViewMenu(pixel); });
  m_floorView->SetDoubleClickHandler([this](wxPoint pixel) {
    if (const std::optional<PlacementRef> nearest = PlacementNear(pixel)) EditPlacement(*nearest);
  });
  Bind(wxEVT_CHAR_HOOK, &CEscapeDlg::OnCharHook, this);

  // The scenario as the dialog starts: the counts shown, nothing placed, nothing to undo.
  ScenarioFile start;
  start.pairs = start.adults = start.children = 5;
  m_scenario.Reset(start);
  ShowCursor(std::nullopt);
  SyncView();

  FindWindow(kRunBehavior)->SetFocus();
}

wxTextCtrl* CEscapeDlg::Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

// ---- counts ----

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
  const wxColour background =
      note.empty() ? wxNullColour : wxColour(255, 214, 214);
  if (edit->GetBackgroundColour() != background || !note.empty()) {
    edit->SetBackgroundColour(background);
    edit->SetToolTip(note.empty() ? wxString() : "Not a plain number: " + wxString::FromUTF8(note));
    edit->Refresh();
  }
  if (!m_applyingCounts && m_scenario.SetCount(FieldOf(editId), held)) ShowStatus("");
  ShowScenario();
}

const char* CEscapeDlg::CountName(int editId) {
  return editId == kPairsEdit ? "pairs" : editId == kAdultsEdit ? "adults" : "children";
}

void CEscapeDlg::OnCountKey(int editId, wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      CountStepped(editId, -1);
      return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      CountStepped(editId, 1);
      return;
    default:
      event.Skip();
  }
}

void CEscapeDlg::CountStepped(int editId, int delta) {
  wxTextCtrl* edit = Edit(editId);
  if (edit == nullptr || delta == 0) return;
  const int32_t value = ReadCount(std::string(edit->GetValue().utf8_str()));
  edit->SetValue(std::to_string(StepCount(value, delta)));
}

void CEscapeDlg::OnPairsChanged(wxCommandEvent&) { CountChanged(kPairsEdit); }
void CEscapeDlg::OnAdultsChanged(wxCommandEvent&) { CountChanged(kAdultsEdit); }
void CEscapeDlg::OnChildrenChanged(wxCommandEvent&) { CountChanged(kChildrenEdit); }
void CEscapeDlg::OnPairsSpin(wxCommandEvent& event) { CountStepped(kPairsEdit, event.GetInt()); }
void CEscapeDlg::OnAdultsSpin(wxCommandEvent& event) { CountStepped(kAdultsEdit, event.GetInt()); }
void CEscapeDlg::OnChildrenSpin(wxCommandEvent& event) {
  CountStepped(kChildrenEdit, event.GetInt());
}

// ---- floor choice ----

void CEscapeDlg::ShowFloor(const std::string& path) {
  if (m_floorView == nullptr) return;
  m_floorView->SetExtent(0.0f);
  m_floorView->SetFloorPath(path);
}

void CEscapeDlg::ShowLoadReport() {
  if (m_floorView == nullptr || m_floorNote == nullptr) return;
  const CFloorView::LoadReport& report = m_floorView->LastLoad();
  wxString note;
  if (report.fellBack) {
    note = "Chosen floor not readable; the default floor is shown: " +
           wxString::FromUTF8(report.reason);
  } else if (!report.hasOutline) {
    note = "No floor outline shown: " + wxString::FromUTF8(report.reason);
  } else if (!report.warnings.empty()) {
    std::string all;
    for (const std::string& w : report.warnings) all += (all.empty() ? "" : "; ") + w;
    note = "Floor shown, but " + wxString::FromUTF8(all);
  }
  m_floorNote->SetLabel(note);
  m_floorNote->SetToolTip(note);
  m_floorNote->Show(!note.empty());
}

void CEscapeDlg::OnBasic(wxCommandEvent&) {
  // The default floor's path is relative to the start directory, which a file dialog may
  // have left; a failure shows as the view's note.
  std::error_code ignored;
  if (!m_startDir.empty()) fs::current_path(m_startDir, ignored);
  ShowFloor(kDefaultFloorPath);
}

void CEscapeDlg::OnUserSelected(wxCommandEvent&) { ShowFloor(m_floorPath); }

void CEscapeDlg::OnBrowse(wxCommandEvent&) {
  const std::optional<std::string> chosen = m_services.chooseFloorFile(this, m_browse);
  if (!chosen || chosen->empty()) return;
  m_floorPath = *chosen;
  const fs::path path(m_floorPath);
  m_browse.directory = path.parent_path().string();
  m_browse.fileName = path.filename().string();
  Edit(kFloorPathEdit)->SetValue(wxString::FromUTF8(m_floorPath));
  static_cast<wxRadioButton*>(FindWindow(kUserSelected))->SetValue(true);
  ShowFloor(m_floorPath);
}

// ---- what the simulator will get ----

// The placements go as they are kept, in world units: a scenario opened from a file, or a
// position typed, reaches the project with exactly its numbers.
Scenario CEscapeDlg::CurrentScenario(Recording recording, std::optional<float> extent) const {
  return CommandScenario(m_scenario.Value(), recording, m_floorView->FloorPath(),
                         extent.value_or(m_floorView->Extent()), m_startDir);
}

void CEscapeDlg::ShowScenario() {
  if (m_floorView == nullptr || m_summaryLine == nullptr) return;
  const Scenario s = CurrentScenario(Recording::kNone);
  const ScenarioSummary summary =
      Summarize(s.pairs, s.adults, s.children, s.groupCount, s.exitCount);
  m_floorView->SetPicture(
      PictureOf(s.groups.data(), s.groupCount, s.exits.data(), s.exitCount, summary));
  std::string text = SummaryLine(summary);
  for (int id : {kPairsEdit, kAdultsEdit, kChildrenEdit}) {
    const std::string typed(Edit(id)->GetValue().utf8_str());
    const std::string note = CountNote(CountName(id), typed, ReadCount(typed));
    if (!note.empty()) text += "; " + note;
  }
  const wxString line = wxString::FromUTF8(text);
  m_summaryLine->SetLabel(line);
  m_summaryLine->SetToolTip(line);
}

void CEscapeDlg::ShowCursor(const std::optional<WorldXZ>& at) {
  if (m_statusLine == nullptr) return;
  // The last action on the scenario stays in sight after the cursor position.
  const wxString action = wxString::FromUTF8(m_lastAction);
  if (!at) {
    m_statusLine->SetLabel(action.empty() ? wxString("Wheel: zoom   Middle or right drag: pan   Home: fit   "
                                                     "Right click: menu")
                                          : action);
  } else {
    m_statusLine->SetLabel(wxString::Format("x %.1f, z %.1f", at->x, at->z) +
                           (action.empty() ? wxString() : "   " + action));
  }
  m_statusLine->SetToolTip(m_statusLine->GetLabel());
}

// ---- size ----

void CEscapeDlg::OnSize(wxSizeEvent& event) {
  LayOutView();
  event.Skip();
}

int CEscapeDlg::BelowView() const { return 2 * (m_lineHeight + m_lineGap) + m_margin.y / 2; }

void CEscapeDlg::LayOutView() {
  if (m_floorView == nullptr || m_statusLine == nullptr || m_summaryLine == nullptr) return;
  // The view keeps its top-left corner and takes the rest of the room, above the two lines.
  const wxSize client = GetClientSize();
  const int below = BelowView();
  const int width = std::max(client.x - m_margin.x - m_viewOrigin.x, 1);
  const int height = std::max(client.y - below - m_viewOrigin.y, 1);
  m_floorView->SetSize(m_viewOrigin.x, m_viewOrigin.y, width, height);
  const int statusY = m_viewOrigin.y + height + m_lineGap;
  m_statusLine->SetSize(m_viewOrigin.x, statusY, width, m_lineHeight);
  m_summaryLine->SetSize(m_margin.x, statusY + m_lineHeight + m_lineGap,
                         std::max(client.x - 2 * m_margin.x, 1), m_lineHeight);
}

// ---- commands ----

void CEscapeDlg::OnRunBehavior(wxCommandEvent&) { RunCommand(Recording::kNone); }
void CEscapeDlg::OnCreateXSI(wxCommandEvent&) { RunCommand(Recording::kXSI); }
void CEscapeDlg::OnCreateAVI(wxCommandEvent&) { RunCommand(Recording::kAVI); }

void CEscapeDlg::RunCommand(Recording recording) {
  if (!CheckBeforeWriting(CurrentScenario(recording))) return;
  // The floor is read again now: the file may have changed since it was chosen (saved again
  // from a modelling tool, say). Those bytes give the extent the camera is placed with and are
  // the bytes copied into the project.
  const std::string floorPath = m_floorView != nullptr ? m_floorView->FloorPath() : std::string();
  FloorLoad floor = LoadFloor(*m_services.fileSystem, floorPath, m_startDir);
  if (!floor.ok) {
    m_services.showMessage(this, MessageKind::kError,
                           "The floor plan can no longer be read, so nothing was written:\n\n" +
                               Describe(floor.failure));
    return;
  }
  Scenario scenario = CurrentScenario(recording, floor.read.ok ? std::optional<float>(floor.read.extent) : std::nullopt);
  scenario.floor = std::move(floor.content);
  CommandOutcome outcome;
  {
    wxBusyCursor busy;
    outcome = RunScenarioCommand(scenario, *m_services.fileSystem, *m_services.launcher);
  }
  if (!outcome.message.empty()) {
    m_services.showMessage(
        this, outcome.projectWritten ? MessageKind::kWarning : MessageKind::kError,
        outcome.message);
  }
  // A project that could not be written keeps the dialog open with everything the user set,
  // so the cause can be mended and the command pressed again.
  if (outcome.projectWritten) EndWith(wxID_OK);
}

bool CEscapeDlg::CheckBeforeWriting(const Scenario& scenario) {
  // Without the templates no complete project can be written: say so before anything is.
  const std::string missing = MissingTemplates(scenario.workDir, kTemplateFolder, TemplateNames());
  if (!missing.empty()) {
    m_services.showMessage(this, MessageKind::kError, missing);
    return false;
  }
  CheckInput input;
  input.outline = &m_floorView->Outline();
  input.groups = scenario.groups.data();
  input.groupCount = scenario.groupCount;
  input.exits = scenario.exits.data();
  input.exitCount = scenario.exitCount;
  input.summary = Summarize(scenario.pairs, scenario.adults, scenario.children,
                            scenario.groupCount, scenario.exitCount);
  input.userSelected = static_cast<wxRadioButton*>(FindWindow(kUserSelected))->GetValue();
  input.showingDefaultFloor = m_floorView->FloorPath() == kDefaultFloorPath;
  const std::vector<std::string> warnings = ScenarioWarnings(input);
  return warnings.empty() || m_services.confirm(this, WarningMessage(warnings));
}

void CEscapeDlg::OnCancelButton(wxCommandEvent&) {
  if (m_scenario.Modified() && !m_services.askYesNo(this, kDiscardQuestion)) return;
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

// ---- painting ----

void CEscapeDlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!IsIconized()) return;  // the controls paint themselves
  const wxIcon icon = GetIcons().GetIcon(32);
  const wxSize client = GetClientSize();
  dc.DrawIcon(icon, (client.x - icon.GetWidth() + 1) / 2, (client.y - icon.GetHeight() + 1) / 2);
}

// ---- the scenario: placements, undo, files ----

std::string CEscapeDlg::StatusText() const { return m_lastAction; }

void CEscapeDlg::ShowStatus(const std::string& text) {
  m_lastAction = text;
  ShowCursor(std::nullopt);
}

void CEscapeDlg::SyncView() {
  if (m_floorView == nullptr) return;
  const float extent = m_floorView->Extent();
  std::vector<ViewPoint> exits, groups;
  for (const WorldPosition& p : m_scenario.Value().exits) exits.push_back(ExitToView(p, extent));
  for (const WorldPosition& p : m_scenario.Value().groups) groups.push_back(GroupToView(p, extent));
  PlacementRings rings;
  rings.Assign(exits, groups);
  m_floorView->SetPlacements(rings);
  ShowScenario();
}

void CEscapeDlg::ApplyCounts() {
  m_applyingCounts = true;
  const std::pair<int, CountField> edits[] = {{kPairsEdit, CountField::kPairs},
                                              {kAdultsEdit, CountField::kAdults},
                                              {kChildrenEdit, CountField::kChildren}};
  for (const auto& [id, field] : edits) {
    wxTextCtrl* edit = Edit(id);
    const int32_t wanted = m_scenario.Count(field);
    if (ClampCount(ReadCount(std::string(edit->GetValue().utf8_str()))) != wanted) {
      edit->SetValue(std::to_string(wanted));
    }
  }
  m_applyingCounts = false;
}

// Placements are drawn at their world positions; the nearest is found where it is drawn.
std::optional<PlacementRef> CEscapeDlg::PlacementNear(wxPoint pixel, std::optional<bool> exits) const {
  if (m_floorView == nullptr) return std::nullopt;
  const ViewTransform& transform = m_floorView->Transform();
  auto pixels = [&transform](const std::vector<WorldPosition>& points) {
    std::vector<ClientPixel> out;
    for (const WorldPosition& p : points) {
      const PixelXY at = transform.ToPixel(WorldXZ{p.x, p.z});
      out.push_back({at.x, at.y});
    }
    return out;
  };
  const std::optional<RingSlot> slot =
      NearestPlacement(pixels(m_scenario.Value().exits), pixels(m_scenario.Value().groups),
                       ClientPixel{static_cast<double>(pixel.x), static_cast<double>(pixel.y)},
                       kPickPixels, exits);
  if (!slot) return std::nullopt;
  return PlacementRef{slot->exit ? PlacementKind::kExit : PlacementKind::kGroup, slot->index};
}

void CEscapeDlg::PlaceAt(ViewPoint point, bool exitClick, wxPoint pixel) {
  // A click on a placement of the kind being placed picks it rather than stacking another on it,
  // so a double click edits the placement instead of adding two.
  if (const std::optional<PlacementRef> nearest = PlacementNear(pixel, exitClick)) {
    const WorldPosition& at = (exitClick ? m_scenario.Value().exits : m_scenario.Value().groups)[nearest->index];
    ShowStatus(Name(*nearest) + " is at " + Shown(at) +
               ": double-click to type its position, right-click to remove it");
    return;
  }
  const float extent = m_floorView->Extent();
  const PlacementKind kind = exitClick ? PlacementKind::kExit : PlacementKind::kGroup;
  const WorldPosition world = exitClick ? ExitToWorld(point, extent) : GroupToWorld(point, extent);
  const EditableScenario::Placed placed = m_scenario.Place(kind, world);
  if (placed.replacedOldest) {
    ShowStatus(std::string(exitClick ? "All 2 exits placed: " : "All 40 groups placed: ") +
               Name(placed.at) + ", the oldest, moved to " + Shown(world));
  } else {
    ShowStatus(Name(placed.at) + " placed at " + Shown(world));
  }
  SyncView();
}

void CEscapeDlg::EditPlacement(PlacementRef ref) {
  const auto& points = ref.kind == PlacementKind::kExit ? m_scenario.Value().exits : m_scenario.Value().groups;
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= points.size()) return;
  const std::optional<WorldPosition> typed = m_services.editPosition(this, Name(ref), points[ref.index]);
  if (!typed || !m_scenario.Move(ref, *typed)) return;
  ShowStatus(Name(ref) + " moved to " + Shown(*typed));
  SyncView();
}

void CEscapeDlg::Undo() {
  ShowStatus(m_scenario.Undo() ? "Undone" : "Nothing to undo");
  ApplyCounts();
  SyncView();
}

void CEscapeDlg::Redo() {
  ShowStatus(m_scenario.Redo() ? "Redone" : "Nothing to redo");
  ApplyCounts();
  SyncView();
}

void CEscapeDlg::ShowViewMenu(wxPoint pixel) {
  const std::optional<PlacementRef> nearest = PlacementNear(pixel);
  wxMenu menu;
  menu.Append(kMenuRemove, nearest ? wxString::FromUTF8("Remove " + Name(*nearest)) : wxString("Remove"));
  menu.Append(kMenuEditPosition, "Edit position...");
  menu.Enable(kMenuRemove, nearest.has_value());
  menu.Enable(kMenuEditPosition, nearest.has_value());
  menu.AppendSeparator();
  menu.Append(kMenuClearGroups, "Clear groups");
  menu.Append(kMenuClearExits, "Clear exits");
  menu.Enable(kMenuClearGroups, !m_scenario.Value().groups.empty());
  menu.Enable(kMenuClearExits, !m_scenario.Value().exits.empty());
  menu.AppendSeparator();
  menu.Append(kMenuUndo, "Undo\tCtrl+Z");
  menu.Append(kMenuRedo, "Redo\tCtrl+Y");
  menu.Enable(kMenuUndo, m_scenario.CanUndo());
  menu.Enable(kMenuRedo, m_scenario.CanRedo());
  menu.AppendSeparator();
  menu.Append(kMenuOpen, "Open scenario...\tCtrl+O");
  menu.Append(kMenuSave, "Save scenario\tCtrl+S");
  menu.Append(kMenuSaveAs, "Save scenario as...");
  const int chosen = m_services.chooseFromMenu(m_floorView, menu, pixel);
  // Only an item that was offered and enabled does anything.
  const wxMenuItem* item = chosen == wxID_NONE ? nullptr : menu.FindItem(chosen);
  if (item != nullptr && item->IsEnabled()) RunMenuItem(chosen, nearest);
}

void CEscapeDlg::RunMenuItem(int id, std::optional<PlacementRef> nearest) {
  switch (id) {
    case kMenuRemove:
      if (nearest && m_scenario.Remove(*nearest)) {
        ShowStatus(Name(*nearest) + " removed");
        SyncView();
      }
      break;
    case kMenuEditPosition:
      if (nearest) EditPlacement(*nearest);
      break;
    case kMenuClearGroups:
    case kMenuClearExits: {
      const bool groups = id == kMenuClearGroups;
      if (m_scenario.Clear(groups ? PlacementKind::kGroup : PlacementKind::kExit)) {
        ShowStatus(groups ? "All groups removed" : "All exits removed");
        SyncView();
      }
      break;
    }
    case kMenuUndo:
      Undo();
      break;
    case kMenuRedo:
      Redo();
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
      break;
  }
}

void CEscapeDlg::OnCharHook(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (key >= 1 && key <= 26) key += 'A' - 1;  // a control character for Ctrl+letter
  if (key >= 'a' && key <= 'z') key += 'A' - 'a';
  const int modifiers = event.GetModifiers();
  if (modifiers == wxMOD_CONTROL && key == 'Z') {
    Undo();
  } else if ((modifiers == wxMOD_CONTROL && key == 'Y') ||
             (modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'Z')) {
    Redo();
  } else if (modifiers == wxMOD_CONTROL && key == 'S') {
    AskAndSave(false);
  } else if (modifiers == wxMOD_CONTROL && key == 'O') {
    AskAndOpen();
  } else {
    event.Skip();  // Escape and everything else as usual
  }
}

// The scenario as a file holds it: what was edited, with the floor that is shown (none when the
// default floor is shown, which egressa-batch takes from its work directory too).
ScenarioFile CEscapeDlg::ShownScenario() const {
  ScenarioFile value = m_scenario.Value();
  const std::string& floor = m_floorView->FloorPath();
  value.hasFloor = floor != kDefaultFloorPath;
  value.floor = value.hasFloor ? floor : std::string();
  return value;
}

bool CEscapeDlg::SaveScenario(const std::string& path) {
  const std::string error = SaveScenarioFile(path, ShownScenario());
  if (!error.empty()) {
    m_services.showMessage(this, MessageKind::kError, error);
    return false;
  }
  m_scenario.MarkSaved();
  m_scenarioPath = path;
  ShowStatus("Saved to " + path);
  return true;
}

void CEscapeDlg::AskAndSave(bool choosePath) {
  std::string path = m_scenarioPath;
  if (choosePath || path.empty()) {
    const std::string suggested =
        path.empty() ? (fs::path(m_startDir) / "scenario.json").string() : path;
    const std::optional<std::string> chosen = m_services.chooseScenarioFile(this, true, suggested);
    if (!chosen || chosen->empty()) return;
    path = *chosen;
  }
  SaveScenario(path);
}

void CEscapeDlg::AskAndOpen() {
  if (m_scenario.Modified() && !m_services.askYesNo(this, kDiscardQuestion)) return;
  const std::string suggested =
      m_scenarioPath.empty() ? (fs::path(m_startDir) / "scenario.json").string() : m_scenarioPath;
  const std::optional<std::string> chosen = m_services.chooseScenarioFile(this, false, suggested);
  if (!chosen || chosen->empty()) return;
  OpenScenario(*chosen);
}

bool CEscapeDlg::OpenScenario(const std::string& path, std::string* error) {
  // Everything is checked before anything on the screen changes.
  OpenedScenario opened = OpenScenarioFile(path, *m_services.fileSystem);
  if (!opened.ok) {
    if (error != nullptr) *error = opened.error;
    m_services.showMessage(this, MessageKind::kError, opened.error);
    return false;
  }
  if (opened.scenario.hasFloor) {
    m_floorPath = opened.scenario.floor;
    const fs::path floor(m_floorPath);
    m_browse.directory = floor.parent_path().string();
    m_browse.fileName = floor.filename().string();
    Edit(kFloorPathEdit)->SetValue(wxString::FromUTF8(m_floorPath));
    static_cast<wxRadioButton*>(FindWindow(kUserSelected))->SetValue(true);
    ShowFloor(m_floorPath);
  } else {
    static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
    std::error_code ignored;
    if (!m_startDir.empty()) fs::current_path(m_startDir, ignored);
    ShowFloor(kDefaultFloorPath);
  }
  m_scenario.Reset(std::move(opened.scenario));
  ApplyCounts();
  SyncView();
  m_scenarioPath = path;
  ShowStatus("Opened " + path);
  return true;
}

}  // namespace egressa
