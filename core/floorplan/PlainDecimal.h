// Plain decimals in one pass, for the floor readers' common case: "-20.000000", "12.5", "7".
//
// Contract: ReadPlainDecimal gives the correctly rounded float of [sign] digits [. digits] at the start of the
// bytes, exactly what std::from_chars gives, or declines (nullptr) and leaves the text to the general path: when
// there is no digit, more than 19 digits, more than 22 after the point, digits worth more than 2^53, or a value
// exactly half-way between two floats. It never looks past the digits (an exponent after them is the caller's to
// see). Pure, no locale, no allocation.
#pragma once

#include <cstdint>
#include <cstring>

namespace egressa {

// The digits make an integer m of at most 2^53 and the value is m / 10^k, one correctly rounded division of exact
// doubles; rounding that double to float gives the correctly rounded float unless it lies exactly half-way
// between two floats. Every such value is zero or in the normal float range, where a double lies half-way when
// the 29 fraction bits a float drops read 1 followed by 28 zeros.
inline const char* ReadPlainDecimal(const char* p, const char* e, float& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* q = p;
  bool negative = false;
  if (q != e && (*q == '+' || *q == '-')) negative = *q++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction = 0;
  for (; q != e && isDigit(*q); ++q, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
  if (q != e && *q == '.') {
    for (++q; q != e && isDigit(*q); ++q, ++digits, ++fraction) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    }
  }
  if (digits == 0 || digits > 19 || fraction > 22 || mantissa > (std::uint64_t{1} << 53)) return nullptr;
  const double exact = static_cast<double>(mantissa) / kPowers[fraction];
  std::uint64_t bits = 0;
  std::memcpy(&bits, &exact, sizeof bits);
  if ((bits & ((std::uint64_t{1} << 29) - 1)) == (std::uint64_t{1} << 28)) return nullptr;
  const float rounded = static_cast<float>(exact);
  value = negative ? -rounded : rounded;
  return q;
}

}  // namespace egressa
