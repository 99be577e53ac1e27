// Text at the programs' edges: UTF-16 files read as UTF-8, and any bytes made fit to show.
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "platform/Text.h"

namespace {

using namespace egressa::text;

TEST(Text, Utf16OfEitherByteOrderBecomesUtf8) {
  // The inputs below hold zero bytes, so each std::string is given its length: 2 for the byte
  // order mark plus 2 for each code unit, 12 with five units. The literals are split after \xFE
  // because a following "a" would be read as another hex digit.
  std::string utf8;
  std::size_t bad = 0;
  // "a", U+00E4, U+4E2D, U+1F600 (a surrogate pair).
  ASSERT_TRUE(Utf16ToUtf8(std::string("\xFF\xFE"
                                      "a\0\xE4\0\x2D\x4E\x3D\xD8\x00\xDE",
                                      12),
                          &utf8, &bad));
  // The byte order mark is not carried over. The pair D83D DE00 becomes one four-byte character:
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(utf8, "a\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80");
  ASSERT_TRUE(Utf16ToUtf8(std::string("\xFE\xFF\0a\0\xE4", 6), &utf8, &bad));
  EXPECT_EQ(utf8, "a\xC3\xA4");
  EXPECT_EQ(EncodingOf(std::string("\xFE\xFF", 2)), Encoding::kUtf16BE);
  EXPECT_EQ(EncodingOf("\xEF\xBB\xBF{}"), Encoding::kUtf8);

  EXPECT_FALSE(Utf16ToUtf8(std::string("\xFF\xFE"
                                       "a\0\x3D\xD8",
                                       6),
                           &utf8, &bad));  // a lone high surrogate
  // A byte offset that counts the mark: 2 for the mark and 2 for "a", so the lone surrogate starts
  // at 4.
  EXPECT_EQ(bad, 4u);
  EXPECT_FALSE(Utf16ToUtf8(std::string("\xFF\xFE"
                                       "a",
                                       3),
                           &utf8, &bad));  // cut in a code unit
  // The incomplete unit is reported where it starts, right after the mark.
  EXPECT_EQ(bad, 2u);
}

struct ShownCase {
  const char* name;
  std::string bytes;
  // Each byte that is not part of a valid sequence becomes its own U+FFFD (EF BF BD). The encoded
  // surrogate ED A0 80 therefore shows three of them, and the cut-off E4 B8 two.
  std::string shown;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ValidUtf8Test : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ValidUtf8Test, KeepsValidTextAndReplacesTheRest) { EXPECT_EQ(ValidUtf8(GetParam().bytes), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Table, ValidUtf8Test,
    ::testing::Values(ShownCase{"Ascii", "plan.xsi", "plan.xsi"}, ShownCase{"Umlaut", "pl\xC3\xA4n", "pl\xC3\xA4n"},
                      ShownCase{"Emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      ShownCase{"Latin1Byte", "pl\xE4n", "pl\xEF\xBF\xBDn"},
                      ShownCase{"RawFF", "\xFF\xFE{", "\xEF\xBF\xBD\xEF\xBF\xBD{"},
                      ShownCase{"Overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      ShownCase{"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      ShownCase{"CutAtTheEnd", "ab\xE4\xB8", "ab\xEF\xBF\xBD\xEF\xBF\xBD"}),
    testing_support::CaseName());

}  // namespace
