// The editable scenario: the replace-the-oldest rule of full sets, survived by removals; undo and
// redo of every kind of change; named steps and merged runs (typing, a drag); a step given up; the
// floor choice as an edit; and the modified flag against the last save.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editing/EditableScenario.h"

using namespace egressa;

namespace {

// One number stands for a whole position: the second coordinate is always the negated first, so
// the tests can recognise a placement by its x alone.
WorldPosition At(float x) { return {x, -x}; }

// The element type is left open, so the list of exits and the list of groups both fit, as long as
// an element binds to a const WorldPosition&.
template <class Point>
std::vector<float> Xs(const std::vector<Point>& points) {
  std::vector<float> xs;
  for (const WorldPosition& p : points) xs.push_back(p.x);
  return xs;
}

TEST(EditableScenario, AFullSetReplacesItsOldestInItsSlotAndSaysSo) {
  EditableScenario s;
  EXPECT_FALSE(s.Place(PlacementKind::kExit, At(1), "place").replacedOldest);
  EXPECT_FALSE(s.Place(PlacementKind::kExit, At(2), "place").replacedOldest);
  // Two exits fill the set. At(3) therefore takes slot 0 from At(1), and At(4) then takes slot 1
  // from At(2), now the oldest, which leaves {3, 4}.
  const auto third = s.Place(PlacementKind::kExit, At(3), "place");
  EXPECT_TRUE(third.replacedOldest);
  EXPECT_EQ(third.at.index, 0);
  EXPECT_EQ(s.Place(PlacementKind::kExit, At(4), "place").at.index, 1);
  EXPECT_EQ(Xs(s.Value().exits), (std::vector<float>{3, 4}));

  // Groups have a limit of their own, 40, and the full set of exits does not count towards it: all
  // forty go in without a replacement, and the next one takes slot 0.
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(s.Place(PlacementKind::kGroup, At(100 + i), "place").replacedOldest);
  const auto forty_first = s.Place(PlacementKind::kGroup, At(200), "place");
  EXPECT_TRUE(forty_first.replacedOldest);
  EXPECT_EQ(forty_first.at.index, 0);
  EXPECT_EQ(s.Value().groups.size(), 40u);
}

// Once slots have been reused and one has been removed, an index no longer tells the age of a
// placement. The order of placing has to be kept apart from the slot order and stay right when the
// list gets shorter.
TEST(EditableScenario, AfterARemovalTheOldestIsStillTheOneReplaced) {
  EditableScenario s;
  for (int i = 0; i < 40; ++i) s.Place(PlacementKind::kGroup, At(i), "place");
  s.Place(PlacementKind::kGroup, At(40), "place");  // slot 0 now the newest; slot 1 the oldest
  // Of the 40 groups 39 are left, so At(41) fills index 39 without replacing anything. The set is
  // then full again, and At(42) has to replace the oldest.
  ASSERT_TRUE(s.Remove({PlacementKind::kGroup, 5}, "remove"));
  EXPECT_EQ(s.Place(PlacementKind::kGroup, At(41), "place").at.index, 39);  // a free slot at the end
  const auto next = s.Place(PlacementKind::kGroup, At(42), "place");
  EXPECT_TRUE(next.replacedOldest);
  EXPECT_EQ(s.Value().groups[next.at.index].x, 42.0f);
  EXPECT_EQ(next.at.index, 1);  // the placement of At(1), the oldest left
}

TEST(EditableScenario, OpenedPlacementsAreOldestFirstInFileOrder) {
  Scenario file;
  file.exits = {At(1), At(2)};
  EditableScenario s(file);
  // The two exits from the file already fill the set, so the first placement after opening
  // replaces At(1), the first in the file.
  EXPECT_EQ(s.Place(PlacementKind::kExit, At(3), "place").at.index, 0);
  EXPECT_TRUE(s.Modified());
}

TEST(EditableScenario, EveryChangeIsUndoneAndRedoneAsOneStep) {
  EditableScenario s;
  // states[i] is the scenario after i changes, with the untouched one at index 0. A change that
  // recorded no step, or more than one, would put the undo and redo walks below out of line with
  // this list.
  std::vector<Scenario> states{s.Value()};
  s.Place(PlacementKind::kGroup, At(1), "place");
  states.push_back(s.Value());
  s.Place(PlacementKind::kExit, At(2), "place");
  states.push_back(s.Value());
  s.Place(PlacementKind::kGroup, At(3), "place");
  states.push_back(s.Value());
  ASSERT_TRUE(s.Move({PlacementKind::kGroup, 1}, {12.5f, -3}, "move"));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Remove({PlacementKind::kGroup, 0}, "remove"));
  states.push_back(s.Value());
  ASSERT_TRUE(s.SetCount(CountField::kAdults, 17, "count"));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Clear(PlacementKind::kExit, "clear"));
  states.push_back(s.Value());
  ASSERT_TRUE(s.Clear(PlacementKind::kGroup, "clear"));
  states.push_back(s.Value());

  // The index is unsigned, so the loop stops at 1 and compares with i - 1. State 0 is reached by
  // the last undo, and the Undo after the loop must find nothing left.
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

  // This undo makes a step available to redo, so that the placement after it has something to
  // discard.
  s.Undo();
  s.Place(PlacementKind::kGroup, At(9), "place");  // a new change: nothing left to redo
  EXPECT_FALSE(s.CanRedo());
}

