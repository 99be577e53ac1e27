#include "cad/PlanPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <variant>

#include "cad/detail/Cancel.h"
#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A curve gets at most this many chords, whatever the tolerance asks.
constexpr int kMaxChords = 4096;

// An affine map of 3-D space: m[row][0..2] the linear part, m[row][3] the translation.
struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  DxfPoint Apply(const DxfPoint& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  // this ∘ other: `other` applies first.
  Affine Then(const Affine& other) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        double v = j == 3 ? m[i][3] : 0.0;
        for (int k = 0; k < 3; ++k) v += m[i][k] * other.m[k][j];
        r.m[i][j] = v;
      }
    }
    return r;
  }
  // The largest factor by which the map stretches a length.
  double Stretch() const {
    double most = 0;
    for (int j = 0; j < 3; ++j) {
      most = std::max(most, std::sqrt(m[0][j] * m[0][j] + m[1][j] * m[1][j] + m[2][j] * m[2][j]));
    }
    return most;
  }
  static Affine Translate(double x, double y, double z) {
    Affine a;
    a.m[0][3] = x;
    a.m[1][3] = y;
    a.m[2][3] = z;
    return a;
  }
  static Affine Scale(double x, double y, double z) {
    Affine a;
    a.m[0][0] = x;
    a.m[1][1] = y;
    a.m[2][2] = z;
    return a;
  }
  static Affine RotateZ(double degrees) {
    Affine a;
    const double r = degrees * kPi / 180.0;
    a.m[0][0] = std::cos(r);
    a.m[0][1] = -std::sin(r);
    a.m[1][0] = std::sin(r);
    a.m[1][1] = std::cos(r);
    return a;
  }
};

DxfPoint Cross(const DxfPoint& a, const DxfPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
DxfPoint Unit(const DxfPoint& v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(n > 0) || !std::isfinite(n)) return {0, 0, 1};
  return {v.x / n, v.y / n, v.z / n};
}

// The object coordinate system of an extrusion direction (the arbitrary axis algorithm): OCS to world.
Affine Ocs(const DxfPoint& extrusion) {
  const DxfPoint az = Unit(extrusion);
  if (az.x == 0 && az.y == 0 && az.z == 1) return Affine();
  const DxfPoint ax =
      Unit(std::fabs(az.x) < 1.0 / 64 && std::fabs(az.y) < 1.0 / 64 ? Cross({0, 1, 0}, az) : Cross({0, 0, 1}, az));
  const DxfPoint ay = Unit(Cross(az, ax));
  Affine a;
  const DxfPoint cols[3] = {ax, ay, az};
  for (int j = 0; j < 3; ++j) {
    a.m[0][j] = cols[j].x;
    a.m[1][j] = cols[j].y;
    a.m[2][j] = cols[j].z;
  }
  return a;
}

// An angle in degrees brought within one turn, exactly (fmod is exact): a drawing's 450 is 90, and an angle of
// 1e308 is a well-defined angle too. Angles within a turn stay as they are.
double WithinTurnDegrees(double degrees) { return std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0); }
double WithinTurnRadians(double radians) {
  return std::fabs(radians) <= 2 * kPi ? radians : std::fmod(radians, 2 * kPi);
}

// The sweep in degrees from `start` to `end` counter-clockwise, above 0 and at most a turn.
double SweepDegrees(double start, double end) {
  double sweep = std::fmod(WithinTurnDegrees(end) - WithinTurnDegrees(start), 360.0);
  if (sweep <= 0) sweep += 360.0;
  return sweep;
}

// Chords for an arc of `radius` sweeping `sweep` radians (at most a turn) within `chord`.
int ChordCount(double radius, double sweep, double chord) {
  if (!std::isfinite(sweep)) return 1;
  sweep = std::fabs(sweep);
  int least = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 4))));
  if (!(radius > chord)) return least;
  const double step = 2.0 * std::acos(1.0 - chord / radius);
  if (!(step > 0)) return kMaxChords;
  const double n = std::ceil(sweep / step);
  return std::clamp(static_cast<int>(std::min(n, double(kMaxChords))), least, kMaxChords);
}

