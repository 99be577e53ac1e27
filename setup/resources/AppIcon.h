// The application icon: a floor outline seen from above with a green exit and groups of
// people, drawn at 32 x 32 and 16 x 16 pixels. The window manager shows it for the dialog's
// title bar, task list and minimized window. Needs the toolkit to be initialised.
#pragma once

#include <wx/iconbndl.h>

namespace egressa {

wxIconBundle MakeAppIcons();

}  // namespace egressa
