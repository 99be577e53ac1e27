// The legend of the floor view: a small sample of each colour the view draws, drawn in the view's own
// colours (kSceneColours) on its black, each with a word or two, flowing onto as many rows as the
// width needs. It takes no input and no focus.
#pragma once

#include <string>
#include <vector>

#include <wx/control.h>

#include "floorview/FloorScene.h"

namespace egressa {

class CLegend : public wxControl {
 public:
  CLegend(wxWindow* parent, wxWindowID id);

  bool AcceptsFocus() const override { return false; }
  // The entries' words, in the order drawn.
  std::vector<std::string> Labels() const;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  enum class Sample { kOutline, kPeople, kEmptyGroup, kFirstExit, kSecondExit, kDefaultExit, kScatter, kSelection };
  struct Entry {
    Sample sample;
    const char* label;
  };
  // The rows the entries take at `width`, each a list of entry indexes.
  std::vector<std::vector<std::size_t>> Rows(int width) const;
  int EntryWidth(std::size_t entry) const;
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  static const Entry kEntries[];
  int m_rows = 1;
};

}  // namespace egressa
