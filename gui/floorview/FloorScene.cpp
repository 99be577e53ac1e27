/*
 * Draws the floor, the walks over it and the placements with OpenGL's fixed functions, and works
 * out the grid spacing and the corner for the scale bar. The Compile functions put large geometry
 * into display lists beforehand; DrawFloorScene calls those lists and draws the rest directly.
 * Depth testing is off, so what is drawn later covers what came earlier, and the order of calls is
 * the order of layers. Helpers work either in world units through Vertex or in client pixels after
 * PixelSpace, and share GL's current colour, line width and point size. Drawing, compiling and
 * reading back need a current GL context.
 */
#include "floorview/FloorScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include <GL/gl.h>

namespace egressa {

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far a door's jambs reach to either side of it, in pixels.
constexpr double kJambPixels = 4.0;

// World point (x, z) in drawing space: z runs downward on the screen, GL's y upward.
void Vertex(double x, double z) { glVertex3d(x, -z, 0.0); }

void Colour(const SceneColour& c) { glColor3f(c.r, c.g, c.b); }

// Drawing in client pixels from here on: x to the right, y downward.
void PixelSpace(const ViewTransform& view) {
  // Height is passed as the bottom and 0 as the top, which turns y downward. Both matrices are
  // replaced, not pushed, so world drawing afterwards needs its projection set again, as
  // DrawFloorScene does after the room names.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, view.Width(), view.Height(), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Whether the segment from (ax, ay) to (bx, by) has a point inside the rectangle (Liang-Barsky clipping).
bool SegmentEntersRect(double ax, double ay, double bx, double by, const ScenePixelRect& r) {
  // t0 to t1 is the share of the segment still inside after each border. From (-10, 5) to (10, 5)
  // against a box from (0, 0) to (4, 10), the left border raises t0 to 0.5 and the right lowers t1
  // to 0.7, so the segment enters. Touching a border counts as entering.
  double t0 = 0.0, t1 = 1.0;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.left, r.left + r.width - ax, ay - r.top, r.top + r.height - ay};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this border: it is either wholly outside, or the border sets no
    // limit and the division by zero is skipped.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment crosses this border inward, so it can only raise the start; a
    // positive one crosses outward and lowers the end.
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

// The radius is in world units, so the ring scales with the zoom. GL_LINE_LOOP joins the last
// point to the first.
void Circle(WorldPosition centre, double radius) {
  constexpr int kSegments = 48;
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kSegments; ++i) {
    const double a = 2.0 * kPi * i / kSegments;
    Vertex(centre.x + radius * std::cos(a), centre.z + radius * std::sin(a));
  }
  glEnd();
}

// The people of a ring at -180, -144, ... degrees, as the script places them.
void People(WorldPosition centre, double radius, int count) {
  // Ten people stand 36 degrees apart. A count of 0 skips the loop, and with it the division by
  // count. The size and colour of the points are the caller's.
  glBegin(GL_POINTS);
  for (int i = 0; i < count; ++i) {
    const double a = (-180.0 + 360.0 * i / count) / 180.0 * kPi;
    Vertex(centre.x + radius * std::cos(a), centre.z + radius * std::sin(a));
  }
  glEnd();
}

// An exit as the door it is: the opening between its two ends (a thick line with its ends marked) and, at each
// end, a short jamb across it, `jamb` world units to either side.
void ExitDoorShape(const ExitDoor& exit, double jamb) {
  // The line and its end points take the line width and point size the caller has set.
  const ExitEnds ends = ExitEndsOf(exit);
  const double ux = static_cast<double>(ends.a.x) - ends.b.x, uz = static_cast<double>(ends.a.z) - ends.b.z;
  const double length = std::hypot(ux, uz);
  glBegin(GL_LINES);
  Vertex(ends.b.x, ends.b.z);
  Vertex(ends.a.x, ends.a.z);
  glEnd();
  glBegin(GL_POINTS);
  Vertex(ends.b.x, ends.b.z);
  Vertex(ends.a.x, ends.a.z);
  glEnd();
  // A door of no length has no direction to turn the jambs by, and the next step would divide by
  // zero.
  if (length <= 0.0 || jamb <= 0.0) return;
  // The door's direction turned by a right angle and scaled to the jamb: a door along x gets jambs
  // along z.
  const double nx = -uz / length * jamb, nz = ux / length * jamb;
  // This width stays set on return, so a caller drawing several doors with a thicker line must set
  // its width again before each one.
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  for (const WorldPosition& end : {ends.a, ends.b}) {
    Vertex(end.x - nx, end.z - nz);
    Vertex(end.x + nx, end.z + nz);
  }
  glEnd();
}

// The pattern draws four pixels and leaves four out. Stippling is GL state that outlasts the call,
// so each Dashed(true) needs its Dashed(false).
void Dashed(bool on) {
  if (on) {
    glLineStipple(1, 0x0F0F);
    glEnable(GL_LINE_STIPPLE);
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
}

// Draws the scatter area first, then rings, people and exits, so that exits lie on top where they
// overlap. The `pixelsPerUnit` serves to keep the jambs the same size on the screen at any zoom.
void DrawPicture(const ScenePicture& picture, double pixelsPerUnit) {
  const SceneColours& c = kSceneColours;
  if (picture.hasScatter) {
    Colour(c.scatter);
    glLineWidth(1.0f);
    Dashed(true);
    glBegin(GL_LINE_LOOP);
    Vertex(picture.scatter.left, picture.scatter.top);
    Vertex(picture.scatter.right, picture.scatter.top);
    Vertex(picture.scatter.right, picture.scatter.bottom);
    Vertex(picture.scatter.left, picture.scatter.bottom);
    glEnd();
    Dashed(false);
  }

  glLineWidth(1.0f);
  // Groups are filled from the front: the first groupsWithPeople of them hold people, the others
  // are drawn as empty rings.
  for (std::size_t i = 0; i < picture.groups.size(); ++i) {
    const bool withPeople = static_cast<int>(i) < picture.groupsWithPeople;
    Colour(withPeople ? c.groupWithPeople : c.emptyGroup);
    Circle(picture.groups[i], picture.ringRadius);
  }
  glPointSize(5.0f);
  Colour(c.people);
  // Bounded by both counts, so a groupsWithPeople larger than the list does not read past its end.
  for (int i = 0; i < picture.groupsWithPeople && i < static_cast<int>(picture.groups.size()); ++i) {
    People(picture.groups[i], picture.ringRadius, picture.peoplePerGroup);
  }
  // The people no group takes, each where it will stand.
  glBegin(GL_POINTS);
  // Uses the point size and colour set for the people in the rings, so both kinds look alike.
  for (const WorldPosition& person : picture.scattered) Vertex(person.x, person.z);
  glEnd();

  glPointSize(8.0f);
  // With showExits off the condition fails at once and no exit is drawn. Being a default is asked
  // before the index, so a default exit keeps its own colour in either place.
  for (std::size_t i = 0; picture.showExits && i < picture.exits.size(); ++i) {
    const SceneExit& exit = picture.exits[i];
    Colour(exit.isDefault ? c.defaultExit : i == 0 ? c.firstExit : c.secondExit);
    Dashed(exit.isDefault);
    // Set for each exit because ExitDoorShape leaves a thinner line behind.
    glLineWidth(4.0f);
    ExitDoorShape(exit.at, kJambPixels / pixelsPerUnit);
    Dashed(false);
  }
  glLineWidth(1.0f);
  glPointSize(1.0f);
}

// Diagonal lines, one in eight pixels: the hatching of cells where no exit is reached.
const GLubyte* Hatching() {
  // Made on the first call and kept, so the pointer stays valid. GL reads the pattern as 32 rows
  // of 4 bytes, the leftmost pixel in the highest bit: x = 10 is bit 0x20 of the row's second
  // byte.
  static GLubyte pattern[128];
  static bool made = false;
  if (!made) {
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The pattern repeats every 32 pixels, a multiple of 8, so the diagonals run on without a
        // break from one tile to the next.
        if ((x + y) % 8 == 0) pattern[y * 4 + x / 8] |= static_cast<GLubyte>(0x80u >> (x % 8));
      }
    }
    made = true;
  }
  return pattern;
}

