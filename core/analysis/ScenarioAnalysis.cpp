// A scenario's walks: the walking space and the exits' fields kept between analyses, the people's walks, the
// exits' loads and estimates, and the figures over everyone.
#include "analysis/ScenarioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace egressa::analysis {

namespace {

// Compares the edges byte for byte, so any stored difference, even 0.0 against -0.0, counts as
// another floor and costs a rebuild. The empty case is settled first because an empty vector's
// data() may be null, which memcmp must not be given.
bool SameOutline(const std::vector<FloorEdge>& a, const std::vector<FloorEdge>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(FloorEdge)) == 0);
}

// Exact and ordered: a bar with its ends swapped counts as moved.
bool SameBar(const Bar& x, const Bar& y) { return x.a == y.a && x.b == y.b; }

}  // namespace

// What is kept between calls. Each part rests on the ones before it: the fields belong to `space`,
// the first two also to the bar of the same index, and `map` to fields[2]. Replacing one means
// dropping what was made from it.
struct Analyser::State {
  std::vector<FloorEdge> outline;
  double clearance = -1.0;  // world units; below 0 before the first analysis
  double unitsPerMetre = kWorldUnitsPerMetre;
  std::unique_ptr<WalkingSpace> space;
  Bar bars[2];
  std::unique_ptr<ExitField> fields[3];  // the first exit, the second, the nearest of both
  bool mapMade = false;
  int mapCells = 0;
  DistanceMap map;
};

Analyser::Analyser() : m_state(std::make_unique<State>()) {}
// Defaulted here, where State is complete, as the unique_ptr in the header needs to delete it.
Analyser::~Analyser() = default;

ScenarioAnalysis Analyser::Analyse(const Scenario& scenario, const std::vector<FloorEdge>& outline,
                                   const std::vector<WorldPosition>& scattered, const AnalysisSettings& settings) {
  State& st = *m_state;
  ScenarioAnalysis result;
  // Every length below is divided by this, so zero, negative, infinite and NaN scales fall back to
  // the default.
  const double perMetre = settings.unitsPerMetre > 0.0 && std::isfinite(settings.unitsPerMetre) ? settings.unitsPerMetre
                                                                                                : kWorldUnitsPerMetre;
  // Finite values are clamped, so 9 becomes 5 and -1 becomes 0; NaN and infinity give the default
  // 0.25, since clamp would let NaN through.
  const double clearanceMetres =
      std::isfinite(settings.clearance) ? std::clamp(settings.clearance, 0.0, kMaxClearance) : kDefaultClearance;
  result.clearance = clearanceMetres;
  result.unitsPerMetre = perMetre;
  st.unitsPerMetre = perMetre;

  // The walking space, made again only for another floor or clearance.
  const double clearance = clearanceMetres * perMetre;
  // The clearance is compared in world units, so a new scale also rebuilds the space unless the
  // clearance is 0.
  if (st.space == nullptr || clearance != st.clearance || !SameOutline(outline, st.outline)) {
    st.outline = outline;
    st.clearance = clearance;
    st.space = std::make_unique<WalkingSpace>(WalkingSpace::Build(outline, clearance));
    for (auto& f : st.fields) f.reset();
    st.mapMade = false;
  }
  const WalkingSpace& space = *st.space;
  // A failed space stays cached, so the same floor and clearance fail again without a rebuild. The
  // fields were reset when it was built, so Field gives null and WalkAt NaN until a floor
  // succeeds.
  if (!space.Ok()) {
    result.error = "the walking analysis cannot take this floor: " + space.Error();
    return result;
  }

  // Each exit's field, made again only where the exit moved.
  const std::array<ScriptExit, 2> exits = ExitsAsWritten(scenario);
  bool moved = false;
  for (int i = 0; i < 2; ++i) {
    const Bar bar{exits[i].a, exits[i].b};
    if (st.fields[i] == nullptr || !SameBar(bar, st.bars[i])) {
      st.bars[i] = bar;
      st.fields[i] = std::make_unique<ExitField>(space, std::vector<Bar>{bar});
      moved = true;
    }
  }
  // The joint field depends on both bars, so one moved exit remakes it, and the map drawn from it
  // goes stale.
  if (moved || st.fields[2] == nullptr) {
    st.fields[2] = std::make_unique<ExitField>(space, std::vector<Bar>{st.bars[0], st.bars[1]});
    st.mapMade = false;
  }

  // The people.
  const std::vector<ScriptPerson> people = PeopleAsWritten(scenario, scattered);
  result.persons.reserve(people.size());
  for (int i = 0; i < 2; ++i) {
    ExitLoad& load = result.exits[static_cast<std::size_t>(i)];
    load.centre = exits[i].centre;
    load.a = exits[i].a;
    load.b = exits[i].b;
    load.isDefault = exits[i].isDefault;
    load.width = Distance(exits[i].a, exits[i].b) / perMetre;
  }
  std::vector<double> walks;
  walks.reserve(people.size());
  for (const ScriptPerson& p : people) {
    PersonWalk person;
    person.at = p.at;
    person.group = p.group;
    person.exit = ScriptExitFor(p.at, exits);
    double to[2] = {kUnreachable, kUnreachable};
    for (int i = 0; i < 2; ++i) {
      const double walk = WalkOnFloor(space, *st.fields[i], p.at);
      person.onFloor = !std::isnan(walk);
      // Only real walks are scaled; off the floor (NaN) or with no way through, the entry stays
      // kUnreachable and can be compared below.
      if (walk != kUnreachable && !std::isnan(walk)) to[i] = walk / perMetre;
    }
    person.walk = to[person.exit];
    // Equal walks go to the first exit. With only the second reached, the comparison relies on
    // kUnreachable being larger than a real walk.
    person.nearestExit = to[0] == kUnreachable && to[1] == kUnreachable ? -1 : to[0] <= to[1] ? 0 : 1;
    person.nearestWalk = person.nearestExit < 0 ? kUnreachable : to[person.nearestExit];
    person.reachable = person.nearestExit >= 0;
    // The load goes to the exit the script chose, even when the other is nearer on foot or the
    // chosen one cannot be reached.
    ExitLoad& load = result.exits[static_cast<std::size_t>(person.exit)];
    ++load.people;
    if (person.walk != kUnreachable) {
      ++load.reaching;
      load.maxWalk = std::max(load.maxWalk, person.walk);
      walks.push_back(person.walk);
    }
    // Someone cut off from the chosen exit but not from the other is counted neither here nor in
    // `walks`.
    if (!person.reachable) ++result.unreachable;
    result.persons.push_back(person);
  }
  for (ExitLoad& load : result.exits) {
    load.walkTime = load.maxWalk / kWalkingSpeed;
    if (load.reaching > 0) {
      // For example, 26 people through 2 m take 26 / (1.3 * 2) = 10 s; if the farthest walks 26.8
      // m, that takes 20 s and the estimate is 20 s. An exit without width never lets its people
      // pass.
      load.flowTime =
          load.width > 0.0 ? static_cast<double>(load.reaching) / (kSpecificFlow * load.width) : kUnreachable;
    }
    load.estimate = std::max(load.walkTime, load.flowTime);
    result.estimate = std::max(result.estimate, load.estimate);
  }
  result.walking = static_cast<int64_t>(walks.size());
  if (!walks.empty()) {
    std::sort(walks.begin(), walks.end());
    result.maxWalk = walks.back();
    double sum = 0.0;
    for (double w : walks) sum += w;
    result.meanWalk = sum / static_cast<double>(walks.size());
    // Nearest rank, counted from 1: 30 walks give ceil(28.5) = 29, so walks[28]. The clamp keeps
    // the index inside the list.
    const std::size_t rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(walks.size())));
    result.p95Walk = walks[std::clamp<std::size_t>(rank, 1, walks.size()) - 1];
  }
  const int64_t unplaced = scenario.People().nonClustered - static_cast<int64_t>(scattered.size());
  result.notPlaced = std::max<int64_t>(unplaced, 0);

  if (settings.mostRemote) {
    result.hasMostRemote = true;
    // Runs after the joint field is current, because Map() builds from it. The search works in
    // world units, so the tolerance is scaled up and the walk scaled back.
    result.mostRemote = MostRemotePoint(space, *st.fields[2], Map(), kRemoteTolerance * perMetre);
    result.mostRemote.walk /= perMetre;
  }
  result.ok = true;
  return result;
}

