// The legend: samples drawn with the scene's colours, flowing onto rows.
#include "dialog/Legend.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "dialog/WrappingText.h"

namespace egressa {

namespace {

wxColour Wx(const SceneColour& c) {
  return wxColour(static_cast<unsigned char>(c.r * 255.0f + 0.5f), static_cast<unsigned char>(c.g * 255.0f + 0.5f),
                  static_cast<unsigned char>(c.b * 255.0f + 0.5f));
}

constexpr int kSampleWidth = 22;  // pixels (before scaling) of each sample
constexpr int kGap = 6;

}  // namespace

const CLegend::Entry CLegend::kEntries[] = {
    {Sample::kOutline, "floor"},
    {Sample::kPeople, "group of ten"},
    {Sample::kEmptyGroup, "empty group"},
    {Sample::kFirstExit, "exit 1"},
    {Sample::kSecondExit, "exit 2"},
    {Sample::kDefaultExit, "default exit"},
    {Sample::kScatter, "scattered people"},
    {Sample::kSelection, "selected, crosshair"},
};

CLegend::CLegend(wxWindow* parent, wxWindowID id) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  Bind(wxEVT_PAINT, &CLegend::OnPaint, this);
  Bind(wxEVT_SIZE, &CLegend::OnSize, this);
}

std::vector<std::string> CLegend::Labels() const {
  std::vector<std::string> labels;
  for (const Entry& e : kEntries) labels.emplace_back(e.label);
  return labels;
}

int CLegend::EntryWidth(std::size_t entry) const {
  return FromDIP(kSampleWidth + kGap) + GetTextExtent(kEntries[entry].label).x + FromDIP(2 * kGap);
}

std::vector<std::vector<std::size_t>> CLegend::Rows(int width) const {
  std::vector<std::vector<std::size_t>> rows(1);
  int x = 0;
  for (std::size_t i = 0; i < sizeof kEntries / sizeof kEntries[0]; ++i) {
    const int w = EntryWidth(i);
    if (x > 0 && x + w > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += w;
  }
  return rows;
}

wxSize CLegend::DoGetBestSize() const {
  const int rowHeight = GetCharHeight() + FromDIP(4);
  return wxSize(FromDIP(100), m_rows * rowHeight);
}

void CLegend::OnSize(wxSizeEvent& event) {
  const int rows = static_cast<int>(Rows(GetClientSize().x).size());
  if (rows != m_rows) {
    m_rows = rows;
    InvalidateBestSize();
    SetMinSize(wxSize(FromDIP(100), DoGetBestSize().y));
    // The layout is redone once this size event is over.
    CallAfter([this] { RelayOutTopLevel(this); });
  }
  Refresh();
  event.Skip();
}

void CLegend::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  const int rowHeight = GetCharHeight() + FromDIP(4);
  const SceneColours& c = kSceneColours;
  int y = 0;
  for (const std::vector<std::size_t>& row : Rows(GetClientSize().x)) {
    int x = 0;
    for (std::size_t i : row) {
      const wxRect sample(x, y + 1, FromDIP(kSampleWidth), rowHeight - 2);
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(*wxBLACK_BRUSH);
      dc.DrawRectangle(sample);
      const int cx = sample.x + sample.width / 2, cy = sample.y + sample.height / 2;
      const int r = std::max(3, sample.height / 2 - 2);
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      switch (kEntries[i].sample) {
        case Sample::kOutline:
          dc.SetPen(wxPen(Wx(c.outline), 2));
          dc.DrawLine(sample.x + 3, cy, sample.GetRight() - 2, cy);
          break;
        case Sample::kPeople:
          dc.SetPen(wxPen(Wx(c.groupWithPeople), 1));
          dc.DrawCircle(cx, cy, r);
          dc.SetPen(wxPen(Wx(c.people), 3));
          dc.DrawPoint(cx - r, cy);
          dc.DrawPoint(cx + r, cy);
          dc.DrawPoint(cx, cy - r);
          dc.DrawPoint(cx, cy + r);
          break;
        case Sample::kEmptyGroup:
          dc.SetPen(wxPen(Wx(c.emptyGroup), 1));
          dc.DrawCircle(cx, cy, r);
          break;
        case Sample::kFirstExit:
        case Sample::kSecondExit:
          dc.SetPen(wxPen(Wx(kEntries[i].sample == Sample::kFirstExit ? c.firstExit : c.secondExit), 4));
          dc.DrawLine(sample.x + 4, cy, sample.GetRight() - 3, cy);
          break;
        case Sample::kDefaultExit:
          dc.SetPen(wxPen(Wx(c.defaultExit), 3, wxPENSTYLE_SHORT_DASH));
          dc.DrawLine(sample.x + 3, cy, sample.GetRight() - 2, cy);
          break;
        case Sample::kScatter:
          dc.SetPen(wxPen(Wx(c.scatter), 1, wxPENSTYLE_SHORT_DASH));
          dc.DrawRectangle(sample.x + 3, sample.y + 3, sample.width - 6, sample.height - 6);
          break;
        case Sample::kSelection:
          dc.SetPen(wxPen(Wx(c.selection), 2));
          dc.DrawCircle(cx, cy, r);
          break;
      }
      dc.DrawText(kEntries[i].label, sample.GetRight() + FromDIP(kGap), y + 2);
      x += EntryWidth(i);
    }
    y += rowHeight;
  }
}

}  // namespace egressa
