// The position dialog: a grid of labelled fields in metres (and degrees), the reason line, OK and Cancel.
#include "dialog/PositionDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialog/ShownText.h"
#include "platform/MessageText.h"
#include "scenario/Metres.h"
#include "scenario/ScenarioFile.h"

namespace egressa {

// Holds its own copy of the placement and shows it as text: x, z and width are turned from world
// units into metres with unitsPerMetre, and Accept turns them back. The width and direction edits
// are made only for an exit; for other placements their pointers stay null, which is how Accept
// knows to skip them. OK goes through OnOK, which closes the dialog only when Accept succeeds,
// after which the owner takes the result from Shape().
CPositionDlg::CPositionDlg(wxWindow* parent, const std::string& what, const PlacementEdit& placement)
    : wxDialog(parent, wxID_ANY, ShownText(what + (placement.isExit ? " position and door" : " position"))),
      m_placement(placement) {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->AddGrowableCol(1);
  // Each label is created just before its edit, since creation order sets the tab order and lets
  // the label's & key reach the edit after it.
  auto field = [&](const char* label, int id, const std::string& value) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(this, id, ShownText(value));
    grid->Add(edit, 1, wxEXPAND);
    return edit;
  };
  const double perMetre = placement.unitsPerMetre;
  m_x = field("&x (m):", kXEdit, MetreCoordinate(placement.shape.x, perMetre));
  m_z = field("&z (m):", kZEdit, MetreCoordinate(placement.shape.z, perMetre));
  if (placement.isExit) {
    m_width = field("&Width (m):", kWidthEdit, MetreCoordinate(placement.shape.width, perMetre));
    m_direction =
        field("&Direction (degrees from +x toward +z):", kDirectionEdit, ShortestFloatText(placement.shape.direction));
  }
  m_reason = new wxStaticText(this, kReason, wxEmptyString);
  m_reason->SetForegroundColour(wxColour(176, 0, 0));

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 10);
  column->Add(m_reason, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(column);
  // SetSizerAndFit sets a minimum size from the sizer, so the wider minimum has to come after it.
  SetMinSize(wxSize(FromDIP(280), -1));
  Fit();
  // The handler does not skip the event, so the toolkit's own OK handling cannot close the dialog
  // over a field that does not read.
  Bind(wxEVT_BUTTON, &CPositionDlg::OnOK, this, wxID_OK);
  m_x->SetFocus();
  m_x->SelectAll();
}

bool CPositionDlg::Accept() {
  // Parsing fills a copy, so when x reads but z does not, Shape() still gives the earlier
  // position. The chain stops at the first field that fails, and only that one is reported.
  ExitDoor typed = m_placement.shape;
  const double perMetre = m_placement.unitsPerMetre;
  std::string reason;
  auto text = [](wxTextCtrl* edit) { return std::string(edit->GetValue().utf8_str()); };
  if (!ParseMetres(text(m_x), perMetre, &typed.x, &reason)) {
    reason = "x: " + reason;
  } else if (!ParseMetres(text(m_z), perMetre, &typed.z, &reason)) {
    reason = "z: " + reason;
  } else if (m_width != nullptr && !ParseMetreLength(text(m_width), perMetre, &typed.width, &reason)) {
    reason = "width: " + reason;
  } else if (m_width != nullptr && typed.width > kMaxExitWidth) {
    reason = "width: at most " + MetreLength(kMaxExitWidth, perMetre) + " wide";
  } else if (m_direction != nullptr &&
             (!ParseCoordinate(text(m_direction), &typed.direction, &reason) ||
              !(typed.direction >= -kMaxExitDirection && typed.direction <= kMaxExitDirection))) {
    // The range test sets no reason of its own, so a number that reads but lies outside, such as
    // 400, gets one here. The test is a negated "inside", which also refuses NaN.
    if (reason.empty()) reason = "a direction from -360 to 360 degrees";
    reason = "direction: " + reason;
  } else {
    m_placement.shape = typed;
    m_reason->SetLabel(wxEmptyString);
    return true;
  }
  m_reason->SetLabel(ShownText(reason));
  // The reason changes the size the dialog needs, so it is laid out and fitted again.
  Layout();
  Fit();
  return false;
}

void CPositionDlg::OnOK(wxCommandEvent&) {
  if (Accept()) EndModal(wxID_OK);
}

}  // namespace egressa
