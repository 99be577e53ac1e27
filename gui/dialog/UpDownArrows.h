// The up-down arrows beside each count edit, made for this platform: on Windows the toolkit's
// native spin button (it fits the 11 x 14 dialog-unit slot there), elsewhere the compact
// CUpDownControl. Either one holds no value of its own and sends one wxEVT_UPDOWN_DELTA
// command event per step with the window's id, GetInt() negative for the upper arrow and
// positive for the lower one, so the dialog handles both alike.
#pragma once

#include <wx/window.h>

namespace egressa {

wxWindow* CreateUpDownArrows(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

}  // namespace egressa
