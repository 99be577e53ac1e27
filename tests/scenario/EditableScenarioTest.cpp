// The editable scenario: the replace-the-oldest rule of full sets, survived by removals; undo and
// redo of every kind of change; merged count steps; and the modified flag against the last save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/EditableScenario.h"

using namespace egressa;

namespace {

// The second coordinate is the negated x, so one number identifies a placement and swapped
// coordinates would show.
WorldPosition At(float x) { return {x, -x}; }

// Keeps the slot order, so a comparison checks which slot each placement sits in as well as which
// ones are left.
std::vector<float> Xs(const std::vector<WorldPosition>& points) {
  std::vector<float> xs;
  for (const WorldPosition& p : points) xs.push_back(p.x);
  return xs;
}

TEST(EditableScenario, AFullSetReplacesItsOldestInItsSlotAndSaysSo) {
  EditableScenario s;
  EXPECT_FALSE(s.Place(PlacementKind::kExit, At(1)).replacedOldest);
  EXPECT_FALSE(s.Place(PlacementKind::kExit, At(2)).replacedOldest);
  const auto third = s.Place(PlacementKind::kExit, At(3));
  EXPECT_TRUE(third.replacedOldest);
  EXPECT_EQ(third.at.index, 0);
  // Slot 0 now holds the newer At(3), which makes At(2) in slot 1 the oldest; the exits end as 3,
  // 4.
  EXPECT_EQ(s.Place(PlacementKind::kExit, At(4)).at.index, 1);
  EXPECT_EQ(Xs(s.Value().exits), (std::vector<float>{3, 4}));

  // Groups have their own limit of 40 and their own ages: the full set of exits does not make the
  // first group replace anything.
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(s.Place(PlacementKind::kGroup, At(100 + i)).replacedOldest);
  const auto forty_first = s.Place(PlacementKind::kGroup, At(200));
  EXPECT_TRUE(forty_first.replacedOldest);
  EXPECT_EQ(forty_first.at.index, 0);
  EXPECT_EQ(s.Value().groups.size(), 40u);
}

TEST(EditableScenario, AfterARemovalTheOldestIsStillTheOneReplaced) {
  EditableScenario s;
  for (int i = 0; i < 40; ++i) s.Place(PlacementKind::kGroup, At(i));
  s.Place(PlacementKind::kGroup, At(40));  // slot 0 now the newest; slot 1 the oldest
  // The removal leaves 39 groups, so the next placement gets index 39 and replaces nothing. The
  // one after that finds the set full again and must go by age.
  ASSERT_TRUE(s.Remove({PlacementKind::kGroup, 5}));
  EXPECT_EQ(s.Place(PlacementKind::kGroup, At(41)).at.index, 39);  // a free slot at the end
  const auto next = s.Place(PlacementKind::kGroup, At(42));
  EXPECT_TRUE(next.replacedOldest);
  EXPECT_EQ(s.Value().groups[next.at.index].x, 42.0f);
  EXPECT_EQ(next.at.index, 1);  // the placement of At(1), the oldest left
}

TEST(EditableScenario, OpenedPlacementsAreOldestFirstInFileOrder) {
  Scenario file;
  file.exits = {At(1), At(2)};
  EditableScenario s(file);
  // Both exit slots are filled from the file, and the first one listed counts as the oldest, so it
  // gives way.
  EXPECT_EQ(s.Place(PlacementKind::kExit, At(3)).at.index, 0);
  EXPECT_TRUE(s.Modified());
}

TEST(EditableScenario, EveryChangeIsUndoneAndRedoneAsOneStep) {
  EditableScenario s;
  // states[i] is a copy of the value after i changes, with the untouched scenario at 0. Each
  // change below must succeed and be recorded as one step, or the walk back and forth would fall
  // out of line with this list.
  std::vector<Scenario> states{s.Value()};
  s.Place(PlacementKind::kGroup, At(1));
  states.push_back(s.Value());
  s.Place(PlacementKind::kExit, At(2));
  states.push_back(s.Value());
  s.Place(PlacementKind::kGroup, At(3));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Move({PlacementKind::kGroup, 1}, {12.5f, -3}));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Remove({PlacementKind::kGroup, 0}));
  states.push_back(s.Value());
  ASSERT_TRUE(s.SetCount(CountField::kAdults, 17));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Clear(PlacementKind::kExit));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Clear(PlacementKind::kGroup));
  states.push_back(s.Value());

  // Stops at i = 1, which compares with states[0]; the undo after the loop must then find nothing
  // left.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    SCOPED_TRACE("undo to state " + std::to_string(i - 1));
    ASSERT_TRUE(s.Undo());
    EXPECT_TRUE(s.Value() == states[i - 1]);
  }
  EXPECT_FALSE(s.Undo());
  for (std::size_t i = 1; i < states.size(); ++i) {
    SCOPED_TRACE("redo to state " + std::to_string(i));
    ASSERT_TRUE(s.Redo());
    EXPECT_TRUE(s.Value() == states[i]);
  }
  EXPECT_FALSE(s.Redo());

  // The undo first makes a redo available, so the check below shows that the new change discarded
  // it.
  s.Undo();
  s.Place(PlacementKind::kGroup, At(9));  // a new change: nothing left to redo
  EXPECT_FALSE(s.CanRedo());
}

