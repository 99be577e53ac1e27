// Numbers and text for messages.
#include "platform/MessageText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/Text.h"

namespace egressa::text {

namespace {

// Drops the exponent's "+" and leading zeros: "1e+300" -> "1e300", "2.5e-07" -> "2.5e-7".
std::string TidyExponent(std::string s) {
  // Only scientific forms carry an "e"; a string without one comes back unchanged.
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exponent = s.substr(e + 1);
  std::string sign;
  // The sign comes off first so that the loop below sees the zeros behind it. That loop leaves at
  // least one digit, so an exponent is never emptied by it.
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return mantissa + "e" + sign + exponent;
}

// The code point of the UTF-8 sequence at `s[i]` (valid UTF-8), and its length.
std::uint32_t Decode(std::string_view s, std::size_t i, std::size_t* length) {
  // The cast through unsigned char keeps bytes of 0x80 and above from turning into huge values
  // where char is signed. Nothing here checks bounds: the caller must pass valid UTF-8 and an `i`
  // at the start of a sequence.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k])); };
  const std::uint32_t b0 = byte(0);
  if (b0 < 0x80) {
    *length = 1;
    return b0;
  }
  if (b0 < 0xE0) {
    *length = 2;
    return ((b0 & 0x1F) << 6) | (byte(1) & 0x3F);
  }
  if (b0 < 0xF0) {
    *length = 3;
    // Worked example: E2 80 AE gives 0x2000 | 0 | 0x2E = 0x202E.
    return ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
  *length = 4;
  return ((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

bool ReordersText(std::uint32_t c) {
  return c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string MessageNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const double size = std::fabs(value);
  char text[64];
  // The lower bound keeps a nonzero value from being rounded to "0"; the upper one keeps value *
  // 1000 within 10^15, where a double still holds every whole number.
  if (size == 0 || (size >= 0.001 && size < 1e12)) {
    double rounded = std::round(value * 1000.0) / 1000.0;
    // Negative zero compares equal to 0, so this assignment replaces it with plain zero.
    if (rounded == 0) rounded = 0;  // no "-0"
    const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
    // Three decimals are always written, so there is a point that stops the loop below:
    // "12040.000" becomes "12040." and then "12040", with the zeros of the whole part untouched.
    std::string s(text, result.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return TidyExponent(std::string(text, result.ptr));
}

std::string MessageNumber(float value) {
  const double size = std::fabs(static_cast<double>(value));
  // The same bounds as in the double form, which takes over inside them and for what is not
  // finite.
  if (!std::isfinite(value) || size == 0 || (size >= 0.001 && size < 1e12))
    return MessageNumber(static_cast<double>(value));
  char text[64];
  // `value` stays a float here: to_chars then finds the shortest digits for a float, not for the
  // double.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return TidyExponent(std::string(text, result.ptr));
}

namespace {

std::string Escaped(std::string_view bytes, bool keepLineFeeds) {
  // Decode relies on this step, as it reads continuation bytes without checking them.
  const std::string valid = ValidUtf8(bytes);
  std::string out;
  out.reserve(valid.size());
  char code[16];
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t length = 1;
    const std::uint32_t c = Decode(valid, i, &length);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n' && keepLineFeeds) {
      out += '\n';
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      // Tab, line feed and carriage return are matched before the general control range, which
      // would otherwise write them as "\x09", "\x0A" and "\x0D".
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
      // The test is on the code point, not on bytes: C2 9B is U+009B and becomes "\x9B", while a
      // 9B byte inside another character is left alone.
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
      out += code;
    } else if (ReordersText(c)) {
      std::snprintf(code, sizeof code, "\\u{%04X}", static_cast<unsigned>(c));
      out += code;
    } else {
      out.append(valid, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view bytes) { return Escaped(bytes, false); }

std::string PrintableLines(std::string_view bytes) { return Escaped(bytes, true); }

}  // namespace egressa::text
