// The main dialog's window: its controls made from the control table, and their layout.
#include <tuple>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "dialog/EscapeDlg.h"
#include "dialog/FloorMendBar.h"
#include "dialog/Legend.h"
#include "dialog/PlacementsList.h"
#include "dialog/ShownText.h"
#include "dialog/UpDownArrows.h"
#include "dialog/WrappingText.h"
#include "resources/DialogTemplate.h"

namespace egressa {

namespace {

using dialog_template::Kind;
using namespace dialog_template;  // the control identifiers

// Colour of the notes that keep something from happening.
const wxColour kProblemColour(176, 0, 0);

}  // namespace

// Turns an id of the control table into the id its window gets. Cancel takes wxID_CANCEL, the id
// wxWidgets itself knows for closing a dialog; controls nobody looks up take wxID_ANY and cannot
// be found by their template id afterwards. Creation and layout must both go through here, or a
// lookup of kCancel would miss the button.
int CEscapeDlg::WindowId(int templateId) {
  if (templateId == kCancel) return wxID_CANCEL;
  if (templateId == kUnreferenced) return wxID_ANY;
  return templateId;
}

// Makes one window per row of the table, without positions, which LayOut supplies later. The order
// of the rows matters: it is the tab order, and some kinds need an earlier row. Most windows are
// not stored, since the dialog as parent owns them and FindWindow gets them back by id.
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
      // wxRB_GROUP starts a new group, and the plain radio buttons created after it join that
      // group. A first button must therefore come before its fellows in the table.
      case Kind::kRadioFirst:
        new wxRadioButton(this, id, caption, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        break;
      case Kind::kRadio:
        new wxRadioButton(this, id, caption);
        break;
      case Kind::kPathEdit: {
        // Read-only, so the path shown changes through code and not by typing. The -1 leaves the
        // height to the control's default.
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        edit->SetMinSize(wxSize(FromDIP(160), -1));
        break;
      }
      case Kind::kCountEdit: {
        // The validator refuses typed characters other than digits but knows no upper limit, so
        // the range has to be checked where the number is read.
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxTextValidator(wxFILTER_DIGITS));
        edit->SetMinSize(wxSize(GetTextExtent("0000").x + FromDIP(24), -1));
        break;
      }
      case Kind::kNumberEdit: {
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxTextValidator(wxFILTER_DIGITS));
        // Ten characters are enough for 4294967295, the largest seed its tooltip names. They also
        // admit 9999999999, so the length alone does not keep the range.
        edit->SetMaxLength(10);
        edit->SetMinSize(wxSize(GetTextExtent("00000000000").x + FromDIP(16), -1));
        break;
      }
      case Kind::kDecimalEdit: {
        // Has no digits filter, unlike the two kinds above, because that would refuse the decimal
        // separator. What was typed may therefore be no number at all.
        auto* edit = new wxTextCtrl(this, id, wxEmptyString);
        edit->SetMaxLength(12);
        edit->SetMinSize(wxSize(GetTextExtent("00000.0").x + FromDIP(16), -1));
        break;
      }
      case Kind::kCheck:
        new wxCheckBox(this, id, caption);
        break;
      case Kind::kUpDown: {
        // Finds the field the arrows belong to; an id that is neither the pairs' nor the adults'
        // is taken as the children's. The field's height is read next, so its row must come before
        // that of its arrows.
        const int edit = id == kPairsSpin ? kPairsEdit : id == kAdultsSpin ? kAdultsEdit : kChildrenEdit;
        const int height = Edit(edit)->GetBestSize().y;
        wxWindow* arrows = CreateUpDownArrows(this, id, wxDefaultPosition, wxSize(FromDIP(16), height));
        arrows->SetMinSize(wxSize(FromDIP(16), height));
        break;
      }
      // An empty note hides itself and takes no room in the column until it has something to say.
      case Kind::kNote:
        (new CWrappingText(this, id, 1, /*hideWhenEmpty=*/true))->SetForegroundColour(kProblemColour);
        break;
      case Kind::kLine:
        // The width is that of a sample with the widest values expected, and wxST_NO_AUTORESIZE
        // keeps a new text from resizing the control. Without both, the status line beside it
        // would shift as the mouse moves.
        if (c.id == kCursorLine) {
          m_cursorLine = new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                          wxST_NO_AUTORESIZE | wxALIGN_LEFT);
          m_cursorLine->SetMinSize(wxSize(GetTextExtent("x -000.00, z -000.00 m, walk 000.0 m").x, -1));
        } else {
          // The status and the checks keep two lines, so the view under the cursor does not jump as their texts
          // change from one line to two.
          new CWrappingText(this, id, c.id == kStatusLine || c.id == kChecksLine ? 2 : 1, /*hideWhenEmpty=*/false);
        }
        break;
      case Kind::kView:
        m_floorView = new CFloorView(this, id);
        m_floorView->SetMinSize(FromDIP(wxSize(360, 300)));
        break;
      case Kind::kList:
        // The list is given the document itself, so m_document must be set before the controls are
        // created.
        m_list = new CPlacementsList(this, id, *m_document);
        break;
      case Kind::kLegend:
        new CLegend(this, id);
        break;
    }
  }
  // Keeps typed pointers to the windows the dialog updates often. The casts are unchecked: these
  // ids must stay of a kind that creates a CWrappingText, and kLegend of the kind that creates a
  // CLegend.
  m_floorNote = static_cast<CWrappingText*>(FindWindow(kFloorNote));
  m_workNote = static_cast<CWrappingText*>(FindWindow(kWorkNote));
  m_statusLine = static_cast<CWrappingText*>(FindWindow(kStatusLine));
  m_summaryLine = static_cast<CWrappingText*>(FindWindow(kSummaryLine));
  m_walkLine = static_cast<CWrappingText*>(FindWindow(kWalkLine));
  m_checksLine = static_cast<CWrappingText*>(FindWindow(kChecksLine));
  m_checksLine->SetForegroundColour(wxColour(150, 84, 0));
  m_legend = static_cast<CLegend*>(FindWindow(kLegend));
  // The bar has no row in the table, so it is created last and would come last in the tab order.
  // Moving it after the browse button makes the Tab key follow its place below the floor's path.
  m_mendBar = new CFloorMendBar(this, m_services.openFileSystem);
  m_mendBar->MoveAfterInTabOrder(FindWindow(kBrowse));
}

