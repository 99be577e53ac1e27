// The sheet page: the plan to scale and the scenario's facts, drawn with Cairo.
#include "sheet/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "floorplan/OutlineGeometry.h"
#include "platform/MessageText.h"
#include "sheet/SummarySheet.h"

namespace egressa::sheet {

namespace {

// Page geometry, in points.
constexpr double kMargin = 36.0;
constexpr double kTitleSize = 15.0;
constexpr double kHeadingSize = 9.5;
constexpr double kTextSize = 7.5;
constexpr double kSmallSize = 6.5;
constexpr double kLine = 9.5;  // the height of one line of kTextSize
// An inch is 72 points and 0.0254 m, so a metre of paper is about 2834.6 points. Dividing by a
// scale's denominator gives the points for a real metre: about 5.67 at 1:500.
constexpr double kPointsPerMetreOfPaper = 72.0 / 0.0254;
constexpr double kPi = 3.14159265358979323846;

#ifdef _WIN32
// Windows' own fonts, through its font backend.
constexpr const char* kSans = "Arial";
constexpr const char* kMono = "Courier New";
#else
constexpr const char* kSans = "sans-serif";
constexpr const char* kMono = "monospace";
#endif

struct Colour {
  double r, g, b;
};
constexpr Colour kInk{0.10, 0.10, 0.12};
constexpr Colour kGrey{0.45, 0.45, 0.48};
constexpr Colour kGridLine{0.80, 0.82, 0.86};
constexpr Colour kFloorFill{0.93, 0.91, 0.85};
constexpr Colour kWall{0.15, 0.15, 0.15};
constexpr Colour kExit{0.80, 0.10, 0.10};
constexpr Colour kGroup{0.35, 0.35, 0.40};
constexpr Colour kSquare{0.55, 0.35, 0.65};

// Shared by the dots on the plan and the legend, so the two cannot differ. A value outside the
// enum falls through the switch to the ink colour.
Colour KindColour(PersonKind kind) {
  switch (kind) {
    case PersonKind::kPairParent:
      return {0.10, 0.30, 0.75};
    case PersonKind::kPairChild:
      return {0.35, 0.65, 0.95};
    case PersonKind::kAdult:
      return {0.10, 0.55, 0.25};
    case PersonKind::kChild:
      return {0.95, 0.55, 0.05};
  }
  return kInk;
}

const char* KindName(PersonKind kind) {
  switch (kind) {
    case PersonKind::kPairParent:
      return "parent of a pair";
    case PersonKind::kPairChild:
      return "child of a pair";
    case PersonKind::kAdult:
      return "adult";
    case PersonKind::kChild:
      return "child";
  }
  return "";
}

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The choice stays in the Cairo state until the next call or a cairo_restore. Set it before
// measuring as well as before drawing, since TextWidth and Wrap work with whatever font is
// current.
void Font(cairo_t* cr, double size, bool bold = false, bool mono = false) {
  cairo_select_font_face(cr, mono ? kMono : kSans, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Uses the advance, not the inked width, so blanks count and pieces of text can be placed one
// after another.
double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Text with its baseline's left end at (x, y).
void Text(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

void TextRight(cairo_t* cr, double right, double y, const std::string& text) {
  Text(cr, right - TextWidth(cr, text), y, text);
}

void TextCentred(cairo_t* cr, double centre, double y, const std::string& text) {
  Text(cr, centre - TextWidth(cr, text) / 2.0, y, text);
}

// The length of the UTF-8 character that starts at `text[i]`.
std::size_t CharLength(const std::string& text, std::size_t i) {
  // Bytes of the form 10xxxxxx continue a character, so they are counted with the one before: an e
  // with an acute accent has length 2. The result is at least 1, even on malformed text, which
  // keeps the loop in Wrap moving.
  std::size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// `text` broken into lines no wider than `width` with the current font: at blanks where it can,
// inside a word (a path, a hash) where a word alone is too wide.
std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    // Splitting at single blanks makes an empty word between two blanks in a row. Inside a line it
    // adds a blank back; at the start of a line it adds nothing, so leading blanks vanish.
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(i, end - i);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (TextWidth(cr, joined) <= width) {
      line = joined;
    } else {
      // The word did not fit behind the text so far, so that line is finished first. A word that
      // fits on a line of its own passes through the loop below uncut and stays in `line`, where
      // the next word can join it.
      if (!line.empty()) lines.push_back(line);
      line.clear();
      // A word wider than the line is cut where it must be.
      for (std::size_t k = 0; k < word.size();) {
        const std::size_t n = CharLength(word, k);
        const std::string longer = line + word.substr(k, n);
        // The test for an empty line lets one character through even when it alone is wider than
        // the limit. Without it an empty line would be added before that character.
        if (!line.empty() && TextWidth(cr, longer) > width) {
          lines.push_back(line);
          line = word.substr(k, n);
        } else {
          line = longer;
        }
        k += n;
      }
    }
    i = end + 1;
  }
  // Empty text gives one empty line, so a table row with an empty value still takes up its height
  // and the next row does not land on it.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// A number of metres for the tables: "12.5 m".
std::string Metres(double metres) { return text::MessageNumber(std::round(metres * 100.0) / 100.0) + " m"; }

// The region of the world the plan shows: the floor and everything placed, with room around it.
WorldRect PlanBounds(const SheetContent& c) {
  bool any = false;
  WorldRect r;
  auto add = [&](double x, double z) {
    // One infinite or NaN coordinate would spoil the bounds, and with them the scale of the whole
    // plan, so such a point is left out.
    if (!std::isfinite(x) || !std::isfinite(z)) return;
    if (!any) {
      // The rectangle's fields are given as left, right, top, bottom. The first point sets all
      // four; starting from zeros would pull the origin into each plan.
      r = WorldRect{x, x, z, z};
      any = true;
      return;
    }
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x);
    r.top = std::min(r.top, z);
    r.bottom = std::max(r.bottom, z);
  };
  for (const FloorEdge& e : c.outline) {
    add(e.a.x, e.a.z);
    add(e.b.x, e.b.z);
  }
  for (const SheetExit& e : c.exits) {
    add(e.ends.a.x, e.ends.a.z);
    add(e.ends.b.x, e.ends.b.z);
  }
  for (const WorldPosition& g : c.groups) {
    // Two opposite corners of the box around the ring are enough to keep the whole circle in view,
    // not just its centre.
    add(g.x - kGroupRadius, g.z - kGroupRadius);
    add(g.x + kGroupRadius, g.z + kGroupRadius);
  }
  for (const SheetPerson& p : c.people) add(p.at.x, p.at.z);
  // The simulator's square widens the plan only when it will be drawn; otherwise a small floor
  // would shrink for nothing.
  if (c.squareScattered > 0) {
    add(kScatterMin, kScatterMin);
    add(kScatterMax, kScatterMax);
  }
  // With no finite point at all the plan shows 20 by 20 world units around the origin, so the
  // scale can still be worked out.
  if (!any) r = WorldRect{-10.0, 10.0, -10.0, 10.0};
  // Never thinner than a metre either way, so a single line of a floor still has a scale.
  const double least = c.unitsPerMetre;
  // Widened evenly about the middle: a lone wall along x = 50 with 10 units to the metre gets the
  // range 45 to 55.
  if (r.right - r.left < least) {
    const double mid = (r.left + r.right) / 2.0;
    r.left = mid - least / 2.0;
    r.right = mid + least / 2.0;
  }
  if (r.bottom - r.top < least) {
    const double mid = (r.top + r.bottom) / 2.0;
    r.top = mid - least / 2.0;
    r.bottom = mid + least / 2.0;
  }
  return r;
}

// The outline's edges joined into closed rings where their ends meet (the floor reader gives
// boundary edges in no particular order); what does not close stays an open chain.
std::vector<std::vector<FloorVertex>> Rings(const std::vector<FloorEdge>& edges) {
  using Key = std::pair<float, float>;
  // Several edges may start at the same vertex, for instance where two rings touch at a corner, so
  // a plain map would lose some. The lookup compares floats exactly: edges join only where their
  // coordinates are identical.
  std::multimap<Key, std::size_t> byStart;
  for (std::size_t i = 0; i < edges.size(); ++i) byStart.emplace(Key{edges[i].a.x, edges[i].a.z}, i);
  std::vector<bool> used(edges.size(), false);
  std::vector<std::vector<FloorVertex>> rings;
  for (std::size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    std::vector<FloorVertex> ring{edges[first].a, edges[first].b};
    // Bounded by the edges: each step uses one.
    for (std::size_t step = 0; step < edges.size(); ++step) {
      // This reference is taken anew in each step because push_back may move the vertices. It must
      // not be used after the push at the end of the loop body.
      const FloorVertex& end = ring.back();
      // A closed ring holds its first vertex again at the end: edges AB, CD, BC, DA give A, B, C,
      // D, A. The size test keeps an edge of zero length, whose two ends are equal, from counting
      // as a finished ring.
      if (end.x == ring.front().x && end.z == ring.front().z && ring.size() > 2) break;
      auto [from, to] = byStart.equal_range(Key{end.x, end.z});
      std::size_t next = edges.size();
      for (auto it = from; it != to; ++it) {
        if (!used[it->second]) {
          next = it->second;
          break;
        }
      }
      // No unused edge starts here, so the chain stays open. Edges are followed only from a to b;
      // one that merely ends at this vertex is not turned round.
      if (next == edges.size()) break;
      used[next] = true;
      ring.push_back(edges[next].b);
    }
    rings.push_back(std::move(ring));
  }
  return rings;
}

// World units to page points for the plan.
struct PlanMap {
  // Page points are world units times this one scale in both directions, so shapes keep their
  // proportions. Nothing is flipped, because z grows down the page just as Cairo's y does.
  double scale = 1.0;  // points per world unit
  // The page point on which the left top corner of `world` falls.
  double x0 = 0.0, y0 = 0.0;
  WorldRect world;
  double X(double x) const { return x0 + (x - world.left) * scale; }
  double Y(double z) const { return y0 + (z - world.top) * scale; }
};

void DrawGrid(cairo_t* cr, const PlanMap& map, double left, double top, double right, double bottom,
              double unitsPerMetre, double step) {
  cairo_save(cr);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_clip(cr);
  SetColour(cr, kGridLine);
  cairo_set_line_width(cr, 0.4);
  // Lines lie at multiples of the step counted from the world's origin, not from the frame. With 5
  // m steps and 10 units to the metre the step is 50 units, so a view that starts at x = 12 gets
  // its first line at 50, labelled 5.
  const double unitStep = step * unitsPerMetre;
  // The frame's edges are turned back into world units, the inverse of PlanMap's X and Y. The grid
  // thus fills the frame even where the plan is smaller than it.
  const double worldLeft = map.world.left - (map.x0 - left) / map.scale;
  const double worldRight = map.world.left + (right - map.x0) / map.scale;
  const double worldTop = map.world.top - (map.y0 - top) / map.scale;
  const double worldBottom = map.world.top + (bottom - map.y0) / map.scale;
  Font(cr, kSmallSize);
  // Bounded: the step keeps lines at least a few points apart over a page.
  for (double x = std::ceil(worldLeft / unitStep) * unitStep; x <= worldRight; x += unitStep) {
    cairo_move_to(cr, map.X(x), top);
    cairo_line_to(cr, map.X(x), bottom);
  }
  for (double z = std::ceil(worldTop / unitStep) * unitStep; z <= worldBottom; z += unitStep) {
    cairo_move_to(cr, left, map.Y(z));
    cairo_line_to(cr, right, map.Y(z));
  }
  cairo_stroke(cr);
  SetColour(cr, kGrey);
  // The labels get a pass of their own, since the lines are gathered into one path and stroked in
  // one colour first.
  for (double x = std::ceil(worldLeft / unitStep) * unitStep; x <= worldRight; x += unitStep) {
    // Adding the step again and again gathers small errors; rounding to a thousandth of a metre
    // keeps them out of the label.
    Text(cr, map.X(x) + 1.5, top + 7.0, text::MessageNumber(std::round(x / unitsPerMetre * 1000.0) / 1000.0));
  }
  for (double z = std::ceil(worldTop / unitStep) * unitStep; z <= worldBottom; z += unitStep) {
    Text(cr, left + 1.5, map.Y(z) - 1.5, text::MessageNumber(std::round(z / unitsPerMetre * 1000.0) / 1000.0));
  }
  cairo_restore(cr);
}

// Declared ahead because DrawFloor ends with it. The page calls it a second time once the distance
// map has covered the walls.
void DrawWalls(cairo_t* cr, const PlanMap& map, const std::vector<FloorEdge>& outline);

void DrawFloor(cairo_t* cr, const PlanMap& map, const std::vector<FloorEdge>& outline) {
  const std::vector<std::vector<FloorVertex>> rings = Rings(outline);
  cairo_save(cr);
  // The rings go into one path and are filled together, so a ring inside another becomes a hole
  // whichever way round it runs. Filling them one by one would paint the holes over.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const auto& ring : rings) {
    cairo_move_to(cr, map.X(ring.front().x), map.Y(ring.front().z));
    for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, map.X(ring[i].x), map.Y(ring[i].z));
    // This also closes a chain that Rings left open, but for the fill alone. The walls are stroked
    // from the edges themselves, so no wall appears where the floor has none.
    cairo_close_path(cr);
  }
  SetColour(cr, kFloorFill);
  cairo_fill(cr);
  cairo_restore(cr);
  DrawWalls(cr, map, outline);
}

// The walls and the obstacles' outlines, the edges as the reader gives them.
void DrawWalls(cairo_t* cr, const PlanMap& map, const std::vector<FloorEdge>& outline) {
  cairo_save(cr);
  SetColour(cr, kWall);
  cairo_set_line_width(cr, 1.1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Each edge is a separate piece of the path, so it is the round caps that fill the corners where
  // two walls meet.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const FloorEdge& e : outline) {
    cairo_move_to(cr, map.X(e.a.x), map.Y(e.a.z));
    cairo_line_to(cr, map.X(e.b.x), map.Y(e.b.z));
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The colour of a walk of `t` of the longest (0 near, 1 far): pale yellow through green to deep blue.
Colour MapColour(double t) {
  static const Colour kStops[] = {
      {0.99, 0.91, 0.55}, {0.55, 0.80, 0.40}, {0.20, 0.62, 0.60}, {0.18, 0.38, 0.66}, {0.22, 0.15, 0.45}};
  // Spreads 0..1 over the four gaps between five colours: 0.6 becomes 2.4, which is 0.4 of the way
  // from the third colour to the fourth.
  t = std::clamp(t, 0.0, 1.0) * 4.0;
  // At t = 1 the value is 4, and the limit of 3 keeps i + 1 inside the table; the fraction is then
  // 1, which gives the last colour exactly.
  const int i = std::min(3, static_cast<int>(t));
  const double f = t - i;
  const Colour& a = kStops[i];
  const Colour& b = kStops[i + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}
constexpr Colour kUnreachable{0.80, 0.30, 0.30};

// The longest finite walk of the map, in metres (0 when none).
double LongestWalk(const SheetMap& m) {
  // Cells off the floor and cells without an exit are not finite and are passed over. The map and
  // its legend both take their upper end from here, so the colours mean the same in both.
  double longest = 0.0;
  for (float v : m.metres) {
    if (std::isfinite(v)) longest = std::max(longest, static_cast<double>(v));
  }
  return longest;
}

// Lets the image be released on every way out of DrawDistanceMap, the early return after a failed
// creation included.
struct ImageDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// The distance map as an image of one pixel a cell, laid under the walls to scale.
void DrawDistanceMap(cairo_t* cr, const PlanMap& map, const SheetMap& m) {
  // The loops below index `metres` by row and column, so a size that does not match would read
  // past its end. Such a map is not drawn.
  if (m.columns <= 0 || m.rows <= 0 || m.metres.size() != static_cast<std::size_t>(m.columns) * m.rows) return;
  std::unique_ptr<cairo_surface_t, ImageDeleter> image(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m.columns, m.rows));
  // Cairo reports a failure, such as too large an image or too little memory, through the
  // surface's status and not by a null pointer. The plan then goes without its map.
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return;
  const double longest = LongestWalk(m);
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int row = 0; row < m.rows; ++row) {
    // Rows are found by the stride in bytes, as Cairo may pad a row beyond four bytes a pixel.
    uint32_t* line = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    for (int column = 0; column < m.columns; ++column) {
      const float v = m.metres[static_cast<std::size_t>(row) * m.columns + column];
      if (std::isnan(v)) {
        line[column] = 0;  // off the floor: transparent
        continue;
      }
      // When the longest walk is 0 each reached cell takes the near colour; dividing would give 0
      // / 0. Infinity is sorted out first, as it has a colour outside the range.
      const Colour c = std::isinf(v) ? kUnreachable : MapColour(longest > 0.0 ? v / longest : 0.0);
      // Premultiplied ARGB, opaque.
      line[column] = 0xFF000000u | (static_cast<uint32_t>(std::lround(c.r * 255)) << 16) |
                     (static_cast<uint32_t>(std::lround(c.g * 255)) << 8) |
                     static_cast<uint32_t>(std::lround(c.b * 255));
    }
  }
  // The pixels were written behind Cairo's back; this tells it to drop anything it has cached of
  // the image.
  cairo_surface_mark_dirty(image.get());
  cairo_save(cr);
  // Moves to the corner of cell (0, 0) first and scales second, so the offset itself is not
  // scaled. One pixel then covers one cell: 5 units at 0.5 points a unit make 2.5 points.
  cairo_translate(cr, map.X(m.originX), map.Y(m.originZ));
  cairo_scale(cr, m.cell * map.scale, m.cell * map.scale);
  cairo_set_source_surface(cr, image.get(), 0.0, 0.0);
  // Smoothing would blend neighbouring cells, and the transparent ones off the floor with those
  // beside the walls; this keeps the cells as plain squares.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  // Slightly see-through, so a little of the floor's fill shows from below.
  cairo_paint_with_alpha(cr, 0.85);
  cairo_restore(cr);
}

// The map's legend: the colour bar from 0 to the longest walk, and the colour of no exit reached.
void DrawMapLegend(cairo_t* cr, double x, double y, const SheetMap& m) {
  const double longest = LongestWalk(m);
  const double width = 120.0;
  cairo_save(cr);
  cairo_pattern_t* bar = cairo_pattern_create_linear(x, 0.0, x + width, 0.0);
  // Nine stops an eighth apart hit each of MapColour's five colours exactly, at every second stop.
  // Cairo blends linearly between them as MapColour does, so the bar matches its scale.
  for (int i = 0; i <= 8; ++i) {
    const Colour c = MapColour(i / 8.0);
    cairo_pattern_add_color_stop_rgb(bar, i / 8.0, c.r, c.g, c.b);
  }
  cairo_rectangle(cr, x, y - 6.0, width, 6.0);
  cairo_set_source(cr, bar);
  cairo_fill(cr);
  // Cairo keeps its own reference to the pattern while it is the source; this gives back the one
  // made here.
  cairo_pattern_destroy(bar);
  SetColour(cr, kInk);
  Font(cr, kSmallSize);
  TextRight(cr, x - 3.0, y, "0");
  const std::string far = text::MessageNumber(std::round(longest * 10.0) / 10.0) + " m";
  Text(cr, x + width + 3.0, y, far);
  // Each piece starts where the measured end of the one before it lies, so a longer number moves
  // the rest to the right and does not run into it.
  double after = x + width + 3.0 + TextWidth(cr, far) + 8.0;
  Text(cr, after, y, "walk to the nearest exit");
  after += TextWidth(cr, "walk to the nearest exit") + 14.0;
  SetColour(cr, kUnreachable);
  cairo_rectangle(cr, after, y - 6.0, 10.0, 6.0);
  cairo_fill(cr);
  SetColour(cr, kInk);
  Text(cr, after + 14.0, y, "no exit reached");
  cairo_restore(cr);
}

// The point is in world units and is mapped here, while `metres` is printed as given. The cross is
// 8 points wide at any scale, so it stays visible on a large floor.
void DrawRemote(cairo_t* cr, const PlanMap& map, const WorldPosition& at, double metres) {
  cairo_save(cr);
  const double x = map.X(at.x), y = map.Y(at.z);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1.0);
  cairo_move_to(cr, x - 4.0, y - 4.0);
  cairo_line_to(cr, x + 4.0, y + 4.0);
  cairo_move_to(cr, x - 4.0, y + 4.0);
  cairo_line_to(cr, x + 4.0, y - 4.0);
  cairo_stroke(cr);
  Font(cr, kSmallSize, true);
  Text(cr, x + 5.0, y - 5.0, "most remote, " + text::MessageNumber(std::round(metres * 10.0) / 10.0) + " m");
  cairo_restore(cr);
}

void DrawSquare(cairo_t* cr, const PlanMap& map, int64_t people) {
  cairo_save(cr);
  const double dashes[] = {3.0, 2.0};
  cairo_set_dash(cr, dashes, 2, 0.0);
  SetColour(cr, kSquare);
  cairo_set_line_width(cr, 0.8);
  cairo_rectangle(cr, map.X(kScatterMin), map.Y(kScatterMin), (kScatterMax - kScatterMin) * map.scale,
                  (kScatterMax - kScatterMin) * map.scale);
  cairo_stroke(cr);
  Font(cr, kSmallSize);
  // The larger z is the lower edge on the page, so the words stand just inside the square's bottom
  // left corner.
  Text(cr, map.X(kScatterMin) + 2.0, map.Y(kScatterMax) - 2.5,
       std::to_string(people) + (people == 1 ? " person" : " people") + " scattered here by the simulator");
  cairo_restore(cr);
}

void DrawGroups(cairo_t* cr, const PlanMap& map, const SheetContent& c) {
  cairo_save(cr);
  Font(cr, kSmallSize, true);
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    const WorldPosition& g = c.groups[i];
    // The first groups in placing order are the ones that get people: with 2 of 3 filled, the
    // third is dashed.
    const bool filled = static_cast<int>(i) < c.groupsWithPeople;
    SetColour(cr, kGroup);
    cairo_set_line_width(cr, 0.5);
    if (!filled) {
      const double dashes[] = {1.5, 1.5};
      cairo_set_dash(cr, dashes, 2, 0.0);
    }
    // Showing text leaves a current point behind, and an arc would be joined to it by a line. A
    // new sub-path prevents a stroke from the last group's number to this circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, map.X(g.x), map.Y(g.z), kGroupRadius * map.scale, 0.0, 2.0 * kPi);
    cairo_stroke(cr);
    // The dashes would otherwise stay set for the circles that follow.
    cairo_set_dash(cr, nullptr, 0, 0.0);
    // The baseline is set a little below the centre, so the digits and not their feet are in the
    // middle of the circle.
    TextCentred(cr, map.X(g.x), map.Y(g.z) + 2.3, std::to_string(i + 1));
  }
  cairo_restore(cr);
}

// Both kinds of children get a dot of 80 % of the radius, so they can be told from adults without
// colour. The legend calls this with a fixed radius, the plan with one that follows the scale.
void DrawPerson(cairo_t* cr, double x, double y, PersonKind kind, double radius) {
  SetColour(cr, KindColour(kind));
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, kind == PersonKind::kPairChild || kind == PersonKind::kChild ? radius * 0.8 : radius, 0.0,
            2.0 * kPi);
  cairo_fill(cr);
}

