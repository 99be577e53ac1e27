// The placement rings and the mapping of clicks to view coordinates.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "floorplan/Placements.h"

using namespace egressa;

namespace {

// Checks the two click rings, the pixel-to-view mapping and the search for a placement near a
// pixel. The ring tests fill the rings through Place or Assign, then read count, next slot and
// slot contents together, because the count stops at capacity while the next slot wraps round. The
// mapping tests hold ClickToView to fixed factors and to fractions worked out by hand. The search
// test passes plain pixel lists, so it needs no ring.
TEST(PlacementRings, ExitRingSaturatesAtTwoWhileTheNextSlotCycles) {
  PlacementRings rings;
  struct Step { float x; int count; int next; float slot0; float slot1; };
  // The third click overwrites slot 0 and leaves slot 1 at 0.2, with the count still 2. After the
  // first click slot 1 is expected to read 0, so an unfilled slot must hold zeros.
  const Step steps[] = {{0.1f, 1, 1, 0.1f, 0.0f}, {0.2f, 2, 0, 0.1f, 0.2f}, {0.3f, 2, 1, 0.3f, 0.2f},
                        {0.4f, 2, 0, 0.3f, 0.4f}};
  for (const Step& s : steps) {
    SCOPED_TRACE("exit at x " + std::to_string(s.x));
    rings.Place({s.x, -s.x}, true);
    EXPECT_EQ(rings.ExitCount(), s.count);
    EXPECT_EQ(rings.NextExit(), s.next);
    EXPECT_EQ(rings.Exits()[0].x, s.slot0);
    EXPECT_EQ(rings.Exits()[1].x, s.slot1);
  }
  EXPECT_EQ(rings.Exits()[1].y, -0.4f);
  EXPECT_EQ(rings.GroupCount(), 0);  // exit clicks leave the group ring alone
}

TEST(PlacementRings, GroupRingSaturatesAtFortyAndReplacesTheOldest) {
  PlacementRings rings;
  for (int i = 0; i < 40; ++i) rings.Place({static_cast<float>(i), 0.5f}, false);
  EXPECT_EQ(rings.GroupCount(), 40);
  EXPECT_EQ(rings.NextGroup(), 0);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(rings.Groups()[i].x, static_cast<float>(i)) << "slot " << i;

  rings.Place({100.0f, 0.0f}, false);
  rings.Place({101.0f, 0.0f}, false);
  EXPECT_EQ(rings.GroupCount(), 40);
  // Clicks 41 and 42 land in slots 0 and 1, so the next slot is 2, which still holds the third
  // click.
  EXPECT_EQ(rings.NextGroup(), 2);
  EXPECT_EQ(rings.Groups()[0].x, 100.0f);
  EXPECT_EQ(rings.Groups()[1].x, 101.0f);
  EXPECT_EQ(rings.Groups()[2].x, 2.0f);
  EXPECT_EQ(rings.ExitCount(), 0);
}

TEST(ClickToView, MatchesTheFixedConstantsAtTheirOwnSize) {
  // At 242 x 200 pixels the mapping is (px - 121) / 121 and (py - 100) / 100.
  for (int px : {0, 1, 60, 121, 200, 241, 242}) {
    for (int py : {0, 37, 100, 199, 200}) {
      SCOPED_TRACE("pixel " + std::to_string(px) + "," + std::to_string(py));
      const ViewPoint p = ClickToView(px, py, 242, 200);
      // 0.008264462 is 1/121 rounded, so pixel 242 gives 121 * 0.008264462, about 1.
      EXPECT_NEAR(p.x, static_cast<float>(px - 121) * 0.008264462f, 1e-6f);
      EXPECT_NEAR(p.y, static_cast<float>(py - 100) * 0.01f, 1e-6f);
    }
  }
}

TEST(ClickToView, FollowsTheActualClientSize) {
  struct Click { int px, py, w, h; float x, y; };
  // The 11 x 11 case catches a half size cut to an integer: (5 - 5.5) / 5.5 is -1/11, while 11 / 2
  // taken as 5 would give 0.
  const Click clicks[] = {{163, 133, 326, 266, 0.0f, 0.0f},
                          {0, 0, 326, 266, -1.0f, -1.0f},
                          {326, 266, 326, 266, 1.0f, 1.0f},
                          {244, 200, 326, 266, 81.0f / 163.0f, 67.0f / 133.0f},
                          {5, 5, 11, 11, -1.0f / 11.0f, -1.0f / 11.0f}};
  for (const Click& c : clicks) {
    SCOPED_TRACE("pixel " + std::to_string(c.px) + "," + std::to_string(c.py) + " of " + std::to_string(c.w) + "x" +
                 std::to_string(c.h));
    const ViewPoint p = ClickToView(c.px, c.py, c.w, c.h);
    EXPECT_NEAR(p.x, c.x, 1e-5f);
    EXPECT_NEAR(p.y, c.y, 1e-5f);
  }
}

TEST(ClickToView, AnEmptyClientAreaGivesFiniteCoordinates) {
  // Dividing by half of a zero size would give infinity for x (3 / 0) and NaN for y (0 / 0).
  const ViewPoint p = ClickToView(3, 0, 0, 0);
  EXPECT_TRUE(std::isfinite(p.x));
  EXPECT_TRUE(std::isfinite(p.y));
}

TEST(PlacementRings, AssignReplacesBothRingsAndHoldsThemToTheirCapacity) {
  PlacementRings rings;
  for (int i = 0; i < 5; ++i) rings.Place({0.5f, 0.5f}, false);
  std::vector<ViewPoint> groups(45, ViewPoint{0.25f, -0.25f});
  // The marked point shows which 40 of the 45 are kept: the first 40 leave it in slot 39, the last
  // 40 would move it to slot 34.
  groups[39] = {0.75f, 0.0f};
  rings.Assign({{0.1f, 0.2f}}, groups);
  EXPECT_EQ(rings.ExitCount(), 1);
  EXPECT_EQ(rings.NextExit(), 1);
  EXPECT_EQ(rings.Exits()[0].y, 0.2f);
  EXPECT_EQ(rings.GroupCount(), 40);
  EXPECT_EQ(rings.NextGroup(), 0);
  EXPECT_EQ(rings.Groups()[39].x, 0.75f);
  rings.Assign({}, {});
  EXPECT_EQ(rings.ExitCount() + rings.GroupCount(), 0);
}

TEST(NearestPlacement, PicksWithinTheRadiusExitsFirstOnATie) {
  const std::vector<ClientPixel> exits = {{50, 50}};
  const std::vector<ClientPixel> groups = {{50, 50}, {120, 40}};
  struct Case { const char* name; double px, py; std::optional<bool> onlyExits; bool found; bool exit; int index; };
  // Pixel (117, 44) is 3 and 4 away from the second group, a distance of 5. The radius of 6 is
  // inclusive: 126 is exactly 6 away and found, 126.5 is not.
  const Case cases[] = {{"OnBoth", 51, 50, std::nullopt, true, true, 0},
                        {"GroupsOnly", 51, 50, false, true, false, 0},
                        {"NearerGroup", 117, 44, std::nullopt, true, false, 1},
                        {"JustWithin", 126, 40, std::nullopt, true, false, 1},
                        {"JustBeyond", 126.5, 40, std::nullopt, false, false, 0},
                        {"ExitsOnlyFarFromTheExit", 120, 40, true, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RingSlot> slot = NearestPlacement(exits, groups, {c.px, c.py}, 6.0, c.onlyExits);
    ASSERT_EQ(slot.has_value(), c.found);
    if (!slot) continue;
    EXPECT_EQ(slot->exit, c.exit);
    EXPECT_EQ(slot->index, c.index);
  }
}

}  // namespace
