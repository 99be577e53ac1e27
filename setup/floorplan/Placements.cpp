/*
 * Turns clicks into view coordinates, stores them in two fixed rings and finds the placement
 * nearest to a cursor. Place adds one click at a time, while Assign reloads both rings and sets
 * the next indices so that later clicks carry on from there. The nearest search reads only the
 * pixel lists it is given, and the slot it returns is a position in one of them.
 */
#include "floorplan/Placements.h"

#include <cmath>

namespace egressa {

ViewPoint ClickToView(int px, int py, int clientWidth, int clientHeight) {
  const float halfWidth = static_cast<float>(clientWidth < 1 ? 1 : clientWidth) * 0.5f;
  const float halfHeight = static_cast<float>(clientHeight < 1 ? 1 : clientHeight) * 0.5f;
  ViewPoint p;
  p.x = (static_cast<float>(px) - halfWidth) / halfWidth;
  p.y = (static_cast<float>(py) - halfHeight) / halfHeight;
  return p;
}

void PlacementRings::Place(ViewPoint p, bool exitClick) {
  if (exitClick) {
    if (m_exitCount < kExitSlots) ++m_exitCount;
    m_exits[m_nextExit] = p;
    m_nextExit = m_nextExit < kExitSlots - 1 ? m_nextExit + 1 : 0;
  } else {
    if (m_groupCount < kGroupSlots) ++m_groupCount;
    m_groups[m_nextGroup] = p;
    m_nextGroup = m_nextGroup < kGroupSlots - 1 ? m_nextGroup + 1 : 0;
  }
}

std::optional<RingSlot> NearestPlacement(const std::vector<ClientPixel>& exits, const std::vector<ClientPixel>& groups,
                                         ClientPixel cursor, double maxPixels, std::optional<bool> onlyExits) {
  std::optional<RingSlot> nearest;
  double best = maxPixels;
  auto consider = [&](bool exit, const std::vector<ClientPixel>& pixels) {
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const double distance = std::hypot(pixels[i].x - cursor.x, pixels[i].y - cursor.y);
      // The first candidate may lie exactly at maxPixels; after that only a strictly smaller
      // distance replaces it, so whatever is considered earlier wins a tie.
      if (distance <= best && (!nearest || distance < best)) {
        best = distance;
        nearest = RingSlot{exit, static_cast<int>(i)};
      }
    }
  };
  if (!onlyExits || *onlyExits) consider(true, exits);
  if (!onlyExits || !*onlyExits) consider(false, groups);
  return nearest;
}

void PlacementRings::Assign(const std::vector<ViewPoint>& exits, const std::vector<ViewPoint>& groups) {
  m_exitCount = 0;
  for (const ViewPoint& p : exits) {
    if (m_exitCount == kExitSlots) break;
    m_exits[m_exitCount++] = p;
  }
  m_groupCount = 0;
  for (const ViewPoint& p : groups) {
    if (m_groupCount == kGroupSlots) break;
    m_groups[m_groupCount++] = p;
  }
  // A full ring gives 0, so the next click replaces slot 0, the oldest.
  m_nextExit = m_exitCount % kExitSlots;
  m_nextGroup = m_groupCount % kGroupSlots;
}

}  // namespace egressa
