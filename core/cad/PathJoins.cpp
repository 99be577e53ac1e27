#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "cad/PlanPaths.h"
#include "cad/detail/Cancel.h"
#include "cad/detail/EndIndex.h"

namespace egressa::cad {

namespace {

double Distance(const PlanPoint& a, const PlanPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

JoinResult JoinPaths(std::vector<PlanPath> paths, double tolerance, const std::atomic<bool>* cancel) {
  JoinResult result;
  std::vector<PlanPath> open;
  for (PlanPath& p : paths) {
    if (!p.closed && p.points.size() >= 3 && Distance(p.points.front(), p.points.back()) <= tolerance) {
      p.points.pop_back();
      p.closed = true;
    }
    (p.closed ? result.closed : open).push_back(std::move(p));
  }
  std::vector<PlanPath>().swap(paths);  // moved from: its memory is given back
  // The open paths by layer (case does not matter), each layer's ends in an index of its own.
  std::unordered_map<std::string, std::size_t> layerIds;
  std::vector<std::size_t> layerOf(open.size());
  std::vector<std::vector<std::size_t>> members;  // of each layer, its paths in order
  for (std::size_t i = 0; i < open.size(); ++i) {
    const auto [it, added] = layerIds.emplace(UpperName(open[i].layer), members.size());
    if (added) members.emplace_back();
    layerOf[i] = it->second;
    members[it->second].push_back(i);
  }
  std::vector<std::size_t> place(open.size());  // a path's place among its layer's
  std::vector<EndIndex> indexes;
  indexes.reserve(members.size());
  for (const std::vector<std::size_t>& layer : members) {
    std::vector<PlanPoint> ends;
    ends.reserve(layer.size() * 2);
    for (std::size_t k = 0; k < layer.size(); ++k) {
      place[layer[k]] = k;
      ends.push_back(open[layer[k]].points.front());
      ends.push_back(open[layer[k]].points.back());
    }
    indexes.emplace_back(std::move(ends), tolerance);
  }
  auto retire = [&](std::size_t path) { indexes[layerOf[path]].Retire(place[path]); };

  std::vector<bool> used(open.size(), false);
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (CancelRequested(cancel)) break;
    if (used[i]) continue;
    used[i] = true;
    retire(i);
    PlanPath chain = open[i];
    const EndIndex& index = indexes[layerOf[i]];
    const std::vector<std::size_t>& layer = members[layerOf[i]];
    // Grows the chain at its back, then (reversed) at its front, each time by the nearest free end: every path
    // joins one chain once, so the joins take about n log n.
    for (int pass = 0; pass < 2; ++pass) {
      for (;;) {
        if (CancelRequested(cancel)) break;
        if (chain.points.size() >= 3 && Distance(chain.points.front(), chain.points.back()) <= tolerance) break;
        std::size_t end = 0;
        if (!index.Nearest(chain.points.back(), &end)) break;
        const std::size_t next = layer[end / 2];
        used[next] = true;
        retire(next);
        const std::vector<PlanPoint>& points = open[next].points;
        if (end % 2 == 0) {
          chain.points.insert(chain.points.end(), points.begin() + 1, points.end());
        } else {
          chain.points.insert(chain.points.end(), points.rbegin() + 1, points.rend());
        }
      }
      std::reverse(chain.points.begin(), chain.points.end());
    }
    if (chain.points.size() >= 3 && Distance(chain.points.front(), chain.points.back()) <= tolerance) {
      chain.points.pop_back();
      chain.closed = true;
      result.closed.push_back(std::move(chain));
    } else {
      result.open.push_back(std::move(chain));
    }
  }
  return result;
}

}  // namespace egressa::cad
