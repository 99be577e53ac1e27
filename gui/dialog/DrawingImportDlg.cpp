// The import page's window: builds its controls, turns their events into calls on the page's model, runs the
// imports on the runner's thread and shows what the model says.
#include "DrawingImportDlg.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialog/AccessKeys.h"
#include "dialog/Actions.h"
#include "dialog/Legend.h"
#include "dialog/ShownText.h"
#include "dialog/WrappingText.h"
#include "editing/DrawingChoices.h"
#include "editing/ImportRunner.h"
#include "floorview/FloorView.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

// On Windows the toolkit's headers bring in <windows.h>, whose CreateDirectory is a macro for
// CreateDirectoryW: the file system's own member must keep its name here.
#ifdef CreateDirectory
#undef CreateDirectory
#endif

namespace egressa {

namespace {

// Set by ShowText on the whole report after a failed save, and while the page finds no floor or
// holds a bad option.
const wxColour kProblemColour(176, 0, 0);

wxString UnitLabel(const cad::DrawingUnit& unit) {
  return ShownText(std::string(unit.words) + " (" + std::string(unit.name) + ")");
}

// CreateControls measures this text for every known unit before the drawing's own is known;
// ShowLayers then writes the real one into the chooser's first entry. Longer wording here
// therefore widens the chooser by itself.
wxString OwnUnitLabel(const cad::DrawingUnit& unit) { return "The drawing's own: " + UnitLabel(unit); }

constexpr char kNoOwnUnit[] = "None given by the drawing: choose one";

// The same words fill the role chooser and the list's Role column. kIgnored leaves the switch for
// the shared return at the end, so a value outside the enumeration also gets a label.
const char* RoleLabel(cad::LayerRole role) {
  switch (role) {
    case cad::LayerRole::kFloor:
      return "Floor";
    case cad::LayerRole::kWalls:
      return "Walls";
    case cad::LayerRole::kDoors:
      return "Doors";
    case cad::LayerRole::kObstacles:
      return "Obstacles";
    case cad::LayerRole::kIgnored:
      break;
  }
  return "Ignored";
}

}  // namespace

// Splits `suggested` into the folder the dialog starts in and the name it offers. The path comes
// back as UTF-8, the form in which this module keeps its strings.
std::optional<std::string> ChooseFloorFileToSave(wxWindow* parent, const std::string& suggested) {
  wxFileDialog dialog(parent, "Save the floor file", ToolkitPath(paths::Parent(suggested)),
                      ToolkitPath(paths::FileName(suggested)), "XSI World Files (*.xsi)|*.xsi",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

// Runs in three steps: open the drawing's folder and read the drawing, hand over any choices
// remembered for it, then show the window. A failure in the first step ends the import before a
// window exists, so it goes to `showError` instead of the page's report.
std::optional<std::string> ImportDrawingWithPage(wxWindow* parent, const std::string& drawing,
                                                 const DrawingImportServices& services,
                                                 const std::function<void(const std::string& error)>& showError) {
  // The window fills in its own empty services, but the opener is needed here before there is a
  // window.
  const FileSystemOpener open = services.openFileSystem ? services.openFileSystem : FileSystemOpener(OpenFileSystem);
  std::unique_ptr<FileSystem> folder;
  std::unique_ptr<cad::DrawingImportPage> page;
  Failure failed;
  // An error code tests true when something went wrong, so this branch is the failure. Both ways
  // to fail end in the one `failed`, which is reported once below.
  if (std::error_code error = open(paths::Parent(drawing), &folder)) {
    failed = Failure{"open the folder of", drawing, error, {}};
  } else {
    failed = cad::DrawingImportPage::Open(*folder, drawing, &page);
  }
  if (failed) {
    showError("The drawing cannot be imported: " + Describe(failed) + ". Nothing was changed.");
    return std::nullopt;
  }
  // Remembered choices are a convenience: with no settings folder, one that does not open, or
  // nothing kept for this drawing, the page simply starts with its defaults and nobody is told.
  if (!services.settingsFolder.empty()) {
    std::unique_ptr<FileSystem> settings;
    if (!open(services.settingsFolder, &settings)) {
      // The drawing's absolute path is the key. SaveFloor builds its key in the same way, and the
      // two must stay alike or choices saved there are no longer found here.
      if (std::optional<cad::ImportOptions> remembered =
              cad::RememberedChoices(*settings, paths::Absolute(drawing, paths::Parent(drawing)))) {
        // Must come before the page is moved into the window, whose constructor requests the first
        // import. The result handler there imports again if these choices change what is wanted.
        page->UseRemembered(*remembered);
      }
    }
  }
  CDrawingImportDlg dialog(parent, std::move(page), services);
  // FloorFile() refers to a member of `dialog`, but the return type holds a string of its own, so
  // the path is copied before the window is destroyed.
  if (dialog.ShowModal() != wxID_OK || dialog.FloorFile().empty()) return std::nullopt;
  return dialog.FloorFile();
}

// The title can still read `page` because the base class is initialised before m_page takes the
// pointer over. In the body the order matters: services first, then the controls, then the runner,
// whose results are shown in those controls, and at the end the first request.
CDrawingImportDlg::CDrawingImportDlg(wxWindow* parent, std::unique_ptr<cad::DrawingImportPage> page,
                                     DrawingImportServices services)
    : wxDialog(parent, wxID_ANY, ShownText("Import drawing - " + paths::FileName(page->DrawingPath())),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_page(std::move(page)),
      m_services(std::move(services)) {
  // Filled in once here, so SaveFloor can call both without testing them.
  if (!m_services.chooseFloorFile) m_services.chooseFloorFile = ChooseFloorFileToSave;
  if (!m_services.openFileSystem) m_services.openFileSystem = OpenFileSystem;
  CreateControls();

  // With the window as owner, the timer's ticks arrive as the wxEVT_TIMER bound below, on the
  // window's own thread; each tick asks for one import.
  m_settle.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RequestImport(); });
  Bind(wxEVT_CHAR_HOOK, &CDrawingImportDlg::OnCharHook, this);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SaveFloor(); }, wxID_OK);
  // Results come on the runner's thread and are taken on the window's, in the order they were made.
  m_runner =
      std::make_unique<cad::ImportRunner>(m_page->Bytes(), [this](std::uint64_t generation, cad::ImportResult result) {
        // CallAfter keeps a copy of the lambda it is given. Holding the result by shared pointer
        // lets such copies share it, however large it is, until the window's thread moves it into
        // the page.
        auto shared = std::make_shared<cad::ImportResult>(std::move(result));
        CallAfter([this, generation, shared] {
          // Noted before Accept, which can make the layers known even when it turns the result
          // down. If an option is changed during the first import, that result is dropped, yet the
          // list must still fill so that roles can be chosen.
          const bool hadLayers = m_page->FirstResultTaken();
          const bool taken = m_page->Accept(generation, std::move(*shared));
          if (!hadLayers && m_page->FirstResultTaken()) ShowLayers();
          if (taken) {
            ShowResult();
            ShowLayers();
            // Choices remembered for the drawing are taken once its layers are known: import with them.
            if (m_page->State() == cad::PageState::kImporting) OptionsChanged();
          }
        });
      });
  // Shows the importing state and sets the Save button before any result exists. The first request
  // then goes out at once, with no settling time, since nobody has typed anything yet.
  ShowText();
  RequestImport();
}