// How far `q` lies from the segment from `a` to `b`, in the plane (x, y).
double OffSegment(const DxfPoint& q, const DxfPoint& a, const DxfPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

class Flattener {
 public:
  Flattener(const DxfDrawing& drawing, double chord, const FlattenLimits& limits, const std::atomic<bool>* cancel)
      : m_drawing(drawing), m_chord(chord), m_limits(limits), m_cancel(cancel) {}

  FlattenResult Run() {
    try {
      for (const DxfEntity& e : m_drawing.entities) {
        Place(e, Affine(), "", "", "");
        if (!m_result.error.empty()) return std::move(m_result);
      }
    } catch (const Cancelled& cancelled) {
      m_result.error = cancelled.what();
      return std::move(m_result);
    }
    m_result.ok = true;
    return std::move(m_result);
  }

 private:
  bool Fail(std::string message) {
    if (m_result.error.empty()) m_result.error = std::move(message);
    return false;
  }

  // The entity for messages: kind, handle and where it was placed from.
  // Where an entity lies, placed by `m`, for messages: its centre, first point or control point; no number
  // when it has none of them (a hatch).
  static DxfPoint Anchor(const DxfEntity& e, const Affine& m) {
    const Affine ocs = m.Then(Ocs(e.extrusion));
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (const auto* line = std::get_if<DxfLine>(&e.shape)) return m.Apply(line->start);
    if (const auto* arc = std::get_if<DxfArc>(&e.shape)) return ocs.Apply(arc->centre);
    if (const auto* circle = std::get_if<DxfCircle>(&e.shape)) return ocs.Apply(circle->centre);
    if (const auto* ellipse = std::get_if<DxfEllipse>(&e.shape)) return m.Apply(ellipse->centre);
    if (const auto* spline = std::get_if<DxfSpline>(&e.shape)) {
      if (!spline->control.empty()) return m.Apply(spline->control.front());
      if (!spline->fit.empty()) return m.Apply(spline->fit.front());
    }
    if (const DxfPolyline* polyline = Polyline(e); polyline != nullptr && !polyline->corners.empty()) {
      return ocs.Apply({polyline->corners.front().x, polyline->corners.front().y, polyline->elevation});
    }
    return {none, none, none};
  }

  static std::string Describe(const DxfEntity& e, const std::string& within) {
    std::string s(KindName(e.Kind()));
    if (!e.handle.empty()) s += " " + text::Printable(e.handle);
    return s + within;
  }

  // `m`: block coordinates to the plan; `inherited`: the layer an entity on layer 0 takes; `within`: the text
  // that says where it is placed from; `chain`: the blocks being placed, for loops.
  void Place(const DxfEntity& e, const Affine& m, const std::string& inherited, const std::string& within,
             const std::string& chain) {
    if (!m_result.error.empty()) return;
    CheckCancel(m_cancel);
    const std::string& layer = (!inherited.empty() && e.layer == "0") ? inherited : e.layer;
    if (++m_placed > m_limits.placed) {
      Fail("the drawing places more than " + text::MessageNumber(double(m_limits.placed)) +
           " entities (each entity of each copy of a block counts; the limit is reached at " + Describe(e, within) +
           " on layer " + text::Printable(layer) + "); choose the layers to read, or explode fewer arrays");
      return;
    }
    if (!m_limits.offLayers.empty() || !m_limits.frozenLayers.empty()) {
      const std::string key = UpperName(layer);
      const bool frozen = m_limits.frozenLayers.count(key) != 0;
      const bool insert = std::holds_alternative<DxfInsert>(e.shape);
      if (frozen || (!insert && m_limits.offLayers.count(key) != 0)) {
        ++m_result.hidden[layer];
        return;
      }
    }
    ++m_result.counts[{layer, std::string(KindName(e.Kind()))}];
    const std::string source = Describe(e, within);
    if (const DxfInsert* insert = std::get_if<DxfInsert>(&e.shape)) {
      Insert(e, *insert, m, layer, source, chain);
      return;
    }
    m_source = source;
    m_layer = layer;
    m_anchor = Anchor(e, m);
    std::vector<PlanPath> made;
    Shapes(e, m, made);
    for (PlanPath& path : made) {
      if (path.points.size() < 2) {
        ++m_result.skipped[std::string(KindName(e.Kind())) + " (empty)"];
        continue;
      }
      path.layer = layer;
      path.source = source;
      path.block = chain;
      m_result.paths.push_back(std::move(path));
    }
  }

  void Insert(const DxfEntity& e, const DxfInsert& insert, const Affine& m, const std::string& layer,
              const std::string& source, const std::string& chain) {
    const std::string key = UpperName(insert.block);
    auto found = m_drawing.blocks.find(key);
    if (found == m_drawing.blocks.end()) {
      ++m_result.skipped["INSERT of a missing block"];
      return;
    }
    const std::string shown = text::Printable(insert.block);
    const std::string link = chain.empty() ? shown : chain + " > " + shown;
    if (std::find(m_stack.begin(), m_stack.end(), key) != m_stack.end()) {
      Fail("block " + shown + " is inserted inside itself (" + link + ", " + source +
           "): remove that INSERT from the block, a drawing with such a loop cannot be read");
      return;
    }
    if (static_cast<int>(m_stack.size()) >= kMaxBlockDepth) {
      Fail("blocks are nested more than " + std::to_string(kMaxBlockDepth) + " deep (" + link + ", " + source +
           "): explode the outer blocks");
      return;
    }
    const DxfBlock& block = found->second;
    const int columns = std::max(1, insert.columns);
    const int rows = std::max(1, insert.rows);
    // The copies are counted too (against the same limit, apart from the entities they place), so that arrays of
    // arrays of an empty block stop as soon as those that place entities.
    if (static_cast<double>(columns) * rows >
        static_cast<double>(m_limits.placed - std::min(m_limits.placed, m_copies))) {
      Fail(source + " on layer " + text::Printable(layer) + " places " + std::to_string(columns) + " x " +
           std::to_string(rows) + " copies of block " + shown + ", more than the " +
           text::MessageNumber(double(m_limits.placed)) +
           " entities a drawing may place in all; explode fewer arrays, or choose the layers to read");
      return;
    }
    m_copies += static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const Affine outer = m.Then(Ocs(e.extrusion))
                             .Then(Affine::Translate(insert.at.x, insert.at.y, insert.at.z))
                             .Then(Affine::RotateZ(WithinTurnDegrees(insert.rotation)));
    const Affine inner = Affine::Scale(insert.xscale, insert.yscale, insert.zscale)
                             .Then(Affine::Translate(-block.base.x, -block.base.y, -block.base.z));
    const std::string placed = " in block " + text::Printable(block.name) + " (" + source + ")";
    m_stack.push_back(key);
    for (int r = 0; r < rows && m_result.error.empty(); ++r) {
      for (int c = 0; c < columns && m_result.error.empty(); ++c) {
        const Affine copy =
            outer.Then(Affine::Translate(c * insert.columnSpacing, r * insert.rowSpacing, 0)).Then(inner);
        for (const DxfEntity& child : block.entities) {
          Place(child, copy, layer, placed, link);
          if (!m_result.error.empty()) break;
        }
      }
    }
    m_stack.pop_back();
  }

  // Adds a point, seen from above; false when the budget is spent.
  bool Add(PlanPath& path, const Affine& m, const DxfPoint& p) {
    CheckCancel(m_cancel);
    if (++m_points > m_limits.points) {
      const std::string at = std::isfinite(m_anchor.x) && std::isfinite(m_anchor.y)
                                 ? ", which lies at " + Place(m_anchor.x, m_anchor.y)
                                 : std::string();
      return Fail("the drawing gives more than " + text::MessageNumber(double(m_limits.points)) +
                  " outline points at this chord tolerance (the limit is reached at " + Current() + at +
                  "); raise the chord tolerance or choose the layers to read");
    }
    const DxfPoint w = m.Apply(p);
    if (!(std::fabs(w.x) <= kMaxPlanCoordinate && std::fabs(w.y) <= kMaxPlanCoordinate)) return TooFar(p, w);
    path.points.push_back({w.x, w.y});
    return true;
  }

  // The entity being placed, for messages: "LWPOLYLINE 2F on layer WALLS".
  std::string Current() const { return m_source + " on layer " + text::Printable(m_layer); }

  // A point of the current entity lands too far out: `p` in its own coordinates, `w` where it lands.
  bool TooFar(const DxfPoint& p, const DxfPoint& w) {
    if (std::isfinite(w.x) && std::isfinite(w.y)) {
      return Fail(Current() + " reaches " + Place(w.x, w.y) + ", farther from the origin than a plan can lie (" +
                  text::MessageNumber(kMaxPlanCoordinate) +
                  " drawing units): check its coordinates, radius and scale, and those of the blocks that place it");
    }
    // A point that is no number (an axis ratio or a weight that overflows) is named by where its entity lies.
    std::string from = "from its point " + Place(p.x, p.y);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      from = std::isfinite(m_anchor.x) && std::isfinite(m_anchor.y)
                 ? "its numbers overflow; it lies at " + Place(m_anchor.x, m_anchor.y)
                 : "its numbers overflow";
    }
    return Fail(Current() + " gives a point too far out to compute with (" + from +
                "): check its coordinates, radius, axis ratio, weights and scale, and those of the blocks that "
                "place it");
  }

  static std::string Place(double x, double y) {
    return "(" + text::MessageNumber(x) + ", " + text::MessageNumber(y) + ")";
  }

  // An arc in the plane z = `z` of `m`: centre, radius, start angle and signed sweep in radians. The first point
  // is added only when `first`.
  bool Arc(PlanPath& path, const Affine& m, double cx, double cy, double z, double radius, double start, double sweep,
           bool first, double scale) {
    const int n = ChordCount(radius * scale, sweep, m_chord);
    for (int i = first ? 0 : 1; i <= n; ++i) {
      const double a = start + sweep * i / n;
      if (!Add(path, m, {cx + radius * std::cos(a), cy + radius * std::sin(a), z})) return false;
    }
    return true;
  }

  // Corners joined by straight or bulged segments, in the plane z of `m`.
  bool Corners(PlanPath& path, const Affine& m, const std::vector<DxfCorner>& corners, bool closed, double z) {
    const double scale = m.Stretch();
    const std::size_t n = corners.size();
    if (n == 0) return true;
    if (!Add(path, m, {corners[0].x, corners[0].y, z})) return false;
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const DxfCorner& a = corners[i];
      const DxfCorner& b = corners[(i + 1) % n];
      const bool last = closed && i + 1 == n;
      const double bulge = a.bulge;
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length = std::sqrt(dx * dx + dy * dy);
      if (std::fabs(bulge) > 1e-12 && length > 0 && std::isfinite(bulge)) {
        const double angle = 4.0 * std::atan(bulge);  // signed sweep, positive counter-clockwise
        const double radius = length / (2.0 * std::sin(std::fabs(angle) / 2.0));
        // Near a whole turn the circle through the two corners grows without bound.
        if (!(radius * std::max(scale, 1.0) <= kMaxPlanCoordinate)) {
          return Fail(Current() + ": its segment from " + Place(a.x, a.y) + " to " + Place(b.x, b.y) +
                      " has a bulge of " + text::MessageNumber(bulge) +
                      ", an arc of nearly a whole turn on a circle too large for a plan: check the bulge");
        }
        // The centre lies off the chord's midpoint along its left normal by half the chord times cot(angle / 2).
        const double off = (1.0 - bulge * bulge) / (2.0 * bulge) * length / 2.0;
        const double cx = (a.x + b.x) / 2 - dy / length * off;
        const double cy = (a.y + b.y) / 2 + dx / length * off;
        const double start = std::atan2(a.y - cy, a.x - cx);
        const int count = ChordCount(radius * scale, angle, m_chord);
        for (int k = 1; k <= count; ++k) {
          if (last && k == count) break;
          const double t = start + angle * k / count;
          if (!Add(path, m, {cx + radius * std::cos(t), cy + radius * std::sin(t), z})) return false;
        }
      } else if (!last) {
        if (!Add(path, m, {b.x, b.y, z})) return false;
      }
    }
    return true;
  }

  // A B-spline (rational when weighted) or, with fit points only, the line through them.
  bool Spline(PlanPath& path, const Affine& m, const DxfSpline& s, bool first) {
    const std::vector<DxfPoint>& c = s.control;
    if (c.empty()) {
      for (std::size_t i = first ? 0 : 1; i < s.fit.size(); ++i) {
        if (!Add(path, m, s.fit[i])) return false;
      }
      return true;
    }
    const int p = std::clamp(s.degree, 1, 11);
    const std::size_t n = c.size();
    if (n <= static_cast<std::size_t>(p)) {
      for (std::size_t i = first ? 0 : 1; i < n; ++i) {
        if (!Add(path, m, c[i])) return false;
      }
      return true;
    }
    std::vector<double> knots = s.knots;
    bool usable = knots.size() == n + p + 1;
    for (std::size_t i = 1; usable && i < knots.size(); ++i) usable = knots[i] >= knots[i - 1];
    if (!usable) {  // a clamped uniform vector in place of a missing or broken one
      knots.assign(n + p + 1, 0.0);
      for (std::size_t i = 0; i < knots.size(); ++i) {
        knots[i] = std::clamp<double>(static_cast<double>(i) - p, 0.0, static_cast<double>(n - p));
      }
    }
    const bool weighted = s.weights.size() == n;
    auto eval = [&](double t) {
      // de Boor in homogeneous coordinates, in the span of t: the last k in [p, n - 1] with knots[k] <= t (or p),
      // found by binary search over the non-decreasing knots.
      const auto after = std::upper_bound(knots.begin() + p + 1, knots.begin() + static_cast<std::ptrdiff_t>(n), t);
      const std::size_t k = static_cast<std::size_t>(after - knots.begin()) - 1;
      double d[12][4];
      for (int j = 0; j <= p; ++j) {
        const DxfPoint& q = c[k - p + j];
        const double w = weighted && s.weights[k - p + j] > 0 ? s.weights[k - p + j] : 1.0;
        d[j][0] = q.x * w;
        d[j][1] = q.y * w;
        d[j][2] = q.z * w;
        d[j][3] = w;
      }
      for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
          const double lo = knots[k - p + j], hi = knots[k + 1 + j - r];
          const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
          for (int q = 0; q < 4; ++q) d[j][q] = (1 - a) * d[j - 1][q] + a * d[j][q];
        }
      }
      const double w = d[p][3] != 0 ? d[p][3] : 1.0;
      return DxfPoint{d[p][0] / w, d[p][1] / w, d[p][2] / w};
    };
    const double scale = m.Stretch();
    const double tol = m_chord / (scale > 0 ? scale : 1.0);
    bool added = !first;
    std::vector<std::pair<double, int>> stack;
    for (std::size_t span = static_cast<std::size_t>(p); span < n; ++span) {
      CheckCancel(m_cancel);
      const double t0 = knots[span], t1 = knots[span + 1];
      if (!(t1 > t0)) continue;
      if (!added) {
        if (!Add(path, m, eval(t0))) return false;
        added = true;
      }
      // Halve each piece until its middle lies within the tolerance of its chord (at most 2^10 pieces a span), and
      // at least twice, unless the span's control points, and so the span itself (it lies in their hull), are all
      // within the tolerance of its chord: a spline of a million short spans gets a chord a span.
      stack.assign(1, {t1, 0});
      double at = t0;
      DxfPoint from = eval(t0);
      const DxfPoint spanEnd = eval(t1);
      bool withinHull = true;
      for (std::size_t j = span - static_cast<std::size_t>(p); j <= span && withinHull; ++j) {
        withinHull = OffSegment(c[j], from, spanEnd) <= tol;
      }
      while (!stack.empty()) {
        const auto [to, depth] = stack.back();
        const DxfPoint end = eval(to);
        const DxfPoint mid = eval((at + to) / 2);
        const double ex = end.x - from.x, ey = end.y - from.y;
        const double len = std::sqrt(ex * ex + ey * ey);
        const double dev = len > 0 ? std::fabs((mid.x - from.x) * ey - (mid.y - from.y) * ex) / len
                                   : std::hypot(mid.x - from.x, mid.y - from.y);
        if (depth < 10 && (dev > tol || (depth < 2 && !withinHull))) {
          stack.back().second = depth + 1;
          stack.push_back({(at + to) / 2, depth + 1});
          continue;
        }
        if (!Add(path, m, end)) return false;
        from = end;
        at = to;
        stack.pop_back();
      }
    }
    return true;
  }

  // The paths of one entity other than INSERT.
  void Shapes(const DxfEntity& e, const Affine& m, std::vector<PlanPath>& out) {
    PlanPath path;
    const Affine ocs = m.Then(Ocs(e.extrusion));
    const double scale = ocs.Stretch();
    if (const auto* line = std::get_if<DxfLine>(&e.shape)) {
      if (!Add(path, m, line->start) || !Add(path, m, line->end)) return;
    } else if (const auto* arc = std::get_if<DxfArc>(&e.shape)) {
      const double sweep = SweepDegrees(arc->startDegrees, arc->endDegrees);
      if (!Arc(path, ocs, arc->centre.x, arc->centre.y, arc->centre.z, arc->radius,
               WithinTurnDegrees(arc->startDegrees) * kPi / 180, sweep * kPi / 180, true, scale))
        return;
    } else if (const auto* circle = std::get_if<DxfCircle>(&e.shape)) {
      if (!Arc(path, ocs, circle->centre.x, circle->centre.y, circle->centre.z, circle->radius, 0, 2 * kPi, true,
               scale))
        return;
      path.points.pop_back();
      path.closed = true;
    } else if (const auto* ellipse = std::get_if<DxfEllipse>(&e.shape)) {
      const DxfPoint major = ellipse->major;
      const DxfPoint minorDir = Unit(Cross(Unit(e.extrusion), major));
      const double majorLength = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
      const double minorLength = majorLength * ellipse->ratio;
      // Both parameters within a turn, so the sweep is above minus two turns: at most two turns are added.
      const double startParameter = WithinTurnRadians(ellipse->startParameter);
      double sweep = WithinTurnRadians(ellipse->endParameter) - startParameter;
      if (sweep <= 0) sweep += 2 * kPi;
      if (sweep <= 0) sweep += 2 * kPi;
      if (sweep > 2 * kPi) sweep = 2 * kPi;
      const bool full = std::fabs(sweep - 2 * kPi) < 1e-9;
      const int n = ChordCount(majorLength * m.Stretch(), sweep, m_chord);
      const DxfPoint& c = ellipse->centre;
      for (int i = 0; i < (full ? n : n + 1); ++i) {
        const double t = startParameter + sweep * i / n;
        const double cs = std::cos(t), sn = std::sin(t) * minorLength;
        if (!Add(path, m,
                 {c.x + cs * major.x + sn * minorDir.x, c.y + cs * major.y + sn * minorDir.y,
                  c.z + cs * major.z + sn * minorDir.z}))
          return;
      }
      path.closed = full;
    } else if (const auto* polyline = Polyline(e)) {
      if (!Corners(path, ocs, polyline->corners, polyline->closed, polyline->elevation)) return;
      path.closed = polyline->closed;
      path.width = polyline->width * scale;
    } else if (const auto* spline = std::get_if<DxfSpline>(&e.shape)) {
      if (!Spline(path, m, *spline, true)) return;
      path.closed = spline->closed;
    } else if (const auto* hatch = std::get_if<DxfHatch>(&e.shape)) {
      for (const DxfHatchPath& hatchPath : hatch->paths) {
        PlanPath ring;
        if (!HatchPath(ring, ocs, hatchPath, hatch->elevation, scale)) return;
        ring.closed = true;
        ring.solid = hatch->solid;
        out.push_back(std::move(ring));
      }
      return;
    } else {
      return;
    }
    // A closed path does not repeat its first point; an open one whose ends meet is closed.
    if (path.points.size() >= 3 && path.points.front().x == path.points.back().x &&
        path.points.front().y == path.points.back().y) {
      path.points.pop_back();
      path.closed = true;
    }
    out.push_back(std::move(path));
  }

  // The corners of an LWPOLYLINE or a POLYLINE, or null.
  static const DxfPolyline* Polyline(const DxfEntity& e) {
    if (const auto* lw = std::get_if<DxfLwPolyline>(&e.shape)) return lw;
    return std::get_if<DxfPolyline>(&e.shape);
  }

  bool HatchPath(PlanPath& ring, const Affine& m, const DxfHatchPath& h, double z, double scale) {
    if (h.polyline) return Corners(ring, m, h.corners, true, z);
    for (const DxfHatchEdge& edge : h.edges) {
      const bool first = ring.points.empty();
      if (const auto* line = std::get_if<DxfEdgeLine>(&edge)) {
        if (first && !Add(ring, m, {line->start.x, line->start.y, z})) return false;
        if (!Add(ring, m, {line->end.x, line->end.y, z})) return false;
      } else if (const auto* arc = std::get_if<DxfEdgeArc>(&edge)) {
        double start = 0, sweep = 0;
        EdgeSweep(arc->startDegrees, arc->endDegrees, arc->ccw, &start, &sweep);
        if (!Arc(ring, m, arc->centre.x, arc->centre.y, z, arc->radius, start, sweep, first, scale)) return false;
      } else if (const auto* ellipse = std::get_if<DxfEdgeEllipse>(&edge)) {
        double start = 0, sweep = 0;
        EdgeSweep(ellipse->startDegrees, ellipse->endDegrees, ellipse->ccw, &start, &sweep);
        const double mx = ellipse->major.x, my = ellipse->major.y;
        const double major = std::hypot(mx, my);
        const double ratio = ellipse->ratio;
        const int n = ChordCount(major * scale, sweep, m_chord);
        for (int i = first ? 0 : 1; i <= n; ++i) {
          const double t = start + sweep * i / n;
          const double cs = std::cos(t), sn = std::sin(t) * ratio;
          if (!Add(ring, m, {ellipse->centre.x + cs * mx - sn * my, ellipse->centre.y + cs * my + sn * mx, z}))
            return false;
        }
      } else if (const auto* edgeSpline = std::get_if<DxfSpline>(&edge)) {
        DxfSpline spline = *edgeSpline;
        for (DxfPoint& p : spline.control) p.z = z;
        for (DxfPoint& p : spline.fit) p.z = z;
        if (!Spline(ring, m, spline, first)) return false;
      }
    }
    if (ring.points.size() >= 2 && ring.points.front().x == ring.points.back().x &&
        ring.points.front().y == ring.points.back().y) {
      ring.points.pop_back();
    }
    return true;
  }

  // The start and signed sweep in radians of a hatch's arc edge, given in degrees counter-clockwise (or clockwise
  // when not `ccw`, as mirrored).
  static void EdgeSweep(double startDegrees, double endDegrees, bool ccw, double* start, double* sweep) {
    const double degrees = SweepDegrees(startDegrees, endDegrees);
    startDegrees = WithinTurnDegrees(startDegrees);
    *start = (ccw ? startDegrees : -startDegrees) * kPi / 180;
    *sweep = (ccw ? degrees : -degrees) * kPi / 180;
  }

  const DxfDrawing& m_drawing;
  double m_chord;
  FlattenLimits m_limits;
  const std::atomic<bool>* m_cancel;
  FlattenResult m_result;
  std::vector<std::string> m_stack;
  std::string m_source, m_layer;  // the entity being flattened, for messages
  DxfPoint m_anchor;              // where it lies (Anchor, placed), for messages
  std::size_t m_points = 0;
  std::size_t m_placed = 0;
  std::size_t m_copies = 0;  // copies of blocks made by INSERTs, arrays counted copy by copy
};

}  // namespace

FlattenResult Flatten(const DxfDrawing& drawing, double chord, const FlattenLimits& limits,
                      const std::atomic<bool>* cancel) {
  Flattener flattener(drawing, chord > 0 ? chord : 1e-9, limits, cancel);
  return flattener.Run();
}

}  // namespace egressa::cad
