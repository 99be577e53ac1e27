// The main dialog: turns events into calls on the scenario document and its action table, and
// shows what the document says.
#include "EscapeDlg.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "cad/DrawingFile.h"
#include "dialog/AccessKeys.h"
#include "dialog/CountFields.h"
#include "dialog/FloorMendBar.h"
#include "dialog/Legend.h"
#include "dialog/PlacementsList.h"
#include "dialog/ShownText.h"
#include "dialog/WrappingText.h"
#include "editing/WindowPlace.h"
#include "platform/Paths.h"
#include "resources/AppIcon.h"
#include "resources/DialogTemplate.h"
#include "scenario/Checks.h"
#include "scenario/Metres.h"

namespace egressa {

namespace {

using dialog_template::Kind;
using namespace dialog_template;  // the control identifiers

// Colours of the notes: what keeps something from happening, and what only warns.
const wxColour kProblemColour(176, 0, 0);
const wxColour kWarningColour(150, 84, 0);
const wxColour kRefusedBackground(255, 214, 214);

// The key that lists the checks, as the checks' line names it.
const char kChecksKey[] = "Ctrl+K";

}  // namespace

CEscapeDlg::CEscapeDlg(wxWindow* parent, WorkPlace place, DialogServices services)
    : m_services(CompleteServices(std::move(services))) {
  m_document = std::make_unique<ScenarioDocument>(std::move(place), m_services.openFileSystem, *m_services.launcher);
  if (!m_services.settingsFolder.empty()) m_document->UseSettingsFolder(m_services.settingsFolder);

  Create(parent, wxID_ANY, dialog_template::kTitle, wxPoint(0, 0), wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER | wxDIALOG_NO_PARENT);
  SetIcons(MakeAppIcons());
  CreateControls();
  LayOut();
  m_actions = MakeActions();
  m_actions.SetToolTips(*this, [this](int control) { return AccessLetterOf(control); });
  OpenWhereItWas();
  OnInitDialog();
}

void CEscapeDlg::OpenWhereItWas() {
  // Without a settings folder (a dialog made for a test) it keeps its layout's size at the corner.
  if (m_services.settingsFolder.empty()) {
    Move(0, 0);
    return;
  }
  std::vector<ScreenRect> screens;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect area = wxDisplay(i).GetClientArea();
    screens.push_back(ScreenRect{area.x, area.y, area.width, area.height});
  }
  // Never smaller than the layout's own size, where the screen has room for it.
  const wxSize least = GetSize();
  const std::optional<WindowPlace> kept = ReadWindowPlace(m_services.openFileSystem, m_services.settingsFolder);
  const WindowPlace place = OpenPlace(kept, screens, ScreenRect{0, 0, least.x, least.y});
  SetSize(place.rect.x, place.rect.y, place.rect.width, place.rect.height);
  if (place.maximised) Maximize(true);
}

void CEscapeDlg::KeepWhereItIs() {
  if (m_services.settingsFolder.empty() || IsIconized()) return;
  WindowPlace place;
  place.maximised = IsMaximized();
  const wxRect rect = place.maximised ? GetRect() : wxRect(GetPosition(), GetSize());
  place.rect = ScreenRect{rect.x, rect.y, rect.width, rect.height};
  // Not kept is no reason to stop: the dialog opens where it uses the screen next time.
  KeepWindowPlace(m_services.openFileSystem, m_services.settingsFolder, place);
}

CEscapeDlg::~CEscapeDlg() {
  // The list ends a cell edit still open as it goes, and says so to its handlers: it goes first,
  // while the dialog is still whole (the toolkit would destroy it after this body).
  delete m_list;
  m_list = nullptr;
}

wxDataViewListCtrl* CEscapeDlg::PlacementsList() const { return m_list; }

