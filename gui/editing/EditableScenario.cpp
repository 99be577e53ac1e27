// The editable scenario: whole-state snapshots for undo (a scenario is a few hundred bytes), ages
// per slot for the replace-the-oldest rule, named steps.
#include "editing/EditableScenario.h"

#include <algorithm>
#include <utility>

#include "editing/Counts.h"

namespace egressa {

namespace {

// What Modified compares: placements, counts, scatter and seed, and the floor choice (the chosen file only while
// it is chosen); not the recording.
bool SameEdits(const Scenario& a, const Scenario& b) {
  // Only the recording is levelled before the whole-value comparison, so a field added to Scenario
  // counts as an edit unless it is levelled here too.
  Scenario x = a;
  x.recording = b.recording;
  return x == b;
}

// Merge keys: one per count field, one per placement slot.
int CountKey(CountField field) { return 1 + static_cast<int>(field); }
// Keys must stay apart, or changes of different things would join into one step: counts use 1 to
// 3, the seed 10, the walking limit 11, exit slots start at 1000 and group slots at 2000. Steps
// that never merge pass 0.
constexpr int kSeedKey = 10;
constexpr int kMaxWalkKey = 11;
int MoveKey(PlacementRef ref) { return (ref.kind == PlacementKind::kExit ? 1000 : 2000) + ref.index; }

// UndoName and RedoName return references, so the name for an empty history has to be an object
// that outlives the call.
const std::string kNoName;

}  // namespace

int32_t EditableScenario::Count(CountField field) const {
  switch (field) {
    case CountField::kPairs:
      return m_state.value.pairs;
    case CountField::kAdults:
      return m_state.value.adults;
    case CountField::kChildren:
      break;
  }
  return m_state.value.children;
}

// The floor path is dropped when the default floor is in use, and m_saved is copied last, so the
// value compared by Modified is already in that form. Ages run on from exits to groups: two exits
// and three groups get 0, 1 and 2, 3, 4, and the next placement gets 5.
void EditableScenario::Reset(Scenario value) {
  m_state = State{};
  m_state.value = std::move(value);
  if (!m_state.value.hasFloor) m_state.value.floor.clear();
  m_state.chosenFloor = m_state.value.floor;
  m_nextAge = 0;
  for (std::size_t i = 0; i < m_state.value.exits.size(); ++i) m_state.exitAges.push_back(m_nextAge++);
  for (std::size_t i = 0; i < m_state.value.groups.size(); ++i) m_state.groupAges.push_back(m_nextAge++);
  m_undo.clear();
  m_redo.clear();
  m_redoBeforeLast.clear();
  m_mergeOpen = false;
  m_saved = m_state.value;
}

std::size_t EditableScenario::SizeOf(PlacementKind kind) const {
  return kind == PlacementKind::kExit ? m_state.value.exits.size() : m_state.value.groups.size();
}

// An age list runs parallel to its placement list, so whatever adds or erases a slot in one must
// do the same in the other.
std::vector<uint64_t>& EditableScenario::Ages(PlacementKind kind) {
  return kind == PlacementKind::kExit ? m_state.exitAges : m_state.groupAges;
}

bool EditableScenario::Valid(PlacementRef ref) const {
  return ref.index >= 0 && static_cast<std::size_t>(ref.index) < SizeOf(ref.kind);
}

// Call this after every check has passed and before the first change: it copies m_state as the
// state to return to. A change that joins adds no snapshot, so one undo goes back to before the
// whole run.
void EditableScenario::Record(const std::string& name, bool merge, int mergeKey) {
  if (merge && m_mergeOpen && m_mergeKey == mergeKey && !m_undo.empty()) {
    m_undo.back().name = name;  // joins the last step, which now says what the run came to
    return;
  }
  // The redo steps are set aside for DropLastStep rather than lost. A joining change returns
  // above, so they stay those dropped by the first change of the run.
  m_redoBeforeLast = std::move(m_redo);
  m_redo.clear();
  m_undo.push_back(Step{m_state, name});
  if (m_undo.size() > kMaxSteps) m_undo.erase(m_undo.begin());
  // A change that does not merge closes the run, so a later one with the earlier key starts a step
  // of its own.
  m_mergeOpen = merge;
  m_mergeKey = mergeKey;
}

// Changes nothing, so it can be asked ahead of a placement. In a full set the smallest age wins:
// exit ages 5 and 3 give slot 1.
EditableScenario::Placed EditableScenario::SlotFor(PlacementKind kind) const {
  const auto& ages = kind == PlacementKind::kExit ? m_state.exitAges : m_state.groupAges;
  const std::size_t capacity = kind == PlacementKind::kExit ? kMaxExits : kMaxGroups;
  Placed slot;
  slot.at.kind = kind;
  if (SizeOf(kind) < capacity) {
    slot.at.index = static_cast<int>(SizeOf(kind));
  } else {
    slot.at.index = static_cast<int>(std::min_element(ages.begin(), ages.end()) - ages.begin());
    slot.replacedOldest = true;
  }
  return slot;
}

template <class Store>
EditableScenario::Placed EditableScenario::Put(PlacementKind kind, const std::string& name, Store store) {
  const Placed placed = SlotFor(kind);
  // The snapshot is taken before the store, so it still holds the placement about to be replaced
  // together with its age.
  Record(name, false, 0);
  auto& ages = Ages(kind);
  const std::size_t slot = static_cast<std::size_t>(placed.at.index);
  store(slot, !placed.replacedOldest);
  if (placed.replacedOldest) {
    // The replaced slot becomes the newest: ages 5 and 3 become 5 and 6 when the next age is 6, so
    // the following placement takes slot 0.
    ages[slot] = m_nextAge++;
  } else {
    ages.push_back(m_nextAge++);
  }
  return placed;
}

EditableScenario::Placed EditableScenario::Place(PlacementKind kind, WorldPosition position, const std::string& name) {
  if (kind == PlacementKind::kExit) return PlaceExit(ExitDoor(position), name);
  return Put(kind, name, [&](std::size_t slot, bool fresh) {
    if (fresh) {
      m_state.value.groups.push_back(position);
    } else {
      m_state.value.groups[slot] = position;
    }
  });
}

EditableScenario::Placed EditableScenario::PlaceExit(const ExitDoor& door, const std::string& name) {
  return Put(PlacementKind::kExit, name, [&](std::size_t slot, bool fresh) {
    if (fresh) {
      m_state.value.exits.push_back(door);
    } else {
      m_state.value.exits[slot] = door;
    }
  });
}

bool EditableScenario::Remove(PlacementRef ref, const std::string& name) {
  if (!Valid(ref)) return false;
  // Erasing shifts the later slots down by one, so a reference to one of them then names a
  // different placement. Recording without merge also closes an open drag, whose key holds a slot
  // number.
  Record(name, false, 0);
  if (ref.kind == PlacementKind::kExit) {
    m_state.value.exits.erase(m_state.value.exits.begin() + ref.index);
  } else {
    m_state.value.groups.erase(m_state.value.groups.begin() + ref.index);
  }
  Ages(ref.kind).erase(Ages(ref.kind).begin() + ref.index);
  return true;
}

bool EditableScenario::Move(PlacementRef ref, WorldPosition position, const std::string& name, bool merge) {
  if (!Valid(ref)) return false;
  if (ref.kind == PlacementKind::kExit) {
    ExitDoor door = m_state.value.exits[static_cast<std::size_t>(ref.index)];
    // Assigning through the base replaces the position alone; the rest of the door is kept.
    // SetExit then does the comparing and recording.
    static_cast<WorldPosition&>(door) = position;
    return SetExit(ref.index, door, name, merge);
  }
  WorldPosition& now = m_state.value.groups[static_cast<std::size_t>(ref.index)];
  if (now.x == position.x && now.z == position.z) return false;
  Record(name, merge, MoveKey(ref));
  m_state.value.groups[static_cast<std::size_t>(ref.index)] = position;
  return true;
}

bool EditableScenario::SetExit(int index, const ExitDoor& door, const std::string& name, bool merge) {
  const PlacementRef ref{PlacementKind::kExit, index};
  // The index is checked first, since the comparison reads that slot.
  if (!Valid(ref) || SameExit(m_state.value.exits[static_cast<std::size_t>(index)], door)) return false;
  Record(name, merge, MoveKey(ref));
  m_state.value.exits[static_cast<std::size_t>(index)] = door;
  return true;
}

bool EditableScenario::SetExits(const std::vector<ExitDoor>& doors, const std::string& name) {
  if (doors.size() > static_cast<std::size_t>(kMaxExits)) return false;
  const std::vector<ExitDoor>& now = m_state.value.exits;
  // The sizes are compared first, so the loop does not read past the present exits; it stops at
  // the first door that differs.
  bool same = now.size() == doors.size();
  for (std::size_t i = 0; same && i < doors.size(); ++i) same = SameExit(now[i], doors[i]);
  if (same) return false;
  Record(name, false, 0);
  m_state.value.exits = doors;
  // The old ages belong to doors that are gone. New ones are given in list order, so the first
  // door is the next to be replaced in a full set.
  m_state.exitAges.clear();
  for (std::size_t i = 0; i < doors.size(); ++i) m_state.exitAges.push_back(m_nextAge++);
  return true;
}

bool EditableScenario::Clear(PlacementKind kind, const std::string& name) {
  if (SizeOf(kind) == 0) return false;
  Record(name, false, 0);
  if (kind == PlacementKind::kExit) {
    m_state.value.exits.clear();
  } else {
    m_state.value.groups.clear();
  }
  Ages(kind).clear();
  return true;
}

bool EditableScenario::SetCount(CountField field, int32_t value, const std::string& name, bool merge) {
  // Clamping comes before the comparison, so a value beyond the limit records nothing when the
  // count already stands at that limit.
  value = ClampCount(value);
  if (Count(field) == value) return false;
  Record(name, merge, CountKey(field));
  switch (field) {
    case CountField::kPairs:
      m_state.value.pairs = value;
      break;
    case CountField::kAdults:
      m_state.value.adults = value;
      break;
    case CountField::kChildren:
      m_state.value.children = value;
      break;
  }
  return true;
}

bool EditableScenario::SetScatter(Scatter scatter, const std::string& name) {
  if (m_state.value.scatter == scatter) return false;
  Record(name, false, 0);
  m_state.value.scatter = scatter;
  return true;
}

bool EditableScenario::SetSeed(uint32_t seed, const std::string& name, bool merge) {
  if (m_state.value.seed == seed) return false;
  Record(name, merge, kSeedKey);
  m_state.value.seed = seed;
  return true;
}

bool EditableScenario::SetMaxWalk(double metres, const std::string& name, bool merge) {
  if (m_state.value.maxWalk == metres) return false;
  Record(name, merge, kMaxWalkKey);
  m_state.value.maxWalk = metres;
  return true;
}

bool EditableScenario::ChooseFloor(bool userSelected, const std::string& file, const std::string& name) {
  // The remembered file is settled first, then the value it leads to. With file A chosen,
  // switching to the default floor clears the value's path but keeps A as m_state.chosenFloor, and
  // switching back without naming a file restores it.
  const std::string chosen = file.empty() ? m_state.chosenFloor : file;
  Scenario next = m_state.value;
  next.hasFloor = userSelected;
  next.floor = userSelected ? chosen : std::string();
  // The remembered file is compared as well: naming another file while the default floor is in use
  // leaves the value alone but is still a step.
  if (next == m_state.value && chosen == m_state.chosenFloor) return false;
  Record(name, false, 0);
  m_state.value.hasFloor = next.hasFloor;
  m_state.value.floor = next.floor;
  m_state.chosenFloor = chosen;
  return true;
}

// Bypasses Record, so history and an open merge are untouched; Travel and DropLastStep carry the
// present recording over the snapshots they restore.
void EditableScenario::SetRecording(Recording recording) { m_state.value.recording = recording; }

const std::string& EditableScenario::UndoName() const { return m_undo.empty() ? kNoName : m_undo.back().name; }
const std::string& EditableScenario::RedoName() const { return m_redo.empty() ? kNoName : m_redo.back().name; }

// Undo and redo swap placements, counts and the floor choice; the recording stays as it is now.
bool EditableScenario::Travel(std::vector<Step>& from, std::vector<Step>& to) {
  if (from.empty()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  // The recording must be copied before the next line moves m_state away.
  step.before.value.recording = m_state.value.recording;
  to.push_back(Step{std::move(m_state), step.name});
  // m_nextAge lies outside State and is not wound back, so placements made after an undo still get
  // ages above those in the restored snapshot.
  m_state = std::move(step.before);
  m_mergeOpen = false;
  // The steps set aside belong to the change Record noted last, which need not be the top of
  // m_undo after travelling.
  m_redoBeforeLast.clear();
  return true;
}

bool EditableScenario::Undo() { return Travel(m_undo, m_redo); }

bool EditableScenario::Redo() { return Travel(m_redo, m_undo); }

// Unlike Undo, this puts nothing on m_redo; it gives back what the dropped step had set aside. For
// a merged drag that takes back the whole run.
bool EditableScenario::DropLastStep() {
  if (m_undo.empty()) return false;
  const Recording recording = m_state.value.recording;
  m_state = std::move(m_undo.back().before);
  m_state.value.recording = recording;
  m_undo.pop_back();
  m_redo = std::move(m_redoBeforeLast);
  m_redoBeforeLast.clear();
  m_mergeOpen = false;
  return true;
}

// Compares values, not steps, so undoing or retyping back to the saved value counts as unmodified.
bool EditableScenario::Modified() const { return !SameEdits(m_state.value, m_saved); }

void EditableScenario::MarkSaved() {
  m_saved = m_state.value;
  // Closing the run keeps the next change out of the step before the save, so Undo can return to
  // exactly what was saved.
  m_mergeOpen = false;
}

}  // namespace egressa
