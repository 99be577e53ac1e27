// Numbers and file text as messages show them: readable and bounded whatever the value, and no
// byte of a file that a terminal or a window would act on.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "platform/MessageText.h"

namespace {

using namespace egressa::text;

struct NumberCase {
  const char* name;
  double value;
  const char* shown;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NumberCase. Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class MessageNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(MessageNumberTest, IsShortAndReadable) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(MessageNumber(c.value), c.shown);
  // 24 is the longest form a double's shortest digits can take: a sign, 17 digits, a point, "e", a
  // minus and three exponent digits, as in -2.2250738585072014e-308.
  EXPECT_LE(MessageNumber(c.value).size(), 24u);
}

// The values sit on both sides of each change of form. From 0.001 up to just below 1e12 a number
// is plain with at most three decimals, so 0.0125 gives 0.013; outside that range it takes an
// exponent. Thus -0.0004 reads -4e-4 rather than a zero, while a true negative zero loses its
// sign.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MessageNumberTest,
    testing::Values(NumberCase{"integer", 12040, "12040"}, NumberCase{"half", 3310.5, "3310.5"},
                    NumberCase{"three_decimals", 0.0125, "0.013"}, NumberCase{"zero", 0.0, "0"},
                    NumberCase{"negative_zero", -0.0, "0"}, NumberCase{"rounds_to_zero", -0.0004, "-4e-4"},
                    NumberCase{"thousandth", 0.001, "0.001"}, NumberCase{"small", 2.5e-7, "2.5e-7"},
                    NumberCase{"below_a_trillion", 999999999999.0, "999999999999"},
                    NumberCase{"trillion", 1e12, "1e12"}, NumberCase{"scale_1e300", 1e300, "1e300"},
                    NumberCase{"beyond_1e60", 1.5e60, "1.5e60"},
                    NumberCase{"largest", -std::numeric_limits<double>::max(), "-1.7976931348623157e308"},
                    NumberCase{"tiniest", std::numeric_limits<double>::denorm_min(), "5e-324"},
                    NumberCase{"infinite", std::numeric_limits<double>::infinity(), "inf"},
                    NumberCase{"not_a_number", std::nan(""), "nan"}),
    testing_support::CaseName());

// A float shows its own digits: the same form as a double in the middle range, its shortest digits beyond it.
TEST(MessageNumber, AFloatShowsItsOwnDigits) {
  EXPECT_EQ(MessageNumber(12.3f), "12.3");
  EXPECT_EQ(MessageNumber(-40.5f), "-40.5");
  EXPECT_EQ(MessageNumber(0.1f), "0.1");
  // Widened to double, 1e-5f is about 9.99999975e-6, so its shortest digits must be found as a
  // float or the text would grow a tail of digits.
  EXPECT_EQ(MessageNumber(1e-5f), "1e-5");
  EXPECT_EQ(MessageNumber(1e30f), "1e30");
  EXPECT_EQ(MessageNumber(-3.4028235e38f), "-3.4028235e38");
  EXPECT_EQ(MessageNumber(-0.0f), "0");
  EXPECT_EQ(MessageNumber(std::numeric_limits<float>::infinity()), "inf");
  // Compared by value after reading back, so the test does not fix which digits stand for the
  // smallest normal float.
  EXPECT_EQ(std::stof(MessageNumber(1.17549435e-38f)), 1.17549435e-38f);
}

TEST(MessageNumber, EveryExponentReadsBackAsTheSameNumber) {
  // All of these are normal doubles, the last the smallest in magnitude; std::stod may throw
  // std::out_of_range for a subnormal such as 5e-324.
  for (double value : {1e-300, 3.14159e-9, 7.25e15, 1e308, -2.2250738585072014e-308}) {
    const std::string shown = MessageNumber(value);
    EXPECT_EQ(std::stod(shown), value) << shown;
  }
}

struct TextCase {
  const char* name;
  // A std::string, not a char pointer, so that a case can hold a NUL byte and text after it.
  std::string bytes;
  const char* shown;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PrintableTest : public testing::TestWithParam<TextCase> {};

TEST_P(PrintableTest, ShowsControlCharactersEscaped) { EXPECT_EQ(Printable(GetParam().bytes), GetParam().shown); }

// Some literals are split because a hex escape takes every hex digit that follows: "\x96BEL" would
// swallow the B and E. Escapes name the code point, not its bytes, so C2 9B shows as \x9B, and a
// byte that is not UTF-8 becomes U+FFFD. Backslashes stay single, so the shown text cannot be
// turned back into the original without doubt.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTest,
    testing::Values(TextCase{"plain", "WALLS", "WALLS"},
                    TextCase{"umlaut",
                             "AUSSTELLUNGSM\xC3\x96"
                             "BEL",
                             "AUSSTELLUNGSM\xC3\x96"
                             "BEL"},
                    TextCase{"window_title", "\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
                    TextCase{"clear_screen", "\x1B[2J", "\\x1B[2J"},
                    TextCase{"forged_line", "A\r\nFloor written to /etc/shadow", "A\\r\\nFloor written to /etc/shadow"},
                    TextCase{"tab_and_nul", std::string("a\tb\0c", 5), "a\\tb\\x00c"},
                    TextCase{"delete_and_c1", "x\x7F\xC2\x9B", "x\\x7F\\x9B"},
                    TextCase{"right_to_left_override", "abc\xE2\x80\xAEgpj.exe", "abc\\u{202E}gpj.exe"},
                    TextCase{"line_separator",
                             "a\xE2\x80\xA8"
                             "b",
                             "a\\u{2028}b"},
                    TextCase{"not_utf8",
                             "A\xFF"
                             "B",
                             "A\xEF\xBF\xBD"
                             "B"},
                    TextCase{"backslash_kept", "C:\\Plans\\a.dxf", "C:\\Plans\\a.dxf"}),
    testing_support::CaseName());

// A whole message keeps its own lines; everything else a terminal would act on is escaped as Printable does it.
TEST(PrintableLines, KeepsTheMessagesLinesAndEscapesTheRest) {
  EXPECT_EQ(PrintableLines("Before the project is written:\n\n- Exit 1\n"),
            "Before the project is written:\n\n- Exit 1\n");
  // Only the line feed survives of a CR LF pair.
  EXPECT_EQ(PrintableLines("layer \x1B[2JA\r\n\xE2\x80\xAE"), "layer \\x1B[2JA\\r\n\\u{202E}");
  // File text has to go through Printable before it joins a message; PrintableLines alone would
  // keep its line feed as a real line break.
  EXPECT_EQ(PrintableLines(Printable("a\nb")), "a\\nb") << "a value's line feed, escaped where it went in, stays so";
}

}  // namespace
