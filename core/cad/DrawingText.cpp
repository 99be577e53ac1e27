/*
 * Turns the raw bytes of a drawing's names and texts into UTF-8 and brings them to comparable or
 * readable form. The decoder settles its source encoding once, from version and code page;
 * Decode() then converts the bytes first and resolves the escapes last. PlainText() strips
 * formatting and expects decoded text, since it knows no `\U+` escape and would leave "U+00D6" of
 * one. FoldedName() folds code point by code point and also serves the decoder's own table lookup.
 */
#include "cad/DrawingText.h"

#include <cstdint>

#include "platform/Text.h"

namespace egressa::cad {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at `at` of valid UTF-8 text, advancing `at` past it.
char32_t Next(std::string_view s, std::size_t& at) {
  // The lead byte alone gives the length, so the text must be valid UTF-8: 0xC3 0x96 gives (0x03
  // << 6) | 0x16 = 0xD6. A sequence cut off by the end counts as one byte, which keeps the loop
  // below inside the text.
  const auto b = static_cast<unsigned char>(s[at]);
  int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (at + static_cast<std::size_t>(length) > s.size()) length = 1;
  char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  for (int i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]) & 0x3F);
  at += static_cast<std::size_t>(length);
  return c;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hexadecimal digits at `at`, or -1.
long Hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  long value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int d = HexValue(s[at + i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

bool EscapeAt(std::string_view s, std::size_t at, char letter) {
  // `letter` must be upper case; its lower-case form matches too. The size test comes first and
  // guards the three reads after it.
  return at + 2 < s.size() && s[at] == '\\' && (s[at + 1] == letter || s[at + 1] == letter + ('a' - 'A')) &&
         s[at + 2] == '+';
}

// `\U+XXXX` escapes (surrogate pairs joined) and `\M+NXXXX` ones (a character of a double-byte code page, which is
// not known here) made characters.
std::string Unescape(std::string_view s) {
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (EscapeAt(s, i, 'U')) {
      const long c = Hex4(s, i + 3);
      if (c >= 0) {
        i += 7;
        // A high surrogate needs the low one in the very next escape: `\U+D83D\U+DE00` gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Otherwise `i` stands just past the first
        // escape, and what follows is read on its own.
        if (c >= 0xD800 && c <= 0xDBFF && EscapeAt(s, i, 'U')) {
          const long low = Hex4(s, i + 3);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            text::AppendUtf8(
                out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
            i += 7;
            continue;
          }
        }
        text::AppendUtf8(out, static_cast<char32_t>(c));
        continue;
      }
    } else if (EscapeAt(s, i, 'M') && i + 3 < s.size() && s[i + 3] >= '0' && s[i + 3] <= '9' && Hex4(s, i + 4) >= 0) {
      text::AppendUtf8(out, kReplacement);
      i += 8;
      continue;
    }
    // An escape with missing or bad digits ends up here and is copied as written, backslash
    // included.
    out += s[i++];
  }
  return out;
}

char32_t Fold(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
  if (c < 0x80) return c;
  // 0xF7 is the division sign; 0x20 below it is the multiplication sign, not a capital of it.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;                               // Latin-1
  // Capitals are the even code points here, so clearing the low bit folds a pair; in the ranges of
  // the next line they are the odd ones, so 0x17E becomes 0x17D.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};  // Latin Extended-A
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) == 0 ? c - 1 : c;
  if (c == 0xFF) return 0x178;
  // Final sigma (0x3C2) stays as it is: no letter is assigned 0x20 below it.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace

DrawingTextDecoder::DrawingTextDecoder(std::string_view codePage, std::string_view version) {
  // AC1021 (R2007) and later hold UTF-8 whatever the header's code page says.
  m_utf8 = version.size() == 6 && version.substr(0, 2) == "AC" && version.substr(2) >= "1021";
  if (m_utf8) return;
  const std::string page = FoldedName(codePage);
  for (std::size_t i = 0; i < kCodePageTableCount; ++i) {
    // Only the header's page is folded, so a table's name must already be in folded form to be
    // found. With no match `m_table` stays null.
    if (page == kCodePageTables[i].name) {
      m_table = &kCodePageTables[i];
      break;
    }
  }
}

std::string DrawingTextDecoder::Decode(std::string_view raw) const {
  bool ascii = true;
  for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return Unescape(raw);
  std::string valid = text::ValidUtf8(raw);
  // Valid UTF-8 wins even over a known code page. Without a table, which includes drawings that
  // are UTF-8 by version, the repaired text is the best available.
  if (valid == raw || m_table == nullptr) return Unescape(valid);
  std::string out;
  out.reserve(raw.size() * 2);
  for (char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      text::AppendUtf8(out, m_table->upper[b - 0x80]);
    }
  }
  // Escapes are resolved after the bytes: characters made earlier would be UTF-8 sequences that
  // the table then converted a second time.
  return Unescape(out);
}

