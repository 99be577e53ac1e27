// Placement model: where the user's clicks on the floor view put exits and people groups.
//
// Positions are kept in view coordinates: x to the right, y downward, -1 to 1 across the view's client area.
// Two fixed rings (kMaxExits exits, kMaxGroups groups) each keep a count that saturates at the ring's size and a next-slot index
// that cycles, so once a ring is full each new placement replaces the oldest one. Clicks never clear a ring; an owner
// that keeps the placements elsewhere (the dialog's editable scenario) replaces both rings at once with Assign.
// Pure logic: no windows, no GL.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "scenario/ScenarioLimits.h"

namespace egressa {

struct ViewPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// Maps a click at client pixel (px, py) of a client area clientWidth x clientHeight pixels to view coordinates:
// x = (px - w/2) / (w/2), y = (py - h/2) / (h/2). A size below 1 counts as 1.
ViewPoint ClickToView(int px, int py, int clientWidth, int clientHeight);

// A point in the view's client area, in pixels: x to the right, y downward.
struct ClientPixel {
  double x = 0.0;
  double y = 0.0;
};

// A slot of one of the two rings.
struct RingSlot {
  bool exit = false;
  int index = 0;
};

// Of placements drawn at the given client pixels (slot order), the one nearest to `cursor`, if one lies within
// maxPixels of it: among exits only, groups only, or both (nullopt for `onlyExits`). On a tie the exit, then the
// lower slot, wins.
std::optional<RingSlot> NearestPlacement(const std::vector<ClientPixel>& exits, const std::vector<ClientPixel>& groups,
                                         ClientPixel cursor, double maxPixels,
                                         std::optional<bool> onlyExits = std::nullopt);

class PlacementRings {
 public:
  static constexpr int kExitSlots = kMaxExits;
  static constexpr int kGroupSlots = kMaxGroups;

  // Stores p as an exit (exitClick) or as a people group: the count rises unless the ring is full, the slot that
  // the next index names is written, and the next index moves on, cycling.
  void Place(ViewPoint p, bool exitClick);

  // Replaces both rings: the slots in order, counts as given (at most the capacity each), the next index just
  // after the last slot written.
  void Assign(const std::vector<ViewPoint>& exits, const std::vector<ViewPoint>& groups);

  int ExitCount() const { return m_exitCount; }
  int GroupCount() const { return m_groupCount; }
  int NextExit() const { return m_nextExit; }
  int NextGroup() const { return m_nextGroup; }
  // Slots below the count hold placements; the others hold nothing of use.
  const std::array<ViewPoint, kExitSlots>& Exits() const { return m_exits; }
  const std::array<ViewPoint, kGroupSlots>& Groups() const { return m_groups; }

 private:
  std::array<ViewPoint, kExitSlots> m_exits{};
  std::array<ViewPoint, kGroupSlots> m_groups{};
  int m_exitCount = 0;
  int m_groupCount = 0;
  int m_nextExit = 0;
  int m_nextGroup = 0;
};

}  // namespace egressa