TEST(EditableScenario, ChangesThatChangeNothingRecordNothing) {
  EditableScenario s;
  s.Place(PlacementKind::kGroup, At(1), "place");
  s.SetCount(CountField::kPairs, 5, "count");
  s.Undo();
  s.Undo();
  // Both steps are undone, so the scenario is empty with pairs at 0, and a step found at the end
  // can only come from the calls below. They cover an index past the end, a negative one, an empty
  // set and a count that stays the same.
  ASSERT_FALSE(s.CanUndo());
  EXPECT_FALSE(s.Remove({PlacementKind::kGroup, 0}, "remove"));
  EXPECT_FALSE(s.Remove({PlacementKind::kExit, -1}, "remove"));
  EXPECT_FALSE(s.Move({PlacementKind::kExit, 0}, At(1), "move"));
  EXPECT_FALSE(s.Clear(PlacementKind::kGroup, "clear"));
  EXPECT_FALSE(s.SetCount(CountField::kPairs, 0, "count"));
  EXPECT_FALSE(s.SetCount(CountField::kPairs, -4, "count"));  // held at 0
  EXPECT_FALSE(s.CanUndo());
}

TEST(EditableScenario, MergedChangesAreOneStepUntilTheRunEnds) {
  EditableScenario s;
  // Typing "1", "12", "150" into one field is one step, named for what it came to.
  s.SetCount(CountField::kChildren, 1, "set children to 1", /*merge=*/true);
  s.SetCount(CountField::kChildren, 12, "set children to 12", true);
  // The count is held at 99, so the caller's name gives 99 and not the 150 typed. The merged step
  // takes the name of the last change in the run.
  s.SetCount(CountField::kChildren, 150, "set children to 99", true);
  EXPECT_EQ(s.Count(CountField::kChildren), 99);
  EXPECT_EQ(s.UndoName(), "set children to 99");
  s.EndMerge();  // the field was left
  s.SetCount(CountField::kChildren, 3, "set children to 3", true);
  s.SetCount(CountField::kPairs, 4, "set pairs to 4", true);  // another key: a step of its own
  s.SetCount(CountField::kChildren, 5, "set children to 5");  // not merged: a step of its own
  s.SetCount(CountField::kChildren, 6, "set children to 6");
  // One drag of one placement is one step; the next drag is another.
  s.Place(PlacementKind::kGroup, At(1), "place Group 1");
  // The drag asks to merge, but does not join the placement before it: undoing the first drag puts
  // the group back at x = 1 and leaves it placed.
  s.Move({PlacementKind::kGroup, 0}, At(2), "move Group 1", true);
  s.Move({PlacementKind::kGroup, 0}, At(3), "move Group 1", true);
  s.EndMerge();
  s.Move({PlacementKind::kGroup, 0}, At(4), "move Group 1", true);

  // Newest step first, each with the value expected once it is undone: an x for a move, the
  // children count for a count. An empty list means no value is checked. Undoing "set children to
  // 3" gives 99, because EndMerge kept the 3 out of the typing run.
  const std::vector<std::pair<std::string, std::vector<int32_t>>> steps = {
      {"move Group 1", {3}},      {"move Group 1", {1}},  {"place Group 1", {}},       {"set children to 6", {5}},
      {"set children to 5", {3}}, {"set pairs to 4", {}}, {"set children to 3", {99}}, {"set children to 99", {0}},
  };
  for (const auto& [name, children] : steps) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.UndoName(), name);
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(s.RedoName(), name);
    if (!children.empty() && name.rfind("move", 0) == 0) {
      EXPECT_EQ(s.Value().groups[0].x, children[0]);
    }
    if (!children.empty() && name.rfind("set children", 0) == 0) {
      EXPECT_EQ(s.Count(CountField::kChildren), children[0]);
    }
  }
  EXPECT_FALSE(s.CanUndo());
  EXPECT_EQ(s.UndoName(), "");
}