void DrawPeople(cairo_t* cr, const PlanMap& map, const SheetContent& c) {
  cairo_save(cr);
  // A person is a dot of about half a metre, never smaller than can be seen.
  const double radius = std::clamp(0.25 * c.unitsPerMetre * map.scale, 1.0, 3.0);
  for (const SheetPerson& p : c.people) DrawPerson(cr, map.X(p.at.x), map.Y(p.at.z), p.kind, radius);
  cairo_restore(cr);
}

void DrawExits(cairo_t* cr, const PlanMap& map, const SheetContent& c) {
  cairo_save(cr);
  for (std::size_t i = 0; i < c.exits.size(); ++i) {
    const SheetExit& e = c.exits[i];
    SetColour(cr, kExit);
    cairo_set_line_width(cr, 3.0);
    // Butt caps end the line exactly at the exit's two ends, so its drawn length is the width to
    // scale; round or square caps would make the exit look wider.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (e.isDefault) {
      const double dashes[] = {2.0, 1.5};
      cairo_set_dash(cr, dashes, 2, 0.0);
    }
    cairo_move_to(cr, map.X(e.ends.a.x), map.Y(e.ends.a.z));
    cairo_line_to(cr, map.X(e.ends.b.x), map.Y(e.ends.b.z));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    Font(cr, kSmallSize, true);
    // The number is the position in the list plus one and the width comes from the same Width as
    // the table's, so plan and table agree.
    const std::string label =
        "Exit " + std::to_string(i + 1) + (e.isDefault ? " (default)" : "") + ", " + Metres(Width(e) / c.unitsPerMetre);
    // The label is centred over the middle of the exit's two ends, not over `at`, the place it was
    // put.
    const double midX = (static_cast<double>(e.ends.a.x) + e.ends.b.x) / 2.0;
    const double midZ = (static_cast<double>(e.ends.a.z) + e.ends.b.z) / 2.0;
    TextCentred(cr, map.X(midX), map.Y(midZ) - 4.0, label);
  }
  cairo_restore(cr);
}

