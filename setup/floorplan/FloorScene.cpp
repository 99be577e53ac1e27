#include "floorplan/FloorScene.h"

#include <cmath>

#include <GL/gl.h>

namespace egressa {

void InitFloorGL() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void SetFloorViewport(int width, int height) {
  glViewport(0, 0, width, height == 0 ? 1 : height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Near 1, far -1: -1 to 1 fills the client area on both axes and depths from -1 to 1 survive clipping.
  glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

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

float ExitAngle(ViewPoint p) {
  // 57.295776 is the single-precision factor from radians to degrees.
  constexpr float kDegreesPerRadian = 57.295776f;
  if (p.y > 0.0f) return std::atan(p.x / p.y) * kDegreesPerRadian + 180.0f;
  if (p.y < 0.0f) return std::atan(p.x / p.y) * kDegreesPerRadian;
  return 0.0f;
}

void DrawFloorScene(const FloorScene& scene) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);

  // Floor outline: the file's x-z plane becomes the plane of the view.
  glPushMatrix();
  glColor3f(1.0f, 0.0f, 0.0f);
  const float s = 1.0f / (scene.extent + 1.0f);
  glScalef(s, s, s);
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glLineWidth(2.0f);
  if (scene.outlineList != 0) glCallList(scene.outlineList);
  glPopMatrix();

  if (scene.rings == nullptr) return;
  const PlacementRings& rings = *scene.rings;

  // Exits: a triangle 0.2 wide and high around each exit, its tip pointing away from the centre.
  for (int i = 0; i < rings.ExitCount(); ++i) {
    const ViewPoint& p = rings.Exits()[i];
    glPushMatrix();
    glTranslatef(p.x, -p.y, 0.0f);
    glRotatef(ExitAngle(p), 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glColor3f(0.0f, static_cast<float>(i), 1.0f);
    glVertex3f(0.1f, -0.1f, 0.0f);
    glVertex3f(-0.1f, -0.1f, 0.0f);
    glVertex3f(0.0f, 0.1f, 0.0f);
    glEnd();
    glPopMatrix();
  }

  // People groups: green points.
  glPointSize(4.0f);
  glBegin(GL_POINTS);
  glColor3f(0.0f, 1.0f, 0.0f);
  for (int j = 0; j < rings.GroupCount(); ++j) {
    const ViewPoint& p = rings.Groups()[j];
    glVertex3f(p.x, -p.y, 0.0f);
  }
  glEnd();
  glPointSize(1.0f);
}

}  // namespace egressa
