// The one number rule: a table of tokens with values checked by hand (the compiler's rounding of float literals),
// and random tokens against an independent oracle, the correctly rounded double of the token rounded to float.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "floorplan/NumberToken.h"

using namespace egressa;

namespace {

// Both tests compare kinds through this text, so a failed check prints words instead of the bytes
// of an enum value. The "?" is reached just for a value that is none of the three enumerators.
std::string Describe(FloatToken kind) {
  switch (kind) {
    case FloatToken::kNumber:
      return "a number";
    case FloatToken::kNotANumber:
      return "not a number";
    case FloatToken::kOutOfRange:
      return "out of range";
  }
  return "?";
}

// The token is a std::string and not a literal so that rows can build long runs of zeros. In rows
// of the two refused kinds the value is a filler 0 that the test doesn't read.
struct TokenCase {
  const char* name;
  std::string token;
  FloatToken kind;
  float value;  // when a number; its sign counts too
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of a raw byte dump.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

constexpr float kMax = std::numeric_limits<float>::max();

// The rows sit on both sides of each rounding edge. 16777217 is 2^24 + 1, half-way between the
// floats 16777216 and 16777218, and goes to the even one below. Adding 0.000000000001 must give
// 16777218, yet a double can't hold that addition, so a reader going through double would fail the
// row. The two 39-digit integers ending in 447 and 448 differ by one: the first still rounds to
// the largest float, the second is refused.
std::vector<TokenCase> TokenCases() {
  const FloatToken n = FloatToken::kNumber, x = FloatToken::kNotANumber, r = FloatToken::kOutOfRange;
  return {
      {"integer", "7", n, 7.0f},
      {"percent_f_form", "-20.000000", n, -20.0f},
      {"plus_sign", "+7.25", n, 7.25f},
      {"point_last", "7.", n, 7.0f},
      {"point_first", ".5", n, 0.5f},
      {"minus_point_first", "-.5", n, -0.5f},
      {"negative_zero", "-0", n, -0.0f},
      {"exponent", "1.5E+002", n, 150.0f},
      {"negative_exponent", "125e-3", n, 0.125f},
      {"rounded_to_float", "0.1", n, 0.1f},
      {"tie_to_even_down", "16777217", n, 16777216.0f},
      {"tie_to_even_up", "16777219", n, 16777220.0f},
      {"just_above_a_tie", "16777217.000000000001", n, 16777218.0f},
      {"many_leading_zeros", "000000000000000000000000000000000001", n, 1.0f},
      {"long_mantissa_exponent_back_in_range", "1" + std::string(400, '0') + "e-400", n, 1.0f},
      {"long_fraction_exponent_back_in_range", "0." + std::string(400, '0') + "1e401", n, 1.0f},
      {"largest_float", "3.4028235e38", n, kMax},
      {"just_below_rounding_to_infinity", "340282356779733661637539395458142568447", n, kMax},
      {"smallest_normal", "1.17549435e-38", n, 0x1p-126f},
      {"subnormal", "1e-40", n, 1e-40f},
      {"smallest_subnormal", "1e-45", n, 0x1p-149f},
      {"rounds_up_to_the_smallest_subnormal", "7.1e-46", n, 0x1p-149f},
      {"rounds_to_zero", "7e-46", n, 0.0f},
      {"rounds_to_negative_zero", "-7e-46", n, -0.0f},
      {"beyond_double_rounds_to_zero", "1e-400", n, 0.0f},
      {"beyond_double_rounds_to_negative_zero", "-1e-400", n, -0.0f},
      {"tiny_without_exponent", "0." + std::string(60, '0') + "1", n, 0.0f},
      {"zero_with_huge_exponent", "0e99999", n, 0.0f},
      {"zero_with_huge_digits", "0." + std::string(500, '0') + "e99999999999999999999", n, 0.0f},

      {"rounds_to_infinity", "340282356779733661637539395458142568448", r, 0},
      {"just_above_the_largest", "3.4028236e38", r, 0},
      {"exponent_39", "1e39", r, 0},
      {"negative_exponent_39", "-1e39", r, 0},
      {"exponent_50", "1e50", r, 0},
      {"beyond_double", "1e399", r, 0},
      {"beyond_long_double", "-1e99999", r, 0},
      {"exponent_beyond_every_integer", "1e99999999999999999999", r, 0},
      {"long_integer", "1" + std::string(40, '0'), r, 0},
      {"fraction_with_large_exponent", "0.001e42", r, 0},

      {"empty", "", x, 0},
      {"sign_only", "+", x, 0},
      {"minus_only", "-", x, 0},
      {"point_only", ".", x, 0},
      {"sign_and_point", "-.", x, 0},
      {"exponent_only", "e5", x, 0},
      {"point_exponent", ".e5", x, 0},
      {"exponent_without_digits", "1e", x, 0},
      {"exponent_sign_without_digits", "1e+", x, 0},
      {"two_points", "1.2.3", x, 0},
      {"point_in_exponent", "1e5.0", x, 0},
      {"two_exponents", "1e5e5", x, 0},
      {"two_signs", "+-1", x, 0},
      {"double_minus", "--1", x, 0},
      {"blank_before", " 1", x, 0},
      {"blank_after", "1 ", x, 0},
      {"infinity", "inf", x, 0},
      {"negative_infinity", "-inf", x, 0},
      {"infinity_spelt_out", "infinity", x, 0},
      {"not_a_number", "nan", x, 0},
      {"hexadecimal", "0x10", x, 0},
      {"hexadecimal_float", "0x1p3", x, 0},
      {"comma", "1,5", x, 0},
      {"digit_separator", "1_000", x, 0},
      {"other_exponent_letter", "1d5", x, 0},
      {"float_suffix", "1.5f", x, 0},
  };
}

class NumberTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(NumberTokens, FollowTheRule) {
  const TokenCase& c = GetParam();
  // 42 is the expected value of no row, so it shows whether the call wrote its output.
  float value = 42.0f;
  const FloatToken kind = ReadFloatToken(c.token, value);
  ASSERT_EQ(Describe(kind), Describe(c.kind));
  if (c.kind == FloatToken::kNumber) {
    EXPECT_EQ(value, c.value);
    // -0.0f == 0.0f holds, so the comparison above can't tell a lost minus sign in rows such as
    // "-7e-46"; the sign bit can.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  } else {
    EXPECT_EQ(value, 42.0f) << "a token that is refused leaves the value alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NumberTokens, testing::ValuesIn(TokenCases()), testing_support::CaseName());

// The oracle: the token's correctly rounded double, rounded to float; a double of at least 2^128 - 2^103 (where a
// float rounds to infinity) is out of range. Not asked of tokens whose double lies exactly half-way between two
// floats, or exactly at that bound: there the double has lost what decides the rounding.
bool Oracle(const std::string& token, FloatToken& kind, float& value) {
  // std::from_chars takes a leading minus but no plus, so a plus is stepped over here. Indexing
  // position 0 is defined for an empty std::string too.
  const char* first = token.data() + (token[0] == '+' ? 1 : 0);
  double d = 0.0;
  const auto result = std::from_chars(first, token.data() + token.size(), d);
  // A false result means "no verdict", not "bad token": the caller drops the token. It also covers
  // a token that from_chars doesn't consume to its end.
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return false;
  // The bound is 2^103 * (2^25 - 1), a 25-bit number and so exact in a double. It lies half-way
  // between the largest float, 2^128 - 2^104, and 2^128.
  const double bound = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(d) == bound) return false;
  if (std::fabs(d) > bound) {
    kind = FloatToken::kOutOfRange;
    return true;
  }
  const float f = static_cast<float>(d);
  // When f equals d nothing was rounded and there is no tie to look for. Otherwise d lies strictly
  // between f and its neighbour g on d's side. For d = 16777217, f is 16777216 and g is 16777218,
  // their mean is d again, and the token is passed over. Away from such a mean the double can be
  // relied on: every mean is itself a double, so rounding the token to double can't carry it
  // across one.
  if (static_cast<double>(f) != d) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float g = std::nextafter(f, d > f ? infinity : -infinity);
    // g is infinite when f is the largest float and d lies above it; the tie there is the bound,
    // already handled.
    if (std::isfinite(g) && (static_cast<double>(f) + g) / 2.0 == d) return false;
  }
  kind = FloatToken::kNumber;
  value = f;
  return true;
}

TEST(NumberTokensAgainstAnOracle, RandomTokensNearTheEdgesAndElsewhere) {
  // The seed is fixed, so a failure can be repeated with the same build. It must not be 0, because
  // the xorshift steps below would then yield 0 for ever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state](std::uint64_t below) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % below;
  };
  auto digits = [&next](std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += static_cast<char>('0' + next(10));
    return s;
  };
  // Near the bound of infinity, near the smallest subnormal and the smallest normal, and anywhere from 1e-60 to
  // 1e60.
  struct Edge {
    // The mantissa is a prefix without its exponent, so that random digits can be appended before
    // the "e". "3.4028235" followed by 1 stays under the bound of infinity, followed by 7 it
    // passes it.
    const char* mantissa;
    int exponent;
  };
  const Edge edges[] = {{"3.4028235", 38},  {"3.402823567797", 38},     {"3.402823", 38},   {"7.006492321624085", -46},
                        {"7.0064923", -46}, {"1.401298464324817", -45}, {"1.17549435", -38}};
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string token = next(3) == 0 ? "-" : next(2) == 0 ? "+" : "";
    if (i % 2 == 0) {
      const Edge& edge = edges[next(std::size(edges))];
      // One token in four gets an exponent lower by one, which moves it a factor of ten below the
      // edge.
      token += edge.mantissa + digits(next(12)) + "e" + std::to_string(edge.exponent - static_cast<int>(next(4) == 0));
    } else {
      // At least one digit comes before the point, so each token is a well-formed number; the
      // fraction may be empty, as in "7.".
      token += digits(1 + next(14)) + (next(2) == 0 ? "." + digits(next(14)) : "");
      if (next(3) != 0)
        token += std::string(next(2) == 0 ? "e" : "E") + std::to_string(static_cast<int>(next(121)) - 60);
    }
    FloatToken expectedKind = FloatToken::kNotANumber;
    float expected = 0.0f;
    if (!Oracle(token, expectedKind, expected)) continue;
    ++checked;
    float value = 42.0f;
    const FloatToken kind = ReadFloatToken(token, value);
    ASSERT_EQ(Describe(kind), Describe(expectedKind)) << token;
    if (kind == FloatToken::kNumber) {
      ASSERT_EQ(value, expected) << token;
      ASSERT_EQ(std::signbit(value), std::signbit(expected)) << token;
    }
  }
  // Without this floor the test would pass even if the oracle declined every token.
  EXPECT_GT(checked, 10000) << "the oracle passed over too many tokens to say much";
}

// A token of 64 characters is quoted whole; one of 67 keeps its first 64, with the dots inside the
// quotes.
TEST(NumberTokenMessages, NameTheTokenAndShortenALongOne) {
  EXPECT_EQ(OutOfRangeReason("1e50"), "\"1e50\" is outside the single-precision range");
  const std::string digits(64, '7');
  EXPECT_EQ(QuotedToken(digits), "\"" + digits + "\"");
  EXPECT_EQ(OutOfRangeReason(digits + "777"), "\"" + digits + "...\" is outside the single-precision range");
}

}  // namespace
