#include "floorplan/Placements.h"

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

}  // namespace egressa
