// GEOS handles (internal to egressa_cad): a GEOS context for one thread's work with the last error it reported,
// and owners for every handle GEOS's C API gives out, so that no handle is freed by hand and an exception cannot
// leak one:
// - Geometry: a geometry (GEOSGeom_destroy_r); Prepared: a prepared geometry (GEOSPreparedGeom_destroy_r);
//   GeosText: a string GEOS allocated (GEOSFree_r); GeometryTree: an STR tree over geometries known by an index.
// Handing a geometry to a GEOS call that takes it over (a ring into a polygon, parts into a collection) is a
// release() at the call.
//
// A context made with a cancellation flag (detail/Cancel.h) stops GEOS's own long operations on its thread once the
// flag is set: GEOS's interrupt check, which its overlays and noding call as they go, fails the operation under way
// (it returns null, or a failed test), and CheckCancel() then throws Cancelled.
//
// Contract: a context belongs to the thread that made it and ends on it; its owners must not outlive it, but a
// geometry may be owned by another context than the one that made it (every context frees geometries alike). No
// exceptions but std::bad_alloc, and Cancelled from CheckCancel().
#pragma once

#include <geos_c.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/detail/Cancel.h"

namespace egressa::cad {

struct GeometryDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(GEOSGeometry* g) const {
    if (g != nullptr) GEOSGeom_destroy_r(context, g);
  }
};
struct PreparedDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(const GEOSPreparedGeometry* g) const {
    if (g != nullptr) GEOSPreparedGeom_destroy_r(context, g);
  }
};
struct TextDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(char* text) const {
    if (text != nullptr) GEOSFree_r(context, text);
  }
};
struct TreeDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(GEOSSTRtree* tree) const {
    if (tree != nullptr) GEOSSTRtree_destroy_r(context, tree);
  }
};

using Geometry = std::unique_ptr<GEOSGeometry, GeometryDeleter>;
using Prepared = std::unique_ptr<const GEOSPreparedGeometry, PreparedDeleter>;
using GeosText = std::unique_ptr<char, TextDeleter>;

// A step of the area that GEOS could not do, thrown where the work cannot go on and caught by the stage: its text
// is in our words (Geos::TakeError()).
class GeometryFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One GEOS context, with the last error message GEOS reported through it.
class Geos {
 public:
  explicit Geos(const std::atomic<bool>* cancel = nullptr);
  ~Geos();
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSContextHandle_t operator*() const { return m_handle; }

  const std::atomic<bool>* CancelFlag() const { return m_cancel; }
  // Throws Cancelled once the flag is set.
  void CheckCancel() const { egressa::cad::CheckCancel(m_cancel); }

  // Sets the error to be taken, in our words.
  void SetError(const std::string& message) {
    m_error = message;
    m_ours = true;
  }
  // Why the last call failed, in our words, then forgotten: what SetError() set, or what GEOS reported told in
  // terms of the plan (GEOS's own text, its exception names and internals, never reaches a message): "the outlines
  // meet too closely to compute with near (12.5, 3)", or that the shapes are too small, thin or far out.
  std::string TakeError();

  Geometry Own(GEOSGeometry* g) const { return Geometry(g, GeometryDeleter{m_handle}); }
  // `g` prepared (it must outlive the result); null for a null `g` or when GEOS fails.
  Prepared Prepare(const GEOSGeometry* g) const {
    return Prepared(g != nullptr ? GEOSPrepare_r(m_handle, g) : nullptr, PreparedDeleter{m_handle});
  }
  GeosText OwnText(char* text) const { return GeosText(text, TextDeleter{m_handle}); }

 private:
  static void OnError(const char* message, void* self);

  GEOSContextHandle_t m_handle;
  const std::atomic<bool>* m_cancel;
  const std::atomic<bool>* m_outerCancel;  // the flag this thread's GEOS calls answered to before this context
  std::string m_error;
  bool m_ours = false;  // m_error is ours, not GEOS's
};

// How many GEOS operations were interrupted on threads whose own import was not cancelled (GEOS's interrupt
// request is shared by the whole process: a request meant for a cancelled import's thread can, rarely, be taken by
// another thread's check). An import that fails while this count grew is run again.
std::uint64_t StrayGeosInterrupts();

// An STR tree of geometries known by their index: Query() gives the indices of those whose extents meet a
// geometry's. The geometries inserted must outlive the tree.
class GeometryTree {
 public:
  explicit GeometryTree(const Geos& geos, std::size_t nodeCapacity = 10);
  void Insert(const GEOSGeometry* g, std::size_t index);
  // `hits` is cleared, then holds the indices in the tree's order.
  void Query(const GEOSGeometry* g, std::vector<std::size_t>* hits) const;

 private:
  GEOSContextHandle_t m_context;
  std::unique_ptr<GEOSSTRtree, TreeDeleter> m_tree;
};

// What GEOS's validity check says of a geometry: valid, invalid with the reason and (mostly) a place, or that
// the check itself failed.
struct Validity {
  enum State { kValid, kInvalid, kFailed } state = kValid;
  std::string reason;  // when invalid, in our words, to follow "the outline ...": "crosses itself"
  std::optional<std::pair<double, double>> where;
};
Validity CheckValidity(const Geos& geos, const GEOSGeometry* g);

}  // namespace egressa::cad