CDrawingImportDlg::~CDrawingImportDlg() {
  // Stopped before the runner goes, because a tick leads to RequestImport, which uses m_runner.
  m_settle.Stop();
  m_runner.reset();  // no result arrives once the window starts going
}

// Builds the controls in reading order, lays them out, and binds their events last, so that
// setting the starting values cannot reach a handler and start an import.
void CDrawingImportDlg::CreateControls() {
  const int gap = FromDIP(6), margin = FromDIP(10);
  auto label = [this](const char* caption) { return new wxStaticText(this, wxID_ANY, caption); };

  // Its text comes once the layout has given it a width (below), so it wraps at that width.
  auto* intro = new CWrappingText(this, wxID_ANY, 2, false);

  wxStaticText* layersLabel = label("&Layers");
  // Single selection, because ShowRole and OnRoleChosen work on the one selected row.
  m_layers = new wxListCtrl(this, kLayers, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
  m_layers->SetMinSize(FromDIP(wxSize(300, 200)));
  m_layers->AppendColumn("Layer");
  m_layers->AppendColumn("Role");
  m_layers->AppendColumn("Read on it");
  wxStaticText* roleLabel = label("R&ole of the layer:");
  m_role = new wxChoice(this, kRole);
  // Appended in the order of kRoles, so a position in the chooser is also an index into kRoles.
  // ShowRole and OnRoleChosen both depend on this.
  for (cad::LayerRole role : kRoles) m_role->Append(RoleLabel(role));
  auto* rolesHint =
      new wxStaticText(this, wxID_ANY, "Until you choose a role, each layer has the one its name suggests.");
  rolesHint->SetFont(rolesHint->GetFont().Smaller());

  wxStaticText* unitLabel = label("&Unit of the drawing:");
  m_unit = new wxChoice(this, kUnit);
  // Entry 0 stands for the drawing's own unit, which pushes the known units down by one: entry 1
  // is KnownUnits()[0]. The wxEVT_CHOICE handler below takes the one off again.
  m_unit->Append("The drawing's own");
  for (const cad::DrawingUnit& unit : cad::KnownUnits()) m_unit->Append(UnitLabel(unit));
  m_unit->SetSelection(0);
  // Wide enough for what the first entry will say once the drawing's own unit is known.
  int widest = 0;
  for (const cad::DrawingUnit& unit : cad::KnownUnits()) {
    widest = std::max(widest, GetTextExtent(OwnUnitLabel(unit)).x);
  }
  widest = std::max(widest, GetTextExtent(kNoOwnUnit).x);
  // The measured text is in pixels already, so only the added room is scaled for the display.
  m_unit->SetMinSize(wxSize(widest + FromDIP(48), -1));
  wxStaticText* perMetreLabel = label("&World units per metre:");
  // The number fields start with the defaults even when other numbers are remembered for the
  // drawing; ShowLayers corrects them once a result has come.
  m_unitsPerMetre = new wxTextCtrl(this, kUnitsPerMetre, ShownText(text::MessageNumber(cad::kDefaultUnitsPerMetre)));
  wxStaticText* joinLabel = label("&Join ends within (mm):");
  m_joinTolerance = new wxTextCtrl(this, kJoinTolerance, ShownText(text::MessageNumber(cad::kDefaultJoinMillimetres)));
  wxStaticText* wallLabel = label("Wall t&hickness (mm):");
  m_wallThickness =
      new wxTextCtrl(this, kWallThickness, ShownText(text::MessageNumber(cad::kDefaultWallThicknessMillimetres)));
  wxStaticText* doorLabel = label("&Door width (mm):");
  m_doorWidth = new wxTextCtrl(this, kDoorWidth, ShownText(text::MessageNumber(cad::kDefaultDoorWidthMillimetres)));
  m_centre = new wxCheckBox(this, kCentre, "C&entre the floor on the origin");
  m_centre->SetValue(m_page->Options().centre);

  wxStaticText* previewLabel = label("Pre&view");
  m_preview = new CFloorView(this, kPreview);
  m_preview->SetMinSize(FromDIP(wxSize(380, 280)));
  m_preview->SetPreviewKind(ScenePreview::Kind::kNone);
  ScenePicture nothing;
  nothing.showExits = false;  // the floor alone: no scenario is placed on it yet
  m_preview->SetPicture(nothing);
  wxStaticText* reportLabel = label("&Report");
  m_report =
      new wxTextCtrl(this, kReport, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
  m_report->SetMinSize(wxSize(-1, GetCharHeight() * 10));

  // With wxID_OK this button would normally close the dialog. The constructor binds its click to
  // SaveFloor and does not pass the event on, so the page stays open when the save is cancelled or
  // fails. ShowText also finds the button by this id.
  auto* save = new wxButton(this, wxID_OK, "&Save Floor...");
  save->SetDefault();
  auto* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");

  m_layers->SetToolTip(
      "Every layer of the drawing, with its role and what was read on it; choose a layer and its role below. "
      "Layers that are off or frozen are not read unless you give them a role.");
  m_role->SetToolTip(
      "Floor: its outlines and lines enclose the walkable area. Walls: wall material, however drawn. Doors: "
      "they close the openings they sit in. Obstacles: their closed outlines are cut out. Ignored: not read.");
  m_wallThickness->SetToolTip("How thick a wall drawn as one line without a width is");
  m_doorWidth->SetToolTip(
      "The widest opening closed when the building's outline is made from its walls, so that doors in the outer "
      "wall close it");
  m_unit->SetToolTip("The length one drawing unit stands for: the drawing's own ($INSUNITS) unless you choose one");
  m_unitsPerMetre->SetToolTip(
      "How many world units make a metre: 10 unless changed, so an exit bar of 10 units is "
      "1 m wide and a group's circle is 3 m across");
  m_joinTolerance->SetToolTip("Outline pieces whose ends are at most this many millimetres apart are joined");
  m_centre->SetToolTip(
      "Moves the middle of the floor to the origin, where the default exits, the scatter square "
      "and the camera are");
  save->SetToolTip(
      "Asks where to save the floor file (beside the drawing by default), writes it and chooses it "
      "(Enter)");

  // Layout: the options on the left, the preview and the report on the right, the buttons under both.
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(layersLabel, 0, wxBOTTOM, gap / 2);
  left->Add(m_layers, 1, wxEXPAND);
  auto* roleRow = new wxBoxSizer(wxHORIZONTAL);
  roleRow->Add(roleLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  roleRow->Add(m_role, 1, wxEXPAND);
  left->Add(roleRow, 0, wxEXPAND | wxTOP, gap / 2);
  left->Add(rolesHint, 0, wxTOP | wxBOTTOM, gap / 2);
  auto* fields = new wxFlexGridSizer(2, wxSize(gap, gap));
  fields->AddGrowableCol(1);
  for (const auto& [text, field] : {std::pair<wxWindow*, wxWindow*>{unitLabel, m_unit},
                                    std::pair<wxWindow*, wxWindow*>{perMetreLabel, m_unitsPerMetre},
                                    std::pair<wxWindow*, wxWindow*>{joinLabel, m_joinTolerance},
                                    std::pair<wxWindow*, wxWindow*>{wallLabel, m_wallThickness},
                                    std::pair<wxWindow*, wxWindow*>{doorLabel, m_doorWidth}}) {
    fields->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(field, 1, wxEXPAND);
  }
  left->Add(fields, 0, wxEXPAND | wxTOP, gap);
  left->Add(m_centre, 0, wxTOP, gap);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(previewLabel, 0, wxBOTTOM, gap / 2);
  right->Add(m_preview, 1, wxEXPAND);
  right->Add(new CLegend(this, wxID_ANY, CLegend::Kind::kImportPreview), 0, wxEXPAND | wxTOP, gap / 2);
  right->Add(reportLabel, 0, wxTOP | wxBOTTOM, gap / 2);
  right->Add(m_report, 0, wxEXPAND);

  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  // Proportion 0 here and 1 for the right column: extra width goes to the preview and the report.
  // Extra height goes to the layer list and the preview, while the report keeps its ten lines.
  columns->Add(left, 0, wxEXPAND | wxRIGHT, 2 * gap);
  columns->Add(right, 1, wxEXPAND);
  auto* buttons = new wxStdDialogButtonSizer();
  buttons->AddButton(save);
  buttons->AddButton(cancel);
  buttons->Realize();

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(intro, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
  outer->Add(columns, 1, wxEXPAND | wxALL, margin);
  outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
  SetSizerAndFit(outer);
  intro->SetText(ShownText(
      "Choose what of " + paths::FileName(m_page->DrawingPath()) +
      " makes the floor; the preview shows it from above at true scale. World units per metre default to 10, so an "
      "exit bar of 10 units is 1 m wide."));
  // OnCharHook looks up here where a label's access key leads. A new labelled field needs its
  // pair, or its key finds no target. The check box and the buttons are absent because they carry
  // their keys themselves.
  m_labelTargets = {{layersLabel, m_layers},          {roleLabel, m_role},          {unitLabel, m_unit},
                    {perMetreLabel, m_unitsPerMetre}, {joinLabel, m_joinTolerance}, {wallLabel, m_wallThickness},
                    {doorLabel, m_doorWidth},         {previewLabel, m_preview},    {reportLabel, m_report}};
  // The tab order follows the screen: the options down the left, then the preview, the report and the buttons.
  m_preview->MoveAfterInTabOrder(m_centre);
  m_report->MoveAfterInTabOrder(m_preview);

  m_layers->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ShowRole(); });
  m_role->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnRoleChosen(); });
  // The text goes to the page as typed, unchecked; the page judges it, and ShowText reports a bad
  // one. The other number fields work the same way.
  m_wallThickness->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    m_page->SetWallThickness(std::string(m_wallThickness->GetValue().utf8_str()));
    OptionsChanged();
  });
  m_doorWidth->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    m_page->SetDoorWidth(std::string(m_doorWidth->GetValue().utf8_str()));
    OptionsChanged();
  });
  m_unit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    const int index = m_unit->GetSelection();
    const std::vector<cad::DrawingUnit> units = cad::KnownUnits();
    // Undoes the shift made by the first entry: index 3 picks units[2], while index 0, or -1 for
    // no selection, passes an empty name, meaning the drawing's own unit.
    m_page->SetUnit(index <= 0 || index > static_cast<int>(units.size()) ? std::string()
                                                                         : std::string(units[index - 1].name));
    OptionsChanged();
  });
  m_unitsPerMetre->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    m_page->SetUnitsPerMetre(std::string(m_unitsPerMetre->GetValue().utf8_str()));
    OptionsChanged();
  });
  m_joinTolerance->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    m_page->SetJoinTolerance(std::string(m_joinTolerance->GetValue().utf8_str()));
    OptionsChanged();
  });
  m_centre->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_page->SetCentre(m_centre->GetValue());
    OptionsChanged();
  });
  m_layers->SetFocus();
}

