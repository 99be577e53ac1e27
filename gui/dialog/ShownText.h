// Text the core hands up (UTF-8, which may carry bytes from a file or a path that are not) as the
// toolkit's string.
//
// ShownText is for what a window shows a person: a message, a note, a label, a list's entry, a title. It passes
// through text::PrintableLines, so a byte that came from a file (a floor's name, a scenario's value, a drawing's
// layer) is shown escaped ("\x1B") and never acts on the window, while the text's own line feeds stay; bytes that
// are not valid UTF-8 become U+FFFD, so every message says something (the toolkit would make such text empty).
//
// ToolkitPath is for a path the toolkit acts on (the folder and name a file chooser starts at): exact, with only
// invalid UTF-8 replaced.
#pragma once

#include <string_view>

#include <wx/string.h>

#include "platform/MessageText.h"
#include "platform/Text.h"

namespace egressa {

inline wxString ShownText(std::string_view utf8) { return wxString::FromUTF8(text::PrintableLines(utf8)); }

inline wxString ToolkitPath(std::string_view utf8) { return wxString::FromUTF8(text::ValidUtf8(utf8)); }

}  // namespace egressa