// The walking limit's contour, the selected group's walk and the marks of the checks.
void DrawWalkLines(const FloorScene& scene) {
  // Needs scene.walks to be set; DrawFloorScene checks it. The contour is drawn here, below the
  // floor's outline, while the path and the marks wait for DrawWalkMarks.
  const SceneWalks& walks = *scene.walks;
  const SceneColours& c = kSceneColours;
  if (!walks.contour.empty()) {
    Colour(c.limit);
    glLineWidth(2.0f);
    // GL_LINES takes the points two by two, which fits the contour: separate segments, not one
    // running line.
    glBegin(GL_LINES);
    for (const WorldPosition& p : walks.contour) Vertex(p.x, p.z);
    glEnd();
  }
  glLineWidth(1.0f);
}

// Called after the placements so that the path and the marks lie over them. Like DrawWalkLines, it
// relies on the caller's check of scene.walks.
void DrawWalkMarks(const FloorScene& scene) {
  const SceneWalks& walks = *scene.walks;
  const SceneColours& c = kSceneColours;
  if (walks.path.size() >= 2) {
    Colour(c.path);
    glLineWidth(2.0f);
    glBegin(GL_LINE_STRIP);
    for (const WorldPosition& p : walks.path) Vertex(p.x, p.z);
    glEnd();
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    // Starts at 1: the path's first point gets no dot, its bends and its end do.
    for (std::size_t i = 1; i < walks.path.size(); ++i) Vertex(walks.path[i].x, walks.path[i].z);
    glEnd();
  }
  if (!walks.marked.empty()) {
    // Five pixels expressed in world units, so the box stays ten pixels wide at any zoom.
    const double half = 5.0 / scene.view.PixelsPerUnit();
    Colour(c.marked);
    glLineWidth(2.0f);
    for (const WorldPosition& p : walks.marked) {
      glBegin(GL_LINE_LOOP);
      Vertex(p.x - half, p.z - half);
      Vertex(p.x + half, p.z - half);
      Vertex(p.x + half, p.z + half);
      Vertex(p.x - half, p.z + half);
      glEnd();
    }
  }
  glLineWidth(1.0f);
  glPointSize(1.0f);
}

