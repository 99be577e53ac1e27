// The position dialog: a two-row grid of labelled fields, the reason line, OK and Cancel.
#include "dialog/PositionDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialog/ShownText.h"
#include "scenario/ScenarioFile.h"

namespace egressa {

CPositionDlg::CPositionDlg(wxWindow* parent, const std::string& what, WorldPosition position)
    : wxDialog(parent, wxID_ANY, ShownText(what + " position")), m_position(position) {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->AddGrowableCol(1);
  auto field = [&](const char* label, int id, float value) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(this, id, ShownText(ShortestFloatText(value)));
    grid->Add(edit, 1, wxEXPAND);
    return edit;
  };
  m_x = field("World x:", kXEdit, position.x);
  m_z = field("World z:", kZEdit, position.z);
  m_reason = new wxStaticText(this, kReason, wxEmptyString);
  m_reason->SetForegroundColour(wxColour(176, 0, 0));

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 10);
  column->Add(m_reason, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(column);
  SetMinSize(wxSize(FromDIP(280), -1));
  Fit();
  Bind(wxEVT_BUTTON, &CPositionDlg::OnOK, this, wxID_OK);
  m_x->SetFocus();
  m_x->SelectAll();
}

bool CPositionDlg::Accept() {
  WorldPosition typed;
  std::string reason;
  if (!ParseCoordinate(std::string(m_x->GetValue().utf8_str()), &typed.x, &reason)) {
    reason = "x: " + reason;
  } else if (!ParseCoordinate(std::string(m_z->GetValue().utf8_str()), &typed.z, &reason)) {
    reason = "z: " + reason;
  } else {
    m_position = typed;
    m_reason->SetLabel(wxEmptyString);
    return true;
  }
  m_reason->SetLabel(ShownText(reason));
  Layout();
  Fit();
  return false;
}

void CPositionDlg::OnOK(wxCommandEvent&) {
  if (Accept()) EndModal(wxID_OK);
}

}  // namespace egressa
