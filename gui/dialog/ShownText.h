// Text the core hands up (UTF-8, which may carry bytes from a file or a path that are not) as the
// toolkit's string. The toolkit turns text that is not valid UTF-8 into an empty string, which
// would show an empty message; here such bytes become U+FFFD instead, so every message a window
// shows says something.
#pragma once

#include <string_view>

#include <wx/string.h>

#include "platform/Text.h"

namespace egressa {

inline wxString ShownText(std::string_view utf8) { return wxString::FromUTF8(text::ValidUtf8(utf8)); }

}  // namespace egressa