// Brings the list, the role chooser, the unit's first entry and the option fields into line with
// the page. It runs after each accepted result and each role choice, so it must not disturb the
// selection or what is being typed.
void CDrawingImportDlg::ShowLayers() {
  const std::vector<cad::PageLayer>& layers = m_page->LayerFacts();
  // Rows are made again only when their number changes. Otherwise just their cells are rewritten
  // below, which keeps the selected row and the scroll position across imports.
  if (static_cast<std::size_t>(m_layers->GetItemCount()) != layers.size()) {
    m_layers->DeleteAllItems();
    for (std::size_t i = 0; i < layers.size(); ++i)
      m_layers->InsertItem(static_cast<long>(i), ShownText(layers[i].name));
    // Selecting the first row gives the role chooser a layer to work on from the start.
    if (!layers.empty())
      m_layers->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const long row = static_cast<long>(i);
    m_layers->SetItem(row, 1, RoleLabel(m_page->Role(layers[i].name)));
    m_layers->SetItem(
        row, 2,
        ShownText(layers[i].hidden.empty() ? layers[i].kinds : layers[i].kinds + " (" + layers[i].hidden + ")"));
  }
  for (int column = 0; column < 3; ++column) m_layers->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
  ShowRole();
  const std::string& own = m_page->DrawingUnit();
  const std::optional<cad::DrawingUnit> unit = cad::UnitNamed(own);
  // Only the first entry's text changes; the drawing may name no unit, or one that UnitNamed does
  // not know, and the entry then asks for a choice.
  m_unit->SetString(0, unit ? OwnUnitLabel(*unit) : wxString(kNoOwnUnit));
  // Numbers remembered for the drawing show in their fields.
  const cad::ImportOptions& o = m_page->Options();
  for (const auto& [field, value] : {std::pair<wxTextCtrl*, double>{m_unitsPerMetre, o.unitsPerMetre},
                                     std::pair<wxTextCtrl*, double>{m_joinTolerance, o.joinMillimetres},
                                     std::pair<wxTextCtrl*, double>{m_wallThickness, o.wallThicknessMillimetres},
                                     std::pair<wxTextCtrl*, double>{m_doorWidth, o.doorWidthMillimetres}}) {
    // A field is rewritten only if its text reads as a number other than the option's: 5 typed
    // against an option of 8 is replaced, while another spelling of 8 stays as typed, and so does
    // text that is no positive number. ChangeValue sends no wxEVT_TEXT, so this starts no further
    // import.
    const std::optional<double> shown = cad::PositiveNumber(std::string(field->GetValue().utf8_str()));
    if (shown && *shown != value) field->ChangeValue(ShownText(text::MessageNumber(value)));
  }
  m_centre->SetValue(o.centre);
}