void CEscapeDlg::OnInitDialog() {
  static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
  static_cast<wxRadioButton*>(FindWindow(kPlacePeople))->SetValue(true);

  m_counts = std::make_unique<CCountFields>(
      *this, *m_document,
      CCountFields::Listener{
          [this] { ShowScenario(); }, [this] { ShowStatus(); },
          [this](int control) { return ShownText(m_actions.ToolTip(control, AccessLetterOf(control))); }});
  m_list->selected = [this] {
    ShowSelection();
    ShowStatus();
  };
  m_list->edited = [this] { ShowScenario(); };
  m_mendBar->onMended = [this](const std::string& copy, const std::string& status) {
    m_document->ChooseFloorFile(copy);
    m_document->SetStatus(status);
    ShowFloor();
    ShowScenario();
  };
  m_mendBar->onFailed = [this](const std::string& message) {
    m_services.showMessage(this, MessageKind::kError, message, std::string());
  };

  m_floorView->SetListener(this);
  m_floorView->SetPreviewKind(ScenePreview::Kind::kGroup);
  for (int id : {kPlacePeople, kPlaceExits}) {
    FindWindow(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
      m_floorView->SetPreviewKind(PlacingExits() ? ScenePreview::Kind::kExit : ScenePreview::Kind::kGroup);
      event.Skip();
    });
  }
  FindWindow(kShowWalks)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowWalks(); });
  // The walking limit as it is typed: one undo step until the field is left; text that is no limit is marked
  // and said on the status line, and changes nothing.
  wxTextCtrl* limit = Edit(kWalkLimitEdit);
  const wxColour plain = limit->GetBackgroundColour();
  limit->Bind(wxEVT_TEXT, [this, limit, plain](wxCommandEvent&) {
    std::string reason;
    const bool taken = m_document->SetWalkLimit(std::string(limit->GetValue().utf8_str()), &reason, true);
    limit->SetBackgroundColour(reason.empty() ? plain : kRefusedBackground);
    limit->Refresh();
    if (!reason.empty()) m_document->SetStatus(reason);
    if (taken || !reason.empty()) ShowScenario();
  });
  limit->Bind(wxEVT_KILL_FOCUS, [this, limit, plain](wxFocusEvent& event) {
    m_document->EndEdit();
    limit->ChangeValue(ShownText(m_document->WalkLimitText()));
    limit->SetBackgroundColour(plain);
    limit->Refresh();
    event.Skip();
  });
  FindWindow(kBasic)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
    m_document->ChooseBasic();
    ShowFloor();
    ShowScenario();
  });
  FindWindow(kUserSelected)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
    // Without a file chosen yet, "User Selected" asks for one; given up, "Basic" stays.
    if (m_document->UserFloorPath().empty()) {
      if (!BrowseFloor()) static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
      return;
    }
    m_document->ChooseUserSelected();
    ShowFloor();
    ShowScenario();
  });
  // Each button runs its action.
  for (const Action& action : m_actions.Actions()) {
    if (action.control == 0 || !action.run) continue;
    Bind(
        wxEVT_BUTTON, [this, id = action.id](wxCommandEvent&) { m_actions.Run(id); }, action.control);
  }
  Bind(wxEVT_CHAR_HOOK, &CEscapeDlg::OnCharHook, this);
  Bind(wxEVT_PAINT, &CEscapeDlg::OnPaint, this);
  // Templates put into the work folder while the dialog was in the background count at once.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    if (event.GetActive() && m_document->RecheckTemplates()) {
      m_document->ReloadFloor();
      ShowAll();
    }
    event.Skip();
  });

  // The scenario as the dialog starts: the starting counts, nothing placed, nothing to undo.
  m_counts->Show();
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
  m_floorView->SetUnitsPerMetre(m_document->UnitsPerMetre());
  m_floorView->SetFloor(floor.outline, floor.read.extent);
  // The floor is filled from its outline; the plan file's walls and obstacles beside it.
  m_floorView->SetFill(FloorFill{{}, floor.walls, floor.obstacles});
  m_floorView->SetLabels(floor.labels);
  std::vector<ExitDoor> openings;
  for (const PlanOpening& o : floor.openings) openings.push_back(ExitOfOpening(o));
  m_floorView->SetOpenings(std::move(openings));
  const bool user = m_document->Choice() == ScenarioDocument::FloorChoice::kUserSelected;
  static_cast<wxRadioButton*>(FindWindow(user ? kUserSelected : kBasic))->SetValue(true);
  // The field always shows the chosen file; before one is chosen, the default floor.
  Edit(kFloorPathEdit)->ChangeValue(ShownText(m_document->FloorFieldPath()));
  const ScenarioDocument::FloorNote note = m_document->Note();
  m_floorNote->SetForegroundColour(note.problem ? kProblemColour : kWarningColour);
  m_floorNote->SetText(ShownText(note.text));
  static_cast<CWrappingText*>(FindWindow(kFloorUnits))->SetText(ShownText(m_document->UnitsNote()));
  m_mendBar->ShowOffers(m_document->Resolve(floor.path), m_document->Offers());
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
  m_list->ShowRows();
  m_summaryLine->SetText(ShownText(SummaryLine(m_document->Summary()) + m_counts->SummaryNotes()));
  // The limit as the scenario holds it, unless it is being typed.
  if (FindFocus() != Edit(kWalkLimitEdit)) Edit(kWalkLimitEdit)->ChangeValue(ShownText(m_document->WalkLimitText()));
  ShowTitle();
  ShowStatus();
}

