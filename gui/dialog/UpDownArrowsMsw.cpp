// The native Windows spin button as the count arrows. Its own position is never used: each
// arrow press is vetoed (the button keeps no value) and passed on as one wxEVT_UPDOWN_DELTA
// step, with the repeat and acceleration of the native control.
#include "dialog/UpDownArrows.h"

#include <wx/spinbutt.h>

#include "dialog/UpDownControl.h"

namespace egressa {

namespace {

class CNativeUpDown : public wxSpinButton {
 public:
  CNativeUpDown(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
      : wxSpinButton(parent, id, pos, size, wxSP_VERTICAL) {
    SetRange(-1000, 1000);
    SetValue(0);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& event) { Pass(event, -1); });
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& event) { Pass(event, +1); });
  }

  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void Pass(wxSpinEvent& event, int delta) {
    event.Veto();
    wxCommandEvent step(wxEVT_UPDOWN_DELTA, GetId());
    step.SetEventObject(this);
    step.SetInt(delta);
    ProcessWindowEvent(step);
  }
};

}  // namespace

wxWindow* CreateUpDownArrows(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  return new CNativeUpDown(parent, id, pos, size);
}

}  // namespace egressa
