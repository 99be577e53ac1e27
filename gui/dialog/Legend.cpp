// The legend: samples drawn with the scene's colours, flowing onto rows.
#include "dialog/Legend.h"

#include <algorithm>
#include <cmath>

#include "floorview/FloorScene.h"
#include "platform/MessageText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "dialog/WrappingText.h"

namespace egressa {

namespace {

// Channels run from 0 to 1. Adding a half before the cast rounds to the nearest byte instead of
// cutting off: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to 255. A channel outside
// that range would not fit a byte.
wxColour Wx(const SceneColour& c) {
  return wxColour(static_cast<unsigned char>(c.r * 255.0f + 0.5f), static_cast<unsigned char>(c.g * 255.0f + 0.5f),
                  static_cast<unsigned char>(c.b * 255.0f + 0.5f));
}

constexpr int kSampleWidth = 22;  // pixels (before scaling) of each sample
// Unscaled like the sample width: one gap parts a sample from its words, two follow the words.
constexpr int kGap = 6;

}  // namespace

// The order here is the order drawn, and Rows and EntryWidth pass entries around as indexes into
// this table. The count follows from the table's size, but a new sample also needs its case in
// OnPaint, or it shows as a bare black box beside its words.
const CLegend::Entry CLegend::kEntries[] = {
    {Sample::kOutline, "floor"},
    {Sample::kWalkable, "walkable area"},
    {Sample::kWalls, "walls"},
    {Sample::kObstacles, "obstacles"},
    {Sample::kPeople, "group of ten"},
    {Sample::kEmptyGroup, "empty group"},
    {Sample::kFirstExit, "exit 1"},
    {Sample::kSecondExit, "exit 2"},
    {Sample::kDefaultExit, "default exit"},
    {Sample::kOpening, "plan's opening"},
    {Sample::kScatter, "scattered people"},
    {Sample::kSelection, "selected, crosshair"},
    {Sample::kPath, "group's walk"},
    {Sample::kMarked, "checks"},
};

const CLegend::Entry CLegend::kPreviewEntries[] = {
    {Sample::kWalkable, "walkable floor"},
    {Sample::kWalls, "walls"},
    {Sample::kObstacles, "obstacles"},
    {Sample::kOutline, "outline"},
};

// The table and its count are chosen by the same test and must stay a pair, since the loops index
// m_entries up to m_count without a further check.
CLegend::CLegend(wxWindow* parent, wxWindowID id, Kind kind)
    : m_entries(kind == Kind::kView ? kEntries : kPreviewEntries),
      m_count(kind == Kind::kView ? sizeof kEntries / sizeof kEntries[0]
                                  : sizeof kPreviewEntries / sizeof kPreviewEntries[0]) {
  // wxAutoBufferedPaintDC in OnPaint needs this style. With it the system no longer erases the
  // background, so OnPaint has to clear the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  Bind(wxEVT_PAINT, &CLegend::OnPaint, this);
  Bind(wxEVT_SIZE, &CLegend::OnSize, this);
}

std::vector<std::string> CLegend::Labels() const {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < m_count; ++i) labels.emplace_back(m_entries[i].label);
  return labels;
}

// The sample, a gap, the words and two gaps after them: with words 40 pixels wide at normal scale,
// 22 + 6 + 40 + 12 = 80. OnPaint moves on by this same width, which keeps the painted rows in step
// with those Rows worked out.
int CLegend::EntryWidth(std::size_t entry) const {
  return FromDIP(kSampleWidth + kGap) + GetTextExtent(m_entries[entry].label).x + FromDIP(2 * kGap);
}