// The grid's lines across what is in sight, dim under everything placed.
void DrawGrid(const FloorScene& scene) {
  const double g = scene.gridSpacing;
  // Written as a negation so that NaN is refused along with zero and negative spacings.
  if (!(g > 0) || !std::isfinite(g)) return;
  const WorldRect seen = scene.view.Visible();
  // Counts in whole spacings from the origin. With a spacing of 10 and a view from -25 to 32, the
  // count runs from -2 to 3 and the lines stand at -20 to 30. Multiplying each time, instead of
  // adding up, keeps rounding errors from growing across the view.
  const double firstX = std::ceil(seen.left / g), lastX = std::floor(seen.right / g);
  const double firstZ = std::ceil(seen.top / g), lastZ = std::floor(seen.bottom / g);
  // The spacing keeps lines kGridPixels apart; the bound only guards against a view of no size.
  constexpr double kMostLines = 2000;
  // The negated tests also turn away NaN, with which the comparison fails.
  if (!(lastX - firstX < kMostLines) || !(lastZ - firstZ < kMostLines)) return;
  glColor3f(0.32f, 0.34f, 0.4f);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  for (double i = firstX; i <= lastX; ++i) {
    Vertex(i * g, seen.top);
    Vertex(i * g, seen.bottom);
  }
  for (double i = firstZ; i <= lastZ; ++i) {
    Vertex(seen.left, i * g);
    Vertex(seen.right, i * g);
  }
  glEnd();
}

// Shows where a placement would go: the box for a snap first, then the ring or the door itself.
void DrawPreview(const ScenePreview& preview, const ScenePicture* picture, double pixelsPerUnit) {
  if (preview.kind == ScenePreview::Kind::kNone) return;
  if (preview.snapped) {
    // The point it snaps to, boxed.
    const double half = 4.0 / pixelsPerUnit;
    Colour(kSceneColours.preview);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    Vertex(preview.at.x - half, preview.at.z - half);
    Vertex(preview.at.x + half, preview.at.z - half);
    Vertex(preview.at.x + half, preview.at.z + half);
    Vertex(preview.at.x - half, preview.at.z + half);
    glEnd();
  }
  // Without a picture the standard radius and number of people stand in, so a preview can be drawn
  // before there is one.
  const double radius = picture != nullptr ? picture->ringRadius : kGroupRadius;
  Colour(kSceneColours.preview);
  glLineWidth(1.0f);
  if (preview.kind == ScenePreview::Kind::kGroup) {
    Circle(preview.at, radius);
    glPointSize(3.0f);
    People(preview.at, radius, picture != nullptr ? picture->peoplePerGroup : kPeoplePerGroup);
  } else {
    // The point size is for the door's ends; the width is for the opening, drawn thinner here than
    // an exit already placed.
    glLineWidth(2.0f);
    glPointSize(5.0f);
    ExitDoorShape(ExitDoor(preview.at, preview.exitWidth, preview.exitDirection), kJambPixels / pixelsPerUnit);
  }
  glLineWidth(1.0f);
  glPointSize(1.0f);
}

