// The editable scenario: whole-state snapshots for undo (a scenario is a few hundred bytes), ages
// per slot for the replace-the-oldest rule.
#include "scenario/EditableScenario.h"

#include <algorithm>
#include <utility>

#include "scenario/Counts.h"

namespace egressa {

namespace {

// Keeps the current scenario together with stacks of whole earlier and later states. An editing
// method first checks that it would change something, then calls Record to save the state, and
// only then alters it; Place always has something to change. Undo and Redo both go through Travel,
// which moves states between the two stacks. Recording and floor bypass this history, so this
// comparison levels them before Modified judges the rest.
bool SameEdits(const Scenario& a, const Scenario& b) {
  Scenario x = a, y = b;  // only placements and counts count
  x.recording = y.recording;
  x.hasFloor = y.hasFloor;
  x.floor = y.floor;
  return x == y;
}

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

void EditableScenario::Reset(Scenario value) {
  m_state = State{};
  m_state.value = std::move(value);
  m_nextAge = 0;
  // Exits and groups draw ages from one counter: two exits and three groups get 0, 1 and 2, 3, 4.
  // Ages are compared only within one kind, so the shared numbering does no harm.
  for (std::size_t i = 0; i < m_state.value.exits.size(); ++i) m_state.exitAges.push_back(m_nextAge++);
  for (std::size_t i = 0; i < m_state.value.groups.size(); ++i) m_state.groupAges.push_back(m_nextAge++);
  m_undo.clear();
  m_redo.clear();
  m_lastMerge = kNoMerge;
  m_saved = m_state.value;
}

std::vector<WorldPosition>& EditableScenario::Points(PlacementKind kind) {
  return kind == PlacementKind::kExit ? m_state.value.exits : m_state.value.groups;
}

std::vector<uint64_t>& EditableScenario::Ages(PlacementKind kind) {
  return kind == PlacementKind::kExit ? m_state.exitAges : m_state.groupAges;
}

bool EditableScenario::Valid(PlacementRef ref) const {
  const auto& points = ref.kind == PlacementKind::kExit ? m_state.value.exits : m_state.value.groups;
  return ref.index >= 0 && static_cast<std::size_t>(ref.index) < points.size();
}

// Must run before the change, since it saves the state as it stands. Redo is dropped even when the
// change merges into the previous step.
void EditableScenario::Record(int mergeKey) {
  m_redo.clear();
  // Typing "12" over 0 sets 1 and then 12: the first change saves 0, the second returns here, and
  // one Undo restores 0.
  if (mergeKey != kNoMerge && mergeKey == m_lastMerge && !m_undo.empty()) return;  // one step
  m_undo.push_back(m_state);
  if (m_undo.size() > kMaxSteps) m_undo.erase(m_undo.begin());
  m_lastMerge = mergeKey;
}

EditableScenario::Placed EditableScenario::Place(PlacementKind kind, WorldPosition position) {
  Record();
  auto& points = Points(kind);
  auto& ages = Ages(kind);
  const std::size_t capacity = kind == PlacementKind::kExit ? kMaxExits : kMaxGroups;
  Placed placed;
  placed.at.kind = kind;
  if (points.size() < capacity) {
    placed.at.index = static_cast<int>(points.size());
    points.push_back(position);
    ages.push_back(m_nextAge++);
  } else {
    // With exit ages 0 and 1, a third exit takes slot 0 and age 2, so the next one replaces slot
    // 1. The counter is not part of State and undo never winds it back, so a new age exceeds every
    // restored one.
    const auto oldest = std::min_element(ages.begin(), ages.end());
    placed.at.index = static_cast<int>(oldest - ages.begin());
    placed.replacedOldest = true;
    points[placed.at.index] = position;
    *oldest = m_nextAge++;
  }
  return placed;
}

bool EditableScenario::Remove(PlacementRef ref) {
  if (!Valid(ref)) return false;
  Record();
  Points(ref.kind).erase(Points(ref.kind).begin() + ref.index);
  // Points and ages are parallel arrays; erasing the same index from both keeps each age with its
  // placement.
  Ages(ref.kind).erase(Ages(ref.kind).begin() + ref.index);
  return true;
}

bool EditableScenario::Move(PlacementRef ref, WorldPosition position) {
  if (!Valid(ref)) return false;
  const WorldPosition& now = Points(ref.kind)[ref.index];
  if (now.x == position.x && now.z == position.z) return false;
  Record();
  // The age is left alone, so a moved placement keeps its turn to be replaced.
  Points(ref.kind)[ref.index] = position;
  return true;
}

bool EditableScenario::Clear(PlacementKind kind) {
  if (Points(kind).empty()) return false;
  Record();
  Points(kind).clear();
  Ages(kind).clear();
  return true;
}

bool EditableScenario::SetCount(CountField field, int32_t value) {
  value = ClampCount(value);
  if (Count(field) == value) return false;
  // The field's number serves as merge key; these start at 0 and cannot equal kNoMerge.
  Record(static_cast<int>(field));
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

void EditableScenario::SetFloor(bool hasFloor, std::string floor) {
  m_state.value.hasFloor = hasFloor;
  m_state.value.floor = hasFloor ? std::move(floor) : std::string();
}

void EditableScenario::SetRecording(Recording recording) { m_state.value.recording = recording; }

// Undo and redo swap placements and counts only; the floor and recording stay as they are now.
bool EditableScenario::Travel(std::vector<State>& from, std::vector<State>& to) {
  if (from.empty()) return false;
  State other = std::move(from.back());
  from.pop_back();
  // The present floor and recording are copied into the restored state before m_state is moved
  // away below, while they can still be read.
  other.value.recording = m_state.value.recording;
  other.value.hasFloor = m_state.value.hasFloor;
  other.value.floor = m_state.value.floor;
  to.push_back(std::move(m_state));
  m_state = std::move(other);
  // A count change after undo or redo starts a step of its own.
  m_lastMerge = kNoMerge;
  return true;
}

bool EditableScenario::Undo() { return Travel(m_undo, m_redo); }

bool EditableScenario::Redo() { return Travel(m_redo, m_undo); }

bool EditableScenario::Modified() const { return !SameEdits(m_state.value, m_saved); }

void EditableScenario::MarkSaved() {
  m_saved = m_state.value;
  // Without this, a count change after saving could merge into the step before it, and Undo would
  // skip past the saved state.
  m_lastMerge = kNoMerge;
}

}  // namespace egressa
