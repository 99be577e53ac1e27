#include "cad/detail/OutlineUnion.h"

#include <algorithm>
#include <map>
#include <string>

#include "cad/detail/AreaThreads.h"

namespace egressa::cad {

Geometry UnionOf(Geos& geos, const std::vector<const GEOSGeometry*>& parts) {
  if (parts.empty()) return geos.Own(nullptr);
  const std::size_t n = parts.size();
  std::vector<std::size_t> group(n);
  for (std::size_t i = 0; i < n; ++i) group[i] = i;
  auto find = [&](std::size_t v) {
    while (group[v] != v) v = group[v] = group[group[v]];
    return v;
  };
  GeometryTree tree(geos);
  std::size_t points = 0;
  for (std::size_t i = 0; i < n; ++i) {
    tree.Insert(parts[i], i);
    points += static_cast<std::size_t>(std::max(GEOSGetNumCoordinates_r(*geos, parts[i]), 0));
  }
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < n; ++i) {
    geos.CheckCancel();
    tree.Query(parts[i], &hits);
    // Small shapes are compared directly; preparing one pays only for large ones.
    const bool large = GEOSGetNumCoordinates_r(*geos, parts[i]) > 64;
    Prepared prepared = geos.Prepare(nullptr);
    for (std::size_t j : hits) {
      if (j <= i || find(i) == find(j)) continue;
      if (large && prepared == nullptr) prepared = geos.Prepare(parts[i]);
      const char meets = prepared != nullptr ? GEOSPreparedIntersects_r(*geos, prepared.get(), parts[j])
                                             : GEOSIntersects_r(*geos, parts[i], parts[j]);
      if (meets == 1) group[find(j)] = find(i);
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> byRoot;
  for (std::size_t i = 0; i < n; ++i) byRoot[find(i)].push_back(i);
  std::vector<const std::vector<std::size_t>*> groups;
  groups.reserve(byRoot.size());
  for (const auto& [root, members] : byRoot) groups.push_back(&members);
  // Each group merged on its own (on several threads; each part belongs to one group, so no geometry is read by
  // two threads), then the results taken in the groups' order.
  std::vector<Geometry> merged;
  merged.reserve(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) merged.push_back(geos.Own(nullptr));
  std::vector<std::string> failures(groups.size());
  ForEachIndex(geos.CancelFlag(), groups.size(), points, [&](Geos& local, std::size_t g) {
    const std::vector<std::size_t>& members = *groups[g];
    if (members.size() == 1) {
      merged[g] = geos.Own(GEOSGeom_clone_r(*local, parts[members[0]]));
    } else if (members.size() == 2) {
      // Most groups are pairs (a chair pushed against a desk): merged at once, without copies.
      merged[g] = geos.Own(GEOSUnion_r(*local, parts[members[0]], parts[members[1]]));
    } else {
      std::vector<Geometry> clones;
      clones.reserve(members.size());
      for (std::size_t m : members) clones.push_back(local.Own(GEOSGeom_clone_r(*local, parts[m])));
      if (std::none_of(clones.begin(), clones.end(), [](const Geometry& c) { return c == nullptr; })) {
        std::vector<GEOSGeometry*> taken;
        taken.reserve(clones.size());
        for (Geometry& c : clones) taken.push_back(c.release());  // the collection takes the clones over
        Geometry collection = local.Own(GEOSGeom_createCollection_r(*local, GEOS_GEOMETRYCOLLECTION, taken.data(),
                                                                    static_cast<unsigned>(taken.size())));
        if (collection != nullptr) merged[g] = geos.Own(GEOSUnaryUnion_r(*local, collection.get()));
      }
    }
    if (merged[g] == nullptr) failures[g] = local.TakeError();
  });
  std::vector<Geometry> pieces;
  bool failed = false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    Geometry m = std::move(merged[g]);
    if (m == nullptr) {
      if (!failed) geos.SetError(failures[g]);
      failed = true;
      continue;
    }
    if (GEOSGeomTypeId_r(*geos, m.get()) == GEOS_POLYGON) {
      pieces.push_back(std::move(m));
      continue;
    }
    const int count = GEOSGetNumGeometries_r(*geos, m.get());
    for (int k = 0; k < count; ++k) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(*geos, m.get(), k);
      if (GEOSGeomTypeId_r(*geos, part) != GEOS_POLYGON) continue;
      pieces.push_back(geos.Own(GEOSGeom_clone_r(*geos, part)));
      if (pieces.back() == nullptr) return geos.Own(nullptr);
    }
  }
  if (failed) return geos.Own(nullptr);
  std::vector<GEOSGeometry*> taken;
  taken.reserve(pieces.size());
  for (Geometry& piece : pieces) taken.push_back(piece.release());  // the multipolygon takes the pieces over
  return geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, taken.data(), static_cast<unsigned>(taken.size())));
}

}  // namespace egressa::cad
