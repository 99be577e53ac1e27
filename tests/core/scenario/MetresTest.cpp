// Metres for people: the same world place read and typed on a floor of 10 world units to the metre (the default)
// and on one imported at 100, and the refusals.
#include "scenario/Metres.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"

namespace {

using namespace egressa;

struct UnitCase {
  const char* name;
  double perMetre;
  float world;             // a coordinate in world units
  const char* coordinate;  // as the list shows it
  const char* typed;       // what a person types for it
};
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class MetresTest : public testing::TestWithParam<UnitCase> {};

TEST_P(MetresTest, ShowAndTypeTheSamePlace) {
  const UnitCase& c = GetParam();
  EXPECT_EQ(MetreCoordinate(c.world, c.perMetre), c.coordinate);
  float back = 0.0f;
  std::string reason;
  ASSERT_TRUE(ParseMetres(c.typed, c.perMetre, &back, &reason)) << reason;
  EXPECT_EQ(back, c.world);
}

INSTANTIATE_TEST_SUITE_P(Units, MetresTest,
                         testing::Values(UnitCase{"ten_exit", 10, 65.0f, "6.5", "6.5"},
                                         UnitCase{"hundred_exit", 100, 650.0f, "6.5", "6.5"},
                                         UnitCase{"ten_negative", 10, -171.78f, "-17.178", " -17.178 m"},
                                         UnitCase{"hundred_millimetres", 100, 1234.5f, "12.345", "12.345m"},
                                         UnitCase{"ten_zero", 10, 0.0f, "0", "0"},
                                         UnitCase{"hundred_exponent", 100, 15000.0f, "150", "1.5e2"},
                                         // A units per metre that is no number counts as the default 10.
                                         UnitCase{"unusable_units", 0, 25.0f, "2.5", "2.5"}),
                         testing_support::CaseName());

TEST(Metres, MessagesWordPlacesAndLengthsAtTheFloorsUnits) {
  EXPECT_EQ(MetrePosition(12.3f, -40.5f, 10), "(1.23, -4.05) m");
  EXPECT_EQ(MetrePosition(1230.0f, -4050.0f, 100), "(12.3, -40.5) m");
  EXPECT_EQ(MetrePosition(-0.001f, 0.0f, 10), "(0, 0) m") << "no minus sign on a zero";
  EXPECT_EQ(MetreLength(17.7, 10), "1.8 m");
  EXPECT_EQ(MetreLength(177.0, 100), "1.8 m");
  EXPECT_EQ(MetreLength(9.0, 10, true), "0.9 m");
  EXPECT_EQ(ToMetres(250.0, 100), 2.5);
}

TEST(Metres, TextThatIsNoNumberOfMetresIsRefusedWithTheText) {
  float value = 7.0f;
  std::string reason;
  EXPECT_FALSE(ParseMetres("7 people", 10, &value, &reason));
  EXPECT_EQ(reason, "\"7 people\" is not a number of metres");
  EXPECT_FALSE(ParseMetres("", 10, &value, &reason));
  EXPECT_FALSE(ParseMetres("1e38", 100, &value, &reason));
  EXPECT_EQ(reason, "\"1e38\" metres is beyond the range of a position");
  EXPECT_EQ(value, 7.0f) << "nothing changes on a refusal";
  EXPECT_FALSE(ParseMetreLength("-2", 10, &value, &reason));
  EXPECT_EQ(reason, "\"-2\" is not a length above 0");
  ASSERT_TRUE(ParseMetreLength("0.9", 100, &value, &reason)) << reason;
  EXPECT_EQ(value, 90.0f);
}

}  // namespace
