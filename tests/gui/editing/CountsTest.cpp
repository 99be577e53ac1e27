// Count reading, count stepping and holding in range, and the people split of a scenario,
// without a window.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "NamedCases.h"
#include "editing/Counts.h"
#include "model/Scenario.h"

using namespace egressa;

namespace {

// Checks the count functions with tables of inputs and expected results, all by direct calls. Text
// goes through ReadCount, which accepts the whole int32_t range. StepCount and ClampCount then
// hold numbers within 0 to 99, and Scenario::People splits a head count into clusters and the
// rest. The last suite ties CountNote's wording to IsPlainCount. These two limits mark where
// reading saturates and where stepping could overflow.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Leading blanks and one sign are accepted, then digits up to the first other character, so "1 2"
// gives 1. No digit directly after the sign gives 0, as in "- 5". Values past either limit stick
// there instead of wrapping.
TEST(ReadCount, ReadsLikeTheCountEdits) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"5", 5},
      {"007", 7},
      {" 12", 12},
      {"\t 42", 42},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"+5", 5},
      {"-4", -4},
      {"150", 150},
      {"12abc", 12},
      {"1 2", 1},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"-99999999999999999999999", kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(ReadCount(c.text), c.expected);
  }
}

TEST(ReadCount, LongRunOfDigitsIsHeldAtTheTop) {
  EXPECT_EQ(ReadCount(std::string(100000, '9')), kMax);
  // Leading zeros must not count towards saturation, so a limit on the text's length alone would
  // fail here.
  EXPECT_EQ(ReadCount(std::string(100000, '0') + "42"), 42);
}

TEST(StepCount, ArrowsMoveWithinZeroToNinetyNine) {
  // The upper arrow reports a negative delta, the lower arrow a positive one.
  struct Case {
    // The expected value is current minus delta, then held in range: 50 with -5 gives 55, and 150
    // with 1 gives 149, held at 99. The kMax and kMin rows overflow int32_t if subtracted at that
    // width.
    int32_t current, delta, expected;
  } cases[] = {
      {99, -1, 99}, {99, 1, 98},  {0, 1, 0},   {0, -1, 1},       {5, 0, 5},       {50, -5, 55},
      {3, 5, 0},    {150, 1, 99}, {-4, -1, 0}, {kMax, kMin, 99}, {kMin, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("current " + std::to_string(c.current) + " delta " + std::to_string(c.delta));
    EXPECT_EQ(StepCount(c.current, c.delta), c.expected);
  }
}

TEST(ClampCount, HoldsWithinZeroToNinetyNine) {
  EXPECT_EQ(ClampCount(-4), 0);
  EXPECT_EQ(ClampCount(0), 0);
  EXPECT_EQ(ClampCount(99), 99);
  EXPECT_EQ(ClampCount(150), 99);
  EXPECT_EQ(ClampCount(kMin), 0);
}

TEST(SplitPeople, FollowsTheClusterRule) {
  struct Case {
    int32_t pairs, adults, children, groups;
    int64_t total, clusters, nonClustered;
  };
  // A pair counts as two people, and the rows fit clusters of ten, at most one per group. 99/99/99
  // makes 396 people: 39 clusters despite 40 groups, with 6 left over. With no groups, all 25 stay
  // non-clustered.
  for (const Case& c : {Case{5, 3, 2, 3, 15, 1, 5}, Case{99, 99, 99, 40, 396, 39, 6}, Case{0, 0, 0, 0, 0, 0, 0},
                        Case{10, 0, 0, 2, 20, 2, 0}, Case{0, 9, 0, 5, 9, 0, 9}, Case{0, 25, 0, 0, 25, 0, 25}}) {
    SCOPED_TRACE(::testing::Message() << c.pairs << "/" << c.adults << "/" << c.children << " groups " << c.groups);
    Scenario s;
    s.pairs = c.pairs;
    s.adults = c.adults;
    s.children = c.children;
    // Only the number of groups varies here; every position is the default one.
    s.groups.assign(static_cast<std::size_t>(c.groups), WorldPosition{});
    const PeopleSplit split = s.People();
    EXPECT_EQ(split.total, c.total);
    EXPECT_EQ(split.clusters, c.clusters);
    EXPECT_EQ(split.nonClustered, c.nonClustered);
  }
}

struct CountCase {
  const char* name;
  const char* text;
  int32_t countsAs;
  // An empty note means the text is a plain number.
  const char* note;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountNoteTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountNoteTest, MarksTextThatIsNotAPlainNumber) {
  const CountCase& c = GetParam();
  // The number is passed in, so this checks the wording independently of ReadCount.
  EXPECT_EQ(CountNote("pairs", c.text, c.countsAs), c.note);
  // " 5" and "+5" still get a note although they count as 5, so a correct value alone doesn't make
  // text plain.
  EXPECT_EQ(IsPlainCount(c.text), std::string(c.note).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CountNoteTest,
                         testing::Values(CountCase{"digits", "42", 42, ""}, CountCase{"zero", "0", 0, ""},
                                         CountCase{"letters", "abc", 0, "pairs \"abc\" counts as 0"},
                                         CountCase{"number_then_word", "7 people", 7, "pairs \"7 people\" counts as 7"},
                                         CountCase{"empty", "", 0, "pairs \"\" counts as 0"},
                                         CountCase{"leading_blank", " 5", 5, "pairs \" 5\" counts as 5"},
                                         CountCase{"sign", "+5", 5, "pairs \"+5\" counts as 5"}),
                         testing_support::CaseName());

}  // namespace
