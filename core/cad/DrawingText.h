// Drawing text: names and texts of a DXF drawing as UTF-8, and names compared as CAD programs compare them.
//
// Drawings of R2007 and later are UTF-8; earlier ones hold names and texts in the code page their header names in
// $DWGCODEPAGE ("ANSI_1252": `AUSSTELLUNGSM\xD6BEL` is "AUSSTELLUNGSMÖBEL"). Both may also spell characters as
// `\U+XXXX` escapes. DrawingTextDecoder turns either into UTF-8:
// - text that is valid UTF-8 is kept as it is (some writers put UTF-8 in older versions), else its bytes are read
//   in the drawing's code page (CodePageTables.h); in a code page that is not known (the double-byte pages of East
//   Asia among them), the bytes that are not UTF-8 become U+FFFD;
// - `\U+XXXX` becomes its character (`\U+00D6` is "Ö"); an escape of no character (a surrogate, beyond U+10FFFF)
//   becomes U+FFFD.
// PlainText() takes the formatting out of an MTEXT's text (paragraphs, fonts, colours, heights, stacked
// fractions, grouping braces) and spells the special characters of TEXT (`%%d` degree, `%%c` diameter, `%%p`
// plus-minus, `%%%` percent); paragraphs become one line, joined by blanks.
// FoldedName() is a name as names are compared: upper case for ASCII and for the Latin, Greek and Cyrillic letters
// (`ausstellungsmöbel` and `AUSSTELLUNGSMÖBEL` are one layer).
//
// Contract: pure, no exceptions but std::bad_alloc; every result is valid UTF-8 and at most four times as long as
// its input plus a few bytes.
#pragma once

#include <string>
#include <string_view>

#include "cad/CodePageTables.h"

namespace egressa::cad {

class DrawingTextDecoder {
 public:
  // `codePage`: $DWGCODEPAGE as the header gives it (any case; empty when it gives none); `version`: $ACADVER.
  DrawingTextDecoder(std::string_view codePage = {}, std::string_view version = {});

  std::string Decode(std::string_view raw) const;
  // The code page is one of the tables' (or the drawing is UTF-8 by its version).
  bool Known() const { return m_utf8 || m_table != nullptr; }

 private:
  const CodePageTable* m_table = nullptr;
  bool m_utf8 = false;
};

std::string PlainText(std::string_view text);

std::string FoldedName(std::string_view name);

}  // namespace egressa::cad