// Seven-segment digits for the scale bar's label, in pixels (y downward), 5 wide and 9 high, and the unit's 'm'
// (7 wide, the lower half).
void Digit(char c, double x, double y) {
  // Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left), g (middle).
  static const unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  if (c == '.') {
    glBegin(GL_POINTS);
    glVertex2d(x + 1.0, y + 9.0);
    glEnd();
    return;
  }
  if (c == 'm') {
    glBegin(GL_LINES);
    const double ends[4][4] = {{0, 4.5, 7, 4.5}, {0, 4.5, 0, 9}, {3.5, 4.5, 3.5, 9}, {7, 4.5, 7, 9}};
    for (const auto& e : ends) {
      glVertex2d(x + e[0], y + e[1]);
      glVertex2d(x + e[2], y + e[3]);
    }
    glEnd();
    return;
  }
  // Any other character, such as the sign or exponent %g may write, draws nothing, though
  // DrawScaleBar still moves on by its width.
  if (c < '0' || c > '9') return;
  const unsigned char s = kSegments[c - '0'];
  const double w = 5.0, h = 4.5;
  // Row i is the line lit by bit i of the character's entry in kSegments, so the order of these
  // rows must match the order of the bits.
  const double ends[7][4] = {{0, 0, w, 0},     {w, 0, w, h}, {w, h, w, 2 * h}, {0, 2 * h, w, 2 * h},
                             {0, h, 0, 2 * h}, {0, 0, 0, h}, {0, h, w, h}};
  glBegin(GL_LINES);
  for (int i = 0; i < 7; ++i) {
    if ((s & (1u << i)) == 0) continue;
    glVertex2d(x + ends[i][0], y + ends[i][1]);
    glVertex2d(x + ends[i][2], y + ends[i][3]);
  }
  glEnd();
}

// The selected placement, ringed (a group) or boxed (an exit) a few pixels outside what is drawn of it.
void DrawSelection(const FloorScene& scene) {
  if (scene.picture == nullptr) return;
  const ScenePicture& picture = *scene.picture;
  // Four pixels in world units, the gap between the drawn placement and its mark.
  const double pad = 4.0 / scene.view.PixelsPerUnit();
  Colour(kSceneColours.selection);
  glLineWidth(3.0f);
  // An index of -1, or one beyond the list, selects nothing; the same holds for the exits below.
  if (scene.selectedGroup >= 0 && scene.selectedGroup < static_cast<int>(picture.groups.size())) {
    const WorldPosition& g = picture.groups[scene.selectedGroup];
    Circle(g, picture.ringRadius + pad);
    glPointSize(7.0f);
    glBegin(GL_POINTS);
    Vertex(g.x, g.z);
    glEnd();
  }
  // A default exit gets no box even when its index is the selected one.
  if (scene.selectedExit >= 0 && scene.selectedExit < static_cast<int>(picture.exits.size()) &&
      !picture.exits[scene.selectedExit].isDefault) {
    // A box a few pixels around the door, turned with it.
    const ExitEnds ends = ExitEndsOf(picture.exits[scene.selectedExit].at);
    double ux = static_cast<double>(ends.a.x) - ends.b.x, uz = static_cast<double>(ends.a.z) - ends.b.z;
    const double length = std::hypot(ux, uz);
    // (ux, uz) becomes a unit vector along the door. A door of no length is treated as lying along
    // x, so it still gets a box.
    if (length > 0.0) {
      ux /= length;
      uz /= length;
    } else {
      ux = 1.0;
      uz = 0.0;
    }
    // Across the door the box must clear the jambs as well: 4 pixels for them and 4 of padding
    // make 8 on either side.
    const double across = pad + kJambPixels / scene.view.PixelsPerUnit();
    glBegin(GL_LINE_LOOP);
    // The corners go round the door in turn; another order would make the loop cross itself. For a
    // door along x, `along` moves a corner in x and `side` in z.
    for (const auto& [end, along, side] : {std::tuple{ends.b, -1.0, -1.0}, std::tuple{ends.a, 1.0, -1.0},
                                           std::tuple{ends.a, 1.0, 1.0}, std::tuple{ends.b, -1.0, 1.0}}) {
      Vertex(end.x + along * pad * ux - side * across * uz, end.z + along * pad * uz + side * across * ux);
    }
    glEnd();
  }
  glLineWidth(1.0f);
  glPointSize(1.0f);
}

// A cross of two lines with a gap at its centre, in pixels.
void DrawCrosshair(const ViewTransform& view, WorldPosition at) {
  // Expects pixel space to be set; the world point is converted here, so the cross keeps its size
  // at any zoom.
  const PixelXY p = view.ToPixel(at);
  // The half pixel puts the one-pixel lines on pixel centres, so that they do not fall between two
  // rows or columns.
  const double x = std::floor(p.x) + 0.5, y = std::floor(p.y) + 0.5;
  Colour(kSceneColours.selection);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  // Each arm runs from 3 to 12 pixels away from the centre, which leaves the point itself in view.
  for (const double sign : {-1.0, 1.0}) {
    glVertex2d(x + sign * 3.0, y);
    glVertex2d(x + sign * 12.0, y);
    glVertex2d(x, y + sign * 3.0);
    glVertex2d(x, y + sign * 12.0);
  }
  glEnd();
}

