// Place index: one number per place in the plane, in the order the places are first given.
//
// An open-addressing table over the places' bits, kept at most half full. Places are equal when their
// coordinates are (0 and -0 alike); coordinates must be finite. Of() numbers a place, adding it to the list of
// places when it is new; Find() only looks it up. For the mesh's vertices and the check of a tile's triangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "cad/PlanPaths.h"

namespace egressa::cad {

class PlaceIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // `places` receives every new place; `expected`: about how many there will be.
  PlaceIndex(std::vector<PlanPoint>* places, std::size_t expected) : m_places(places) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    m_slots.assign(size, kNone);
  }

  std::uint32_t Of(const PlanPoint& p) {
    std::uint32_t& slot = Slot(p);
    if (slot != kNone) return slot;
    slot = static_cast<std::uint32_t>(m_places->size());
    m_places->push_back(p);
    const std::uint32_t index = slot;
    if (m_places->size() * 2 > m_slots.size()) Grow();
    return index;
  }

  // The number of a place given before, or kNone.
  std::uint32_t Find(const PlanPoint& p) { return Slot(p); }

 private:
  static std::uint64_t Bits(double v) {
    v += 0.0;  // -0 becomes 0
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }
  static std::size_t Hash(const PlanPoint& p) {
    std::uint64_t h = Bits(p.x) * 0x9E3779B97F4A7C15ULL ^ (Bits(p.y) + 0x632BE59BD9B4E019ULL);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
  // The slot that holds `p`, or the empty one where it would go.
  std::uint32_t& Slot(const PlanPoint& p) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = Hash(p) & mask;; s = (s + 1) & mask) {
      std::uint32_t& at = m_slots[s];
      if (at == kNone) return at;
      const PlanPoint& q = (*m_places)[at];
      if (q.x == p.x && q.y == p.y) return at;
    }
  }
  void Grow() {
    std::vector<std::uint32_t> slots(m_slots.size() * 2, kNone);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t at : m_slots) {
      if (at == kNone) continue;
      std::size_t s = Hash((*m_places)[at]) & mask;
      while (slots[s] != kNone) s = (s + 1) & mask;
      slots[s] = at;
    }
    m_slots = std::move(slots);
  }

  std::vector<PlanPoint>* m_places;
  std::vector<std::uint32_t> m_slots;
};

}  // namespace egressa::cad