void CDrawingImportDlg::ShowRole() {
  // Gives -1 when no row is selected; the chooser is then disabled, as it has no layer to act on.
  const long row = m_layers->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const std::vector<cad::PageLayer>& layers = m_page->LayerFacts();
  m_role->Enable(row >= 0 && static_cast<std::size_t>(row) < layers.size());
  if (row < 0 || static_cast<std::size_t>(row) >= layers.size()) return;
  const cad::LayerRole role = m_page->Role(layers[static_cast<std::size_t>(row)].name);
  for (std::size_t i = 0; i < std::size(kRoles); ++i) {
    // SetSelection sends no wxEVT_CHOICE, so showing a role does not come back through
    // OnRoleChosen as if the user had picked it.
    if (kRoles[i] == role) m_role->SetSelection(static_cast<int>(i));
  }
}

void CDrawingImportDlg::OnRoleChosen() {
  const long row = m_layers->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const std::vector<cad::PageLayer>& layers = m_page->LayerFacts();
  const int chosen = m_role->GetSelection();
  if (row < 0 || static_cast<std::size_t>(row) >= layers.size() || chosen < 0 ||
      static_cast<std::size_t>(chosen) >= std::size(kRoles)) {
    return;
  }
  // Roles are kept by layer name, not by row. ShowLayers then writes the new role into the list at
  // once, without waiting for the import.
  m_page->SetRole(layers[static_cast<std::size_t>(row)].name, kRoles[chosen]);
  ShowLayers();
  OptionsChanged();
}

