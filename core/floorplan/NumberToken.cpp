// Number tokens: the tokens that are not plain decimals (exponents, many digits, half-way values, out of range).
#include "floorplan/NumberToken.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "platform/MessageText.h"

namespace egressa {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Far beyond any order a float can reach, and far from overflowing when added up.
constexpr std::int64_t kOrderLimit = std::int64_t{1} << 40;

// What the syntax check learns of a token that follows the rule.
struct Scanned {
  bool negative = false;
  bool zero = true;        // every mantissa digit is 0
  std::int64_t order = 0;  // the decimal order of the first nonzero digit, exponent included (10^order)
};

// Checks the token against the rule; false when it does not follow it.
bool Scan(std::string_view token, Scanned& scanned) {
  const char* p = token.data();
  const char* const e = p + token.size();
  if (p != e && (*p == '+' || *p == '-')) scanned.negative = *p++ == '-';
  std::int64_t integerDigits = 0;  // integer digits from the first nonzero one on
  std::int64_t leadingZeros = 0;   // fraction zeros before the first nonzero digit, when the integer part is 0
  bool anyDigit = false;
  for (; p != e && IsDigit(*p); ++p) {
    anyDigit = true;
    if (*p != '0') scanned.zero = false;
    if (!scanned.zero && integerDigits < kOrderLimit) ++integerDigits;
  }
  if (p != e && *p == '.') {
    for (++p; p != e && IsDigit(*p); ++p) {
      anyDigit = true;
      if (scanned.zero && *p == '0') {
        if (leadingZeros < kOrderLimit) ++leadingZeros;
      } else {
        scanned.zero = false;
      }
    }
  }
  if (!anyDigit) return false;
  std::int64_t exponent = 0;
  if (p != e && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p != e && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    if (p == e || !IsDigit(*p)) return false;
    for (; p != e && IsDigit(*p); ++p) {
      if (exponent < kOrderLimit) exponent = exponent * 10 + (*p - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (p != e) return false;
  scanned.order = (integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1)) + exponent;
  return true;
}

}  // namespace

FloatToken ReadFloatTokenSlowly(std::string_view token, float& value) {
  Scanned scanned;
  if (!Scan(token, scanned)) return FloatToken::kNotANumber;
  // std::from_chars takes a '-' but no '+'.
  const char* first = token.data() + (token.front() == '+' ? 1 : 0);
  const char* const last = token.data() + token.size();
  float parsed = 0.0f;
  const std::from_chars_result result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ptr != last) return FloatToken::kNotANumber;
  if (result.ec == std::errc() && std::isfinite(parsed)) {
    value = parsed;
    return FloatToken::kNumber;
  }
  if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return FloatToken::kNotANumber;
  // Out of the float's range one way or the other: a value of at least 1 can only be too large, a smaller one only
  // too small.
  if (!scanned.zero && scanned.order >= 0) return FloatToken::kOutOfRange;
  // Too small: nearer to zero than to the least subnormal. Where the library reports subnormals as out of range
  // too, the double's rounding gives them back; beyond the double's range the value is zero.
  double wide = 0.0;
  const std::from_chars_result asDouble = std::from_chars(first, last, wide, std::chars_format::general);
  const float small = asDouble.ec == std::errc() ? static_cast<float>(wide) : 0.0f;
  value = scanned.negative ? -std::fabs(small) : std::fabs(small);
  return FloatToken::kNumber;
}

std::string QuotedToken(std::string_view token) {
  constexpr std::size_t kShown = 64;
  if (token.size() <= kShown) return "\"" + text::Printable(token) + "\"";
  // Cut where a character starts, so the shown part holds no broken UTF-8 sequence.
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(token[end]) & 0xC0) == 0x80) --end;
  return "\"" + text::Printable(token.substr(0, end)) + "...\"";
}

std::string OutOfRangeReason(std::string_view token) {
  return QuotedToken(token) + " is outside the single-precision range";
}

}  // namespace egressa
