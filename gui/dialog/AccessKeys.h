// Access keys, as every dialog of the program works them: Alt and the letter marked with "&" in a
// control's caption (as on Windows; "&&" is an ampersand shown, not a mark).
//
// PressAccessKey looks through the shown children of a window, depth first in their order (which is
// the tab order), for the first caption marked with the letter, and works that control as a click on
// it would: a check box turns and a radio button is chosen (both telling their handlers, as a click
// does), a button is pressed, a label moves the focus to the control it names (`targetOf`), anything
// else takes the focus. A control that is disabled does nothing, but the key is still its own: a
// letter belongs to one control, whether or not it can act now.
#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

namespace egressa {

// The letter marked in `caption`, upper case; 0 when none is.
int AccessLetter(const wxString& caption);

// For a label, the control its access key moves the focus to; null when it names none.
using AccessTarget = std::function<wxWindow*(wxWindow* label)>;

// Alt and `letter` (upper case) in `window`: true when one of its controls has that key.
bool PressAccessKey(wxWindow& window, int letter, const AccessTarget& targetOf);

}  // namespace egressa