// Points straight up the page, towards smaller z. The right half is filled and the left half only
// outlined.
void DrawNorthArrow(cairo_t* cr, double x, double y) {
  cairo_save(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 0.6);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + 5.0, y + 16.0);
  cairo_line_to(cr, x, y + 12.0);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x - 5.0, y + 16.0);
  cairo_line_to(cr, x, y + 12.0);
  cairo_close_path(cr);
  cairo_stroke(cr);
  Font(cr, kHeadingSize, true);
  TextCentred(cr, x, y + 26.0, "N");
  cairo_restore(cr);
}

void DrawScaleBar(cairo_t* cr, double x, double y, double pointsPerMetre, double step, double denominator) {
  cairo_save(cr);
  cairo_set_line_width(cr, 0.5);
  // A segment is as long as the step between grid lines, so the bar can be held against the grid.
  // With a step of 5 its marks read 0, 5, 10, 15 and 20.
  const int segments = 4;
  const double w = step * pointsPerMetre;
  for (int i = 0; i < segments; ++i) {
    cairo_rectangle(cr, x + i * w, y, w, 3.5);
    if (i % 2 == 0) {
      SetColour(cr, kInk);
      // Filling keeps the path, so the same rectangle can be outlined below; a plain fill would
      // clear it and leave the stroke nothing to draw.
      cairo_fill_preserve(cr);
    } else {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill_preserve(cr);
    }
    SetColour(cr, kInk);
    cairo_stroke(cr);
  }
  Font(cr, kSmallSize);
  for (int i = 0; i <= segments; ++i) TextCentred(cr, x + i * w, y + 11.0, text::MessageNumber(i * step));
  Text(cr, x + segments * w + 6.0, y + 4.0, "m   scale 1:" + text::MessageNumber(denominator) + " at print size");
  cairo_restore(cr);
}

