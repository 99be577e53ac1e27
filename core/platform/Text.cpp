// UTF-16 to UTF-8, and UTF-8 made valid.
#include "platform/Text.h"

#include <cstdint>

namespace egressa::text {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

}  // namespace

Encoding EncodingOf(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return Encoding::kUtf16LE;
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    return Encoding::kUtf16BE;
  }
  return Encoding::kUtf8;
}

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf16LE:
      return "UTF-16 (little-endian)";
    case Encoding::kUtf16BE:
      return "UTF-16 (big-endian)";
    case Encoding::kUtf8:
      break;
  }
  return "UTF-8";
}

bool Utf16ToUtf8(std::string_view bytes, std::string* utf8, std::size_t* badOffset) {
  utf8->clear();
  // Text without a mark counts as little-endian here, and its first two bytes are skipped all the
  // same, so callers check the mark with EncodingOf first.
  const bool little = EncodingOf(bytes) != Encoding::kUtf16BE;
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint32_t>(little ? (a | (b << 8)) : ((a << 8) | b));
  };
  std::size_t at = 2;  // after the byte-order mark
  while (at < bytes.size()) {
    // A single byte is left, so the text ends inside a code unit. What was converted before it
    // stays in *utf8.
    if (at + 1 >= bytes.size()) {
      *badOffset = at;
      return false;
    }
    std::uint32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00) {
      // The length is tested first, since unit(at + 2) reads the byte at at + 3.
      if (at + 3 >= bytes.size() || unit(at + 2) < 0xDC00 || unit(at + 2) >= 0xE000) {
        *badOffset = at;
        return false;
      }
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      // Steps over the high surrogate; the step shared by all characters then passes the low one.
      at += 2;
    } else if (c >= 0xDC00 && c < 0xE000) {
      *badOffset = at;
      return false;
    }
    AppendUtf8(*utf8, static_cast<char32_t>(c));
    at += 2;
  }
  return true;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte's high bits give the length. A continuation byte (0x80 to 0xBF) or 0xF8 and
    // above gives 0, which is bad.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    std::uint32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    // The whole sequence must fit, or the loop would read past the end.
    bool good = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      good = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not valid UTF-8 either.
    const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 decode to 0, below the least value 0x80 for two bytes, so they are refused.
    if (good && (c < least[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)) good = false;
    if (good) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      AppendUtf8(out, kReplacement);
      // Only one byte is passed, so good text after a broken sequence survives: E2 82 41 gives two
      // U+FFFD and then "A".
      ++i;
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four, six and six bits: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace egressa::text
