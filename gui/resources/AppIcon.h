// The application icon: a floor outline seen from above with a green exit and groups of
// people, drawn in code. The drawing is the icon's only source: the window manager gets it
// from MakeAppIcons at run time, and the image files the packages install (the PNG sizes of
// the desktop's icon theme, and the Windows icon file the programs carry) are exported from it
// by egressa-icon-export and checked against it by the tests.
#pragma once

#include <wx/iconbndl.h>
#include <wx/image.h>

namespace egressa {

// The sizes, in pixels, of the exported PNG files (one per size of the icon theme's folders)
// and of the images in the Windows icon file.
inline constexpr int kAppIconPngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kAppIconIcoSizes[] = {16, 24, 32, 48, 64, 256};

// The icon drawn at `size` x `size` pixels on a transparent background (straight, not
// premultiplied, alpha). Below 32 pixels the outline and the dots are drawn thicker so that
// they stay visible. Needs only the toolkit's base initialised, no display.
wxImage DrawAppIconImage(int size);

// The icon at 32 x 32 and 16 x 16 pixels, for a window's title bar, task list and minimized
// window. Needs the toolkit to be initialised.
wxIconBundle MakeAppIcons();

}  // namespace egressa
