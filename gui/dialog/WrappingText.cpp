// Wrapping text: broken at the width it gets, its height asked of the layout.
#include "dialog/WrappingText.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/tokenzr.h>

namespace egressa {

void RelayOutTopLevel(wxWindow* child) {
  wxWindow* top = wxGetTopLevelParent(child);
  if (top == nullptr) return;
  if (wxSizer* sizer = top->GetSizer()) {
    const wxSize needed = sizer->GetMinSize();
    top->SetMinClientSize(needed);
    const wxSize client = top->GetClientSize();
    if (client.x < needed.x || client.y < needed.y) {
      top->SetClientSize(wxSize(std::max(client.x, needed.x), std::max(client.y, needed.y)));
    }
  }
  top->Layout();
  // Controls that moved can leave their old pixels behind where the system does not paint again what they
  // uncovered (seen with the native Windows controls: a note's last lines over the heading below it, a status
  // line twice): the whole window is painted again.
  top->Refresh();
}

CWrappingText::CWrappingText(wxWindow* parent, wxWindowID id, int minLines, bool hideWhenEmpty)
    : wxStaticText(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE),
      m_minLines(std::max(1, minLines)),
      m_hideWhenEmpty(hideWhenEmpty) {
  SetMinSize(wxSize(FromDIP(40), m_minLines * GetCharHeight()));
  Bind(wxEVT_SIZE, &CWrappingText::OnSize, this);
  if (m_hideWhenEmpty) Hide();
}

void CWrappingText::SetText(const wxString& text) {
  if (text == m_text && m_wrappedWidth == GetClientSize().x) return;
  m_text = text;
  m_wrappedWidth = -1;
  if (m_hideWhenEmpty && IsShown() == m_text.empty()) {
    Show(!m_text.empty());
    RelayOutTopLevel(this);
  }
  Rewrap();
}

wxString CWrappingText::Broken(int width) const {
  width = std::max(width, GetCharWidth() * 4);
  wxString out;
  for (const wxString& paragraph : wxSplit(m_text, '\n', '\0')) {
    if (!out.empty()) out += '\n';
    wxString line;
    for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
      const wxString tried = line.empty() ? word : line + ' ' + word;
      if (GetTextExtent(tried).x <= width || line.empty()) {
        line = tried;
      } else {
        out += line + '\n';
        line = word;
      }
      // A word wider than the line is broken where it reaches the edge (paths have no blanks).
      while (GetTextExtent(line).x > width && line.length() > 1) {
        std::size_t fits = 1;
        while (fits < line.length() && GetTextExtent(line.Left(fits + 1)).x <= width) ++fits;
        out += line.Left(fits) + '\n';
        line = line.Mid(fits);
      }
    }
    out += line;
  }
  return out;
}

void CWrappingText::Rewrap() {
  const int width = GetClientSize().x;
  m_wrappedWidth = width;
  const wxString broken = Broken(width);
  SetLabelText(broken);
  const int lines = static_cast<int>(broken.Freq('\n')) + 1;
  const int height = std::max(lines, m_minLines) * GetCharHeight();
  if (GetMinSize().y != height) {
    SetMinSize(wxSize(FromDIP(40), height));
    if (!m_relayoutPending) {
      // The layout is redone once the size event that brought the new width is over.
      m_relayoutPending = true;
      CallAfter([this] {
        m_relayoutPending = false;
        RelayOutTopLevel(this);
      });
    }
  }
  Refresh();
}

void CWrappingText::OnSize(wxSizeEvent& event) {
  if (GetClientSize().x != m_wrappedWidth) Rewrap();
  event.Skip();
}

}  // namespace egressa
