// Metres for people: world units divided by the floor's units per metre, and typed metres multiplied back.
#include "scenario/Metres.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "floorplan/NumberToken.h"
#include "platform/MessageText.h"

namespace egressa {

namespace {

// `value` rounded to `decimals` decimals, without a minus sign on a zero.
double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(value * scale) / scale;
  // A negative zero compares equal to 0.0, so this line swaps it for a plain one: -0.0004 to 3
  // decimals is round(-0.4) / 1000 = -0.0, which would otherwise keep its sign.
  return r == 0.0 ? 0.0 : r;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

double UsableUnitsPerMetre(double unitsPerMetre) {
  // A NaN fails isfinite and a zero fails the comparison, so ToMetres never divides by either.
  return std::isfinite(unitsPerMetre) && unitsPerMetre > 0.0 ? unitsPerMetre : kWorldUnitsPerMetre;
}

double ToMetres(double world, double unitsPerMetre) { return world / UsableUnitsPerMetre(unitsPerMetre); }

std::string MetreCoordinate(double world, double unitsPerMetre) {
  return text::MessageNumber(Rounded(ToMetres(world, unitsPerMetre), 3));
}

std::string MetrePosition(double x, double z, double unitsPerMetre) {
  return "(" + text::MessageNumber(Rounded(ToMetres(x, unitsPerMetre), 2)) + ", " +
         text::MessageNumber(Rounded(ToMetres(z, unitsPerMetre), 2)) + ") m";
}

std::string MetrePosition(const WorldPosition& at, double unitsPerMetre) {
  return MetrePosition(at.x, at.z, unitsPerMetre);
}

std::string MetreLength(double world, double unitsPerMetre, bool fine) {
  return text::MessageNumber(Rounded(ToMetres(world, unitsPerMetre), fine ? 2 : 1)) + " m";
}

// `*world` is written only on success and `*reason` only on failure. Outer blanks go first, then
// one trailing m or M, then the blanks before it: " 12.5 m " becomes "12.5". The reason quotes the
// typed text with its unit, not the shortened number.
bool ParseMetres(std::string_view text, double unitsPerMetre, float* world, std::string* reason) {
  std::string_view number = Trimmed(text);
  // "12.5 m" and "12.5m" are metres too.
  if (!number.empty() && (number.back() == 'm' || number.back() == 'M'))
    number = Trimmed(number.substr(0, number.size() - 1));
  // Besides deciding whether the text is a number, this value is the fallback when the reading as
  // a double fails.
  float metres = 0.0f;
  // Read as a float token first (the floor reader's rule), then exactly as a double for the product.
  if (ReadFloatToken(number, metres) == FloatToken::kNotANumber) {
    *reason = QuotedToken(Trimmed(text)) + " is not a number of metres";
    return false;
  }
  double exact = 0.0;
  // std::from_chars takes no leading plus sign, so "+3" is read from the 3 on. Were the sign left
  // in, the call would fail and the less precise float would be used.
  const auto read = std::from_chars(number.data() + (!number.empty() && number.front() == '+' ? 1 : 0),
                                    number.data() + number.size(), exact);
  if (read.ec != std::errc() || !std::isfinite(exact)) exact = metres;
  // Multiplying in double means the result is rounded to single precision once, at the final cast.
  const double product = exact * UsableUnitsPerMetre(unitsPerMetre);
  // This test has to come before the cast, since converting a double beyond the float's range is
  // undefined in C++.
  if (!std::isfinite(product) || std::fabs(product) > std::numeric_limits<float>::max()) {
    *reason = QuotedToken(Trimmed(text)) + " metres is beyond the range of a position";
    return false;
  }
  *world = static_cast<float>(product);
  return true;
}

bool ParseMetreLength(std::string_view text, double unitsPerMetre, float* world, std::string* reason) {
  if (!ParseMetres(text, unitsPerMetre, world, reason)) return false;
  // The test is on the float ParseMetres stored, so a length that rounds to 0 in single precision
  // is refused like a typed 0. By then `*world` already holds the refused value, so callers must
  // go by the return value.
  if (!(*world > 0.0f)) {
    *reason = QuotedToken(Trimmed(text)) + " is not a length above 0";
    return false;
  }
  return true;
}

}  // namespace egressa