// Every change of an option ends here. A save error is dropped because it spoke of the earlier
// choices, and ShowText runs at once so that the Save button follows the new state during the
// settling time.
void CDrawingImportDlg::OptionsChanged() {
  m_saveError.clear();
  ShowText();
  // Starting a running timer restarts it, so quick changes share one import: edits at 0, 100 and
  // 200 ms lead to a single request at about 450 ms. In any other state, such as a bad option,
  // there is nothing to import.
  if (m_page->State() == cad::PageState::kImporting) m_settle.StartOnce(kSettleMilliseconds);
}

void CDrawingImportDlg::RequestImport() {
  // Tested again because the state can change while the timer runs: a good edit starts it, and a
  // bad one within the 250 ms leaves it running with options that cannot be imported.
  if (m_page->State() != cad::PageState::kImporting) return;
  // The generation travels with the options and comes back with the result, which lets Accept tell
  // a late result from the current one.
  m_runner->Request(m_page->Generation(), m_page->Options());
}

// Called only after Accept has taken a result. It hands the picture to the preview piece by piece
// and ends with ShowText, which sets the report and the Save button to match.
void CDrawingImportDlg::ShowResult() {
  m_preview->SetFitFrame(m_page->PreviewFrame());
  m_preview->SetUnitsPerMetre(m_page->Options().unitsPerMetre);  // the scale bar in the floor's metres
  m_preview->SetFloor(m_page->PreviewOutline(), m_page->PreviewExtent());
  const cad::ImportResult::Fill& fill = m_page->PreviewFill();
  m_preview->SetFill(FloorFill{fill.floor, fill.walls, fill.obstacles});
  m_preview->SetLabels(m_page->PreviewLabels());
  ShowText();
}