// One line of the legend: a mark drawn by `mark` at (x, y), then its words. The next x.
template <class Mark>
double LegendItem(cairo_t* cr, double x, double y, const std::string& words, Mark mark) {
  // The mark is drawn first and may change the colour, so colour and font are set again before the
  // words.
  mark(x + 4.0, y - 2.5);
  SetColour(cr, kInk);
  Font(cr, kSmallSize);
  Text(cr, x + 11.0, y, words);
  return x + 11.0 + TextWidth(cr, words) + 10.0;
}

void DrawLegend(cairo_t* cr, double x, double y) {
  // Each item returns where the next one starts, which lets the line flow with the measured width
  // of the words.
  for (PersonKind kind : {PersonKind::kPairParent, PersonKind::kPairChild, PersonKind::kAdult, PersonKind::kChild}) {
    x = LegendItem(cr, x, y, KindName(kind), [&](double mx, double my) { DrawPerson(cr, mx, my, kind, 2.5); });
  }
  x = LegendItem(cr, x, y, "group of ten (number: placing order)", [&](double mx, double my) {
    SetColour(cr, kGroup);
    cairo_set_line_width(cr, 0.5);
    cairo_new_sub_path(cr);
    cairo_arc(cr, mx, my, 3.5, 0.0, 2.0 * kPi);
    cairo_stroke(cr);
  });
  LegendItem(cr, x, y, "exit (dashed: the script's default)", [&](double mx, double my) {
    SetColour(cr, kExit);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, mx - 4.0, my);
    cairo_line_to(cr, mx + 4.0, my);
    cairo_stroke(cr);
  });
}