// The line is 2 pixels wide and stands 1 pixel in from the edge, so its full width falls within
// the view.
void DrawFocusFrame(const ViewTransform& view) {
  Colour(kSceneColours.focus);
  glLineWidth(2.0f);
  glBegin(GL_LINE_LOOP);
  glVertex2d(1.0, 1.0);
  glVertex2d(view.Width() - 1.0, 1.0);
  glVertex2d(view.Width() - 1.0, view.Height() - 1.0);
  glVertex2d(1.0, view.Height() - 1.0);
  glEnd();
  glLineWidth(1.0f);
}

// Guards the divisions in DrawScaleBar: zero, negative, infinite and NaN scales give way to the
// standard one.
double UsableUnits(double unitsPerMetre) {
  return std::isfinite(unitsPerMetre) && unitsPerMetre > 0.0 ? unitsPerMetre : kWorldUnitsPerMetre;
}

// The longest the scale bar may be, in pixels.
double ScaleBarRoom(const ViewTransform& view) { return std::min(120.0, 0.4 * view.Width()); }

void DrawScaleBar(const ViewTransform& view, SceneCorner corner, double unitsPerMetre) {
  const double perUnit = view.PixelsPerUnit();
  // Pixels of room divided by pixels per metre: with 120 pixels of room and 50 pixels to the
  // metre, the bar may stand for at most 2.4 m.
  const double metres = ScaleBarUnits(ScaleBarRoom(view) / (perUnit * unitsPerMetre));
  if (metres <= 0.0) return;
  const double length = metres * unitsPerMetre * perUnit;
  const ScenePixelRect box = ScaleBarBox(view, corner);
  const bool right = corner == SceneCorner::kBottomRight || corner == SceneCorner::kTopRight;
  // In a right-hand corner the bar is placed from its right end, 10 pixels inside the box, so a
  // shorter bar still sits against that side.
  const double x0 = right ? std::floor(box.left + box.width - 10.0 - length) + 0.5 : box.left + 10.5;
  const double y0 = std::floor(box.top + box.height - 10.0) + 0.5;
  Colour(kSceneColours.preview);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  glVertex2d(x0, y0);
  glVertex2d(x0 + length, y0);
  glVertex2d(x0, y0 - 4.0);
  glVertex2d(x0, y0);
  glVertex2d(x0 + length, y0 - 4.0);
  glVertex2d(x0 + length, y0);
  glEnd();
  char label[32];
  // %g drops trailing zeros, so 5 is written "5m" and one half "0.5m".
  std::snprintf(label, sizeof label, "%gm", metres);
  double x = x0 + 3.0;
  for (const char* p = label; *p != '\0'; ++p) {
    if (*p == 'm') x += 2.0;  // a gap before the unit
    Digit(*p, x, y0 - 16.0);
    // A digit is 5 pixels wide and takes 8 with its gap; the point needs half of that.
    x += *p == '.' ? 4.0 : 8.0;
  }
}

}  // namespace

// Sets state that DrawFloorScene relies on and does not set itself. The clear colour must stay
// black: the exclusive-or fill of the outline yields its true colour only over zero bits.
void InitFloorGL() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// A window shrunk to no height is given a viewport one pixel high.
void SetFloorViewport(int width, int height) { glViewport(0, 0, width, height == 0 ? 1 : height); }

