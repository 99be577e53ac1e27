// A compact up/down control: two stacked arrow buttons that fit a narrow slot beside a count
// edit. It holds no value and no range; each press sends one wxEVT_UPDOWN_DELTA command event
// whose GetInt() is the signed step: negative for the upper arrow, positive for the lower one
// (the receiver subtracts it from its value). A held arrow repeats, first after 400 ms, then
// every 80 ms; after 20 repeats the step grows to 5. GetExtraLong() is 1 for a repeat, 0 for a
// press, so a receiver can take one held press as one change. The control is not a tab stop; when it
// has the focus the Up and Down keys step as the arrows do.
#pragma once

#include <wx/control.h>
#include <wx/timer.h>

namespace egressa {

wxDECLARE_EVENT(wxEVT_UPDOWN_DELTA, wxCommandEvent);

class CUpDownControl : public wxControl {
 public:
  CUpDownControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // Sends one notification with the given signed step; `repeat` for the repeats of a held arrow.
  void Step(int delta, bool repeat = false);

  bool AcceptsFocusFromKeyboard() const override { return false; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void Release();

  int m_pressed = 0;  // -1 upper arrow held, +1 lower arrow held, 0 none
  int m_repeats = 0;
  wxTimer m_repeat;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace egressa