// A heading, then rows of label and value in two columns; the value wraps. Returns the y below.
double DrawRows(cairo_t* cr, double x, double y, double width, const std::string& heading,
                const std::vector<SheetRow>& rows, double labelWidth, bool monoValues = false) {
  SetColour(cr, kInk);
  Font(cr, kHeadingSize, true);
  Text(cr, x, y, heading);
  y += kLine + 2.0;
  for (const SheetRow& row : rows) {
    Font(cr, kTextSize);
    SetColour(cr, kGrey);
    Text(cr, x, y, text::Printable(row.label));
    SetColour(cr, kInk);
    // This must come before Wrap, which measures with the current font: breaking with the label's
    // font would give wrong lines for values set in mono.
    Font(cr, kTextSize, false, monoValues);
    // Further lines of a value stay in the value's column. Only the value moves y on; the label
    // shares its first line.
    for (const std::string& line : Wrap(cr, text::Printable(row.value), width - labelWidth)) {
      Text(cr, x + labelWidth, y, line);
      y += kLine;
    }
  }
  return y + 4.0;
}

// The checks as a list, each wrapped; those that do not fit above `bottom` are counted instead.
double DrawChecks(cairo_t* cr, double x, double y, double width, double bottom,
                  const std::vector<std::string>& checks) {
  SetColour(cr, kInk);
  Font(cr, kHeadingSize, true);
  Text(cr, x, y, "Checks");
  y += kLine + 2.0;
  Font(cr, kTextSize);
  if (checks.empty()) {
    Text(cr, x, y, "None spoke: the scenario is as the simulator will get it.");
    return y + kLine + 4.0;
  }
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const std::vector<std::string> lines = Wrap(cr, text::Printable(checks[i]), width - 8.0);
    // A check is shown whole or not at all, and one line is held back for the count. With the
    // bottom at 700 the limit is 690.5: from y = 670 two lines end at 689 and fit, three end at
    // 698.5 and do not.
    if (y + kLine * static_cast<double>(lines.size()) > bottom - kLine) {
      // The check that did not fit is counted too: stopping at the fourth of five gives 2 more.
      const std::size_t left = checks.size() - i;
      Text(cr, x, y,
           "... and " + std::to_string(left) + " more (" + (left == 1 ? "it is" : "they are") + " in the run record)");
      return y + kLine + 4.0;
    }
    Text(cr, x, y, "\xE2\x80\xA2");
    for (const std::string& line : lines) {
      Text(cr, x + 8.0, y, line);
      y += kLine;
    }
  }
  return y + 4.0;
}

}  // namespace

