/*
 * Runs GEOS work in contexts of its own and turns what GEOS reports into plain phrases. A context
 * installs its error handler on construction, so a failed call leaves its message there until
 * TakeError() rewords and clears it. Cancellation goes through a thread-local flag, which one
 * process-wide callback reads whenever GEOS checks for an interruption. The spatial tree keeps a
 * context's handle, so the context must outlive it.
 */
#include "cad/detail/Geos.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include "cad/detail/Shapes.h"

namespace egressa::cad {

namespace {

// The cancellation flag the GEOS calls of this thread answer to (that of its innermost context with one).
thread_local const std::atomic<bool>* t_cancel = nullptr;
// The callback registered before ours, if there was one; it is still called after each check.
GEOSInterruptCallback* g_previousCallback = nullptr;
// Interruptions reported to a context whose own flag was not set. Atomic, as contexts on several
// threads may count here.
std::atomic<std::uint64_t> g_strayInterrupts{0};

// Called by GEOS, on the thread doing the work, each time it checks for an interruption.
void OnInterruptCheck() {
  if (CancelRequested(t_cancel)) GEOS_interruptRequest();
  if (g_previousCallback != nullptr) g_previousCallback();
}

}  // namespace

// The flag in force is saved before the body replaces it, so contexts on one thread must end in
// the reverse order of their making. Without a flag of its own, a context leaves the outer one in
// force. GEOS keeps `this` for the error handler, so the object must not move while the handle
// lives.
Geos::Geos(const std::atomic<bool>* cancel) : m_handle(GEOS_init_r()), m_cancel(cancel), m_outerCancel(t_cancel) {
  GEOSContext_setErrorMessageHandler_r(m_handle, &Geos::OnError, this);
  if (cancel != nullptr) {
    static std::once_flag hooked;
    // Registered once only: a second registration would return OnInterruptCheck itself as the
    // previous callback, and it would then call itself without end.
    std::call_once(hooked, [] { g_previousCallback = GEOS_interruptRegisterCallback(&OnInterruptCheck); });
    t_cancel = cancel;
  }
}

Geos::~Geos() {
  t_cancel = m_outerCancel;
  GEOS_finish_r(m_handle);
}

std::uint64_t StrayGeosInterrupts() { return g_strayInterrupts.load(); }

// Taking empties the error, so a second call with no new failure gives the general phrase about
// shapes too small or too far out.
std::string Geos::TakeError() {
  std::string told;
  if (m_ours) {
    told = std::move(m_error);
  } else if (m_error.rfind("InterruptedException", 0) == 0) {
    told = "it was interrupted";
  } else {
    // GEOS names the place of a topology fault last, as " at X Y" (in the "C" form, whatever the locale).
    const std::size_t at = m_error.rfind(" at ");
    double x = 0, y = 0;
    bool placed = false;
    if (at != std::string::npos) {
      const char* last = m_error.data() + m_error.size();
      // For a message ending in " at 12.5 3", the number starts 4 characters after the match: x is
      // 12.5, the blank is stepped over and y is 3.
      const auto first = std::from_chars(m_error.data() + at + 4, last, x);
      if (first.ec == std::errc() && first.ptr < last && *first.ptr == ' ') {
        placed = std::from_chars(first.ptr + 1, last, y).ec == std::errc() && std::isfinite(x) && std::isfinite(y);
      }
    }
    told = m_error.find("TopologyException") != std::string::npos && placed
               ? "the outlines meet too closely to compute with near " + PlaceText(x, y)
               : std::string("the shapes there are too small, too thin or too far out to compute with at this scale");
  }
  m_error.clear();
  m_ours = false;
  return told;
}

void Geos::OnError(const char* message, void* self) {
  if (message == nullptr) return;
  Geos& geos = *static_cast<Geos*>(self);
  // The latest message wins, also over one of our own, so the mark for those is dropped with it.
  geos.m_error = message;
  geos.m_ours = false;
  if (std::string_view(message).rfind("InterruptedException", 0) == 0 && !CancelRequested(geos.m_cancel)) {
    ++g_strayInterrupts;
  }
}

GeometryTree::GeometryTree(const Geos& geos, std::size_t nodeCapacity)
    : m_context(*geos), m_tree(GEOSSTRtree_create_r(*geos, nodeCapacity), TreeDeleter{*geos}) {}

void GeometryTree::Insert(const GEOSGeometry* g, std::size_t index) {
  // The item is the index plus one: GEOS's items are pointers, and a null one would read as none.
  if (m_tree != nullptr) GEOSSTRtree_insert_r(m_context, m_tree.get(), g, reinterpret_cast<void*>(index + 1));
}

namespace {
// Takes off the one that Insert() added, giving back the caller's index.
void OnHit(void* item, void* hits) {
  static_cast<std::vector<std::size_t>*>(hits)->push_back(reinterpret_cast<std::size_t>(item) - 1);
}
}  // namespace

// GEOS compares bounding boxes here, so a hit may still lie apart from `g`. If the tree could not
// be made, the list comes back empty.
void GeometryTree::Query(const GEOSGeometry* g, std::vector<std::size_t>* hits) const {
  hits->clear();
  if (m_tree != nullptr) GEOSSTRtree_query_r(m_context, m_tree.get(), g, &OnHit, hits);
}

Validity CheckValidity(const Geos& geos, const GEOSGeometry* g) {
  char* reasonText = nullptr;
  GEOSGeometry* locationGeometry = nullptr;
  const char valid = GEOSisValidDetail_r(*geos, g, 0, &reasonText, &locationGeometry);
  // Both results are given owners before the early return, so they are released on every path.
  const GeosText reason = geos.OwnText(reasonText);
  const Geometry location = geos.Own(locationGeometry);
  Validity v;
  if (valid == 1) return v;
  v.state = valid == 0 ? Validity::kInvalid : Validity::kFailed;
  if (reason != nullptr) {
    // GEOS's reason, told in terms of an outline.
    static constexpr std::pair<std::string_view, std::string_view> kReasons[] = {
        {"Ring Self-intersection", "touches itself"},
        {"Self-intersection", "crosses itself"},
        {"Too few distinct points", "has fewer than three distinct points"},
        {"Too few points", "has fewer than three distinct points"},
        {"Invalid Coordinate", "has a point that is not a number"},
        {"Hole lies outside shell", "has a hole outside it"},
        {"Nested holes", "has holes inside holes"},
        {"Interior is disconnected", "falls apart into pieces inside"},
        {"Nested shells", "has pieces inside pieces"},
        {"Duplicate Rings", "has a ring drawn twice"},
        {"Ring is not closed", "does not close"},
    };
    const std::string_view told(reason.get());
    v.reason = "is not a valid outline";
    for (const auto& [theirs, ours] : kReasons) {
      // Only the start is compared, as GEOS may put a place after its reason. A reason not in the
      // table keeps the general phrase.
      if (told.rfind(theirs, 0) == 0) {
        v.reason = std::string(ours);
        break;
      }
    }
  }
  double x = 0, y = 0;
  if (location != nullptr && GEOSGeomGetX_r(*geos, location.get(), &x) == 1 &&
      GEOSGeomGetY_r(*geos, location.get(), &y) == 1) {
    v.where = std::pair<double, double>(x, y);
  }
  return v;
}

}  // namespace egressa::cad