void CDrawingImportDlg::ShowText() {
  const cad::PageState state = m_page->State();
  std::string text = m_page->Text();
  // Put above the page's own text, not in its place, so the report on the floor can still be read
  // after a failed save.
  if (!m_saveError.empty()) text = m_saveError + "\n\n" + text;
  const bool problem = !m_saveError.empty() || state == cad::PageState::kNoFloor || state == cad::PageState::kBadOption;
  // wxNullColour gives the control its default colour back once the problem is gone.
  m_report->SetForegroundColour(problem ? kProblemColour : wxNullColour);
  // Lines end in LF for the control; the report's are LF already.
  m_report->ChangeValue(ShownText(text));
  // Needs the button made in CreateControls, so ShowText must not be called before that.
  FindWindow(wxID_OK)->Enable(m_page->CanSave());
}

bool CDrawingImportDlg::SaveFloor() {
  // Repeated here although the button is disabled meanwhile, since this method is public and can
  // be called without the button.
  if (!m_page->CanSave()) return false;
  const std::optional<std::string> chosen = m_services.chooseFloorFile(this, m_page->DefaultSavePath());
  // Cancelling is no failure: nothing is written, no message is set, and the page stays as it was.
  if (!chosen || chosen->empty()) return false;
  const std::string folder = paths::Parent(m_page->DrawingPath());
  std::unique_ptr<FileSystem> fileSystem;
  Failure failed;
  std::string written;
  if (std::error_code error = m_services.openFileSystem(folder, &fileSystem)) {
    failed = Failure{"open", folder, error, {}};
  } else {
    // A relative name is taken from the drawing's folder: hall.xsi for a drawing in /plans is
    // written as /plans/hall.xsi. The path written comes back in `written`.
    failed = m_page->Save(*fileSystem, paths::Absolute(*chosen, folder), &written);
  }
  if (failed) {
    m_saveError = "The floor file was not written: " + Describe(failed) +
                  ". Choose another place or name with Save Floor...; nothing else changed.";
    ShowText();
    return false;
  }
  // Set only after a successful write; ImportDrawingWithPage treats an empty value as no import.
  m_floorFile = written;
  // The choices made for this drawing are remembered for the next time it is imported.
  if (!m_services.settingsFolder.empty()) {
    // The floor file is already written at this point, so errors from here on are passed over: at
    // worst the choices are not remembered.
    std::unique_ptr<FileSystem> parent, settings;
    if (!m_services.openFileSystem(paths::Parent(m_services.settingsFolder), &parent)) {
      // Makes the settings folder if it is not there yet, through its parent: for
      // /home/conf/egressa it opens /home/conf and creates egressa. Only this last level is made.
      parent->CreateDirectory(paths::FileName(m_services.settingsFolder));
    }
    if (!m_services.openFileSystem(m_services.settingsFolder, &settings)) {
      cad::RememberChoices(*settings, paths::Absolute(m_page->DrawingPath(), folder), m_page->Options());
    }
  }
  // EndModal may be called only while ShowModal is running. Shown otherwise, the window gets the
  // same return code and is hidden, so its FloorFile() can still be read.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
  return true;
}

// wxEVT_CHAR_HOOK reaches the dialog before the focused control sees the key, so these keys work
// from inside the text fields, the list and the preview. Returning without Skip() uses the key up.
void CDrawingImportDlg::OnCharHook(wxKeyEvent& event) {
  const KeyChord chord = ChordOf(event);
  const int key = chord.key, modifiers = chord.modifiers;
  // Each label's key moves to its control; a check box's or a button's key also works it.
  if (modifiers == wxMOD_ALT && key >= 'A' && key <= 'Z' && PressAccessKey(*this, key, [this](wxWindow* label) {
        const auto target = m_labelTargets.find(label);
        return target == m_labelTargets.end() ? nullptr : target->second;
      })) {
    return;
  }
  // Only plain Enter counts; with a modifier it goes on to the focused control. Using the key up
  // also keeps the default button from saving a second time.
  if (modifiers == wxMOD_NONE && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
    // Enter saves wherever the focus is, as the default button does; while nothing can be saved it does nothing.
    if (m_page->CanSave()) {
      SaveFloor();
    } else {
      wxBell();
    }
    return;
  }
  event.Skip();  // Escape cancels, as in every dialog
}

}  // namespace egressa
