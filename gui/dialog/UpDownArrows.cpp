// The compact arrows, for toolkits whose own spin button does not fit the slot.
#include "dialog/UpDownArrows.h"

#include "dialog/UpDownControl.h"

namespace egressa {

wxWindow* CreateUpDownArrows(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  return new CUpDownControl(parent, id, pos, size);
}

}  // namespace egressa
