// Number tokens: the one rule by which a decimal number written as text becomes a float, for every reader of
// coordinates: both layouts of the floor reader and the coordinate a person types.
//
// The rule:
// - A token is [sign] mantissa [exponent], nothing before or after it: the sign '+' or '-'; the mantissa decimal
//   digits with at most one point, at least one digit in all ("7", "7.", ".5", "-20.000000"); the exponent 'e' or
//   'E', an optional sign and at least one digit. No blanks, no "inf" or "nan", no hexadecimal.
// - Its value is the decimal rounded to the nearest float, ties to even, as IEEE single precision rounds.
// - A value whose magnitude rounds to infinity (2^128 - 2^103 and above, about 3.4028236e38) is out of range and
//   refused. A value too small for a float rounds as IEEE rounding gives, to a subnormal or to zero (keeping its
//   sign), and is accepted.
//
// Contract: pure; no locale, no exceptions; time linear in the token. Plain decimals ("-20.000000") take one pass
// inline (PlainDecimal.h); the rest goes through std::from_chars.
#pragma once

#include <string>
#include <string_view>

#include "floorplan/PlainDecimal.h"

namespace egressa {

enum class FloatToken {
  kNumber,      // the value was set
  kNotANumber,  // the token does not follow the rule; the value is unchanged
  kOutOfRange,  // a number too large for a float; the value is unchanged
};

FloatToken ReadFloatTokenSlowly(std::string_view token, float& value);

// Reads `token` by the rule above.
inline FloatToken ReadFloatToken(std::string_view token, float& value) {
  const char* const last = token.data() + token.size();
  float plain = 0.0f;
  if (ReadPlainDecimal(token.data(), last, plain) == last) {
    value = plain;
    return FloatToken::kNumber;
  }
  return ReadFloatTokenSlowly(token, value);
}

// The token in double quotes, as messages name it (text::Printable: a control character of the file escaped); one
// longer than 64 bytes shows its first 64 (less, to end at a character) and "...".
std::string QuotedToken(std::string_view token);

// Why an out-of-range token is refused: "\"1e50\" is outside the single-precision range".
std::string OutOfRangeReason(std::string_view token);

}  // namespace egressa
