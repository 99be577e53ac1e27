// The main dialog: builds its controls from the layout table, keeps the counts in range,
// switches the floor, and runs the scenario commands.
#include "EscapeDlg.h"

#include <algorithm>
#include <memory>
#include <optional>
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
#include "platform/Paths.h"
#include "resources/AppIcon.h"
#include "resources/DialogTemplate.h"
#include "scenario/Checks.h"
#include "scenario/Counts.h"
#include "scenario/SimulatorLauncher.h"

namespace egressa {

namespace {

using dialog_template::Kind;
using namespace dialog_template;  // the control identifiers

// The note about an unreadable floor sits under the floor path field (dialog units).
constexpr int kNoteX = 7, kNoteY = 134, kNoteWidth = 168, kNoteHeight = 11;
// Below the layout: the status line (world x, z under the cursor) under the view, and the
// summary line across the dialog; the margin the view keeps to the right edge (dialog units).
constexpr int kLineHeight = 9, kLineGap = 2, kMargin = 7;

// Translates a layout identifier into the window identifier used by FindWindow and the event
// table. kCancel must become wxID_CANCEL, because wxDialog routes Escape and the close box to that
// identifier and OnCancelButton is registered for it. Controls marked kUnreferenced get an
// automatic identifier, so they cannot be looked up afterwards.
int WindowId(ControlId templateId) {
  if (templateId == kCancel) return wxID_CANCEL;
  if (templateId == kUnreferenced) return wxID_ANY;
  return templateId;
}

std::optional<std::string> ShowFileDialog(wxWindow* parent, const FloorFileRequest& request) {
  wxFileDialog dialog(parent, "Open", wxString::FromUTF8(request.directory),
                      wxString::FromUTF8(request.fileName), "XSI World Files (*.xsi)|*.xsi",
                      wxFD_OPEN);
  // Leaving the dialog by anything but OK gives nothing, which OnBrowse takes as "change nothing".
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

void ShowMessageBox(wxWindow* parent, MessageKind kind, const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), dialog_template::kTitle,
               wxOK | (kind == MessageKind::kError ? wxICON_ERROR : wxICON_WARNING), parent);
}

// Only an explicit "Go on" gives true; any other result counts as going back, and
// CheckBeforeWriting then stops the command. "Go on" is the default button.
bool AskGoOn(wxWindow* parent, const std::string& text) {
  wxMessageDialog dialog(parent, wxString::FromUTF8(text), dialog_template::kTitle,
                         wxYES_NO | wxYES_DEFAULT | wxICON_WARNING);
  dialog.SetYesNoLabels("Go on", "Go back");
  return dialog.ShowModal() == wxID_YES;
}

std::optional<std::string> ShowScenarioFileDialog(wxWindow* parent, bool save,
                                                  const std::string& suggested) {
  // `suggested` is split into folder and file name to preset the dialog. Saving prompts before
  // overwriting, and opening accepts only a file that exists.
  wxFileDialog dialog(parent, save ? "Save scenario" : "Open scenario",
                      wxString::FromUTF8(paths::Parent(suggested)),
                      wxString::FromUTF8(paths::FileName(suggested)),
                      "Scenario files (*.json)|*.json|All files (*)|*",
                      save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::string chosen(dialog.GetPath().utf8_str());
  if (save && paths::Extension(chosen).empty()) chosen += ".json";
  return chosen;
}

// "No" is the default button, so pressing Enter without reading does not throw the scenario away.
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

// The call blocks until the menu closes and returns wxID_NONE when it is dismissed without a
// choice. ShowViewMenu relies on that value.
int PopUp(wxWindow* view, wxMenu& menu, wxPoint pixel) {
  return view->GetPopupMenuSelectionFromUser(menu, pixel);
}

// Pairs and adults are tested for; any other identifier is taken as children. A new count field
// needs its own branch here and in CountName, or its edits would be stored as children.
CountField FieldOf(int editId) {
  if (editId == kPairsEdit) return CountField::kPairs;
  if (editId == kAdultsEdit) return CountField::kAdults;
  return CountField::kChildren;
}

}  // namespace

// Fills in the user-facing calls only. The launcher and the file system opener stay empty here,
// and the constructor supplies them.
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

CEscapeDlg::CEscapeDlg(wxWindow* parent, WorkPlace place, DialogServices services)
    : m_services(std::move(services)) {
  // Each service left empty gets its default, so a caller may set just the ones it wants to
  // replace. Later code calls them without testing, and calling an empty std::function would
  // throw.
  if (!m_services.chooseFloorFile) m_services.chooseFloorFile = ShowFileDialog;
  if (!m_services.showMessage) m_services.showMessage = ShowMessageBox;
  if (!m_services.confirm) m_services.confirm = AskGoOn;
  if (!m_services.chooseScenarioFile) m_services.chooseScenarioFile = ShowScenarioFileDialog;
  if (!m_services.askYesNo) m_services.askYesNo = AskYesNo;
  if (!m_services.editPosition) m_services.editPosition = AskPosition;
  if (!m_services.chooseFromMenu) m_services.chooseFromMenu = PopUp;
  // The launcher is a plain pointer that the dialog does not own or delete. It must be set by the
  // next steps, since it is dereferenced to build the document.
  if (!m_services.launcher) m_services.launcher = &SystemSimulatorLauncher();
  if (!m_services.openFileSystem) m_services.openFileSystem = OpenFileSystem;
  // The document is built before the window and its controls, because OnInitDialog and the
  // handlers it sets off read the place, the counts and the floor from it.
  m_document = std::make_unique<ScenarioDocument>(std::move(place), m_services.openFileSystem, *m_services.launcher);

  Create(parent, wxID_ANY, dialog_template::kTitle, wxPoint(0, 0), wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxDIALOG_NO_PARENT);
  SetIcons(MakeAppIcons());
  CreateControls();
  SetClientSize(m_clientSize);
  SetMinClientSize(m_clientSize);
  Move(0, 0);
  OnInitDialog();
  // Size events are bound only now, when the view and both lines exist. The size set above
  // therefore did not pass through OnSize, which is why LayOutView is called once directly.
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
  // All rectangles are converted before SetFont below: dialog units depend on the window's current
  // font, so converting after the change would give a different scale. `rects` keeps the order of
  // kControls, and both loops further down pair the two by index.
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
  // Starts from the layout's own size and grows only in height. With a placeholder at y 100 and
  // 200 pixels high, GetBottom() is 299, so the first free row is 300; if BelowView() is 51, the
  // client area must be at least 351 high. BelowView() needs the line height, gap and margin
  // assigned just above.
  m_clientSize =
      ConvertDialogToPixels(wxSize(dialog_template::kWidth, dialog_template::kHeight));
  for (size_t i = 0; i < rects.size(); ++i) {
    if (dialog_template::kControls[i].kind != Kind::kPlaceholder) continue;
    m_clientSize.y = std::max(m_clientSize.y, rects[i].GetBottom() + 1 + BelowView());
  }
  // Taken before SetFont replaces the dialog's font, so the headings derive from the default face
  // and not from the layout's.
  m_headingFont = GetFont().Bold();
  SetFont(wxFont(wxFontInfo(dialog_template::kFontPoints).FaceName(dialog_template::kFontFace)));

  size_t index = 0;
  // The controls are created with `new` and not stored: each is a child of the dialog, which
  // destroys it. They are found again through FindWindow. Table order matters, as it sets the tab
  // order and the radio groups.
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
        // Never shown: it only holds the position and size that OnInitDialog reads to create the
        // floor view in its place.
        placeholder->Hide();
        break;
      }
      case Kind::kDefaultButton:
        (new wxButton(this, id, caption, pos, size))->SetDefault();
        break;
      case Kind::kButton:
        // Buttons narrower than 20 dialog units drop the toolkit's usual minimum width, so a width
        // of 19 gets wxBU_EXACTFIT and a width of 20 does not.
        new wxButton(this, id, caption, pos, size, c.width < 20 ? wxBU_EXACTFIT : 0);
        break;
      case Kind::kRadioFirst:
        // wxRB_GROUP opens a new group, and the kRadio buttons created after it join that group
        // until the next kRadioFirst. Reordering the table could tie the floor choice to the
        // placement mode.
        new wxRadioButton(this, id, caption, pos, size, wxRB_GROUP);
        break;
      case Kind::kRadio:
        new wxRadioButton(this, id, caption, pos, size);
        break;
      case Kind::kPathEdit:
        new wxTextCtrl(this, id, wxEmptyString, pos, size, wxTE_READONLY | wxBORDER_SUNKEN);
        break;
      case Kind::kCountEdit: {
        // The validator filters typed characters only. An empty field or pasted text still reaches
        // CountChanged, which has to cope with it.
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
  // Created without position or size; LayOutView places this line and the summary line once the
  // view exists.
  m_statusLine = new wxStaticText(this, kStatusLine, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  m_summaryLine = new wxStaticText(this, kSummaryLine, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize,
                                   wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
}

void CEscapeDlg::OnInitDialog() {
  // SetValue on a radio button raises no event, so OnBasic does not run here; the ShowFloor call
  // below does the first display instead.
  static_cast<wxRadioButton*>(FindWindow(kBasic))->SetValue(true);
  static_cast<wxRadioButton*>(FindWindow(kPlacePeople))->SetValue(true);
  const wxRect placeholder = FindWindow(kViewPlaceholder)->GetRect();
  m_browse.directory = m_document->Place().folder;

  m_viewOrigin = placeholder.GetPosition();
  // The view starts on the placeholder's rectangle. m_viewOrigin keeps its top-left corner, which
  // LayOutView holds fixed while the dialog is resized.
  m_floorView = new CFloorView(this, wxID_ANY, placeholder.GetPosition(), placeholder.GetSize());
  m_floorView->SetListener(this);
  m_floorView->SetPreviewKind(ScenePreview::Kind::kGroup);
  // Keeps the preview drawn under the cursor in step with what a click would place. Both buttons
  // are bound, since either one can be the newly selected one.
  for (int id : {kPlacePeople, kPlaceExits}) {
    FindWindow(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
      m_floorView->SetPreviewKind(PlacingExits() ? ScenePreview::Kind::kExit : ScenePreview::Kind::kGroup);
      event.Skip();
    });
  }
  // The hook sees a key before the focused control does, so Ctrl+Z in a count field undoes a
  // scenario step and not the typing in that field.
  Bind(wxEVT_CHAR_HOOK, &CEscapeDlg::OnCharHook, this);

  // The scenario as the dialog starts: the starting counts, nothing placed, nothing to undo.
  ApplyCounts();
  ShowFloor();
  ShowCursor(std::nullopt);
  SyncView();

  FindWindow(kRunBehavior)->SetFocus();
}

// "Place People" is never asked: whenever this button is not checked, clicks place groups.
bool CEscapeDlg::PlacingExits() const { return static_cast<wxRadioButton*>(FindWindow(kPlaceExits))->GetValue(); }

// Gives null when no such window exists, which CountChanged and CountStepped test for. The cast is
// unchecked, so `id` must belong to a text field.
wxTextCtrl* CEscapeDlg::Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

// ---- counts ----

void CEscapeDlg::CountChanged(int editId) {
  wxTextCtrl* edit = Edit(editId);
  if (edit == nullptr) return;
  // Runs on every text change of a count field, whether typed, stepped or set by ApplyCounts. It
  // brings the text into range, marks text that is not a plain number, passes the value to the
  // document and refreshes the summary.
  const int32_t value = ReadCount(std::string(edit->GetValue().utf8_str()));
  const int32_t held = ClampCount(value);
  if (held != value) {
    // Raises the change notification once more, which then finds the value in range.
    edit->SetValue(std::to_string(held));
    // By this point the nested call made by SetValue has already stored the corrected value and
    // refreshed the display. Returning here keeps the out-of-range value from being handled as
    // well.
    edit->SetInsertionPointEnd();
    return;
  }
  // Text that is not a plain number (pasted "abc" or "7 people") is marked, and the summary
  // says what it counts as.
  const std::string note = CountNote(CountName(editId), std::string(edit->GetValue().utf8_str()), value);
  // wxNullColour gives the field back its default background.
  const wxColour background =
      note.empty() ? wxNullColour : wxColour(255, 214, 214);
  // A field with a note is updated on every change even if its colour stays the same, because the
  // tooltip quotes the note and the text may have changed.
  if (edit->GetBackgroundColour() != background || !note.empty()) {
    edit->SetBackgroundColour(background);
    edit->SetToolTip(note.empty() ? wxString() : "Not a plain number: " + wxString::FromUTF8(note));
    edit->Refresh();
  }
  // While ApplyCounts fills the fields, SetCount is not called at all: the values come from the
  // document, and passing them back would treat an undo or an opened file as a new edit. The
  // summary is refreshed either way.
  if (!m_applyingCounts && m_document->SetCount(FieldOf(editId), held)) ShowStatus();
  ShowScenario();
}

const char* CEscapeDlg::CountName(int editId) {
  return editId == kPairsEdit ? "pairs" : editId == kAdultsEdit ? "adults" : "children";
}

void CEscapeDlg::OnCountKey(int editId, wxKeyEvent& event) {
  // The handled arrow keys are not skipped, so the text field does not also act on them. All other
  // keys must be skipped, or typing would stop working. Up passes -1 and Down +1, and StepCount
  // interprets the sign.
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
  // Only the text is set. The change event this raises runs CountChanged, which stores the count,
  // so calling the document here too would do the work twice.
  edit->SetValue(std::to_string(StepCount(value, delta)));
}

void CEscapeDlg::OnPairsChanged(wxCommandEvent&) { CountChanged(kPairsEdit); }
void CEscapeDlg::OnAdultsChanged(wxCommandEvent&) { CountChanged(kAdultsEdit); }
void CEscapeDlg::OnChildrenChanged(wxCommandEvent&) { CountChanged(kChildrenEdit); }
// The event's integer is the step, passed on unchanged with its sign.
void CEscapeDlg::OnPairsSpin(wxCommandEvent& event) { CountStepped(kPairsEdit, event.GetInt()); }
void CEscapeDlg::OnAdultsSpin(wxCommandEvent& event) { CountStepped(kAdultsEdit, event.GetInt()); }
void CEscapeDlg::OnChildrenSpin(wxCommandEvent& event) {
  CountStepped(kChildrenEdit, event.GetInt());
}

// ---- floor choice ----

void CEscapeDlg::ShowFloor() {
  // The one place that shows the document's floor: outline, path field and note. Call it after any
  // change of the floor choice; it finishes by refreshing the picture and summary.
  const ScenarioDocument::FloorShown& floor = m_document->Floor();
  if (m_floorView != nullptr) m_floorView->SetFloor(floor.outline, floor.read.extent);
  // The field always shows the chosen file; before one is chosen, the default floor.
  const std::string& chosen = m_document->UserFloorPath();
  Edit(kFloorPathEdit)->SetValue(wxString::FromUTF8(chosen.empty() ? DefaultFloorPath(m_document->Place()) : chosen));
  if (m_floorNote != nullptr) {
    wxString note;
    // One note at most is shown, the gravest first: the chosen floor was replaced by the default,
    // then no outline at all, then warnings about a floor that is shown. Two warnings "a" and "b"
    // give "Floor shown, but a; b".
    if (floor.fellBack) {
      note = "Chosen floor not readable; the default floor is shown: " + wxString::FromUTF8(floor.reason);
    } else if (floor.outline.empty()) {
      note = "No floor outline shown: " + wxString::FromUTF8(floor.reason);
    } else if (!floor.read.warnings.empty()) {
      std::string all;
      for (const std::string& w : floor.read.warnings) all += (all.empty() ? "" : "; ") + w;
      note = "Floor shown, but " + wxString::FromUTF8(all);
    }
    m_floorNote->SetLabel(note);
    m_floorNote->SetToolTip(note);
    // An empty note hides the line, which clears a message left from the previous floor.
    m_floorNote->Show(!note.empty());
  }
  ShowScenario();
}

void CEscapeDlg::OnBasic(wxCommandEvent&) {
  m_document->ChooseBasic();
  ShowFloor();
}

void CEscapeDlg::OnUserSelected(wxCommandEvent&) {
  m_document->ChooseUserSelected();
  ShowFloor();
}

void CEscapeDlg::OnBrowse(wxCommandEvent&) {
  const std::optional<std::string> chosen = m_services.chooseFloorFile(this, m_browse);
  // A cancelled dialog or an empty path leaves the floor choice, the radio buttons and the next
  // starting folder as they were.
  if (!chosen || chosen->empty()) return;
  // A relative path is taken from the work folder and not from the process's current directory.
  const std::string path = paths::Absolute(*chosen, m_document->Place().folder);
  m_browse.directory = paths::Parent(path);
  m_browse.fileName = paths::FileName(path);
  // Setting the button raises no event, so OnUserSelected is not run; the document learns of the
  // choice through ChooseFloorFile on the next line.
  static_cast<wxRadioButton*>(FindWindow(kUserSelected))->SetValue(true);
  m_document->ChooseFloorFile(path);
  ShowFloor();
}

// ---- what the simulator will get ----

void CEscapeDlg::ShowScenario() {
  // Text events can arrive while the controls are still being set up, before there is a view or a
  // summary line to update.
  if (m_floorView == nullptr || m_summaryLine == nullptr) return;
  m_floorView->SetPicture(m_document->Picture());
  std::string text = SummaryLine(m_document->Summary());
  // The notes are rebuilt from the text in the fields, because the document holds just the numbers
  // and cannot tell "7 people" from 7.
  for (int id : {kPairsEdit, kAdultsEdit, kChildrenEdit}) {
    const std::string typed(Edit(id)->GetValue().utf8_str());
    const std::string note = CountNote(CountName(id), typed, ReadCount(typed));
    if (!note.empty()) text += "; " + note;
  }
  const wxString line = wxString::FromUTF8(text);
  m_summaryLine->SetLabel(line);
  m_summaryLine->SetToolTip(line);
}

void CEscapeDlg::ShowCursor(const std::optional<WorldPosition>& at) {
  if (m_statusLine == nullptr) return;
  // The last action on the scenario stays in sight after the cursor position.
  const wxString action = wxString::FromUTF8(m_document->Status());
  // Without a position the line shows the last action, or the mouse hints if there is none. With
  // one, x 12.34 and z -5 after removing a group read "x 12.3, z -5.0   Group 2 removed".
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
  // Skipping lets the toolkit do its own handling of the size event as well.
  event.Skip();
}

// Two lines, each with a gap above it, and half the vertical margin. A line height of 18, a gap of
// 4 and a margin of 14 give 2 * (18 + 4) + 7 = 51. CreateControls and LayOutView both use this
// sum, so a further line under the view has to be added here too.
int CEscapeDlg::BelowView() const { return 2 * (m_lineHeight + m_lineGap) + m_margin.y / 2; }

void CEscapeDlg::LayOutView() {
  if (m_floorView == nullptr || m_statusLine == nullptr || m_summaryLine == nullptr) return;
  // The view keeps its top-left corner and takes the rest of the room, above the two lines.
  const wxSize client = GetClientSize();
  const int below = BelowView();
  // The lower limit of 1 keeps a very small window from producing a zero or negative size;
  // wxWidgets reads -1 in SetSize as "use the default", not as a length.
  const int width = std::max(client.x - m_margin.x - m_viewOrigin.x, 1);
  const int height = std::max(client.y - below - m_viewOrigin.y, 1);
  m_floorView->SetSize(m_viewOrigin.x, m_viewOrigin.y, width, height);
  // With a client height of 451, a view origin at y 100 and 51 pixels below, the view is 300 high
  // and the status line starts at 404. The summary line then starts at 404 + 18 + 4 = 426 and ends
  // at 444, leaving the 7 pixels of half margin.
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
  // If the user goes back at the warnings, nothing is written and the dialog stays as it is.
  if (!CheckBeforeWriting()) return;
  CommandOutcome outcome;
  {
    // The inner block ends the busy cursor before any message box appears.
    wxBusyCursor busy;
    outcome = m_document->Run(recording);
  }
  // A message can come with a written project, for instance when the simulator did not start. That
  // is a warning and the dialog still ends; without a written project it is an error.
  if (!outcome.message.empty()) {
    m_services.showMessage(this, outcome.ProjectWritten() ? MessageKind::kWarning : MessageKind::kError,
                           outcome.message);
  }
  // A project that could not be written keeps the dialog open with everything the user set,
  // so the cause can be mended and the command pressed again.
  if (outcome.ProjectWritten()) EndWith(wxID_OK);
}

bool CEscapeDlg::CheckBeforeWriting() {
  const std::vector<std::string> warnings = m_document->Warnings();
  // With no warnings the user is not asked at all.
  return warnings.empty() || m_services.confirm(this, WarningMessage(warnings));
}

void CEscapeDlg::OnCancelButton(wxCommandEvent&) {
  // The question appears only when there are changes to lose. Answering no returns without ending
  // the dialog.
  if (m_document->Modified() && !m_services.askYesNo(this, kDiscardQuestion)) return;
  EndWith(wxID_CANCEL);
}

void CEscapeDlg::EndWith(int result) {
  // EndModal may be called only while the dialog runs modally. Shown any other way, the dialog
  // records the result and hides; it is not destroyed here, so that remains with its owner.
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
    Hide();
  }
}

// ---- painting ----

void CEscapeDlg::OnPaint(wxPaintEvent&) {
  // The paint DC must be created even when nothing is drawn: on some platforms the area otherwise
  // stays marked as needing a repaint, and paint events keep coming.
  wxPaintDC dc(this);
  if (!IsIconized()) return;  // the controls paint themselves
  const wxIcon icon = GetIcons().GetIcon(32);
  const wxSize client = GetClientSize();
  // Centres the icon, with an odd spare pixel going to the left and top: a client width of 35 and
  // an icon of 32 give (35 - 32 + 1) / 2 = 2.
  dc.DrawIcon(icon, (client.x - icon.GetWidth() + 1) / 2, (client.y - icon.GetHeight() + 1) / 2);
}

// ---- the scenario: placements, undo, files ----

void CEscapeDlg::ShowStatus() { ShowCursor(std::nullopt); }

// Call this after a change to the placements. It does not touch the count fields, so a change that
// may alter the counts needs ApplyCounts first.
void CEscapeDlg::SyncView() {
  ShowScenario();
  ShowStatus();
}

void CEscapeDlg::ApplyCounts() {
  // SetValue raises its change event before returning, so the flag covers each CountChanged call
  // caused by the loop and can be cleared straight after it.
  m_applyingCounts = true;
  const std::pair<int, CountField> edits[] = {{kPairsEdit, CountField::kPairs},
                                              {kAdultsEdit, CountField::kAdults},
                                              {kChildrenEdit, CountField::kChildren}};
  for (const auto& [id, field] : edits) {
    wxTextCtrl* edit = Edit(id);
    const int32_t wanted = m_document->Edited().Count(field);
    // A field whose text already stands for the wanted count is left alone, which preserves the
    // user's text and caret. An empty field is always filled, so that it shows a number.
    if (edit->GetValue().empty() || ClampCount(ReadCount(std::string(edit->GetValue().utf8_str()))) != wanted) {
      edit->SetValue(std::to_string(wanted));
    }
  }
  m_applyingCounts = false;
}

// How near (in world units) a click must be to a placement to pick it: kPickPixels on the screen.
std::optional<PlacementRef> CEscapeDlg::PlacementNear(const ViewClick& click,
                                                      std::optional<PlacementKind> kind) const {
  // The radius is fixed on the screen and so shrinks in the world as the user zooms in: at 0.5
  // units per pixel it is 6 * 0.5 = 3 units, at 0.05 it is 0.3. Without `kind`, groups and exits
  // are both considered.
  return NearestPlacement(m_document->Edited().Value(), click.at, kPickPixels * click.unitsPerPixel, kind);
}

void CEscapeDlg::OnViewClick(const ViewClick& click) {
  // The document decides whether the click picks an existing placement or adds a new one; the
  // radio button supplies the kind and the radius matches PlacementNear.
  m_document->PlaceOrPick(PlacingExits() ? PlacementKind::kExit : PlacementKind::kGroup, click.at,
                          kPickPixels * click.unitsPerPixel);
  SyncView();
}

void CEscapeDlg::OnViewMenu(const ViewClick& click) { ShowViewMenu(click.pixel); }

void CEscapeDlg::OnViewDoubleClick(const ViewClick& click) {
  // A double click with no placement in reach does nothing.
  if (const std::optional<PlacementRef> nearest = PlacementNear(click)) EditPlacement(*nearest);
}

void CEscapeDlg::OnViewCursor(const std::optional<WorldPosition>& at) { ShowCursor(at); }

void CEscapeDlg::EditPlacement(PlacementRef ref) {
  // These references point into the document's scenario, so they must not be used after Move has
  // changed it.
  const Scenario& value = m_document->Edited().Value();
  const auto& points = ref.kind == PlacementKind::kExit ? value.exits : value.groups;
  // The method is public and may be given an outdated reference, so the index is checked against
  // the current list; a bad one is ignored.
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= points.size()) return;
  const std::optional<WorldPosition> typed = m_services.editPosition(this, PlacementName(ref), points[ref.index]);
  // Cancelling, or a move the document turns down, leaves the display untouched.
  if (!typed || !m_document->Move(ref, *typed)) return;
  SyncView();
}