// Sizes in points, 72 to the inch: Letter is 8.5 by 11 inches, A4 is 210 by 297 mm. Any value
// other than Letter gives A4.
PageSize SizeOf(Paper paper) {
  return paper == Paper::kLetter ? PageSize{612.0, 792.0} : PageSize{595.275590551, 841.88976378};
}

// Finds the smallest round denominator at which `metres` fit into `points` on paper. For 40 m in
// 400 points the bare ratio is about 283; 100, 200 and 250 are too small, so the answer is 500,
// for 1:500.
double RoundScale(double metres, double points) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values,
  // before the logarithm.
  if (!(metres > 0.0) || !(points > 0.0)) return 1.0;
  const double least = metres / (points / kPointsPerMetreOfPaper);
  double power = std::pow(10.0, std::floor(std::log10(least)));
  // Bounded: at most two decades are walked.
  for (int decade = 0; decade < 3; ++decade, power *= 10.0) {
    for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
      // The small tolerance keeps a ratio that is round but for a rounding error, such as a hair
      // over 200, from jumping to the next step, 250.
      if (mantissa * power >= least * (1.0 - 1e-12)) return mantissa * power;
    }
  }
  return least;
}

// Finds the smallest step in metres of the form 1, 2 or 5 times a power of ten that leaves
// `leastGap` points between lines. At 1:500 a metre is about 5.67 points, so a gap of 28 needs
// 4.94 m and the step is 5 m.
double GridStep(double pointsPerMetre, double leastGap) {
  if (!(pointsPerMetre > 0.0)) return 1.0;
  const double least = leastGap / pointsPerMetre;
  double power = std::pow(10.0, std::floor(std::log10(least)));
  for (int decade = 0; decade < 3; ++decade, power *= 10.0) {
    for (double mantissa : {1.0, 2.0, 5.0}) {
      if (mantissa * power >= least * (1.0 - 1e-12)) return mantissa * power;
    }
  }
  return least;
}