// Blends in two halves, near to middle and middle to far: a share of 0.75 lies halfway between the
// middle and the far colour. NaN is replaced before the clamp, which would let it through.
SceneColour WalkColour(double share) {
  const SceneColours& c = kSceneColours;
  share = std::isnan(share) ? 1.0 : std::clamp(share, 0.0, 1.0);
  const SceneColour& from = share < 0.5 ? c.walkNear : c.walkMiddle;
  const SceneColour& to = share < 0.5 ? c.walkMiddle : c.walkFar;
  const float t = static_cast<float>(share < 0.5 ? share * 2.0 : share * 2.0 - 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

// The previous list is deleted even when 0 is returned, so the caller must replace its old name
// with the result in every case. The list uses Vertex and so needs no rotation when called, unlike
// the outline and fill lists.
FloorListName CompileWalkMap(const analysis::DistanceMap& map, double top, FloorListName previous) {
  if (previous != 0 && glIsList(previous)) glDeleteLists(previous, 1);
  // Besides an empty map this refuses a top of zero or NaN, which the share of each walk is
  // divided by.
  if (map.walk.empty() || !(top > 0.0)) return 0;
  const FloorListName list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  glBegin(GL_QUADS);
  for (int r = 0; r < map.rows; ++r) {
    for (int col = 0; col < map.columns; ++col) {
      const double walk = map.At(col, r);
      // Cells without a finite walk are left out here; those that reach no exit get their hatching
      // in the second pass.
      if (!std::isfinite(walk)) continue;
      Colour(WalkColour(walk / top));
      const double x = map.origin.x + col * map.cell, z = map.origin.z + r * map.cell;
      Vertex(x, z);
      Vertex(x + map.cell, z);
      Vertex(x + map.cell, z + map.cell);
      Vertex(x, z + map.cell);
    }
  }
  glEnd();
  // Where the floor reaches no exit: hatched.
  glPolygonStipple(Hatching());
  // Stippling cannot be switched between glBegin and glEnd, hence the second pass over the cells.
  // The pattern is fixed to window pixels, so the hatching keeps its density at any zoom.
  glEnable(GL_POLYGON_STIPPLE);
  Colour(kSceneColours.noWayOut);
  glBegin(GL_QUADS);
  for (int r = 0; r < map.rows; ++r) {
    for (int col = 0; col < map.columns; ++col) {
      if (map.At(col, r) != analysis::kUnreachable) continue;
      const double x = map.origin.x + col * map.cell, z = map.origin.z + r * map.cell;
      Vertex(x, z);
      Vertex(x + map.cell, z);
      Vertex(x + map.cell, z + map.cell);
      Vertex(x, z + map.cell);
    }
  }
  glEnd();
  glDisable(GL_POLYGON_STIPPLE);
  glEndList();
  return list;
}

// Keeps the file's x, y and z as they are. DrawFloorScene calls the list under a quarter turn
// about x, which takes (x, y, z) to (x, -z, y), the same place on the screen that Vertex gives.
FloorListName CompileFloorOutline(const std::vector<FloorEdge>& outline, FloorListName previous) {
  if (previous != 0 && glIsList(previous)) glDeleteLists(previous, 1);
  if (outline.empty()) return 0;
  const FloorListName list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (const FloorEdge& e : outline) {
    glVertex3f(e.a.x, e.a.y, e.a.z);
    glVertex3f(e.b.x, e.b.y, e.b.z);
  }
  glEnd();
  glEndList();
  return list;
}

// Makes one triangle from a common point to each edge, without cutting the shape into proper
// triangles. They overlap and spill outside, so the list gives the right picture only under the
// exclusive-or that DrawFloorScene sets. In a closed outline a point inside is covered an odd
// number of times; a point in a hole is covered an even number of times and stays black. The edges
// may come in any order and direction.
FloorListName CompileOutlineFill(const std::vector<FloorEdge>& outline, FloorListName previous) {
  if (previous != 0 && glIsList(previous)) glDeleteLists(previous, 1);
  if (outline.empty()) return 0;
  const FloorListName list = glGenLists(1);
  if (list == 0) return 0;
  const FloorVertex& from = outline.front().a;
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (const FloorEdge& e : outline) {
    glVertex3f(from.x, 0.0f, from.z);
    glVertex3f(e.a.x, 0.0f, e.a.z);
    glVertex3f(e.b.x, 0.0f, e.b.z);
  }
  glEnd();
  glEndList();
  return list;
}

// The corners are x, z pairs, six numbers to a triangle. Floor, walls and obstacles are compiled
// in that order, so obstacles cover walls and walls cover the floor.
FloorListName CompileFloorFill(const FloorFill& fill, FloorListName previous) {
  if (previous != 0 && glIsList(previous)) glDeleteLists(previous, 1);
  if (fill.floor.empty() && fill.walls.empty() && fill.obstacles.empty()) return 0;
  const FloorListName list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  for (const auto& [corners, colour] :
       {std::pair<const std::vector<float>*, SceneColour>{&fill.floor, kSceneColours.floorFill},
        std::pair<const std::vector<float>*, SceneColour>{&fill.walls, kSceneColours.wallFill},
        std::pair<const std::vector<float>*, SceneColour>{&fill.obstacles, kSceneColours.obstacleFill}}) {
    if (corners->size() < 6) continue;
    glColor3f(colour.r, colour.g, colour.b);
    glBegin(GL_TRIANGLES);
    // An incomplete triangle at the end of the list is left out rather than read past.
    for (std::size_t t = 0; t + 6 <= corners->size(); t += 6) {
      for (std::size_t k = t; k < t + 6; k += 2) glVertex3f((*corners)[k], 0.0f, (*corners)[k + 1]);
    }
    glEnd();
  }
  glEndList();
  return list;
}

// Draws one whole frame from the lists and the scene, and leaves showing it to the caller: the
// buffers are not swapped here.
void DrawFloorScene(const FloorScene& scene) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The triangles of the outline's fill turn either way, so culling would drop some of them and
  // spoil the count of coverings.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  // World units in sight. Nothing is depth-tested, so the depth range only has to keep every floor height
  // (the outline's y) from being clipped, whatever the zoom.
  const WorldRect r = scene.view.Visible();
  constexpr double depth = 1.0e7;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top and bottom are negated to match Vertex, which draws z as -z: with z from 0 to 100 in
  // sight, GL's y runs from -100 up to 0.
  glOrtho(r.left, r.right, -r.bottom, -r.top, depth, -depth);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // The fill under everything else, then the walks.
  if (scene.fillList != 0 || scene.outlineFillList != 0) {
    // The fill lists hold plain x, y, z coordinates; the turn lays the floor's x-z plane into the
    // view.
    glPushMatrix();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    if (scene.outlineFillList != 0) {
      // Exclusive-or on the black picture: covered an odd number of times is inside the outline.
      const SceneColour& c = kSceneColours.floorFill;
      // Drawing this colour twice over the same pixel gives black again, so this fill must come
      // straight after the clear, before anything else has coloured the picture.
      glColor3f(c.r, c.g, c.b);
      glEnable(GL_COLOR_LOGIC_OP);
      glLogicOp(GL_XOR);
      glCallList(scene.outlineFillList);
      // Left on, the operation would mix everything drawn later with what lies beneath.
      glDisable(GL_COLOR_LOGIC_OP);
    }
    // Then the fill's own triangles: the floor's, or only the walls and obstacles beside the outline's floor.
    if (scene.fillList != 0) glCallList(scene.fillList);
    glPopMatrix();
  }
  if (scene.walks != nullptr) {
    // The map lies over the fill and beneath the outline, so the walls' lines stay visible. Its
    // list is already in drawing space and is called outside the turn.
    if (scene.walks->mapList != 0) glCallList(scene.walks->mapList);
    DrawWalkLines(scene);
  }

  // Floor outline: the file's x-z plane becomes the plane of the view, z downward.
  glPushMatrix();
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glColor3f(1.0f, 0.0f, 0.0f);
  glLineWidth(2.0f);
  if (scene.outlineList != 0) glCallList(scene.outlineList);
  glPopMatrix();
  glLineWidth(1.0f);

  if (scene.labels != nullptr && !scene.labels->empty()) {
    // Room names in pixels, over the floor and under the placements; only when the floor is drawn large enough
    // for them to be read where they stand (a plan of many rooms seen whole would be covered in words).
    PixelSpace(scene.view);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.85f, 0.9f, 0.85f, 1.0f);
    const WorldRect seen = scene.view.Visible();
    const double across = std::min(seen.right - seen.left, seen.bottom - seen.top);
    // With more than 12 names and over 2000 world units along the view's shorter side, no name is
    // drawn at all.
    const bool crowded = scene.labels->size() > 12 && across > 2000.0;
    for (const SceneLabel& label : *scene.labels) {
      if (crowded || label.texture == 0) continue;
      // Judged by the label's centre: once that leaves the view the whole name goes, even if part
      // of it would still show.
      if (label.at.x < seen.left || label.at.x > seen.right || label.at.z < seen.top || label.at.z > seen.bottom) {
        continue;
      }
      const PixelXY at = scene.view.ToPixel(label.at);
      // Whole pixels keep the texture from being drawn between pixels, which would blur the
      // letters.
      const double left = std::floor(at.x - label.width / 2.0), top = std::floor(at.y - label.height / 2.0);
      glBindTexture(GL_TEXTURE_2D, label.texture);
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, 0.0f);
      glVertex2d(left, top);
      glTexCoord2f(1.0f, 0.0f);
      glVertex2d(left + label.width, top);
      glTexCoord2f(1.0f, 1.0f);
      glVertex2d(left + label.width, top + label.height);
      glTexCoord2f(0.0f, 1.0f);
      glVertex2d(left, top + label.height);
      glEnd();
    }
    // Both must be off again, or the lines and points that follow would be textured and blended.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // Back to world units for what follows.
    glMatrixMode(GL_PROJECTION);
    // Repeats the projection set at the start of the frame; the two must agree, or the placements
    // would shift against the floor whenever there are labels.
    glLoadIdentity();
    glOrtho(seen.left, seen.right, -seen.bottom, -seen.top, 1.0e7, -1.0e7);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  DrawGrid(scene);
  if (scene.openings != nullptr) {
    // The plan's openings: where an exit may stand, thinner than any exit placed.
    Colour(kSceneColours.opening);
    glLineWidth(2.0f);
    glPointSize(4.0f);
    // The jambs come to 2.4 pixels, shorter than those of a placed exit.
    for (const ExitDoor& o : *scene.openings) ExitDoorShape(o, 0.6 * kJambPixels / scene.view.PixelsPerUnit());
    glLineWidth(1.0f);
    glPointSize(1.0f);
  }
  // From here on each layer covers the last: placements, the path and marks, the selection, and
  // the preview on top.
  if (scene.picture != nullptr) DrawPicture(*scene.picture, scene.view.PixelsPerUnit());
  if (scene.walks != nullptr) DrawWalkMarks(scene);
  DrawSelection(scene);
  DrawPreview(scene.preview, scene.picture, scene.view.PixelsPerUnit());

  // The rest is drawn in pixels, and nothing in world units follows, so the projection is not put
  // back.
  PixelSpace(scene.view);
  if (scene.hasCrosshair) DrawCrosshair(scene.view, scene.crosshair);
  DrawScaleBar(scene.view, scene.scaleBarCorner, UsableUnits(scene.unitsPerMetre));
  if (scene.focused) DrawFocusFrame(scene.view);
}