bool CEscapeDlg::ShowingWalks() const { return static_cast<wxCheckBox*>(FindWindow(kShowWalks))->GetValue(); }

void CEscapeDlg::ShowWalks() {
  ScenarioWalks& walks = m_document->Walks();
  m_walkLine->SetText(ShownText(walks.SummaryText()));
  m_checksLine->SetText(ShownText(walks.ChecksText(kChecksKey)));
  const double perMetre = walks.Walking().unitsPerMetre;
  const bool map = ShowingWalks() && walks.Walking().ok;
  const double top = map ? walks.MapTop() : 0.0;
  m_floorView->SetWalkMap(map ? walks.Map() : analysis::DistanceMap{}, top * perMetre);
  std::vector<WorldPosition> path;
  const std::optional<PlacementRef> selected = m_document->Selected();
  if (selected && selected->kind == PlacementKind::kGroup) path = walks.GroupPath(selected->index);
  std::vector<WorldPosition> marked;
  for (const CheckFinding& finding : walks.Findings()) {
    marked.insert(marked.end(), finding.places.begin(), finding.places.end());
  }
  m_floorView->SetWalkLines(map ? walks.LimitContour() : std::vector<WorldPosition>{}, std::move(path),
                            std::move(marked));
  m_legend->SetWalkScale(map && top > 0.0, top, m_document->Edited().Value().maxWalk);
  ShowCursor(m_cursor);
}

void CEscapeDlg::ShowChecks() {
  const std::vector<CheckFinding>& findings = m_document->Walks().Findings();
  std::string text;
  if (findings.empty()) {
    text = "No check speaks: every person can reach an exit, and nothing else the checks look for is amiss.";
  } else {
    text = "What the checks say now (the people and places they concern are marked in pink in the view):\n";
    for (const CheckFinding& f : findings) text += "\n- " + f.text;
  }
  m_services.showMessage(this, MessageKind::kInformation, text, std::string());
}