const WalkingSpace* Analyser::Space() const { return m_state->space.get(); }

// The pointer stays owned by the Analyser and dangles once a later Analyse replaces that field.
const ExitField* Analyser::Field(int which) const {
  return which >= 0 && which < 3 ? m_state->fields[which].get() : nullptr;
}

const DistanceMap& Analyser::Map() {
  State& st = *m_state;
  // Without a usable space and field the map is emptied but not marked as made, so a later call
  // tries again.
  if (!st.mapMade && st.space != nullptr && st.fields[2] != nullptr && st.space->Ok()) {
    st.map = MapWalks(*st.space, *st.fields[2], kMapCells);
    st.mapMade = true;
  } else if (!st.mapMade) {
    st.map = DistanceMap{};
  }
  return st.map;
}

double Analyser::WalkAt(Point p) const {
  const State& st = *m_state;
  if (st.space == nullptr || st.fields[2] == nullptr) return std::nan("");
  const double walk = WalkOnFloor(*st.space, *st.fields[2], p);
  // NaN and kUnreachable are passed on undivided so callers can test for them.
  return walk == kUnreachable || std::isnan(walk) ? walk : walk / st.unitsPerMetre;
}

std::vector<Point> Analyser::PathFrom(Point from, int which) const {
  const State& st = *m_state;
  const ExitField* field = Field(which);
  Point start;
  if (st.space == nullptr || field == nullptr) return {};
  const double walk = WalkOnFloor(*st.space, *field, from, nullptr, &start);
  if (walk == kUnreachable || std::isnan(walk)) return {};
  std::vector<Point> path = field->PathFrom(start);
  // The walk may start at another point than `from`; putting `from` in front makes the path begin
  // where the person stands.
  if (!path.empty() && !(start == from)) path.insert(path.begin(), from);
  return path;
}

ScenarioAnalysis AnalyseScenario(const Scenario& scenario, const std::vector<FloorEdge>& outline,
                                 const std::vector<WorldPosition>& scattered, const AnalysisSettings& settings) {
  Analyser analyser;
  return analyser.Analyse(scenario, outline, scattered, settings);
}

}  // namespace egressa::analysis
