// Floor view: the OpenGL child window that shows the floor outline and, from above at true scale, what the
// simulator will make of the placed exits and groups.
//
// The view owns the floor state (path, extent, outline display list), the placement rings and the view
// transform (ViewTransform.h: equal units on both axes, zoom, pan). A left click stores the view coordinates
// of the world point under the cursor: as an exit when the owner's "placing exits?" callback (SetPlacingExits)
// answers true, otherwise (and when no callback was given) as a people group; then the placement listener is
// called. What is drawn of the placements is the owner's ScenePicture (SetPicture), since only the owner knows
// the head counts and the conversion to world units; before a click, the owner's landing callback tells where
// a placement at the cursor would land, drawn as a preview.
// An owner that keeps the placements itself (the dialog's editable scenario) sets a placement handler: a left
// click then goes to it, with the view coordinates under the cursor, instead of into the rings, and the owner
// shows its placements with SetPlacements. A plain right click (not a drag) and a left double click are handed
// to their handlers with the client pixel.
// Navigation: the mouse wheel zooms about the cursor; a middle drag pans; a right drag pans once the mouse has
// moved more than kDragThreshold pixels with the button down (a plain right click is left to the owner: its
// events are skipped); Home fits the floor again. Loading a floor fits it too.
// Loading reads the floor file at once (extent, path and report are up to date when SetFloorPath returns); when
// it cannot be read the view falls back, once, to the default floor (kDefaultFloorPath) below the current
// directory, and tells its owner through LastLoad() and the load listener. The GL work (context, initial state,
// display list) runs as soon as the window can have a current context, i.e. once it is shown.
// Redraw on demand only: a click, a load, a resize, a picture, a zoom or pan, or the cursor moving over the
// view asks for one repaint; an idle view draws nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/image.h>

#include "floorplan/FloorReader.h"
#include "floorplan/FloorScene.h"
#include "floorplan/GLContext.h"
#include "floorplan/Placements.h"
#include "floorplan/ScenePicture.h"
#include "floorplan/ViewTransform.h"
#include "scenario/ScenarioLimits.h"

namespace egressa {

class CFloorView : public wxGLCanvas {
 public:
  // Pixels a right drag must move before it pans.
  static constexpr int kDragThreshold = 4;
  // Zoom factor of one wheel notch.
  static constexpr double kWheelStep = 1.25;

  struct LoadReport {
    std::string requestedPath;  // the path the load was asked for
    bool fellBack = false;      // the default floor was loaded instead
    bool hasOutline = false;    // an outline is shown after the load
    std::string reason;         // why the requested floor (and the default, if it failed too) was not used
    std::vector<std::string> warnings;  // the shown floor's warnings (see FloorRead::warnings)
  };

  // Where a placement made at view point `p` would land, in world units.
  using Landing = std::function<WorldXZ(ViewPoint p, bool exit)>;

  // Creates the window as a child of `parent` and loads the default floor. The toolkit's GL canvas has no
  // default constructor on GTK, so the view is made in one step, on the heap: `new CFloorView(this, id, pos,
  // size)`; like every child window it is destroyed with its parent. IsOk() tells whether the window was made.
  CFloorView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  ~CFloorView() override;
  bool IsOk() const { return m_created; }

  void SetFloorPath(std::string path);  // store, load (fallback to the default floor), fit, repaint
  void SetExtent(float extent);         // the dialog sets 0 before SetFloorPath
  float Extent() const { return m_extent; }
  const std::string& FloorPath() const { return m_floorPath; }
  const PlacementRings& Placements() const { return m_rings; }
  const LoadReport& LastLoad() const { return m_lastLoad; }
  // The floor outline of the last load (empty when none).
  const std::vector<FloorEdge>& Outline() const { return m_outline; }
  void SetLoadListener(std::function<void(const LoadReport&)> listener);  // called after every load

  // Asked at each click whether it places an exit (true) or a people group (false).
  void SetPlacingExits(std::function<bool()> placingExits);
  void SetPlacementListener(std::function<void()> listener);  // called after each placement
  void SetLanding(Landing landing);                           // without it no preview is drawn
  // Called with the world point under the cursor as it moves, and with nothing when it leaves the view.
  void SetCursorListener(std::function<void(const std::optional<WorldXZ>&)> listener);
  void SetPicture(ScenePicture picture);  // what to draw of the placements; repaints

  // A left click: the view coordinates under the cursor, whether it places an exit, and the client pixel.
  using PlacementHandler = std::function<void(ViewPoint, bool exitClick, wxPoint pixel)>;
  void SetPlacementHandler(PlacementHandler handler);
  void SetMenuHandler(std::function<void(wxPoint pixel)> handler);        // a plain right click
  void SetDoubleClickHandler(std::function<void(wxPoint pixel)> handler);  // a left double click
  void SetPlacements(const PlacementRings& rings);                        // what Placements() gives

  // The transform as the view uses it now, and what a click at client pixel (px, py) stores.
  const ViewTransform& Transform() const { return m_transform; }
  ViewPoint ViewPointAt(int px, int py) const;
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
  void LoadFloor();
  bool InitGL();
  bool MakeCurrent();  // InitGL the first time
  void RenderScene();  // into the back buffer
  void DrawScene();    // render, then show
  bool IsExitMode() const;
  void UpdateHover(int px, int py);
  void Place(int px, int py);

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

  PlacementRings m_rings;
  float m_extent = 0.0f;
  std::string m_floorPath;
  CGLContext m_glContext;
  std::function<bool()> m_placingExits;
  std::function<void()> m_placementListener;
  Landing m_landing;
  std::function<void(const std::optional<WorldXZ>&)> m_cursorListener;
  PlacementHandler m_placementHandler;
  std::function<void(wxPoint)> m_menuHandler;
  std::function<void(wxPoint)> m_doubleClickHandler;
  FloorListName m_floorList = 0;
  ViewTransform m_transform;
  ScenePicture m_picture;
  ScenePreview m_preview;

  // Panning: the last mouse position while a middle drag or a right drag is under way.
  enum class Drag { kNone, kMiddle, kRightPending, kRight } m_drag = Drag::kNone;
  wxPoint m_dragStart, m_dragLast;

  bool m_created = false;                  // the window exists
  bool m_glReady = false;                  // context made current once and initial state set
  bool m_viewportDirty = true;             // the client size changed since the last frame
  bool m_outlineDirty = false;             // a load happened since the outline was last compiled
  std::vector<FloorEdge> m_outline;        // the outline of the last load
  LoadReport m_lastLoad;
  std::function<void(const LoadReport&)> m_loadListener;
};

}  // namespace egressa