void CEscapeDlg::TakePlanExits() {
  const std::vector<PlanOpening>& openings = m_document->Floor().openings;
  std::vector<std::string> items;
  std::vector<std::size_t> ticked;
  const std::vector<ExitDoor>& exits = m_document->Edited().Value().exits;
  for (std::size_t i = 0; i < openings.size(); ++i) {
    items.push_back(m_document->OpeningWords(i));
    // The openings the exits stand in now come ticked.
    const ExitDoor door = ExitOfOpening(openings[i]);
    const auto same = [&door](const ExitDoor& e) {
      return e.x == door.x && e.z == door.z && e.width == door.width && e.direction == door.direction;
    };
    if (std::any_of(exits.begin(), exits.end(), same)) ticked.push_back(i);
  }
  const std::optional<std::vector<std::size_t>> chosen = m_services.chooseOpenings(this, items, ticked);
  if (!chosen) return;
  std::string reason;
  if (!m_document->TakePlanExits(*chosen, &reason)) {
    m_document->SetStatus(reason);
    ShowStatus();
    return;
  }
  ShowScenario();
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
  m_cursor = at;
  if (!at) {
    m_cursorLine->SetLabel(wxString());
    return;
  }
  const std::string walk = m_document->Walks().WalkText(*at);
  // In metres, to the centimetre, as every position a person reads.
  const double perMetre = m_document->UnitsPerMetre();
  m_cursorLine->SetLabel(wxString::Format("x %.2f, z %.2f m", ToMetres(at->x, perMetre), ToMetres(at->z, perMetre)) +
                         (walk.empty() ? wxString() : ", " + ShownText(walk)));
}

void CEscapeDlg::ShowSelection() {
  const std::optional<PlacementRef> selected = m_document->Selected();
  m_floorView->SetSelection(selected && selected->kind == PlacementKind::kExit, selected ? selected->index : -1);
  if (m_list != nullptr) m_list->ShowSelection();
  ShowWalks();
}

// ---- the floor and the work folder ----

bool CEscapeDlg::BrowseFloor() {
  const std::optional<std::string> chosen = m_services.chooseFloorFile(this, m_document->BrowseStart());
  if (!chosen || chosen->empty()) return false;
  std::string path = m_document->Resolve(*chosen);
  const std::string drawing = cad::IsDrawingPath(path) ? path : std::string();
  if (!drawing.empty()) {
    // A drawing becomes a floor file first; the scenario names the floor file.
    const std::optional<std::string> floor = m_services.importDrawing(this, drawing);
    if (!floor || floor->empty()) return false;
    path = *floor;
  }
  m_document->ChooseBrowsedFloor(path, drawing);
  ShowFloor();
  ShowScenario();
  return true;
}

void CEscapeDlg::ChooseWorkFolder() {
  const std::optional<std::string> chosen = m_services.chooseFolder(this, m_document->Place().folder);
  if (!chosen || chosen->empty()) return;
  if (const Failure failed = m_document->ChangeWorkFolder(*chosen, m_services.programFolder)) {
    m_services.showMessage(this, MessageKind::kError, Describe(failed), std::string());
    return;
  }
  ShowAll();
}

// ---- placements ----

namespace {

SnapAsk SnapOf(const ViewClick& click) {
  SnapAsk snap;
  snap.gridSpacing = click.gridSpacing;
  snap.free = click.free;
  return snap;
}

}  // namespace

void CEscapeDlg::OnViewClick(const ViewClick& click) {
  m_document->Click(Mode(), click.at, click.unitsPerPixel, SnapOf(click));
  ShowScenario();
}

void CEscapeDlg::OnViewPreview(const ViewClick& at, ScenePreview* preview) {
  // Over a placement a click selects it: the preview stays at the pointer.
  if (m_document->HitAt(Mode(), at.at, at.unitsPerPixel)) return;
  const Snapped snapped = m_document->SnapAt(Mode(), at.at, at.unitsPerPixel, SnapOf(at));
  preview->at = snapped.at;
  preview->exitWidth = snapped.door.width;
  preview->exitDirection = snapped.door.direction;
  preview->snapped = snapped.kind != SnapKind::kFree;
}

bool CEscapeDlg::OnViewWheel(double notches, bool control, bool shift) {
  const std::optional<PlacementRef> selected = m_document->Selected();
  if (!selected || selected->kind != PlacementKind::kExit) return false;
  const bool changed = control ? m_document->TurnSelected(kTurnStep * notches)
                               : shift && m_document->WidenSelected(kWidenStep * notches);
  if (changed) ShowScenario();
  return changed;
}

