// The message dialog: icon and wrapped text (a scrolling field when it is taller than the screen), a collapsible
// Details part held to the screen's height.
#include "dialog/MessageDlg.h"
#include "dialog/ShownText.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/collpane.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace egressa {

CMessageDlg::CMessageDlg(wxWindow* parent, const std::string& title, MessageKind kind, const std::string& text,
                         const std::string& details)
    : wxDialog(parent, wxID_ANY, ShownText(title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  const wxArtID art = kind == MessageKind::kError     ? wxART_ERROR
                      : kind == MessageKind::kWarning ? wxART_WARNING
                                                      : wxART_INFORMATION;
  int display = wxDisplay::GetFromWindow(parent != nullptr ? parent : this);
  if (display == wxNOT_FOUND) display = 0;
  const wxRect screen = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0, wxALL | wxALIGN_TOP,
           FromDIP(10));
  auto* label = new wxStaticText(this, kTextId, wxString());
  label->SetLabelText(ShownText(text));
  label->Wrap(FromDIP(460));
  wxWindow* message = label;
  // A text taller than the screen has room for (the help on a small screen) scrolls in a read-only field that
  // Tab reaches, so that its end can be read with the keyboard too; the dialog stays within the screen.
  const int room = std::max(screen.height - FromDIP(200), 8 * label->GetCharHeight());
  if (label->GetBestSize().y > room) {
    const int width = label->GetBestSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + FromDIP(12);
    label->Destroy();
    auto* field = new wxTextCtrl(this, kTextId, ShownText(text), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_NONE);
    field->SetBackgroundColour(GetBackgroundColour());
    field->SetMinSize(wxSize(width, room));
    message = field;
  }
  top->Add(message, 1, wxTOP | wxRIGHT | wxBOTTOM | wxEXPAND, FromDIP(10));

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(top, 0, wxEXPAND);
  if (!details.empty()) {
    m_pane = new wxCollapsiblePane(this, kDetailsPane, "&Details");
    wxWindow* inside = m_pane->GetPane();
    m_details = new wxTextCtrl(inside, kDetailsText, ShownText(details), wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    // As tall as the details need, but never beyond half the screen: the field scrolls instead.
    const int lines = static_cast<int>(std::count(details.begin(), details.end(), '\n')) + 2;
    const int lineHeight = m_details->GetCharHeight();
    const int height =
        std::min(lines * lineHeight + FromDIP(8), std::max(screen.height / 2 - FromDIP(160), 4 * lineHeight));
    m_details->SetMinSize(wxSize(FromDIP(520), height));
    auto* paneSizer = new wxBoxSizer(wxVERTICAL);
    paneSizer->Add(m_details, 1, wxEXPAND);
    inside->SetSizer(paneSizer);
    column->Add(m_pane, 1, wxLEFT | wxRIGHT | wxEXPAND, FromDIP(10));
    m_pane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent&) { OnPaneChanged(); });
  }
  column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxEXPAND, FromDIP(10));
  SetSizerAndFit(column);
  SetEscapeId(wxID_OK);
  FindWindow(wxID_OK)->SetFocus();
}

void CMessageDlg::OnPaneChanged() {
  // The dialog takes (or gives back) the room of the details.
  Fit();
  SetMinSize(GetSize());
  Layout();
}

}  // namespace egressa
