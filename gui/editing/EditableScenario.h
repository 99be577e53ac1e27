// The scenario being edited in the dialog, with its undo history.
//
// The value is a Scenario: counts, recording, the floor choice and the placements in world
// units, so a scenario opened from a file reaches the project with exactly the positions it
// holds. Every change of placements, counts, the scatter and its seed or the floor choice is one step that Undo takes
// back and Redo makes again; a new change drops what could be redone. Each step carries the name the caller gave it
// ("move Group 3"), which UndoName and RedoName report. Placing into a full set (2 exits, 40 groups) replaces its
// oldest placement in its slot, as the placement rings do, and says so.
//
// Steps and merging: a change made with `merge` set joins the step before it when that step was
// made the same way with the same merge key (the same count being typed, the same placement
// being dragged) and no EndMerge came between; the joined step takes the newer name. So typing
// "12" is one step when the field loses focus (EndMerge), and one drag is one step.
//
// The floor choice is the default floor of the template folder (Scenario::hasFloor false) or a
// chosen file (hasFloor true, floor its path). The chosen file is kept while the default floor is
// chosen (ChosenFloor), so switching back finds it. Modified() compares placements, counts and
// the floor choice with those of the last Reset or MarkSaved; the recording is not an edit.
// Pure logic: no windows, no disk, nothing thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Scenario.h"

namespace egressa {

enum class PlacementKind { kExit, kGroup };

struct PlacementRef {
  PlacementKind kind = PlacementKind::kGroup;
  int index = 0;  // the slot: the position in Scenario::exits or ::groups
};
inline bool operator==(PlacementRef a, PlacementRef b) { return a.kind == b.kind && a.index == b.index; }
inline bool operator!=(PlacementRef a, PlacementRef b) { return !(a == b); }

enum class CountField { kPairs, kAdults, kChildren };

class EditableScenario {
 public:
  EditableScenario() = default;
  explicit EditableScenario(Scenario initial) { Reset(std::move(initial)); }

  const Scenario& Value() const { return m_state.value; }
  int32_t Count(CountField field) const;
  // The chosen floor file: Value().floor while it is chosen, else the file chosen last ("" none).
  const std::string& ChosenFloor() const { return m_state.chosenFloor; }

  // A new value (a file opened, the dialog started): no history, not modified. Placements are
  // taken as placed in file order, the first the oldest.
  void Reset(Scenario value);

  struct Placed {
    PlacementRef at;
    bool replacedOldest = false;  // the set was full
  };
  // An exit placed here is a plain bar (kExitWidth along x); PlaceExit places a door of any shape.
  Placed Place(PlacementKind kind, WorldPosition position, const std::string& name);
  Placed PlaceExit(const ExitDoor& door, const std::string& name);
  // The slot the next Place of `kind` fills, and whether it replaces the oldest.
  Placed SlotFor(PlacementKind kind) const;
  // Each of these is false, and records nothing, when it would change nothing.
  bool Remove(PlacementRef ref, const std::string& name);
  // Moves a placement's centre; an exit keeps its width and direction.
  bool Move(PlacementRef ref, WorldPosition position, const std::string& name, bool merge = false);
  // Exit `index` becomes `door` (moved, turned, widened); it merges with the moves of the same exit.
  bool SetExit(int index, const ExitDoor& door, const std::string& name, bool merge = false);
  // The exits become `doors` (at most kMaxExits), as placed in this order: one step.
  bool SetExits(const std::vector<ExitDoor>& doors, const std::string& name);
  bool Clear(PlacementKind kind, const std::string& name);
  // Held within kMinCount..kMaxCount.
  bool SetCount(CountField field, int32_t value, const std::string& name, bool merge = false);
  // Where the people no group takes stand, and the seed of their random points (typing a seed
  // merges like typing a count).
  bool SetScatter(Scatter scatter, const std::string& name);
  bool SetSeed(uint32_t seed, const std::string& name, bool merge = false);
  // The walking limit in metres (0: none); typing one merges like typing a count.
  bool SetMaxWalk(double metres, const std::string& name, bool merge = false);
  // The default floor (userSelected false) or the file `file` ("" keeps the file chosen last).
  bool ChooseFloor(bool userSelected, const std::string& file, const std::string& name);
  // Ends the run of merged changes, so the next change is a step of its own.
  void EndMerge() { m_mergeOpen = false; }
  // Not undoable: the recording is the command's, not an edit.
  void SetRecording(Recording recording);

  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  // The name of the step Undo (Redo) would take back (make again); "" when none.
  const std::string& UndoName() const;
  const std::string& RedoName() const;
  bool Undo();
  bool Redo();
  // Takes back the last step and forgets it, as if it had never been made: what could be redone
  // before it can be again (a drag given up).
  bool DropLastStep();

  bool Modified() const;
  void MarkSaved();

  // The most steps kept; the oldest are forgotten beyond it.
  static constexpr std::size_t kMaxSteps = 1000;

 private:
  struct State {
    Scenario value;
    std::string chosenFloor;
    // The order in which placements were made, per slot: the smallest is the oldest.
    std::vector<uint64_t> exitAges, groupAges;
  };
  struct Step {
    State before;  // the state the step changed
    std::string name;
  };
  // Keeps the current state as the step `name` before a change, unless the change joins the last step.
  void Record(const std::string& name, bool merge, int mergeKey);
  // Takes the newest step of `from` back and keeps the current state, under the same name, on `to`.
  bool Travel(std::vector<Step>& from, std::vector<Step>& to);
  std::size_t SizeOf(PlacementKind kind) const;
  // Fills the slot the next placement of `kind` takes through `store(slot, fresh)` as the step `name`.
  template <class Store>
  Placed Put(PlacementKind kind, const std::string& name, Store store);
  std::vector<uint64_t>& Ages(PlacementKind kind);
  bool Valid(PlacementRef ref) const;

  State m_state;
  uint64_t m_nextAge = 0;
  std::vector<Step> m_undo, m_redo;
  std::vector<Step> m_redoBeforeLast;  // what the last step dropped from m_redo, for DropLastStep
  bool m_mergeOpen = false;            // the last step may be joined by a change with the same key
  int m_mergeKey = 0;
  Scenario m_saved;
};

}  // namespace egressa
