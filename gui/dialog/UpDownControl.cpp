// Compact up/down control drawn with the platform's button renderer.
#include "UpDownControl.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace egressa {

// Draws two stacked arrow buttons and turns mouse presses, timer ticks and arrow keys into step
// events, all sent through Step. m_pressed is the state they share: a mouse press sets its sign,
// painting shows that half pushed in, and the timer repeats the step while it is not 0. Letting go
// of the button or losing the mouse capture sets it back to 0 and stops the timer.
wxDEFINE_EVENT(wxEVT_UPDOWN_DELTA, wxCommandEvent);

namespace {
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;
constexpr int kRepeatsBeforeFastSteps = 20;
constexpr int kFastStep = 5;
}  // namespace

wxBEGIN_EVENT_TABLE(CUpDownControl, wxControl) EVT_PAINT(CUpDownControl::OnPaint)
    EVT_LEFT_DOWN(CUpDownControl::OnLeftDown) EVT_LEFT_DCLICK(CUpDownControl::OnLeftDown)
        EVT_LEFT_UP(CUpDownControl::OnLeftUp) EVT_MOUSE_CAPTURE_LOST(CUpDownControl::OnCaptureLost)
            EVT_TIMER(wxID_ANY, CUpDownControl::OnTimer) EVT_KEY_DOWN(CUpDownControl::OnKeyDown) wxEND_EVENT_TABLE()

                CUpDownControl::CUpDownControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : m_repeat(this) {
  // The background style is set before Create because some ports accept it only then. OnPaint
  // clears the whole client area itself. wxWANTS_CHARS lets the arrow keys reach OnKeyDown instead
  // of moving the focus in the dialog.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS);
}

wxSize CUpDownControl::DoGetBestSize() const { return FromDIP(wxSize(16, 24)); }

void CUpDownControl::Step(int delta, bool repeat) {
  if (delta == 0) return;
  wxCommandEvent event(wxEVT_UPDOWN_DELTA, GetId());
  event.SetEventObject(this);
  event.SetInt(delta);
  event.SetExtraLong(repeat ? 1 : 0);
  // The receiver runs before this call returns, so its work is done before a caller starts the
  // timer again.
  ProcessWindowEvent(event);
}

void CUpDownControl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();

  // OnLeftDown splits at the same y / 2, so the half drawn is the half that is hit. With an odd
  // height the lower button gets the extra pixel: 25 gives 12 and 13.
  const int half = size.y / 2;
  const wxRect upper(0, 0, size.x, half);
  const wxRect lower(0, half, size.x, size.y - half);
  wxRendererNative& renderer = wxRendererNative::Get();
  const int enabled = IsEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED);
  renderer.DrawPushButton(this, dc, upper, enabled | (m_pressed < 0 ? static_cast<int>(wxCONTROL_PRESSED) : 0));
  renderer.DrawPushButton(this, dc, lower, enabled | (m_pressed > 0 ? static_cast<int>(wxCONTROL_PRESSED) : 0));

  const wxColour ink = wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
  dc.SetPen(wxPen(ink));
  dc.SetBrush(wxBrush(ink));
  auto arrow = [&dc](const wxRect& r, bool up) {
    // The width is kept odd so that the tip falls on a middle pixel. In a 16 x 12 button, min(12,
    // 16) is 12 and w is 11, h is 6, and the tip lies 5 pixels from either end of the base.
    const int w = std::max(3, std::min(r.width - 4, 2 * (r.height - 4)) / 2 * 2 - 1);
    const int h = (w + 1) / 2;
    const int left = r.x + (r.width - w) / 2;
    const int top = r.y + (r.height - h) / 2;
    const wxPoint tip(left + w / 2, up ? top : top + h - 1);
    const wxPoint a(left, up ? top + h - 1 : top);
    const wxPoint b(left + w - 1, up ? top + h - 1 : top);
    const wxPoint points[] = {tip, a, b};
    dc.DrawPolygon(3, points);
  };
  arrow(upper, true);
  arrow(lower, false);
}

void CUpDownControl::OnLeftDown(wxMouseEvent& event) {
  // Clears what an earlier press may have left, its timer and capture, before a new one starts. A
  // double click's second press comes here too, so quick clicks each count.
  Release();
  m_pressed = event.GetY() < GetClientSize().y / 2 ? -1 : 1;
  m_repeats = 0;
  if (!HasCapture()) CaptureMouse();
  Refresh();
  // If the receiver's work ends the press, the timer still starts, but OnTimer then finds
  // m_pressed at 0 and sends nothing.
  Step(m_pressed);
  m_repeat.StartOnce(kFirstRepeatMs);
}

void CUpDownControl::OnLeftUp(wxMouseEvent&) { Release(); }

void CUpDownControl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The capture is already gone here, so it must not be released again; otherwise this does what
  // Release does.
  m_repeat.Stop();
  m_pressed = 0;
  Refresh();
}

void CUpDownControl::OnTimer(wxTimerEvent&) {
  if (m_pressed == 0) return;
  ++m_repeats;
  // Repeats 1 to 20 step by 1, and from the 21st on by 5. The timer is one-shot and started again
  // only after the step, so a slow receiver does not make ticks pile up.
  Step(m_pressed * (m_repeats > kRepeatsBeforeFastSteps ? kFastStep : 1), /*repeat=*/true);
  m_repeat.StartOnce(kRepeatMs);
}

void CUpDownControl::OnKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      Step(-1);
      break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      Step(1);
      break;
    default:
      event.Skip();
  }
}

void CUpDownControl::Release() {
  m_repeat.Stop();
  if (HasCapture()) ReleaseMouse();
  if (m_pressed != 0) {
    m_pressed = 0;
    Refresh();
  }
}

}  // namespace egressa