// Takes the finest of the three spacings whose lines stand at least kGridPixels apart. At 4 pixels
// to the metre the candidates are 4, 20 and 40 pixels. The result is in world units, or 0 for no
// grid when even 10 m is too close.
double GridSpacing(double pixelsPerUnit, double unitsPerMetre) {
  if (!(pixelsPerUnit > 0) || !(unitsPerMetre > 0) || !std::isfinite(pixelsPerUnit * unitsPerMetre)) return 0.0;
  for (double metres : {1.0, 5.0, 10.0}) {
    if (metres * unitsPerMetre * pixelsPerUnit >= kGridPixels) return metres * unitsPerMetre;
  }
  return 0.0;
}

// Used both to draw the bar and to choose its corner, so the place tested is the place drawn on.
// The 20 pixels are the 10 left free on either side of the bar. A view of 800 by 600 gives a box
// of 140 by 30, whose bottom right place starts at (660, 570).
ScenePixelRect ScaleBarBox(const ViewTransform& view, SceneCorner corner) {
  ScenePixelRect box;
  box.width = std::min(ScaleBarRoom(view) + 20.0, static_cast<double>(view.Width()));
  box.height = std::min(30.0, static_cast<double>(view.Height()));
  const bool right = corner == SceneCorner::kBottomRight || corner == SceneCorner::kTopRight;
  const bool bottom = corner == SceneCorner::kBottomLeft || corner == SceneCorner::kBottomRight;
  box.left = right ? view.Width() - box.width : 0.0;
  box.top = bottom ? view.Height() - box.height : 0.0;
  return box;
}