std::vector<std::vector<std::size_t>> CLegend::Rows(int width) const {
  std::vector<std::vector<std::size_t>> rows(1);
  int x = 0;
  for (std::size_t i = 0; i < m_count; ++i) {
    const int w = EntryWidth(i);
    // Entries fill a row until the next would pass the width: at 200, widths of 80 and 90 share a
    // row (170) and a following 60 starts another (230). The test for x > 0 lets an entry wider
    // than the whole control stand alone without an empty row before it.
    if (x > 0 && x + w > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += w;
  }
  return rows;
}

// The scale counts as one row at any width, because PaintScale never wraps it.
int CLegend::RowCount(int width) const { return static_cast<int>(Rows(width).size()) + (m_scale ? 1 : 0); }

void CLegend::SetWalkScale(bool shown, double topMetres, double limitMetres) {
  if (shown == m_scale && topMetres == m_top && limitMetres == m_limit) return;
  m_scale = shown;
  m_top = topMetres;
  m_limit = limitMetres;
  // Only the number of rows affects the height, so a new top or limit alone is just repainted,
  // while showing or hiding the scale also asks for a new layout.
  const int rows = RowCount(GetClientSize().x);
  if (rows != m_rows) {
    m_rows = rows;
    // DoGetBestSize works from m_rows, so the new count is stored first and the cached best size
    // dropped before the minimum height is taken from it.
    InvalidateBestSize();
    SetMinSize(wxSize(FromDIP(100), DoGetBestSize().y));
    CallAfter([this] { RelayOutTopLevel(this); });
  }
  Refresh();
}

std::vector<std::string> CLegend::ScaleLabels() const {
  if (!m_scale) return {};
  // PaintScale relies on this order: the start at 0, the top at 1, the limit at 2 only when there
  // is one, and the unreachable floor last.
  std::vector<std::string> labels = {"walk 0 m", text::MessageNumber(m_top) + " m"};
  if (m_limit > 0.0) labels.push_back("limit " + text::MessageNumber(m_limit) + " m");
  labels.emplace_back("no way out");
  return labels;
}

// The height comes from the row count last worked out for the real width, as that width is known
// only after layout. The row height must match the one in OnPaint: with 16 pixel characters at
// normal scale a row is 20, so three rows ask for 60.
wxSize CLegend::DoGetBestSize() const {
  const int rowHeight = GetCharHeight() + FromDIP(4);
  return wxSize(FromDIP(100), m_rows * rowHeight);
}

void CLegend::OnSize(wxSizeEvent& event) {
  const int rows = RowCount(GetClientSize().x);
  // A narrower control may need more rows, hence more height, hence a new layout that sends
  // another size event. That event finds the count unchanged at the same width, which ends the
  // round.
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
  // The rows are worked out afresh from the current width, so the painting fits it even while a
  // new layout is still waiting.
  for (const std::vector<std::size_t>& row : Rows(GetClientSize().x)) {
    int x = 0;
    for (std::size_t i : row) {
      const wxRect sample(x, y + 1, FromDIP(kSampleWidth), rowHeight - 2);
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(*wxBLACK_BRUSH);
      dc.DrawRectangle(sample);
      const int cx = sample.x + sample.width / 2, cy = sample.y + sample.height / 2;
      // The radius leaves a small margin inside the sample and never drops below 3: a sample 18
      // pixels high gives 18 / 2 - 2 = 7.
      const int r = std::max(3, sample.height / 2 - 2);
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      switch (m_entries[i].sample) {
        case Sample::kOutline:
          dc.SetPen(wxPen(Wx(c.outline), 2));
          dc.DrawLine(sample.x + 3, cy, sample.GetRight() - 2, cy);
          break;
        case Sample::kWalkable:
        case Sample::kWalls:
        case Sample::kObstacles: {
          const SceneColour& fill = m_entries[i].sample == Sample::kWalkable ? c.floorFill
                                    : m_entries[i].sample == Sample::kWalls  ? c.wallFill
                                                                             : c.obstacleFill;
          dc.SetPen(*wxTRANSPARENT_PEN);
          dc.SetBrush(wxBrush(Wx(fill)));
          dc.DrawRectangle(sample.x + 3, sample.y + 3, sample.width - 6, sample.height - 6);
          dc.SetBrush(*wxTRANSPARENT_BRUSH);
          break;
        }
        case Sample::kPeople:
          dc.SetPen(wxPen(Wx(c.groupWithPeople), 1));
          dc.DrawCircle(cx, cy, r);
          // The wide pen turns single points into visible dots, set on the circle at its left,
          // right, top and bottom.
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
          dc.SetPen(wxPen(Wx(m_entries[i].sample == Sample::kFirstExit ? c.firstExit : c.secondExit), 4));
          dc.DrawLine(sample.x + 4, cy, sample.GetRight() - 3, cy);
          break;
        case Sample::kDefaultExit:
          dc.SetPen(wxPen(Wx(c.defaultExit), 3, wxPENSTYLE_SHORT_DASH));
          dc.DrawLine(sample.x + 3, cy, sample.GetRight() - 2, cy);
          break;
        case Sample::kOpening:
          dc.SetPen(wxPen(Wx(c.opening), 2));
          dc.DrawLine(sample.x + 4, cy, sample.GetRight() - 3, cy);
          break;
        case Sample::kScatter:
          dc.SetPen(wxPen(Wx(c.scatter), 1, wxPENSTYLE_SHORT_DASH));
          dc.DrawRectangle(sample.x + 3, sample.y + 3, sample.width - 6, sample.height - 6);
          break;
        case Sample::kSelection:
          dc.SetPen(wxPen(Wx(c.selection), 2));
          dc.DrawCircle(cx, cy, r);
          break;
        case Sample::kPath:
          dc.SetPen(wxPen(Wx(c.path), 2));
          dc.DrawLine(sample.x + 3, sample.GetBottom() - 2, cx, sample.y + 3);
          dc.DrawLine(cx, sample.y + 3, sample.GetRight() - 2, cy);
          break;
        case Sample::kMarked:
          dc.SetPen(wxPen(Wx(c.marked), 2));
          dc.DrawRectangle(cx - r, cy - r, 2 * r, 2 * r);
          break;
      }
      dc.DrawText(m_entries[i].label, sample.GetRight() + FromDIP(kGap), y + 2);
      x += EntryWidth(i);
    }
    y += rowHeight;
  }
  // After the loop y is the top of the row below the last entries, the extra one RowCount allows
  // for.
  if (m_scale) PaintScale(dc, y, rowHeight);
}

// The map's scale: "walk 0 m", a band of the map's colours with the limit marked on it, the top in metres, the
// limit's line, then the hatching of floor that reaches no exit.
void CLegend::PaintScale(wxDC& dc, int y, int rowHeight) const {
  const std::vector<std::string> labels = ScaleLabels();
  int x = 0;
  dc.DrawText(labels[0], x, y + 2);
  x += GetTextExtent(labels[0]).x + FromDIP(kGap);
  const int band = std::max(FromDIP(80), GetClientSize().x / 4);
  const wxRect area(x, y + 1, band, rowHeight - 2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  // The band is painted in columns one pixel wide, each coloured for its middle: with 80 columns
  // the fractions run from 0.5 / 80 = 0.00625 to 79.5 / 80 = 0.99375.
  for (int i = 0; i < band; ++i) {
    dc.SetBrush(wxBrush(Wx(WalkColour((i + 0.5) / band))));
    dc.DrawRectangle(area.x + i, area.y, 1, area.height);
  }
  // A top of 0 would divide by zero, so the mark is then left out.
  if (m_limit > 0.0 && m_top > 0.0) {
    // The last column is band - 1, and a limit beyond the top is held there. A limit of 10 with a
    // top of 20 on 80 columns gives 0.5 * 79 = 39.5, rounded to column 40.
    const int at = area.x + static_cast<int>(std::lround(std::min(m_limit / m_top, 1.0) * (band - 1)));
    dc.SetPen(wxPen(Wx(kSceneColours.limit), 2));
    // DrawLine leaves out its end point, so the line runs one pixel past the bottom.
    dc.DrawLine(at, area.y, at, area.GetBottom() + 1);
  }
  x = area.GetRight() + FromDIP(kGap);
  dc.DrawText(labels[1], x, y + 2);
  x += GetTextExtent(labels[1]).x + FromDIP(2 * kGap);
  std::size_t next = 2;
  // This must be the same test as in ScaleLabels, or labels[next] would name the wrong part.
  if (m_limit > 0.0) {
    dc.SetPen(wxPen(Wx(kSceneColours.limit), 2));
    dc.DrawLine(x, y + rowHeight / 2, x + FromDIP(kSampleWidth) - 4, y + rowHeight / 2);
    x += FromDIP(kSampleWidth + kGap);
    dc.DrawText(labels[next], x, y + 2);
    x += GetTextExtent(labels[next]).x + FromDIP(2 * kGap);
    ++next;
  }
  const wxRect hatch(x, y + 1, FromDIP(kSampleWidth), rowHeight - 2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  // The hatching leaves gaps between its strokes, so black goes down first to show through them.
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(hatch);
  dc.SetBrush(wxBrush(Wx(kSceneColours.noWayOut), wxBRUSHSTYLE_BDIAGONAL_HATCH));
  dc.DrawRectangle(hatch);
  dc.DrawText(labels[next], hatch.GetRight() + FromDIP(kGap), y + 2);
}

}  // namespace egressa
