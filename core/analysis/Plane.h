// Points of the floor's x-z plane in double precision and the few measures the walking analysis is built on.
// World x is `x`, world z is `z`; "left" and "counter-clockwise" are taken with x to the right and z upward, as in
// the usual mathematical plane. Header only, no state.
#pragma once

#include <algorithm>
#include <cmath>

namespace egressa::analysis {

struct Point {
  double x = 0.0;
  double z = 0.0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.z + b.z}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.z - b.z}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.z * k}; }
inline bool operator==(Point a, Point b) { return a.x == b.x && a.z == b.z; }

inline double Cross(Point u, Point v) { return u.x * v.z - u.z * v.x; }
inline double Dot(Point u, Point v) { return u.x * v.x + u.z * v.z; }
inline double Length(Point v) { return std::sqrt(v.x * v.x + v.z * v.z); }
inline double Distance(Point a, Point b) { return Length(b - a); }

// The point of segment ab nearest to p (a itself when the segment has no length).
inline Point NearestOnSegment(Point p, Point a, Point b) {
  const Point d = b - a;
  const double dd = Dot(d, d);
  if (dd == 0.0) return a;
  const double t = std::clamp(Dot(p - a, d) / dd, 0.0, 1.0);
  return a + d * t;
}

inline double DistanceToSegment(Point p, Point a, Point b) { return Distance(p, NearestOnSegment(p, a, b)); }

}  // namespace egressa::analysis
