// The scenario being edited in the dialog, with its undo history.
//
// The value is a Scenario: counts, recording, floor and the placements in world units, so a
// scenario opened from a file reaches the project with exactly the positions it holds. Every
// change of placements or counts is one step that Undo takes back and Redo makes again; a new
// change drops what could be redone. Placing into a full set (2 exits, 40 groups) replaces its
// oldest placement in its slot, as the placement rings do, and says so. Consecutive changes of
// the same count merge into one step, so typing "12" is undone at once. Modified() compares
// placements and counts with those of the last Reset or MarkSaved. Pure logic: no windows, no
// disk, nothing thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Scenario.h"

namespace egressa {

enum class PlacementKind { kExit, kGroup };

struct PlacementRef {
  PlacementKind kind = PlacementKind::kGroup;
  int index = 0;  // the slot: the position in Scenario::exits or ::groups
};

enum class CountField { kPairs, kAdults, kChildren };

class EditableScenario {
 public:
  EditableScenario() = default;
  explicit EditableScenario(Scenario initial) { Reset(std::move(initial)); }

  const Scenario& Value() const { return m_state.value; }
  int32_t Count(CountField field) const;

  // A new value (a file opened, the dialog started): no history, not modified. Placements are
  // taken as placed in file order, the first the oldest.
  void Reset(Scenario value);

  struct Placed {
    PlacementRef at;
    bool replacedOldest = false;  // the set was full
  };
  Placed Place(PlacementKind kind, WorldPosition position);
  // Each of these is false, and records nothing, when it would change nothing.
  bool Remove(PlacementRef ref);
  bool Move(PlacementRef ref, WorldPosition position);
  bool Clear(PlacementKind kind);
  bool SetCount(CountField field, int32_t value);  // held within kMinCount..kMaxCount
  // Not undoable: the recording and the floor are not placements or counts.
  void SetFloor(bool hasFloor, std::string floor);
  void SetRecording(Recording recording);

  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  bool Undo();
  bool Redo();

  bool Modified() const;
  void MarkSaved();

  // The most steps kept; the oldest are forgotten beyond it.
  static constexpr std::size_t kMaxSteps = 1000;

 private:
  struct State {
    Scenario value;
    // The order in which placements were made, per slot: the smallest is the oldest.
    std::vector<uint64_t> exitAges, groupAges;
  };
  void Record(int mergeKey = kNoMerge);
  // Takes the newest state of `from` as the current one and keeps the current one on `to`.
  bool Travel(std::vector<State>& from, std::vector<State>& to);
  std::vector<WorldPosition>& Points(PlacementKind kind);
  std::vector<uint64_t>& Ages(PlacementKind kind);
  bool Valid(PlacementRef ref) const;

  static constexpr int kNoMerge = -1;
  State m_state;
  uint64_t m_nextAge = 0;
  std::vector<State> m_undo, m_redo;
  int m_lastMerge = kNoMerge;  // the count whose change the last step recorded
  Scenario m_saved;
};

}  // namespace egressa