// Tries the corners in the order listed and takes the first that no edge enters; when all four are
// crossed it settles for the bottom left. Only edges are tested, so a corner lying wholly inside
// the floor counts as clear.
SceneCorner ClearCorner(const ViewTransform& view, const std::vector<FloorEdge>& outline) {
  for (SceneCorner corner :
       {SceneCorner::kBottomLeft, SceneCorner::kBottomRight, SceneCorner::kTopLeft, SceneCorner::kTopRight}) {
    const ScenePixelRect box = ScaleBarBox(view, corner);
    bool clear = true;
    for (const FloorEdge& e : outline) {
      const PixelXY a = view.ToPixel(WorldPosition{e.a.x, e.a.z}), b = view.ToPixel(WorldPosition{e.b.x, e.b.z});
      if (SegmentEntersRect(a.x, a.y, b.x, b.y, box)) {
        clear = false;
        break;
      }
    }
    if (clear) return corner;
  }
  return SceneCorner::kBottomLeft;
}

// Gives three bytes a pixel, red first, the top row first and no padding between rows; a size of
// zero or less gives an empty result.
std::vector<unsigned char> ReadBackBuffer(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> bottomUp(row * static_cast<std::size_t>(height));
  glFinish();
  // GL pads rows to 4 bytes by default: a row of 5 pixels would take 16 bytes instead of 15, and
  // the read would run past the buffer. This setting and the read buffer stay as set here.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<unsigned char> topDown(bottomUp.size());
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    // GL delivers the bottom row first, so the rows are copied in reverse: of three rows, the
    // first out is row 2.
    std::copy_n(&bottomUp[(static_cast<std::size_t>(height) - 1 - y) * row], row, &topDown[y * row]);
  }
  return topDown;
}

}  // namespace egressa
