// The unit check: the header's unit against the sizes of doors, lifts, rooms and the plan, as real drawings show
// them (the figures of cases named after a drawing are that drawing's).
#include "cad/UnitCheck.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"

namespace egressa::cad {
namespace {

struct CheckCase {
  const char* name;
  UnitEvidence evidence;
  std::optional<double> given;  // metres per unit
  UnitFit fit;
  const char* likely;  // the unit named, or null for none
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

UnitEvidence Doors(double radius, double extent) {
  UnitEvidence e;
  e.doorSwings.assign(12, radius);
  e.extent = extent;
  return e;
}
UnitEvidence Extent(double extent) {
  UnitEvidence e;
  e.extent = extent;
  return e;
}
UnitEvidence Sizes(double roomArea, double lift, double circle, double extent) {
  UnitEvidence e;
  e.rooms.assign(20, roomArea);
  if (lift > 0) e.lifts.assign(4, lift);
  if (circle > 0) e.circles.assign(20, circle);
  e.extent = extent;
  return e;
}

class UnitChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(UnitChecks, WeighTheHeaderAgainstTheSizes) {
  const CheckCase& c = GetParam();
  const UnitVerdict verdict = CheckUnit(c.evidence, c.given);
  EXPECT_EQ(static_cast<int>(verdict.fit), static_cast<int>(c.fit)) << verdict.evidence;
  if (c.likely == nullptr) {
    EXPECT_FALSE(verdict.likely) << verdict.likely->name;
  } else {
    ASSERT_TRUE(verdict.likely) << verdict.evidence;
    EXPECT_EQ(verdict.likely->name, c.likely) << verdict.evidence;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Evidence, UnitChecks,
    testing::Values(
        // A school in metres whose header says millimetres: 0.9 m door swings, 487 m of storeys side by side.
        CheckCase{"school_says_mm", Doors(0.9, 487), 0.001, UnitFit::kContradicted, "m"},
        CheckCase{"school_in_metres", Doors(0.9, 487), 1.0, UnitFit::kAgrees, nullptr},
        // A factory in centimetres, as its header says.
        CheckCase{"factory_in_cm", Doors(85, 9637), 0.01, UnitFit::kAgrees, nullptr},
        // A hall 49 m across in a file that says millimetres: the extent alone is beyond doubt.
        CheckCase{"hall_says_mm", Extent(49), 0.001, UnitFit::kContradicted, "m"},
        // An office in centimetres that says millimetres: its rooms and basins are a hundred times too small.
        CheckCase{"office_says_mm", Sizes(45360, 0, 30, 10700), 0.001, UnitFit::kContradicted, "cm"},
        // Unitless: the verdict only names the likely unit (a laboratory storey in centimetres).
        CheckCase{"unitless_cm", Sizes(121700, 218.8, 68.68, 9406), std::nullopt, UnitFit::kNoEvidence, "cm"},
        CheckCase{"unitless_no_evidence", UnitEvidence{}, std::nullopt, UnitFit::kNoEvidence, nullptr},
        // Units of 10 m: rooms of a sixth of a square unit, lifts a fifth of a unit long, a plan 8 units across.
        CheckCase{"tens_of_metres", Sizes(0.1659, 0.2268, 0, 7.846), std::nullopt, UnitFit::kNoEvidence, "10m"},
        // A plan 500 m across in metres, nothing else known.
        CheckCase{"plaza_in_m", Extent(510), 1.0, UnitFit::kAgrees, nullptr},
        // Inches or centimetres, less than half a decade apart: lifts 6.3 m long make inches doubtful.
        CheckCase{"inches_doubtful", Sizes(130900, 248.7, 30.48, 9346), 0.0254, UnitFit::kDoubtful, "cm"}),
    testing_support::CaseName());

TEST(UnitCheck, SaysWhatItWeighed) {
  const UnitVerdict verdict = CheckUnit(Doors(0.9, 487), 0.001);
  EXPECT_EQ(verdict.evidence, "its door swings are 0.9 units wide and it is 487 units across");
  // Samples that are no sizes are passed over; too few of a kind tell nothing.
  UnitEvidence few;
  few.doorSwings = {0.9, -1, std::nan("")};
  EXPECT_EQ(CheckUnit(few, 0.001).fit, UnitFit::kNoEvidence);
}

}  // namespace
}  // namespace egressa::cad
