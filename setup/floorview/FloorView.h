// Floor view: the OpenGL child window that shows the floor outline and, from above at true scale, what the
// simulator will make of the placed exits and groups. It only draws and reports: it reads no file and keeps no
// scenario.
//
// Its owner gives it the floor (SetFloor: the outline's edges and the extent, which fits the view) and what to
// draw of the placements (SetPicture), and tells it which kind of placement a click would make, for the preview
// drawn at the cursor (SetPreviewKind). The view tells its one listener, in world units, where the user
// clicked (left: place; right without dragging: the menu; left double click: edit) and where the cursor is.
// Navigation is the view's own (ViewTransform.h: equal units on both axes, zoom, pan): the mouse wheel zooms
// about the cursor; a middle drag pans; a right drag pans once the mouse has moved more than kDragThreshold
// pixels with the button down; Home fits the floor again, as a new floor does.
// The GL work (context, initial state, display list) runs as soon as the window can have a current context,
// i.e. once it is shown. Redraw on demand only: a click, a new floor, a resize, a picture, a zoom or pan, or
// the cursor moving over the view asks for one repaint; an idle view draws nothing.
#pragma once

#include <optional>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/image.h>

#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"
#include "floorplan/ViewTransform.h"
#include "floorview/FloorScene.h"
#include "floorview/GLContext.h"

namespace egressa {

// A click on the view: the world point under it, how many world units one pixel spans there (for picking
// what is drawn within a few pixels), and the client pixel (for a menu popped up there).
struct ViewClick {
  WorldPosition at;
  double unitsPerPixel = 1.0;
  wxPoint pixel;
};

class FloorViewListener {
 public:
  virtual ~FloorViewListener() = default;
  virtual void OnViewClick(const ViewClick& click) = 0;        // left button
  virtual void OnViewMenu(const ViewClick& click) = 0;         // right button, not dragged
  virtual void OnViewDoubleClick(const ViewClick& click) = 0;  // left double click
  // The world point under the cursor as it moves, nothing when it leaves the view.
  virtual void OnViewCursor(const std::optional<WorldPosition>& at) = 0;
};

class CFloorView : public wxGLCanvas {
 public:
  // Pixels a right drag must move before it pans.
  static constexpr int kDragThreshold = 4;
  // Zoom factor of one wheel notch.
  static constexpr double kWheelStep = 1.25;

  // Creates the window as a child of `parent`, empty. The toolkit's GL canvas has no default constructor on
  // GTK, so the view is made in one step, on the heap: `new CFloorView(this, id, pos, size)`; like every child
  // window it is destroyed with its parent. IsOk() tells whether the window was made.
  CFloorView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  ~CFloorView() override;
  bool IsOk() const { return m_created; }

  void SetListener(FloorViewListener* listener);  // not owned; null for none
  // The floor to show: its outline and extent. Fits the view and repaints.
  void SetFloor(std::vector<FloorEdge> outline, float extent);
  void SetPicture(ScenePicture picture);           // what to draw of the placements; repaints
  void SetPreviewKind(ScenePreview::Kind kind);    // what a click would place; kNone draws no preview

  float Extent() const { return m_extent; }
  const std::vector<FloorEdge>& Outline() const { return m_outline; }
  const ScenePicture& Picture() const { return m_picture; }

  // The transform as the view uses it now, and what a click at client pixel (px, py) reports.
  const ViewTransform& Transform() const { return m_transform; }
  ViewClick ClickAt(int px, int py) const;
  // Navigation, as the mouse and Home do it.
  void ZoomAt(int px, int py, double factor);
  void PanBy(int dx, int dy);
  void FitFloor();

  // Draws the frame the next paint would show into the back buffer and reads it back without showing it;
  // an empty image while the view cannot have a current context (before it is first shown). For checking
  // the drawing where the screen's copy of a GL window cannot be read.
  wxImage RenderedImage();

 protected:
  // Keeps the transform's size in step at once, before the toolkit's size event arrives.
  void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

 private:
  bool InitGL();
  bool MakeCurrent();  // InitGL the first time
  void RenderScene();  // into the back buffer
  void DrawScene();    // render, then show
  void UpdateHover(int px, int py);

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBkgnd(wxEraseEvent& event);
  void OnLButtonDown(wxMouseEvent& event);
  void OnLButtonDClick(wxMouseEvent& event);
  void OnMiddleDown(wxMouseEvent& event);
  void OnMiddleUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  FloorViewListener* m_listener = nullptr;
  float m_extent = 0.0f;
  CGLContext m_glContext;
  FloorListName m_floorList = 0;
  ViewTransform m_transform;
  ScenePicture m_picture;
  ScenePreview::Kind m_previewKind = ScenePreview::Kind::kNone;
  ScenePreview m_preview;

  // Panning: the last mouse position while a middle drag or a right drag is under way.
  enum class Drag { kNone, kMiddle, kRightPending, kRight } m_drag = Drag::kNone;
  wxPoint m_dragStart, m_dragLast;

  bool m_created = false;             // the window exists
  bool m_glReady = false;             // context made current once and initial state set
  bool m_viewportDirty = true;        // the client size changed since the last frame
  bool m_outlineDirty = false;        // a new floor since the outline was last compiled
  std::vector<FloorEdge> m_outline;   // the floor's outline
};

}  // namespace egressa
