// A line of text that wraps at its width instead of being cut: as the layout gives it a width, it
// breaks its text at word boundaries (a word longer than the width breaks anywhere) and asks for
// the height of the lines it then has, at least `minLines`, so nothing is cut off at any size.
// Ampersands are shown as they are. Hidden while empty when made with hideWhenEmpty.
#pragma once

#include <string>

#include <wx/stattext.h>

namespace egressa {

// Lays out the top-level window of `child` again after its controls' minimum sizes changed: the
// window's minimum follows them, and the window grows when it is now too small for them (it never
// shrinks by itself).
void RelayOutTopLevel(wxWindow* child);

class CWrappingText : public wxStaticText {
 public:
  CWrappingText(wxWindow* parent, wxWindowID id, int minLines, bool hideWhenEmpty);

  // The whole text, unbroken.
  void SetText(const wxString& text);
  const wxString& Text() const { return m_text; }
  // The text as broken into lines for `width` pixels.
  wxString Broken(int width) const;

 private:
  void Rewrap();
  void OnSize(wxSizeEvent& event);

  wxString m_text;
  int m_minLines;
  bool m_hideWhenEmpty;
  int m_wrappedWidth = -1;
  bool m_relayoutPending = false;
};

}  // namespace egressa