void CEscapeDlg::Undo() {
  // A step may change counts as well as placements. The fields are therefore set before SyncView,
  // whose summary reads their text.
  m_document->Undo();
  ApplyCounts();
  SyncView();
}

void CEscapeDlg::Redo() {
  m_document->Redo();
  ApplyCounts();
  SyncView();
}

void CEscapeDlg::ShowViewMenu(wxPoint pixel) {
  // The placement is looked up once, before the menu opens, and handed to RunMenuItem, so the
  // action hits the very placement named in the "Remove" item.
  const std::optional<PlacementRef> nearest = PlacementNear(m_floorView->ClickAt(pixel.x, pixel.y));
  const Scenario& value = m_document->Edited().Value();
  wxMenu menu;
  menu.Append(kMenuRemove, nearest ? wxString::FromUTF8("Remove " + PlacementName(*nearest)) : wxString("Remove"));
  menu.Append(kMenuEditPosition, "Edit position...");
  menu.Enable(kMenuRemove, nearest.has_value());
  menu.Enable(kMenuEditPosition, nearest.has_value());
  menu.AppendSeparator();
  menu.Append(kMenuClearGroups, "Clear groups");
  menu.Append(kMenuClearExits, "Clear exits");
  menu.Enable(kMenuClearGroups, !value.groups.empty());
  menu.Enable(kMenuClearExits, !value.exits.empty());
  menu.AppendSeparator();
  // The text after the tab shows the shortcut. OnCharHook acts on the keys themselves, so the two
  // have to be kept in step.
  menu.Append(kMenuUndo, "Undo\tCtrl+Z");
  menu.Append(kMenuRedo, "Redo\tCtrl+Y");
  menu.Enable(kMenuUndo, m_document->Edited().CanUndo());
  menu.Enable(kMenuRedo, m_document->Edited().CanRedo());
  menu.AppendSeparator();
  menu.Append(kMenuOpen, "Open scenario...\tCtrl+O");
  menu.Append(kMenuSave, "Save scenario\tCtrl+S");
  menu.Append(kMenuSaveAs, "Save scenario as...");
  const int chosen = m_services.chooseFromMenu(m_floorView, menu, pixel);
  // Only an item that was offered and enabled does anything.
  const wxMenuItem* item = chosen == wxID_NONE ? nullptr : menu.FindItem(chosen);
  if (item != nullptr && item->IsEnabled()) RunMenuItem(chosen, nearest);
}

