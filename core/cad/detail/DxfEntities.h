// DXF entities (internal to egressa_cad): the entity readers of the DXF reader. Each kind kept is read from the
// groups of its record into the shape of its own (DxfReader.h), and the values kept are counted against the
// drawing's budget.
//
// Contract: pure; no exceptions but std::bad_alloc. A value of the wrong type ends the reading through the pair
// reader (DxfPairs.h), which names the place; so does a drawing that holds more than kMaxKeptValues coordinates
// and knots in all. Group codes a kind does not use are passed over. Counts in the file are never used to size
// anything: only the values read are kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "cad/DxfReader.h"
#include "cad/detail/DxfPairs.h"

namespace egressa::cad {

// The coordinates and knots a drawing holds, counted as they are kept.
class DxfValueBudget {
 public:
  // The record now read begins with `start` (its 0 group): a refusal names its place.
  void Begin(const DxfPair& start) { m_start = start; }
  // Counts `values` more; false (and the reading failed at the record's start) once more than kMaxKeptValues are
  // kept in all.
  bool Take(std::size_t values, DxfPairReader& in);

 private:
  std::size_t m_kept = 0;
  DxfPair m_start;
};

// What a record tells the section walk beyond its entity.
struct DxfRecordNotes {
  bool mesh = false;              // POLYLINE: a 3D or polyface mesh (a surface: its vertices are passed over)
  bool attributesFollow = false;  // INSERT: ATTRIB records follow, up to SEQEND
};

// The kind of the records kept by that name ("LWPOLYLINE"), or none.
std::optional<DxfKind> KeptKind(std::string_view name);

// What an entity read costs the budget, in values: its own size and that of its texts.
std::size_t KeptValues(const DxfEntity& entity);

// The most groups a record kept may hold (about 4 million: 200 MB of groups while it is read).
constexpr std::size_t kMaxRecordGroups = std::size_t{1} << 22;

// The entity of kind `kind` from its record's groups.
DxfEntity ReadEntity(DxfKind kind, const std::vector<DxfPair>& record, DxfPairReader& in, DxfValueBudget& budget,
                     DxfRecordNotes* notes);

// A VERTEX record of a POLYLINE: its place and bulge added to `polyline`. Frame points of a spline-fit polyline
// (flag 16) are not on the curve and are passed over.
void ReadVertex(const std::vector<DxfPair>& record, DxfPairReader& in, DxfValueBudget& budget, DxfPolyline& polyline);

}  // namespace egressa::cad
