/*
 * Turns the groups of one DXF record, already read as code and value pairs, into a DxfEntity.
 * ReadEntity() hands the record to an EntityReader, which picks a reader by kind; most of these go
 * through Groups(), which takes the groups common to all kinds and passes on the rest, while a
 * HATCH is read by position. Coordinates, knots, weights and hatch edges are charged to a shared
 * DxfValueBudget before they are stored, and reading ends early when it is spent or the pair
 * reader has failed. The corners of a POLYLINE stand in records of their own, which ReadVertex()
 * adds one at a time.
 */
#include "cad/detail/DxfEntities.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/MessageText.h"

namespace egressa::cad {

// The sum runs on over all calls with the same budget. The values are added before the check, so
// once it is over the limit every later call is refused as well. Callers must not store what they
// asked for when this gives false.
bool DxfValueBudget::Take(std::size_t values, DxfPairReader& in) {
  m_kept += values;
  if (m_kept <= kMaxKeptValues) return true;
  in.Stop("the drawing holds more entities and coordinates than a floor plan is read with (over " +
          std::to_string(kMaxKeptValues * sizeof(double) >> 20) + " MiB of them by " + in.Where(m_start) +
          "): save a copy with only the plan's layers, or purge it, and import that");
  return false;
}

// The entity's fixed size and its strings, in units of one double, so that they can be charged to
// the same budget as coordinates. The 1 added makes up for the division rounding down: 100 bytes
// count as 13 values. Corners, knots and points are not in it, as the readers charge those while
// reading.
std::size_t KeptValues(const DxfEntity& entity) {
  std::size_t bytes = sizeof(DxfEntity) + entity.layer.size() + entity.handle.size();
  if (const auto* insert = std::get_if<DxfInsert>(&entity.shape)) bytes += insert->block.size();
  return bytes / sizeof(double) + 1;
}

// The name must match exactly, in capitals; any other gives none.
std::optional<DxfKind> KeptKind(std::string_view name) {
  static constexpr std::pair<std::string_view, DxfKind> kKinds[] = {
      {"LINE", DxfKind::kLine},
      {"ARC", DxfKind::kArc},
      {"CIRCLE", DxfKind::kCircle},
      {"ELLIPSE", DxfKind::kEllipse},
      {"LWPOLYLINE", DxfKind::kLwPolyline},
      {"POLYLINE", DxfKind::kPolyline},
      {"SPLINE", DxfKind::kSpline},
      {"HATCH", DxfKind::kHatch},
      {"INSERT", DxfKind::kInsert},
  };
  for (const auto& [text, kind] : kKinds) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

namespace {

// Reads the groups of one record into one entity; each kind's reader takes the groups the common ones leave.
class EntityReader {
 public:
  // Only references are held, so the record, the pair reader and the budget must outlive the
  // reader.
  EntityReader(const std::vector<DxfPair>& record, DxfPairReader& in, DxfValueBudget& budget)
      : m_record(record), m_in(in), m_budget(budget) {}

  // Each reader fills the layer, handle and extrusion of `e` on its way and returns the shape. Of
  // `notes`, only Polyline() and Insert() set anything.
  DxfEntity Read(DxfKind kind, DxfRecordNotes* notes) {
    DxfEntity e;
    switch (kind) {
      case DxfKind::kLine:
        e.shape = Line(e);
        break;
      case DxfKind::kArc:
        e.shape = Arc(e);
        break;
      case DxfKind::kCircle:
        e.shape = Circle(e);
        break;
      case DxfKind::kEllipse:
        e.shape = Ellipse(e);
        break;
      case DxfKind::kLwPolyline: {
        DxfLwPolyline lw;
        LwPolyline(e, lw);
        e.shape = std::move(lw);
        break;
      }
      case DxfKind::kPolyline:
        e.shape = Polyline(e, notes);
        break;
      case DxfKind::kSpline:
        e.shape = Spline(e);
        break;
      case DxfKind::kHatch:
        e.shape = Hatch(e);
        break;
      case DxfKind::kInsert:
        e.shape = Insert(e, notes);
        break;
    }
    return e;
  }

 private:
  // Each group of the record the common groups (layer, handle, extrusion) leave, until the reading fails.
  template <typename Take>
  void Groups(DxfEntity& e, const Take& take) {
    // `take` never sees the codes handled here, and ends the loop by giving false. A code that
    // comes twice leaves its last value, and one that is missing leaves the field's default.
    for (const DxfPair& p : m_record) {
      if (m_in.Failed()) return;
      switch (p.code) {
        case 8:
          e.layer = std::string(m_in.Text(p));
          continue;
        case 5:
          e.handle = std::string(m_in.Text(p));
          continue;
        case 210:
          e.extrusion.x = m_in.Number(p);
          continue;
        case 220:
          e.extrusion.y = m_in.Number(p);
          continue;
        case 230:
          e.extrusion.z = m_in.Number(p);
          continue;
        default:
          if (!take(p)) return;
      }
    }
  }

  // Sets the coordinate of a point from groups x, x + 10, x + 20.
  bool Point(DxfPoint& point, const DxfPair& p, int xCode) {
    // True when the group was one of the three, so that callers can try one point after another:
    // with xCode 11, code 21 sets y, while code 10 is left for others.
    if (p.code == xCode) {
      point.x = m_in.Number(p);
    } else if (p.code == xCode + 10) {
      point.y = m_in.Number(p);
    } else if (p.code == xCode + 20) {
      point.z = m_in.Number(p);
    } else {
      return false;
    }
    return true;
  }

  // Sets a coordinate of the last point of `points`, starting a new point on an x; false when the budget is spent.
  bool Coordinate(std::vector<DxfPoint>& points, const DxfPair& p, int xCode) {
    // With xCode 11, codes 11, 21 and 31 give axis 0, 1 and 2. The caller must pass none but these
    // three.
    const int axis = (p.code - xCode) / 10;
    const double value = m_in.Number(p);
    if (axis == 0) {
      // A point is charged as three values on its x, even if no y or z follows. A y or z before
      // the first x has no point to go to and is dropped.
      if (!m_budget.Take(3, m_in)) return false;
      points.push_back({value, 0, 0});
    } else if (!points.empty()) {
      (axis == 1 ? points.back().y : points.back().z) = value;
    }
    return true;
  }

  DxfLine Line(DxfEntity& e) {
    DxfLine line;
    Groups(e, [&](const DxfPair& p) {
      // Codes 10, 20 and 30 go to the start, 11, 21 and 31 to the end; what neither takes is
      // passed over.
      if (!Point(line.start, p, 10)) Point(line.end, p, 11);
      return true;
    });
    return line;
  }

  DxfArc Arc(DxfEntity& e) {
    DxfArc arc;
    Groups(e, [&](const DxfPair& p) {
      if (Point(arc.centre, p, 10)) return true;
      // The angles are kept as they stand: the end may be smaller than the start, for an arc that
      // runs through 0 degrees.
      if (p.code == 40) arc.radius = m_in.Number(p);
      if (p.code == 50) arc.startDegrees = m_in.Number(p);
      if (p.code == 51) arc.endDegrees = m_in.Number(p);
      return true;
    });
    return arc;
  }

  DxfCircle Circle(DxfEntity& e) {
    DxfCircle circle;
    Groups(e, [&](const DxfPair& p) {
      if (Point(circle.centre, p, 10)) return true;
      if (p.code == 40) circle.radius = m_in.Number(p);
      return true;
    });
    return circle;
  }

  DxfEllipse Ellipse(DxfEntity& e) {
    DxfEllipse ellipse;
    Groups(e, [&](const DxfPair& p) {
      // The centre comes from 10, 20 and 30, the major axis from 11, 21 and 31. The ratio and the
      // two parameters are stored without a check of their range.
      if (Point(ellipse.centre, p, 10) || Point(ellipse.major, p, 11)) return true;
      if (p.code == 40) ellipse.ratio = m_in.Number(p);
      if (p.code == 41) ellipse.startParameter = m_in.Number(p);
      if (p.code == 42) ellipse.endParameter = m_in.Number(p);
      return true;
    });
    return ellipse;
  }

  void LwPolyline(DxfEntity& e, DxfLwPolyline& polyline) {
    int flags = 0;
    double constant = 0, widest = 0;
    Groups(e, [&](const DxfPair& p) {
      // An x starts a corner, and the y and bulge after it go to the last corner started, so the
      // order of the groups matters. Three values are charged for it: x, y and bulge.
      if (p.code == 10) {
        if (!m_budget.Take(3, m_in)) return false;
        polyline.corners.push_back({m_in.Number(p), 0, 0});
      } else if (p.code == 20 && !polyline.corners.empty()) {
        polyline.corners.back().y = m_in.Number(p);
      } else if (p.code == 42 && !polyline.corners.empty()) {
        polyline.corners.back().bulge = m_in.Number(p);
      } else if (p.code == 70) {
        flags = m_in.Integer(p);
      } else if (p.code == 38) {
        polyline.elevation = m_in.Number(p);
      } else if (p.code == 43) {
        constant = m_in.Number(p);
      } else if (p.code == 40 || p.code == 41) {
        widest = std::max(widest, std::fabs(m_in.Number(p)));
      }
      return true;
    });
    polyline.closed = (flags & 1) != 0;
    // A constant width above 0 wins. Otherwise the largest start or end width of any corner holds
    // for the whole polyline: widths of 0.1 and 0.3 give 0.3.
    polyline.width = constant > 0 ? constant : widest;
  }

  DxfPolyline Polyline(DxfEntity& e, DxfRecordNotes* notes) {
    DxfPolyline polyline;
    int flags = 0;
    Groups(e, [&](const DxfPair& p) {
      if (p.code == 70) flags = m_in.Integer(p);
      // Only the z of the record's own point is used, as the elevation. The corners stay empty
      // here until ReadVertex() fills them.
      if (p.code == 30) polyline.elevation = m_in.Number(p);
      if (p.code == 40 || p.code == 41) polyline.width = std::max(polyline.width, std::fabs(m_in.Number(p)));
      return true;
    });
    // The flags are bits and may be combined: 65 (64 + 1) is both closed and a mesh. Bits 16 and
    // 64 mark the two mesh forms, whose vertices do not make one outline, so the caller is told
    // through the notes.
    polyline.closed = (flags & 1) != 0;
    notes->mesh = (flags & (16 | 64)) != 0;
    return polyline;
  }

  DxfSpline Spline(DxfEntity& e) {
    DxfSpline spline;
    int flags = 0;
    Groups(e, [&](const DxfPair& p) {
      // Control points and fit points are gathered apart, and Coordinate() charges three values
      // for each. Knots (40) and weights (41) cost one value each.
      if (p.code == 10 || p.code == 20 || p.code == 30) return Coordinate(spline.control, p, 10);
      if (p.code == 11 || p.code == 21 || p.code == 31) return Coordinate(spline.fit, p, 11);
      if (p.code == 40 || p.code == 41) {
        if (!m_budget.Take(1, m_in)) return false;
        (p.code == 40 ? spline.knots : spline.weights).push_back(m_in.Number(p));
      } else if (p.code == 70) {
        flags = m_in.Integer(p);
      } else if (p.code == 71) {
        spline.degree = m_in.Integer(p);
      }
      return true;
    });
    spline.closed = (flags & 1) != 0;
    return spline;
  }

  DxfInsert Insert(DxfEntity& e, DxfRecordNotes* notes) {
    DxfInsert insert;
    Groups(e, [&](const DxfPair& p) {
      // Point() comes first, as it takes 10, 20 and 30; the switch then sees only the other codes.
      // Scales, counts and spacings that the record leaves out keep the defaults of DxfInsert.
      if (Point(insert.at, p, 10)) return true;
      switch (p.code) {
        case 2:
          insert.block = std::string(m_in.Text(p));
          break;
        case 41:
          insert.xscale = m_in.Number(p);
          break;
        case 42:
          insert.yscale = m_in.Number(p);
          break;
        case 43:
          insert.zscale = m_in.Number(p);
          break;
        case 50:
          insert.rotation = m_in.Number(p);
          break;
        case 70:
          insert.columns = m_in.Integer(p);
          break;
        case 71:
          insert.rows = m_in.Integer(p);
          break;
        case 44:
          insert.columnSpacing = m_in.Number(p);
          break;
        case 45:
          insert.rowSpacing = m_in.Number(p);
          break;
        case 66:
          // Not part of the shape: it tells the caller that attribute records come after this
          // INSERT.
          notes->attributesFollow = m_in.Integer(p) != 0;
          break;
        default:
          break;
      }
      return true;
    });
    return insert;
  }

  // HATCH: the elevation, the extrusion and the boundary paths, which follow one another in a fixed order (so
  // they are read by position, not by code alone); the pattern after them is not read.
  DxfHatch Hatch(DxfEntity& e) {
    DxfHatch hatch;
    std::size_t i = 0;
    const std::size_t n = m_record.size();
    bool sawPoint = false;
    // Everything before the path count (91) is read by code, in any order. Groups() will not do
    // for a HATCH, since the same codes mean other things further on: 10 is first the elevation
    // point, then a corner or an edge's point, and 72 means one thing in a polyline path and
    // another in an edge path.
    for (; i < n && m_record[i].code != 91; ++i) {
      const DxfPair& p = m_record[i];
      if (p.code == 8)
        e.layer = std::string(m_in.Text(p));
      else if (p.code == 5)
        e.handle = std::string(m_in.Text(p));
      else if ((p.code == 10 || p.code == 20) && !sawPoint)
        m_in.Number(p);  // the elevation point's x and y say nothing of the paths
      else if (p.code == 30 && !sawPoint) {
        hatch.elevation = m_in.Number(p);
        // From here on a 10, 20 or 30 no longer counts as the elevation point.
        sawPoint = true;
      } else if (p.code == 70)
        hatch.solid = m_in.Integer(p) == 1;
      else if (p.code == 210)
        e.extrusion.x = m_in.Number(p);
      else if (p.code == 220)
        e.extrusion.y = m_in.Number(p);
      else if (p.code == 230)
        e.extrusion.z = m_in.Number(p);
    }
    // Without a 91 the loop above ended at n, and this goes one past it; the tests of i < n below
    // then hold nothing to be read, and the hatch has no paths.
    ++i;  // the path count: the paths are read as far as they go
    while (i < n && m_record[i].code == 92 && !m_in.Failed()) {
      DxfHatchPath path;
      // Bit 2 tells the two forms apart: 3 is a polyline path with corners, 1 a path made of
      // edges.
      path.polyline = (m_in.Integer(m_record[i]) & 2) != 0;
      ++i;
      if (path.polyline) {
        for (; i < n; ++i) {
          const DxfPair& p = m_record[i];
          if (p.code == 10) {
            // When the budget is spent the hatch is returned with the paths finished so far; the
            // one being read is dropped.
            if (!m_budget.Take(3, m_in)) return hatch;
            path.corners.push_back({m_in.Number(p), 0, 0});
          } else if (p.code == 20 && !path.corners.empty()) {
            path.corners.back().y = m_in.Number(p);
          } else if (p.code == 42 && !path.corners.empty()) {
            path.corners.back().bulge = m_in.Number(p);
          } else if (p.code != 72 && p.code != 73 && p.code != 93) {
            // 72, 73 and 93 (bulge flag, closed flag and corner count) are passed over, as the
            // corners are taken as they come. Any other code ends the path and stays at `i` for
            // the code below.
            break;
          }
        }
      } else {
        // The edge count is not relied on: each edge opens with its own 72, and the loop runs as
        // long as one follows.
        if (i < n && m_record[i].code == 93) ++i;
        while (i < n && m_record[i].code == 72 && !m_in.Failed()) {
          const int type = m_in.Integer(m_record[i]);
          ++i;
          if (type < 1 || type > 4) {
            // `i` has already moved past the type, so the group to name in the message is the one
            // before it.
            m_in.Fail(m_record[i - 1],
                      "HATCH " + text::Printable(e.handle) + ": unknown boundary edge type " + std::to_string(type));
            return hatch;
          }
          // A flat charge for the edge itself, made before it is read. A spline's points, knots
          // and weights are charged on top, in Edge().
          if (!m_budget.Take(8, m_in)) return hatch;
          // Edge() moves `i` on to the first group it does not take: the next edge's 72, the 97 of
          // the source objects, or the next path.
          path.edges.push_back(Edge(type, i));
        }
      }
      // The source objects of the path.
      if (i < n && m_record[i].code == 97) {
        ++i;
        while (i < n && m_record[i].code == 330) ++i;
      }
      // A path that gave neither corners nor edges is left out, so each path kept has at least one
      // of them.
      if (!path.corners.empty() || !path.edges.empty()) hatch.paths.push_back(std::move(path));
    }
    return hatch;
  }

  // One edge of an edge path, of `type` (1 line, 2 arc, 3 ellipse, 4 spline), from the groups at `i` on; `i`
  // ends at the first group that is not the edge's.
  DxfHatchEdge Edge(int type, std::size_t& i) {
    const std::size_t n = m_record.size();
    if (type == 4) {
      DxfSpline spline;
      bool fitCount = false;
      for (; i < n && !m_in.Failed(); ++i) {
        const DxfPair& p = m_record[i];
        const int c = p.code;
        if (c == 94) {
          spline.degree = m_in.Integer(p);
        } else if (c == 73 || c == 74 || c == 95 || c == 96 || (c >= 12 && c <= 23 && c != 20 && c != 21)) {
          // Flags, counts and tangents are not needed, as the values are taken as they come. 20
          // and 21 are kept out of the skipped range because they are the y of control and fit
          // points.
          continue;
        } else if (c == 40 || c == 42) {
          // Weights have code 42 here, not 41 as in a SPLINE entity.
          if (!m_budget.Take(1, m_in)) break;
          (c == 40 ? spline.knots : spline.weights).push_back(m_in.Number(p));
        } else if (c == 10 || c == 20) {
          if (!Coordinate(spline.control, p, 10)) break;
        } else if (c == 11 || c == 21) {
          if (!Coordinate(spline.fit, p, 11)) break;
        } else if (c == 97 && !fitCount) {
          // The first 97 is taken as the number of fit points. A second one belongs to the path's
          // source objects, so it ends the edge and is left for Hatch().
          fitCount = true;
        } else {
          break;
        }
      }
      return spline;
    }
    // Lines, arcs and elliptic arcs: a centre or start (10, 20), an end or the major axis (11, 21), a radius or
    // ratio (40), the angles (50, 51) and the direction (73).
    DxfEdgeLine line;
    // All three shapes stand ready and `type` picks the one each group goes to; only that one is
    // returned.
    DxfEdgeArc arc;
    DxfEdgeEllipse ellipse;
    for (; i < n && !m_in.Failed(); ++i) {
      const DxfPair& p = m_record[i];
      const int c = p.code;
      if (c == 10 || c == 20) {
        const double v = m_in.Number(p);
        DxfPoint& at = type == 1 ? line.start : type == 2 ? arc.centre : ellipse.centre;
        (c == 10 ? at.x : at.y) = v;
      } else if (c == 11 || c == 21) {
        const double v = m_in.Number(p);
        // An arc has no second point, so for type 2 these groups are read past without being kept.
        if (type == 1) (c == 11 ? line.end.x : line.end.y) = v;
        if (type == 3) (c == 11 ? ellipse.major.x : ellipse.major.y) = v;
      } else if (type == 1) {
        // A line has nothing but its two points, so any other code ends it. Arcs and ellipses go
        // on to their radius or ratio, angles and direction.
        break;
      } else if (c == 40) {
        (type == 2 ? arc.radius : ellipse.ratio) = m_in.Number(p);
      } else if (c == 50) {
        (type == 2 ? arc.startDegrees : ellipse.startDegrees) = m_in.Number(p);
      } else if (c == 51) {
        (type == 2 ? arc.endDegrees : ellipse.endDegrees) = m_in.Number(p);
      } else if (c == 73) {
        (type == 2 ? arc.ccw : ellipse.ccw) = m_in.Integer(p) != 0;
      } else {
        break;
      }
    }
    if (type == 1) return line;
    if (type == 2) return arc;
    return ellipse;
  }

  const std::vector<DxfPair>& m_record;
  DxfPairReader& m_in;
  DxfValueBudget& m_budget;
};

}  // namespace

// The notes are cleared first, so that nothing set for an earlier record shows through for kinds
// that do not write them.
DxfEntity ReadEntity(DxfKind kind, const std::vector<DxfPair>& record, DxfPairReader& in, DxfValueBudget& budget,
                     DxfRecordNotes* notes) {
  *notes = DxfRecordNotes();
  return EntityReader(record, in, budget).Read(kind, notes);
}

// One record gives one corner, so its groups may come in any order, unlike those of an LWPOLYLINE.
void ReadVertex(const std::vector<DxfPair>& record, DxfPairReader& in, DxfValueBudget& budget, DxfPolyline& polyline) {
  DxfCorner corner;
  int flags = 0;
  for (const DxfPair& p : record) {
    if (p.code == 10)
      corner.x = in.Number(p);
    else if (p.code == 20)
      corner.y = in.Number(p);
    else if (p.code == 42)
      corner.bulge = in.Number(p);
    else if (p.code == 70)
      flags = in.Integer(p);
  }
  // Bit 16 marks a control point of a spline's frame, which does not lie on the outline: flags of
  // 16 drop the vertex, flags of 8 keep it. Dropped vertices are not charged to the budget.
  if (in.Failed() || (flags & 16) != 0) return;
  if (!budget.Take(3, in)) return;
  polyline.corners.push_back(corner);
}

}  // namespace egressa::cad