// Works down the page: the heading's height sets the top of the plan, the plan's frame sets the
// legends, and the tables follow. The files are measured from the foot upwards, and the checks get
// the height left above them. The caller's Cairo state is put back at the end.
void DrawSheetPage(cairo_t* cr, const SheetContent& c, PageSize page) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double left = kMargin, right = page.width - kMargin;
  const double width = right - left;

  // The heading: the scenario, and when and by what the sheet was made.
  SetColour(cr, kInk);
  Font(cr, kTitleSize, true);
  double y = kMargin + kTitleSize;
  // Kept to 62 % of the width, so that a long title wraps before it reaches the words at the
  // right.
  const std::vector<std::string> title = Wrap(cr, text::Printable(c.title), width * 0.62);
  for (const std::string& line : title) {
    Text(cr, left, y, line);
    y += kTitleSize * 1.2;
  }
  Font(cr, kTextSize);
  SetColour(cr, kGrey);
  TextRight(cr, right, kMargin + 6.0, "Scenario sheet");
  TextRight(cr, right, kMargin + 6.0 + kLine, c.date);
  // The plan starts below whichever side of the heading reaches lower. A title of one line ends at
  // 69, the right side at 61, so with 2 points of space the frame starts at 71.
  y = std::max(y, kMargin + 6.0 + 2.0 * kLine) + 2.0;

  // The plan, to a round scale, in the upper part of the page.
  const double planTop = y;
  const double planBottom = planTop + page.height * 0.43;
  const double planHeight = planBottom - planTop;
  cairo_set_line_width(cr, 0.6);
  SetColour(cr, kGrey);
  cairo_rectangle(cr, left, planTop, width, planHeight);
  cairo_stroke(cr);
  const WorldRect world = PlanBounds(c);
  const double pad = 24.0;  // room for the labels, the arrow and the scale bar inside the frame
  const double metresWide = (world.right - world.left) / c.unitsPerMetre;
  const double metresHigh = (world.bottom - world.top) / c.unitsPerMetre;
  // Width and height each ask for a scale. The larger denominator is the smaller drawing, so the
  // plan fits both ways.
  const double denominator =
      std::max(RoundScale(metresWide, width - 2.0 * pad - 30.0), RoundScale(metresHigh, planHeight - 2.0 * pad - 14.0));
  const double pointsPerMetre = kPointsPerMetreOfPaper / denominator;
  PlanMap map;
  map.world = world;
  map.scale = pointsPerMetre / c.unitsPerMetre;
  // Centres the plan across the whole frame, and below that in the height left after the padding
  // and the 14 points kept for the scale bar.
  map.x0 = left + (width - metresWide * pointsPerMetre) / 2.0;
  map.y0 = planTop + pad + (planHeight - 2.0 * pad - 14.0 - metresHigh * pointsPerMetre) / 2.0;
  const double step = GridStep(pointsPerMetre, 28.0);
  DrawGrid(cr, map, left, planTop, right, planBottom, c.unitsPerMetre, step);
  // Keeps labels and marks near the edge from running out of the frame. The clip ends before the
  // arrow and the scale bar, which are placed by the frame and not by the world.
  cairo_save(cr);
  cairo_rectangle(cr, left, planTop, width, planHeight);
  cairo_clip(cr);
  DrawFloor(cr, map, c.outline);
  if (c.hasMap) {
    DrawDistanceMap(cr, map, c.map);
    // The image lies over the inner half of the walls' strokes, so they are drawn once more on
    // top.
    DrawWalls(cr, map, c.outline);
  }
  // From here the order decides what stays visible: people lie over the group circles, exits over
  // the people, and the most remote point over everything.
  if (c.squareScattered > 0) DrawSquare(cr, map, c.squareScattered);
  DrawGroups(cr, map, c);
  DrawPeople(cr, map, c);
  DrawExits(cr, map, c);
  if (c.hasRemote) DrawRemote(cr, map, c.remote, c.remoteMetres);
  cairo_restore(cr);
  DrawNorthArrow(cr, right - 16.0, planTop + 8.0);
  DrawScaleBar(cr, left + 10.0, planBottom - 16.0, pointsPerMetre, step, denominator);
  y = planBottom + 12.0;
  DrawLegend(cr, left, y);
  y += 16.0;
  if (c.hasMap) {
    DrawMapLegend(cr, left + 12.0, y, c.map);
    y += 16.0;
  }
  y += 8.0;

  // The facts: the scenario and its exits on the left, the walks and the checks on the right, the
  // files at the foot of the page.
  const double gap = 18.0;
  const double column = (width - gap) / 2.0;
  // The height that DrawRows will need for the files: kLine + 2 for the heading and 4 below the
  // rows, plus the wrapped lines. A change to DrawRows' spacing must be made here too.
  double filesHeight = kLine + 6.0;
  // The files' values are drawn in this font with the same label width of 82, so their lines must
  // be counted with both; otherwise the block would not end where the margin starts.
  Font(cr, kTextSize, false, true);
  for (const SheetRow& row : c.files) {
    filesHeight += kLine * static_cast<double>(Wrap(cr, text::Printable(row.value), width - 82.0).size());
  }
  const double filesTop = page.height - kMargin - filesHeight;
  double leftY = DrawRows(cr, left, y, column, "Scenario", c.counts, 82.0);
  DrawRows(cr, left, leftY + 4.0, column, "Exits", c.exitRows, 82.0);
  // Without walk rows the checks move up to the top of the right column.
  double rightY = y;
  if (!c.walkRows.empty()) rightY = DrawRows(cr, left + column + gap, rightY, column, "Walks", c.walkRows, 70.0) + 4.0;
  DrawChecks(cr, left + column + gap, rightY, column, filesTop - 4.0, c.checks);
  DrawRows(cr, left, filesTop, width, "Files", c.files, 82.0, true);

  Font(cr, kSmallSize);
  SetColour(cr, kGrey);
  Text(cr, left, page.height - kMargin / 2.0, text::Printable(c.footer));
  cairo_restore(cr);
}