TEST(EditableScenario, ADroppedStepIsAsIfItHadNeverBeenMade) {
  EditableScenario s;
  s.Place(PlacementKind::kExit, At(1), "place Exit 1");
  s.Place(PlacementKind::kExit, At(5), "place Exit 2");
  // Leaves "place Exit 2" to be redone. The move that follows hides it, and dropping that move
  // must bring it back.
  s.Undo();
  s.Move({PlacementKind::kExit, 0}, At(2), "move Exit 1", true);
  s.Move({PlacementKind::kExit, 0}, At(3), "move Exit 1", true);
  EXPECT_FALSE(s.CanRedo());
  // Both merged moves go as one step, so the exit returns to x = 1. Unlike Undo, this does not
  // offer the dropped move for redo.
  ASSERT_TRUE(s.DropLastStep());
  EXPECT_EQ(s.Value().exits.size(), 1u);
  EXPECT_EQ(s.Value().exits[0].x, 1.0f);
  EXPECT_EQ(s.UndoName(), "place Exit 1");
  EXPECT_EQ(s.RedoName(), "place Exit 2") << "what could be redone before still can";
  ASSERT_TRUE(s.Redo());
  EXPECT_EQ(s.Value().exits.size(), 2u);
}

TEST(EditableScenario, TheFloorChoiceIsAnEditThatKeepsTheChosenFile) {
  Scenario opened;
  opened.pairs = 5;
  EditableScenario s(opened);
  EXPECT_FALSE(s.Modified());
  ASSERT_TRUE(s.ChooseFloor(true, "/plans/hall.xsi", "choose floor hall.xsi"));
  EXPECT_TRUE(s.Value().hasFloor);
  EXPECT_EQ(s.Value().floor, "/plans/hall.xsi");
  EXPECT_TRUE(s.Modified());
  ASSERT_TRUE(s.ChooseFloor(false, "", "choose the Basic floor"));
  EXPECT_FALSE(s.Value().hasFloor);
  EXPECT_EQ(s.ChosenFloor(), "/plans/hall.xsi") << "kept for the way back";
  // The remembered path is still held at this point, so it must not count as a change while no
  // floor file is in use.
  EXPECT_FALSE(s.Modified()) << "the default floor again, as opened";
  EXPECT_FALSE(s.ChooseFloor(false, "", "choose the Basic floor")) << "no change, no step";
  // An empty path with true means the file chosen before.
  ASSERT_TRUE(s.ChooseFloor(true, "", "choose floor hall.xsi"));
  EXPECT_EQ(s.Value().floor, "/plans/hall.xsi");
  // The first undo returns to the Basic floor, the second to hall.xsi. Had the refused choice
  // above recorded a step, two undos would stop at the Basic floor.
  ASSERT_TRUE(s.Undo());
  ASSERT_TRUE(s.Undo());
  EXPECT_EQ(s.Value().floor, "/plans/hall.xsi");
  EXPECT_TRUE(s.Value().hasFloor);
}

TEST(EditableScenario, ModifiedComparesPlacementsCountsAndFloorWithTheLastSave) {
  Scenario opened;
  opened.pairs = 5;
  EditableScenario s(opened);
  s.SetRecording(Recording::kAVI);
  EXPECT_FALSE(s.Modified()) << "the recording is not an edit";
  s.Place(PlacementKind::kGroup, At(1), "place");
  EXPECT_TRUE(s.Modified());
  s.Undo();
  EXPECT_FALSE(s.Modified()) << "undone back to what was opened";
  s.SetCount(CountField::kPairs, 6, "count");
  s.MarkSaved();
  EXPECT_FALSE(s.Modified());
  s.SetCount(CountField::kPairs, 7, "count", true);  // after a save, a step of its own
  s.Undo();
  EXPECT_EQ(s.Count(CountField::kPairs), 6);
  EXPECT_FALSE(s.Modified());
  // Goes back past the save: pairs is 5 again, as opened, but the comparison is with the saved 6,
  // so the scenario counts as modified.
  s.Undo();
  EXPECT_TRUE(s.Modified());
}

TEST(EditableScenario, HistoryKeepsTheNewestSteps) {
  EditableScenario s;
  for (std::size_t i = 0; i < EditableScenario::kMaxSteps + 10; ++i) {
    s.Move({PlacementKind::kGroup, 0}, At(0), "move");  // nothing to move: not a step
    s.Place(PlacementKind::kExit, At(static_cast<float>(i)), "place");
  }
  std::size_t undone = 0;
  while (s.Undo()) ++undone;
  // Ten placements more than the limit were made, so the first ten can no longer be undone. With
  // every kept step undone, the exits stand as after those ten: two of them, not none.
  EXPECT_EQ(undone, EditableScenario::kMaxSteps);
  EXPECT_EQ(s.Value().exits.size(), 2u) << "the oldest steps are forgotten, not the newest";
}

}  // namespace