// Carries out one menu choice. The view is refreshed here only if the document reports a change;
// undo, redo, open and save do their own refreshing.
void CEscapeDlg::RunMenuItem(int id, std::optional<PlacementRef> nearest) {
  switch (id) {
    case kMenuRemove:
      if (nearest && m_document->Remove(*nearest)) SyncView();
      break;
    case kMenuEditPosition:
      if (nearest) EditPlacement(*nearest);
      break;
    case kMenuClearGroups:
    case kMenuClearExits: {
      if (m_document->Clear(id == kMenuClearGroups ? PlacementKind::kGroup : PlacementKind::kExit)) SyncView();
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
  // Brings the key's possible forms to one capital letter: Ctrl+Z may arrive as 26, and 26 + 64 =
  // 90, which is 'Z'; 'z' is 122, and 122 - 32 = 90 too. Enter (13) and Tab (9) are also shifted,
  // to 'M' and 'I', but neither matches a shortcut, and the skipped event keeps its own key code.
  if (key >= 1 && key <= 26) key += 'A' - 1;  // a control character for Ctrl+letter
  if (key >= 'a' && key <= 'z') key += 'A' - 'a';
  const int modifiers = event.GetModifiers();
  // The modifiers are compared for equality, so Ctrl+Alt+Z does not undo. Redo accepts Ctrl+Y and
  // Ctrl+Shift+Z.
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

bool CEscapeDlg::SaveScenario(const std::string& path) {
  std::string error;
  // A relative path is resolved against the work folder, as in OpenScenario, so the same name
  // given to both means the same file.
  if (!m_document->Save(paths::Absolute(path, m_document->Place().folder), &error)) {
    m_services.showMessage(this, MessageKind::kError, error);
    return false;
  }
  // Saving changes no count or placement, so the status line is all that needs refreshing.
  ShowStatus();
  return true;
}

void CEscapeDlg::AskAndSave(bool choosePath) {
  std::string path = m_document->Path();
  // Plain save asks for a file only while the scenario has no path; after that it writes to the
  // known path without a dialog.
  if (choosePath || path.empty()) {
    const std::string suggested =
        path.empty() ? paths::ResolveAgainst(m_document->Place().folder, "scenario.json") : path;
    const std::optional<std::string> chosen = m_services.chooseScenarioFile(this, true, suggested);
    if (!chosen || chosen->empty()) return;
    path = *chosen;
  }
  SaveScenario(path);
}

void CEscapeDlg::AskAndOpen() {
  // The question comes before the file dialog, so a user who wants to keep the changes does not
  // pick a file in vain.
  if (m_document->Modified() && !m_services.askYesNo(this, kDiscardQuestion)) return;
  const std::string suggested = m_document->Path().empty()
                                    ? paths::ResolveAgainst(m_document->Place().folder, "scenario.json")
                                    : m_document->Path();
  const std::optional<std::string> chosen = m_services.chooseScenarioFile(this, false, suggested);
  if (!chosen || chosen->empty()) return;
  // The result can be ignored because OpenScenario reports a failure to the user itself.
  OpenScenario(*chosen);
}

bool CEscapeDlg::OpenScenario(const std::string& path, std::string* error) {
  std::string failure;
  // Everything is checked before anything on the screen changes.
  if (!m_document->Open(paths::Absolute(path, m_document->Place().folder), &failure)) {
    // The caller's `error` is optional, but the message box appears in either case.
    if (error != nullptr) *error = failure;
    m_services.showMessage(this, MessageKind::kError, failure);
    return false;
  }
  const bool user = m_document->Choice() == ScenarioDocument::FloorChoice::kUserSelected;
  // Setting the button raises no event, so the floor handlers do not run and the choice just read
  // from the file stands.
  static_cast<wxRadioButton*>(FindWindow(user ? kUserSelected : kBasic))->SetValue(true);
  if (user) {
    // The next browse then starts at the opened scenario's floor file. With the basic floor, the
    // earlier starting point is kept.
    m_browse.directory = paths::Parent(m_document->UserFloorPath());
    m_browse.fileName = paths::FileName(m_document->UserFloorPath());
  }
  // ShowFloor already rebuilds the summary, but with the old text still in the count fields.
  // SyncView must therefore come after ApplyCounts, so that the notes match the counts that were
  // opened.
  ShowFloor();
  ApplyCounts();
  SyncView();
  return true;
}

}  // namespace egressa
