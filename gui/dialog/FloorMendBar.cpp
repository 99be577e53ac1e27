// The mend offers' window: a line and a button per offer; the copy is written by the mend offers' own code.
#include "FloorMendBar.h"

#include <memory>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "cad/CadImport.h"
#include "dialog/ShownText.h"
#include "dialog/WrappingText.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

namespace egressa {

CFloorMendBar::CFloorMendBar(wxWindow* parent, FileSystemOpener open)
    : wxPanel(parent, wxID_ANY), m_open(open ? std::move(open) : FileSystemOpener(OpenFileSystem)) {
  m_questions = new CWrappingText(this, wxID_ANY, 1, false);
  m_buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* rows = new wxBoxSizer(wxVERTICAL);
  rows->Add(m_questions, 0, wxEXPAND);
  rows->Add(m_buttons, 0, wxTOP, FromDIP(3));
  SetSizer(rows);
  Hide();
}

std::string CFloorMendBar::Caption(const cad::MendOffer& offer) {
  switch (offer.kind) {
    case cad::MendKind::kLayFlat:
      return "La&y it flat";
    case cad::MendKind::kScale:
      return "Scale b&y " + text::MessageNumber(offer.mends.scale);
    case cad::MendKind::kCentre:
      return "Centre on &zero";
    case cad::MendKind::kAll:
      return "&Just do all";
  }
  return std::string();
}

bool CFloorMendBar::ShowOffers(const std::string& path, const std::vector<cad::MendOffer>& offers) {
  bool same = path == m_path && offers.size() == m_offers.size();
  for (std::size_t i = 0; same && i < offers.size(); ++i) {
    same = offers[i].question == m_offers[i].question && offers[i].kind == m_offers[i].kind;
  }
  if (same) return false;
  // The focus on a button about to go moves to the control before the offers, or to the first new button.
  bool focused = false;
  for (wxWindow* w = FindFocus(); w != nullptr && !focused; w = w->GetParent()) focused = w == this;
  m_path = path;
  m_offers = offers;
  m_buttons->Clear(/*delete_windows=*/true);
  wxString questions;
  for (std::size_t i = 0; i < m_offers.size(); ++i) {
    questions += (i == 0 ? "" : " ") + ShownText(m_offers[i].question);
    auto* button = new wxButton(this, kFirstButton + static_cast<int>(i), ShownText(Caption(m_offers[i])),
                                wxDefaultPosition, wxDefaultSize);
    button->SetToolTip(ShownText(m_offers[i].question + " Writes a mended copy beside " + paths::FileName(m_path) +
                                 " (the original stays as it is) and chooses it as the floor."));
    // After the click: mending shows new offers, and the buttons go with the old ones.
    button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { CallAfter([this, i] { Mend(i); }); });
    m_buttons->Add(button, 0, i == 0 ? 0 : wxLEFT, FromDIP(4));
  }
  Show(!m_offers.empty());
  // The paragraph wraps at the width the layout gives it, so it gets that width before its text.
  if (wxWindow* top = wxGetTopLevelParent(this)) top->Layout();
  Layout();
  m_questions->SetText(questions);
  RelayOutTopLevel(this);
  if (focused) {
    wxWindow* before = GetPrevSibling();
    if (!m_offers.empty()) {
      FindWindow(kFirstButton)->SetFocus();
    } else if (before != nullptr && before->IsShown() && before->IsEnabled()) {
      before->SetFocus();
    }
  }
  return true;
}

void CFloorMendBar::Mend(std::size_t index) {
  if (index >= m_offers.size()) return;
  const cad::MendOffer offer = m_offers[index];
  const std::string original = m_path;
  cad::MendedCopy copy;
  std::unique_ptr<FileSystem> fileSystem;
  {
    wxBusyCursor busy;
    if (std::error_code error = m_open(paths::Parent(original), &fileSystem)) {
      copy.failure = Failure{"open the folder of", original, error, {}};
    } else {
      copy = cad::WriteMendedCopy(*fileSystem, original, offer);
    }
  }
  if (copy.failure) {
    if (onFailed) {
      onFailed("The floor was not mended: " + Describe(copy.failure) + ". " + paths::FileName(original) +
               " stays the floor, as it was.");
    }
    return;
  }
  if (onMended) {
    std::string done = offer.done;
    onMended(copy.path, "Floor " + done + ": " + paths::FileName(copy.path) + " written beside " +
                            paths::FileName(original) + " and chosen");
  }
}

}  // namespace egressa