bool CEscapeDlg::OnViewDragStart(const ViewClick& press) {
  return m_document->BeginDragAt(Mode(), press.at, press.unitsPerPixel);
}

void CEscapeDlg::OnViewDrag(const ViewClick& at) {
  m_document->DragTo(at.at, at.unitsPerPixel, SnapOf(at));
  ShowScenario();
}

void CEscapeDlg::OnViewDragEnd(const ViewClick&, bool cancelled) {
  m_document->EndDrag(cancelled);
  ShowScenario();
}

void CEscapeDlg::OnViewMenu(const ViewClick& click) {
  // A right click selects what it is on, so the menu acts on it.
  m_document->SelectAt(Mode(), click.at, click.unitsPerPixel);
  ShowScenario();
  ShowViewMenu(click.pixel);
}

void CEscapeDlg::OnViewDoubleClick(const ViewClick& click) {
  if (const std::optional<PlacementRef> hit = m_document->HitAt(Mode(), click.at, click.unitsPerPixel)) {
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
      m_document->PlaceSnapped(Mode(), m_document->SnapAt(Mode(), at.at, at.unitsPerPixel, SnapOf(at)));
      ShowScenario();
      return true;
    case ViewKey::kNext:
    case ViewKey::kPrevious: {
      const bool moved = m_document->SelectNext(key == ViewKey::kNext);
      if (moved) m_floorView->SetCrosshair(*m_document->PositionOf(*m_document->Selected()));
      ShowScenario();
      return moved;
    }
    case ViewKey::kDelete:
      RemoveSelected();
      return true;
    case ViewKey::kEdit:
      EditSelected();
      return true;
    case ViewKey::kMenu:
      if (!selected) {
        m_document->SelectAt(Mode(), at.at, at.unitsPerPixel);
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
  const std::optional<PlacementEdit> now = m_document->EditOf(ref);
  if (!now) return;
  m_document->Select(ref);
  ShowSelection();
  const std::optional<ExitDoor> typed = m_services.editPosition(this, PlacementName(ref), *now);
  if (typed) m_document->ApplyEdit(ref, *typed);
  ShowScenario();
}

void CEscapeDlg::RemoveSelected() {
  if (m_document->RemoveSelected()) ShowScenario();
}

void CEscapeDlg::EditSelected() {
  if (const std::optional<PlacementRef> selected = m_document->Selected()) EditPlacement(*selected);
}

void CEscapeDlg::Undo() {
  m_document->Undo();
  m_counts->Show();
  ShowFloor();
  ShowScenario();
}

void CEscapeDlg::Redo() {
  m_document->Redo();
  m_counts->Show();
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
  if (const Failure failed = m_document->Save(path)) {
    m_services.showMessage(this, MessageKind::kError, Describe(failed), std::string());
    // A read-only file is kept: the file chooser offers another name at once.
    return failed.code == FailureCode::kReadOnly && AskAndSave(true);
  }
  ShowScenario();
  return true;
}

bool CEscapeDlg::ExportSheet(const std::string& path) {
  std::string error;
  wxBusyCursor busy;
  if (!m_document->ExportSheet(path, &error)) {
    m_services.showMessage(this, MessageKind::kError, error, std::string());
    return false;
  }
  ShowStatus();
  return true;
}

bool CEscapeDlg::AskAndSave(bool choosePath) {
  std::string path = m_document->Path();
  if (choosePath || path.empty()) {
    const std::optional<std::string> chosen =
        m_services.chooseScenarioFile(this, true, m_document->SuggestedScenarioPath());
    if (!chosen || chosen->empty()) return false;
    path = *chosen;
  }
  return SaveScenario(path);
}

void CEscapeDlg::AskAndOpen() {
  if (!MayDiscard()) return;
  const std::optional<std::string> chosen =
      m_services.chooseScenarioFile(this, false, m_document->SuggestedScenarioPath());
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
  m_counts->Show();
  ShowAll();
}

Failure CEscapeDlg::OpenScenario(const std::string& path) {
  // Everything is checked before anything on the screen changes.
  if (Failure failed = m_document->Open(path)) {
    m_services.showMessage(this, MessageKind::kError, Describe(failed), std::string());
    return failed;
  }
  m_counts->Show();
  ShowAll();
  return Failure{};
}

// ---- commands and leaving ----

void CEscapeDlg::OnCommand(Recording recording) {
  m_document->EndEdit();
  if (!m_document->CanRun()) {
    m_document->SetStatus(m_document->TemplatesProblem());
    ShowStatus();
    return;
  }
  // Another scenario's project is never replaced without asking.
  if (const std::string question = m_document->ReplaceQuestion();
      !question.empty() && !m_services.confirm(this, question)) {
    return;
  }
  CommandOutcome outcome;
  {
    wxBusyCursor busy;
    // The checks speak about the floor the command read, the one it writes: asked once, before anything is
    // written; going back writes nothing and says nothing.
    outcome = m_document->Run(recording, [this](const std::vector<std::string>& warnings) {
      // The question is no wait: the ordinary cursor while it is asked.
      wxEndBusyCursor();
      const bool goOn = m_services.confirm(this, WarningMessage(warnings));
      wxBeginBusyCursor();
      return goOn;
    });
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

void CEscapeDlg::Leave() {
  m_document->EndEdit();
  if (!MayDiscard()) return;
  EndWith(wxID_CANCEL);
}

void CEscapeDlg::EndWith(int result) {
  KeepWhereItIs();
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
    Hide();
  }
}

void CEscapeDlg::ShowHelp() { m_services.showMessage(this, MessageKind::kInformation, HelpText(), std::string()); }

int CEscapeDlg::AccessLetterOf(int control) const {
  for (const dialog_template::Control& c : dialog_template::kControls) {
    if (WindowId(c.id) == control || ((c.kind == Kind::kLabel || c.kind == Kind::kHeading) &&
                                      c.target != kUnreferenced && WindowId(c.target) == control)) {
      if (const int letter = AccessLetter(ShownText(c.caption))) return letter;
    }
  }
  return 0;
}

wxWindow* CEscapeDlg::AccessTargetOf(wxWindow* label) const {
  for (const dialog_template::Control& c : dialog_template::kControls) {
    if (c.id == label->GetId() && c.target != kUnreferenced) return FindWindow(WindowId(c.target));
  }
  return nullptr;
}

void CEscapeDlg::OnCharHook(wxKeyEvent& event) {
  // Keys for the placements go to the view first while it has the focus.
  if (FindFocus() == m_floorView && m_floorView->HandleKey(event)) return;
  // A list cell being edited keeps its keys (Enter takes the value, Escape gives it up).
  if (m_list->Editing()) {
    event.Skip();
    return;
  }
  const KeyChord chord = ChordOf(event);
  // Alt and a letter: the control that has it, the mend offers' buttons among them.
  if (chord.modifiers == wxMOD_ALT && chord.key >= 'A' && chord.key <= 'Z' &&
      PressAccessKey(*this, chord.key, [this](wxWindow* label) { return AccessTargetOf(label); })) {
    return;
  }
  // A command's key runs it whether or not it can act now: it says why not (the menus offer only
  // what can act).
  if (const Action* action = m_actions.ForKey(chord, m_list->HasFocusWithin() || FindFocus() == m_floorView)) {
    action->run();
    return;
  }
  event.Skip();
}

void CEscapeDlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!IsIconized()) return;  // the controls paint themselves
  const wxIcon icon = GetIcons().GetIcon(32);
  const wxSize client = GetClientSize();
  dc.DrawIcon(icon, (client.x - icon.GetWidth() + 1) / 2, (client.y - icon.GetHeight() + 1) / 2);
}

}  // namespace egressa