TEST(EditableScenario, ChangesThatChangeNothingRecordNothing) {
  EditableScenario s;
  s.Place(PlacementKind::kGroup, At(1));
  s.SetCount(CountField::kPairs, 5);
  // Takes back both steps, leaving no group and a pair count of 0. From this empty undo history, a
  // refused change that was recorded after all would show in CanUndo.
  s.Undo();
  s.Undo();
  ASSERT_FALSE(s.CanUndo());
  EXPECT_FALSE(s.Remove({PlacementKind::kGroup, 0}));
  EXPECT_FALSE(s.Remove({PlacementKind::kExit, -1}));
  EXPECT_FALSE(s.Move({PlacementKind::kExit, 0}, At(1)));
  EXPECT_FALSE(s.Clear(PlacementKind::kGroup));
  EXPECT_FALSE(s.SetCount(CountField::kPairs, 0));
  EXPECT_FALSE(s.SetCount(CountField::kPairs, -4));  // held at 0
  EXPECT_FALSE(s.CanUndo());
}

TEST(EditableScenario, ConsecutiveChangesOfOneCountAreOneStep) {
  EditableScenario s;
  s.SetCount(CountField::kChildren, 1);
  s.SetCount(CountField::kChildren, 12);
  // Held at the upper limit of 99. The three calls merge into one step from 0 to 99, so the last
  // undo below goes straight to 0 and not to 12.
  s.SetCount(CountField::kChildren, 150);
  EXPECT_EQ(s.Count(CountField::kChildren), 99);
  s.SetCount(CountField::kPairs, 4);  // another count: its own step
  // The pairs step in between ends the merging, so this is a third step; undoing it gives 99
  // again.
  s.SetCount(CountField::kChildren, 3);
  ASSERT_TRUE(s.Undo());
  EXPECT_EQ(s.Count(CountField::kChildren), 99);
  ASSERT_TRUE(s.Undo());
  EXPECT_EQ(s.Count(CountField::kPairs), 0);
  ASSERT_TRUE(s.Undo());
  EXPECT_EQ(s.Count(CountField::kChildren), 0);
  EXPECT_FALSE(s.CanUndo());
}

TEST(EditableScenario, ModifiedComparesPlacementsAndCountsWithTheLastSave) {
  Scenario opened;
  opened.pairs = 5;
  EditableScenario s(opened);
  EXPECT_FALSE(s.Modified());
  s.SetFloor(true, "/plans/hall.xsi");
  s.SetRecording(Recording::kAVI);
  EXPECT_FALSE(s.Modified()) << "floor and recording are not edits";
  s.Place(PlacementKind::kGroup, At(1));
  EXPECT_TRUE(s.Modified());
  s.Undo();
  EXPECT_FALSE(s.Modified()) << "undone back to what was opened";
  EXPECT_EQ(s.Value().floor, "/plans/hall.xsi") << "undo leaves the floor";
  // Saving at 6 moves the reference point from the opened 5. The next change to 7 must not merge
  // with this one, or a single undo would skip the saved state.
  s.SetCount(CountField::kPairs, 6);
  s.MarkSaved();
  EXPECT_FALSE(s.Modified());
  s.SetCount(CountField::kPairs, 7);  // after a save, a step of its own
  s.Undo();
  EXPECT_EQ(s.Count(CountField::kPairs), 6);
  EXPECT_FALSE(s.Modified());
  // Saving keeps the history: this undo goes back past the save to 5, which differs from the saved
  // 6.
  s.Undo();
  EXPECT_TRUE(s.Modified());
}

TEST(EditableScenario, HistoryKeepsTheNewestSteps) {
  EditableScenario s;
  // Makes ten placements more than the history holds. From the third on, each replaces an exit,
  // and each is still one step.
  for (std::size_t i = 0; i < EditableScenario::kMaxSteps + 10; ++i) {
    s.Move({PlacementKind::kGroup, 0}, At(0));  // nothing to move: not a step
    s.Place(PlacementKind::kExit, At(static_cast<float>(i)));
  }
  std::size_t undone = 0;
  while (s.Undo()) ++undone;
  EXPECT_EQ(undone, EditableScenario::kMaxSteps);
  // Undoing all kept steps returns to the state after the tenth placement, with exits At(8) and
  // At(9). Had the oldest steps been kept, the undos would have run back to no exits.
  EXPECT_EQ(s.Value().exits.size(), 2u) << "the oldest steps are forgotten, not the newest";
}

}  // namespace
