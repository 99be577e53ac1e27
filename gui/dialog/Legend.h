// The legend of the floor view: a small sample of each colour the view draws, drawn in the view's own
// colours (kSceneColours) on its black, each with a word or two, flowing onto as many rows as the
// width needs; the checks' pink marks and the group's white walk among them. While the view shows the map of
// walks, a last row gives its scale in metres: the colours from 0 to the map's top, with the walking limit on it,
// and the hatching of floor that reaches no exit. It takes no input and no focus.
#pragma once

#include <string>
#include <vector>

#include <wx/control.h>

#include "floorview/FloorScene.h"

namespace egressa {

class CLegend : public wxControl {
 public:
  // What the legend is for: the main view's colours, or those of an import's preview (the floor, walls and
  // obstacles filled, and the outline).
  enum class Kind { kView, kImportPreview };
  CLegend(wxWindow* parent, wxWindowID id, Kind kind = Kind::kView);

  bool AcceptsFocus() const override { return false; }
  // The entries' words, in the order drawn.
  std::vector<std::string> Labels() const;
  // The map's scale row: shown or not, the walk in metres its colours end at, the limit (0: none).
  void SetWalkScale(bool shown, double topMetres, double limitMetres);
  // The scale row's words as drawn ("walk 0 m", "20 m", "limit 10 m", "no way out"); empty while it is not shown.
  std::vector<std::string> ScaleLabels() const;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  enum class Sample {
    kOutline,
    kWalkable,
    kWalls,
    kObstacles,
    kPeople,
    kEmptyGroup,
    kFirstExit,
    kSecondExit,
    kDefaultExit,
    kOpening,
    kScatter,
    kSelection,
    kPath,
    kMarked
  };
  struct Entry {
    Sample sample;
    const char* label;
  };
  // The rows the entries take at `width`, each a list of entry indexes.
  std::vector<std::vector<std::size_t>> Rows(int width) const;
  int EntryWidth(std::size_t entry) const;
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void PaintScale(wxDC& dc, int y, int rowHeight) const;
  int RowCount(int width) const;  // the entries' rows and the scale's

  static const Entry kEntries[];
  static const Entry kPreviewEntries[];
  const Entry* m_entries = kEntries;
  std::size_t m_count = 0;
  int m_rows = 1;
  bool m_scale = false;
  double m_top = 0.0, m_limit = 0.0;
};

}  // namespace egressa