namespace {

// A histogram of `values` in a box: bars of equal ranges from the smallest to the largest value.
void DrawHistogram(cairo_t* cr, double x, double y, double width, double height, const std::vector<float>& values,
                   const std::string& unit, const std::string& heading) {
  SetColour(cr, kInk);
  Font(cr, kHeadingSize, true);
  Text(cr, x, y, heading);
  y += 6.0;
  const Distribution d = DistributionOf(values);
  cairo_set_line_width(cr, 0.5);
  SetColour(cr, kGrey);
  cairo_rectangle(cr, x, y, width, height);
  cairo_stroke(cr);
  // Without figures there is no smallest or largest value to draw between, so the empty box says
  // so.
  if (d.count == 0) {
    Font(cr, kTextSize);
    Text(cr, x + 6.0, y + height / 2.0, "No variant has this figure.");
    return;
  }
  constexpr int kBins = 20;
  std::vector<int64_t> bins(kBins, 0);
  const double span = d.largest - d.smallest;
  for (float v : values) {
    // A value that is not finite has no bar, and turning it into an integer would be undefined.
    if (!std::isfinite(v)) continue;
    // From 10 to 30, a value of 25 falls into bar 15. The largest value would give 20, one past
    // the end, and is put into the last bar. When all values are equal the span is 0 and they
    // share the first bar.
    const int bin = span > 0.0 ? std::min(kBins - 1, static_cast<int>((v - d.smallest) / span * kBins)) : 0;
    ++bins[static_cast<std::size_t>(bin)];
  }
  const int64_t tallest = *std::max_element(bins.begin(), bins.end());
  const double barWidth = (width - 12.0) / kBins;
  for (int i = 0; i < kBins; ++i) {
    // Heights are relative to the fullest bar, which takes the box's height less 22 points. Of
    // these, 14 lie below the bars for the range's labels.
    const double h =
        tallest > 0 ? (height - 22.0) * static_cast<double>(bins[static_cast<std::size_t>(i)]) / tallest : 0.0;
    // Half a point is left free on both sides, which puts a gap of one point between neighbouring
    // bars.
    cairo_rectangle(cr, x + 6.0 + i * barWidth + 0.5, y + height - 14.0 - h, barWidth - 1.0, h);
  }
  SetColour(cr, {0.20, 0.62, 0.60});
  cairo_fill(cr);
  SetColour(cr, kInk);
  Font(cr, kSmallSize);
  auto number = [](double v) { return text::MessageNumber(std::round(v * 10.0) / 10.0); };
  Text(cr, x + 6.0, y + height - 4.0, number(d.smallest) + " " + unit);
  TextRight(cr, x + width - 6.0, y + height - 4.0, number(d.largest) + " " + unit);
  TextRight(cr, x + width - 6.0, y + 10.0, "most: " + std::to_string(tallest) + " variants in one bar");
}

}  // namespace

// Everything is stacked by y from the top, with the footer fixed in the bottom margin. The two
// histograms and the two tables draw on the same lists of figures.
void DrawSummaryPage(cairo_t* cr, const SummaryContent& c, PageSize page) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double left = kMargin, right = page.width - kMargin, width = right - left;
  SetColour(cr, kInk);
  Font(cr, kTitleSize, true);
  double y = kMargin + kTitleSize;
  for (const std::string& line : Wrap(cr, text::Printable(c.title), width * 0.62)) {
    Text(cr, left, y, line);
    y += kTitleSize * 1.2;
  }
  Font(cr, kTextSize);
  SetColour(cr, kGrey);
  TextRight(cr, right, kMargin + 6.0, "Sweep summary");
  TextRight(cr, right, kMargin + 6.0 + kLine, c.date);
  y += 8.0;
  const std::vector<SheetRow> facts = {
      {"Study", c.study},
      {"  SHA-256", c.studySha256},
      {"Variants", std::to_string(c.variants) + ": " + std::to_string(c.written) + " written, " +
                       std::to_string(c.refused) + " refused by their checks, " + std::to_string(c.failed) + " failed"},
  };
  y = DrawRows(cr, left, y, width, "The sweep", facts, 82.0);
  const double boxHeight = 150.0;
  DrawHistogram(cr, left, y + 8.0, width, boxHeight, c.farthestWalks, "m", "Farthest walk of each variant");
  // The box starts 14 points below y (8 here, 6 in DrawHistogram) and so ends at y + 164. Moving
  // on by 180 puts the next heading 24 points below it.
  y += boxHeight + 30.0;
  DrawHistogram(cr, left, y + 8.0, width, boxHeight, c.estimates, "s", "Estimate of each variant");
  y += boxHeight + 30.0;
  // Builds the same six rows for both tables; only the unit differs. The count has no unit, the
  // other figures keep one decimal.
  auto rows = [](const Distribution& d, const char* unit) {
    auto n = [unit](double v) { return text::MessageNumber(std::round(v * 10.0) / 10.0) + " " + unit; };
    return std::vector<SheetRow>{{"Variants", std::to_string(d.count)},
                                 {"Smallest", n(d.smallest)},
                                 {"Median", n(d.median)},
                                 {"95 % within", n(d.p95)},
                                 {"Largest", n(d.largest)},
                                 {"Mean", n(d.mean)}};
  };
  const double column = (width - 18.0) / 2.0;
  DrawRows(cr, left, y, column, "Farthest walk", rows(DistributionOf(c.farthestWalks), "m"), 70.0);
  DrawRows(cr, left + column + 18.0, y, column, "Estimate", rows(DistributionOf(c.estimates), "s"), 70.0);
  Font(cr, kSmallSize);
  SetColour(cr, kGrey);
  Text(cr, left, page.height - kMargin / 2.0,
       text::Printable(c.program + ", " + c.date +
                       " UTC. The manifest (manifest.csv, manifest.json) lists every variant."));
  cairo_restore(cr);
}

}  // namespace egressa::sheet
