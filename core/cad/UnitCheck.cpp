/*
 * Judges which unit a drawing was made in by comparing the typical sizes of things found in it
 * with the ranges they have in metres. CheckUnit takes the median of each kind with enough
 * samples, scales it by a candidate unit and sums the weighted decades by which it misses its
 * range. The unit with the lowest sum becomes the likely one if convincing, and the sum of the
 * given unit decides whether it agrees, is doubtful or is contradicted.
 */
#include "cad/UnitCheck.h"

#include <algorithm>
#include <cmath>

#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

struct Kind {
  const std::vector<double>* samples;  // or null for the extent
  std::size_t least;                   // fewer samples tell nothing
  double low, high;                    // the range in metres (square metres for areas)
  bool area;
  double weight;
  const char* words;  // "its door swings are {} wide"
};

// Takes a copy because it drops unusable values and reorders the rest. An even count gives the
// upper middle value: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v) || !(v > 0); }),
               values.end());
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  return values[middle];
}

// Counts by the same test Median filters with, so a kind that reaches its least count has a median
// above zero.
std::size_t Usable(const std::vector<double>& values) {
  return static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v > 0; }));
}

// How many decades of length `value` (in metres, or square metres for an area) lies outside [low, high].
double Outside(double value, double low, double high, bool area) {
  double decades = 0;
  if (value < low) decades = std::log10(low / value);
  if (value > high) decades = std::log10(value / high);
  // An area grows with the square of the unit, so its decades are halved to compare with lengths:
  // 60000 against a high of 600 is two decades, counted as one.
  return area ? decades / 2 : decades;
}

// Points into the kinds array of CheckUnit and must not outlive that call.
struct Measured {
  double median;
  const Kind* kind;
};

}  // namespace

// The order matters: CheckUnit starts from the first entry and keeps the earlier one in a near
// tie.
std::vector<UnitCandidate> CheckedUnits() {
  return {{"m", "metres", 1.0},   {"mm", "millimetres", 0.001}, {"cm", "centimetres", 0.01},   {"in", "inches", 0.0254},
          {"ft", "feet", 0.3048}, {"dm", "decimetres", 0.1},    {"10m", "units of 10 m", 10.0}};
}

UnitVerdict CheckUnit(const UnitEvidence& e, std::optional<double> givenMetres) {
  const std::vector<double> extent =
      e.extent > 0 && std::isfinite(e.extent) ? std::vector<double>{e.extent} : std::vector<double>{};
  // The order here is also the order of the evidence text, which names only the first three kinds
  // measured.
  const Kind kinds[] = {
      {&e.doorSwings, 3, 0.55, 1.4, false, 3.0, "its door swings are {} wide"},
      {&e.rooms, 3, 3.0, 600.0, true, 2.0, "its rooms {} in area"},
      {&e.lifts, 2, 1.0, 3.5, false, 2.0, "its lifts {} long"},
      {&extent, 1, 5.0, 5000.0, false, 1.5, "it is {} across"},
      {&e.furniture, 5, 0.25, 3.5, false, 1.0, "its furniture {} long"},
      {&e.circles, 5, 0.08, 1.2, false, 0.5, "its circles {} in radius"},
  };
  std::vector<Measured> measured;
  // By reference, since the address of the entry is kept in measured.
  for (const Kind& kind : kinds) {
    if (Usable(*kind.samples) >= kind.least) measured.push_back({Median(*kind.samples), &kind});
  }
  UnitVerdict verdict;
  if (measured.empty()) return verdict;
  // For example, door swings with a median of 900 are 900 m wide in metres, log10(900 / 1.4) or
  // about 2.8 decades too wide, which weighs 8.4; in millimetres they are 0.9 m and add nothing.
  auto misfit = [&](double metres) {
    double sum = 0;
    for (const Measured& m : measured) {
      const double value = m.median * (m.kind->area ? metres * metres : metres);
      sum += m.kind->weight * Outside(value, m.kind->low, m.kind->high, m.kind->area);
    }
    return sum;
  };
  const std::vector<UnitCandidate> units = CheckedUnits();
  std::size_t best = 0;
  double bestMisfit = misfit(units[0].metres);
  for (std::size_t i = 1; i < units.size(); ++i) {
    const double m = misfit(units[i].metres);
    if (m < bestMisfit - 0.05) {  // a near tie goes to the more common unit
      best = i;
      bestMisfit = m;
    }
  }
  verdict.likelyMisfit = bestMisfit;
  // A unit that fits, or one far better than the rest when the given one is far off.
  if (bestMisfit <= 0.5 || (givenMetres && bestMisfit <= misfit(*givenMetres) / 10)) verdict.likely = units[best];
  for (std::size_t i = 0; i < measured.size() && i < 3; ++i) {
    std::string words = measured[i].kind->words;
    const std::string value = text::MessageNumber(measured[i].median) + (measured[i].kind->area    ? " square units"
                                                                         : measured[i].median == 1 ? " unit"
                                                                                                   : " units");
    words.replace(words.find("{}"), 2, value);
    // Joins three parts as "a, b and c" and two as "a and b".
    if (i > 0) verdict.evidence += i + 1 == std::min<std::size_t>(measured.size(), 3) ? " and " : ", ";
    verdict.evidence += words;
  }
  // Without a given unit there is nothing to judge, but likely and evidence stay filled in.
  if (!givenMetres) {
    verdict.fit = UnitFit::kNoEvidence;
    return verdict;
  }
  verdict.givenMisfit = misfit(*givenMetres);
  if (verdict.givenMisfit <= 0.5) {
    verdict.fit = UnitFit::kAgrees;
  } else if (verdict.givenMisfit >= 1.0 && bestMisfit <= std::max(0.3, verdict.givenMisfit / 10) &&
             verdict.givenMisfit - bestMisfit >= 1.0) {
    verdict.fit = UnitFit::kContradicted;
  } else {
    verdict.fit = UnitFit::kDoubtful;
  }
  // The given unit itself is no better guess than itself.
  if (verdict.likely && std::fabs(verdict.likely->metres / *givenMetres - 1) < 1e-9) verdict.likely.reset();
  return verdict;
}

}  // namespace egressa::cad