// Arranges the windows in two columns and must run after CreateControls, since it looks them up by
// id. The nested sizers belong to the sizer they are added to, and the outermost to the dialog, so
// nothing is deleted here.
void CEscapeDlg::LayOut() {
  const int gap = FromDIP(6), indent = FromDIP(12), margin = FromDIP(10);
  auto at = [this](int id) { return FindWindow(WindowId(id)); };
  auto headingGap = [&](wxSizer* sizer) { sizer->AddSpacer(FromDIP(10)); };

  // Left column: counts, floor, work folder, commands.
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(at(kCountsHeading), 0, wxBOTTOM, gap);
  // Three columns filled row by row, so adding label, field and arrows in that order makes one
  // line. The growing first column takes the spare width and keeps the fields aligned at the
  // right.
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
  // One step deeper than the check box above, which the seed belongs to: 12 + 6 = 18 units against
  // 12 at normal scaling.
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
  left->Add(at(kFloorUnits), 0, wxEXPAND | wxLEFT | wxTOP, indent / 2);
  left->Add(m_mendBar, 0, wxEXPAND | wxLEFT | wxTOP, indent / 2);
  headingGap(left);
  left->Add(at(kWorkHeading), 0, wxBOTTOM, gap);
  auto* workRow = new wxBoxSizer(wxHORIZONTAL);
  workRow->Add(at(kWorkFolderEdit), 1, wxALIGN_CENTER_VERTICAL);
  workRow->Add(at(kChooseWorkFolder), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
  left->Add(workRow, 0, wxEXPAND | wxLEFT, indent / 2);
  left->Add(m_workNote, 0, wxEXPAND | wxLEFT | wxTOP, indent / 2);
  // Takes up the height left over when the right column is taller, which holds the commands at the
  // bottom. The fixed spacer after it keeps a gap when nothing is left over.
  left->AddStretchSpacer(1);
  left->AddSpacer(FromDIP(12));
  auto* commands = new wxGridSizer(2, wxSize(gap, gap));
  // The grid has two columns, so the order gives Run Behavior and XSI in the first row, Cancel and
  // AVI in the second.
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
  auto* walksRow = new wxBoxSizer(wxHORIZONTAL);
  walksRow->Add(at(kShowWalks), 0, wxALIGN_CENTER_VERTICAL);
  walksRow->AddStretchSpacer(1);
  walksRow->Add(at(kWalkLimitLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  walksRow->Add(at(kWalkLimitEdit), 0, wxALIGN_CENTER_VERTICAL);
  right->Add(walksRow, 0, wxEXPAND | wxLEFT | wxBOTTOM, indent / 2);
  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  // Proportion 1 here and for middle in the right column sends the extra width to the view, and
  // the extra height to the view and the list. The list keeps its own width.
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
  right->Add(m_walkLine, 0, wxEXPAND);
  right->Add(m_checksLine, 0, wxEXPAND);
  right->Add(at(kLegend), 0, wxEXPAND | wxTOP, gap / 2);

  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  columns->Add(left, 0, wxEXPAND | wxRIGHT, 2 * margin);
  columns->Add(right, 1, wxEXPAND);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(columns, 1, wxEXPAND | wxALL, margin);
  SetSizer(outer);
  // Fits the dialog to the least size its contents need and makes that the smallest it can be
  // resized to. It comes last because it measures everything added before.
  outer->SetSizeHints(this);
}

}  // namespace egressa