std::string PlainText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Adds no blank at the start or after another, so a run of breaks and spaces becomes one.
  auto blank = [&] {
    if (!out.empty() && out.back() != ' ') out += ' ';
  };
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      const char code = s[i + 1];
      switch (code) {
        case 'P':
        case 'X':
        case '~':
          blank();
          i += 2;
          continue;
        case '\\':
        case '{':
        case '}':
          out += code;
          i += 2;
          continue;
        case 'A':
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'H':
        case 'h':
        case 'Q':
        case 'q':
        case 'T':
        case 't':
        case 'W':
        case 'w':
        case 'p': {
          // A property up to its ';' (or the end).
          const std::size_t end = s.find(';', i + 2);
          // Without a ';' the rest of the text is taken as the property and dropped.
          i = end == std::string_view::npos ? s.size() : end + 1;
          continue;
        }
        case 'S': {
          // A stacked fraction "\S1^2;" or "\S1/2;" or "\S1#2;": shown as 1/2.
          const std::size_t end = s.find(';', i + 2);
          const std::string_view stack = s.substr(i + 2, (end == std::string_view::npos ? s.size() : end) - i - 2);
          for (char d : stack) out += (d == '^' || d == '#') ? '/' : d;
          i = end == std::string_view::npos ? s.size() : end + 1;
          continue;
        }
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
        case 'N':
          i += 2;
          continue;
        default:
          // An unknown code loses its backslash and keeps its character. Of a multi-byte character
          // this copies the lead byte, and the following rounds copy the rest.
          out += code;
          i += 2;
          continue;
      }
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      const char code = s[i + 2];
      if (code == 'd' || code == 'D') {
        out += "\xC2\xB0";
      } else if (code == 'c' || code == 'C') {
        out += "\xE2\x8C\x80";
      } else if (code == 'p' || code == 'P') {
        out += "\xC2\xB1";
      } else if (code == '%') {
        out += '%';
      } else if (code == 'u' || code == 'U' || code == 'o' || code == 'O') {
        // underline and overline switches
      } else if (code >= '0' && code <= '9' && i + 4 < s.size() && s[i + 3] >= '0' && s[i + 3] <= '9' &&
                 s[i + 4] >= '0' && s[i + 4] <= '9') {
        // Exactly three digits make a character code: `%%065` is 65, "A". Codes outside printable
        // ASCII become U+FFFD, and fewer digits leave the "%%" standing as text.
        const int value = (code - '0') * 100 + (s[i + 3] - '0') * 10 + (s[i + 4] - '0');
        text::AppendUtf8(out, value >= 32 && value < 127 ? static_cast<char32_t>(value) : kReplacement);
        i += 5;
        continue;
      } else {
        out += "%%";
        i += 2;
        continue;
      }
      i += 3;
      continue;
    }
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      blank();
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return text::ValidUtf8(out);
}

std::string FoldedName(std::string_view name) {
  const std::string valid = text::ValidUtf8(name);
  std::string out;
  out.reserve(valid.size());
  // Next() relies on valid UTF-8, hence the repair above; it moves `at` by at least one byte, so
  // the loop ends.
  for (std::size_t at = 0; at < valid.size();) text::AppendUtf8(out, Fold(Next(valid, at)));
  return out;
}

}  // namespace egressa::cad
