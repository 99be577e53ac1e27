// Scattering people on the floor: SplitMix64 draws, rejection inside the outline.
#include "scenario/Scatter.h"

namespace egressa {

namespace {

// Holds one 64-bit state that each draw advances, so the numbers depend only on the seed and on
// how many draws came before; the unsigned arithmetic wraps modulo 2^64 by definition.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : m_state(seed) {}
  uint64_t Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), exactly representable.
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t m_state;
};

}  // namespace

ScatterResult ScatterOnFloor(const std::vector<FloorEdge>& outline, int64_t count, uint32_t seed) {
  // Tested before the index is built, so a count of zero or less costs no sorting.
  if (outline.empty() || count <= 0) return ScatterResult{};
  return ScatterOnFloor(OutlineIndex(outline), count, seed);
}

ScatterResult ScatterOnFloor(const OutlineIndex& outline, int64_t count, uint32_t seed) {
  ScatterResult result;
  if (outline.Empty() || count <= 0) return result;
  const WorldRect bounds = outline.Bounds();
  SplitMix64 random(seed);
  // Declared outside the loop because all people share the budget: if the first is accepted at
  // draw 5, the second starts with draw 6.
  int64_t draws = 0;
  for (int64_t person = 0; person < count; ++person) {
    bool placed = false;
    while (!placed && draws < kScatterDraws) {
      ++draws;
      const double u = random.Unit();
      const double v = random.Unit();
      // With left 10, right 30 and u 0.25, x is 15.
      const WorldPosition at{static_cast<float>(bounds.left + u * (bounds.right - bounds.left)),
                             static_cast<float>(bounds.top + v * (bounds.bottom - bounds.top))};
      if (outline.Clear(at.x, at.z, kScatterMargin)) {
        result.people.push_back(at);
        placed = true;
      }
    }
    // Once the budget is spent, the inner loop is skipped for everyone left, so `people` still
    // ends with `count` entries.
    if (!placed) {
      result.people.push_back(WorldPosition{static_cast<float>((bounds.left + bounds.right) / 2),
                                            static_cast<float>((bounds.top + bounds.bottom) / 2)});
      ++result.unplaced;
    }
  }
  return result;
}

}  // namespace egressa
