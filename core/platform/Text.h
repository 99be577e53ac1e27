// Text encodings the programs meet at their edges: files saved as UTF-16 by Windows tools, and
// bytes that must be shown to a person as valid UTF-8. Pure; nothing thrown.
#pragma once

#include <string>
#include <string_view>

namespace egressa::text {

enum class Encoding {
  kUtf8,     // or plain ASCII; a UTF-8 byte-order mark may lead
  kUtf16LE,  // byte-order mark FF FE
  kUtf16BE,  // byte-order mark FE FF
};

// The encoding a text's byte-order mark declares (UTF-8 without one).
Encoding EncodingOf(std::string_view bytes);

// "UTF-16 (little-endian)", "UTF-16 (big-endian)", "UTF-8".
const char* EncodingName(Encoding encoding);

// The UTF-8 form of UTF-16 text that starts with its byte-order mark (which is dropped). False,
// with the offset of the first bad code unit, when the text is cut in a code unit or holds an
// unpaired surrogate.
bool Utf16ToUtf8(std::string_view bytes, std::string* utf8, std::size_t* badOffset);

// `bytes` with every sequence that is not valid UTF-8 replaced by U+FFFD, so any text can be
// shown in a window or a console.
std::string ValidUtf8(std::string_view bytes);

// Appends code point `c` to `out` in UTF-8; a surrogate or a value beyond U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace egressa::text
