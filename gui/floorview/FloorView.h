// Floor view: the OpenGL child window that shows the floor outline and, from above at true scale, what the
// simulator will make of the placed exits and groups. It only draws and reports: it reads no file and keeps no
// scenario.
//
// Its owner gives it the floor (SetFloor: the outline's edges and the extent; SetFitFrame: the world rectangle
// a fit shows), what to draw of the placements (SetPicture) and which of them is selected (SetSelection), and
// tells it which kind of placement a click would make, for the preview drawn at the cursor (SetPreviewKind).
// The view tells its one listener, in world units, where the user clicked (left: select or place; right
// without dragging: the menu; left double click: edit), drags (a left drag that the listener takes up when it
// starts), keys meant for the placements, and where the cursor or the keyboard's crosshair is.
//
// Navigation is the view's own (ViewTransform.h: equal units on both axes, zoom, pan): the mouse wheel, + and -
// zoom (about the cursor, or the crosshair); a middle drag pans; a right drag pans once the mouse has moved
// more than kDragThreshold pixels with the button down; Home and Ctrl+0 fit the frame again, as a new floor
// does. With the keyboard focus the view draws a focus frame and a crosshair that the arrow keys move
// (Shift: ten times as far), keeping it in sight; Space (Shift+Space: not snapped), Enter, Tab, Shift+Tab, Delete, F2,
// the Menu key,
// Shift+F10 and Escape go to the listener as ViewKeys at the crosshair (Tab it does not take moves the focus
// on). The scale bar keeps to a corner the floor leaves clear when there is one.
//
// The GL work (context, initial state, display list) runs as soon as the window can have a current context,
// i.e. once it is shown. Redraw on demand only: a click, a new floor, a resize, a picture, a zoom or pan, a
// key, the focus, or the cursor moving over the view asks for one repaint; an idle view draws nothing. After
// a resize the world point under a resting cursor is reported again at once.
#pragma once

#include <optional>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/image.h>

#include "floorplan/FloorReader.h"
#include "floorplan/PlanFile.h"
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
  double gridSpacing = 0.0;  // the grid shown (world units between its lines); 0: none
  bool free = false;         // Shift was held: placed where the pointer is, not snapped
};

// Keys the view hands to its listener, at the crosshair.
enum class ViewKey {
  kPlace,     // Space
  kActivate,  // Enter
  kNext,      // Tab
  kPrevious,  // Shift+Tab
  kDelete,    // Delete, Backspace
  kEdit,      // F2
  kMenu,      // the Menu key, Shift+F10
  kEscape,    // Escape
};

class FloorViewListener {
 public:
  virtual ~FloorViewListener() = default;
  virtual void OnViewClick(const ViewClick& click) = 0;        // left button down
  virtual void OnViewMenu(const ViewClick& click) = 0;         // right button, not dragged; or the menu keys
  virtual void OnViewDoubleClick(const ViewClick& click) = 0;  // left double click
  // The world point under the cursor as it moves (or the crosshair as keys move it), nothing when it leaves.
  virtual void OnViewCursor(const std::optional<WorldPosition>& at) = 0;
  // A left drag begins at the point pressed: true to take it up, so that OnViewDrag follows each move and
  // OnViewDragEnd the release (cancelled: Escape, or the mouse taken away).
  virtual bool OnViewDragStart(const ViewClick& /*press*/) { return false; }
  virtual void OnViewDrag(const ViewClick& /*at*/) {}
  virtual void OnViewDragEnd(const ViewClick& /*at*/, bool /*cancelled*/) {}
  // A key for the placements; true when it was used.
  virtual bool OnViewKey(ViewKey /*key*/, const ViewClick& /*at*/) { return false; }
  // What a click at `at` would place, drawn before the click: the listener may move the preview (`preview->at` is
  // the pointer's point) to where the placement would snap and give it the shape it would take there.
  virtual void OnViewPreview(const ViewClick& /*at*/, ScenePreview* /*preview*/) {}
  // The wheel turned `notches` with Ctrl (turn) or Shift (widen) held: true when the listener used it (the view
  // zooms otherwise).
  virtual bool OnViewWheel(double /*notches*/, bool /*control*/, bool /*shift*/) { return false; }
};

class CFloorView : public wxGLCanvas {
 public:
  // Pixels a right or left drag must move before it counts as a drag.
  static constexpr int kDragThreshold = 4;
  // Zoom factor of one wheel notch, and of + and -.
  static constexpr double kWheelStep = 1.25;
  // About how far, in pixels, one arrow key moves the crosshair (a round number of world units).
  static constexpr double kCrosshairStepPixels = 8.0;

  // Creates the window as a child of `parent`, empty. The toolkit's GL canvas has no default constructor on
  // GTK, so the view is made in one step, on the heap: `new CFloorView(this, id, pos, size)`; like every child
  // window it is destroyed with its parent. IsOk() tells whether the window was made.
  CFloorView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  ~CFloorView() override;
  bool IsOk() const { return m_created; }

  void SetListener(FloorViewListener* listener);  // not owned; null for none
  // What a fit shows from now on (see ViewTransform::FitRect); the view does not move until the next fit.
  void SetFitFrame(const WorldRect& frame);
  // The floor to show: its outline and extent. Fits the view (to the fit frame when one was given) and repaints.
  // The fill is taken away; SetFill gives it (after SetFloor).
  void SetFloor(std::vector<FloorEdge> outline, float extent);
  // What is filled under the outline (the walkable floor, walls, obstacles; without the floor's own triangles, the
  // area within the outline is the floor); repaints.
  void SetFill(FloorFill fill);
  // The room names to write on the floor (world x and z), at most kMaxLabels of them; repaints.
  static constexpr std::size_t kMaxLabels = 400;
  void SetLabels(std::vector<PlanLabel> labels);
  // The plan's openings to draw (its exits as doors); repaints.
  void SetOpenings(std::vector<ExitDoor> openings);
  const std::vector<ExitDoor>& Openings() const { return m_openings; }
  const std::vector<PlanLabel>& Labels() const { return m_labels; }
  void SetPicture(ScenePicture picture);  // what to draw of the placements; repaints
  // The selected placement: a placed exit (isExit) or a group, by index; -1 for none.
  void SetSelection(bool isExit, int index);
  void SetPreviewKind(ScenePreview::Kind kind);  // what a click would place; kNone draws no preview
  // The grid of 1, 5 or 10 m by zoom (GridSpacing), drawn under the placements and snapped to; off at first.
  void ShowGrid(bool shown);
  bool GridShown() const { return m_gridShown; }
  // The grid's spacing now, in world units; 0 when it is not shown or too fine to draw.
  double GridSpacingNow() const;
  // The preview asked for again (after the placements or the snapping sources changed).
  void RefreshPreview();
  // The floor's world units to the metre: the scale bar and the crosshair's steps are round numbers of metres.
  void SetUnitsPerMetre(double unitsPerMetre);
  // The map of walks to draw under everything (empty: none; its colours end at `top` world units), compiled anew
  // only when it changed; and the walking limit's contour, the selected group's walk and the places the checks
  // concern (world units). Each repaints.
  void SetWalkMap(analysis::DistanceMap map, double top);
  void SetWalkLines(std::vector<WorldPosition> contour, std::vector<WorldPosition> path,
                    std::vector<WorldPosition> marked);
  const SceneWalks& Walks() const { return m_walks; }
  const analysis::DistanceMap& WalkMap() const { return m_walkMap; }

  float Extent() const { return m_extent; }
  const std::vector<FloorEdge>& Outline() const { return m_outline; }
  const ScenePicture& Picture() const { return m_picture; }
  const FloorScene& Scene() const { return m_scene; }        // the scene the next frame draws (without the list)
  const ScenePreview& Preview() const { return m_preview; }  // what a click would place, where, drawn as it would be

  // The transform as the view uses it now, and what a click at client pixel (px, py) reports.
  const ViewTransform& Transform() const { return m_transform; }
  ViewClick ClickAt(int px, int py) const;
  // What a key at the crosshair reports: its world point exactly, the pixel nearest to it.
  ViewClick CrosshairClick() const;
  // Navigation, as the mouse and the keys do it.
  void ZoomAt(int px, int py, double factor);
  void PanBy(int dx, int dy);
  void FitFloor();

  // The keyboard's crosshair: where it is, and a move to a world point (panned into sight).
  WorldPosition Crosshair() const { return m_crosshair; }
  void SetCrosshair(WorldPosition at);
  // The world units one arrow key moves the crosshair now, a round number of metres (times ten with Shift).
  double CrosshairStep() const;
  // Handles a key as the view does when it has the focus; true when it was used. The owner may call it from
  // its own key hook, which sees keys before the view does.
  bool HandleKey(const wxKeyEvent& event);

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
  void Resized();
  void ShowCrosshair();  // puts the crosshair in sight and reports it
  void EndLeftDrag(const wxPoint& at, bool cancelled);

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBkgnd(wxEraseEvent& event);
  void OnLButtonDown(wxMouseEvent& event);
  void OnLButtonUp(wxMouseEvent& event);
  void OnLButtonDClick(wxMouseEvent& event);
  void OnMiddleDown(wxMouseEvent& event);
  void OnMiddleUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  FloorViewListener* m_listener = nullptr;
  float m_extent = 0.0f;
  CGLContext m_glContext;
  FloorListName m_floorList = 0;
  analysis::DistanceMap m_walkMap;
  double m_walkTop = 0.0;
  bool m_walkMapDirty = false;
  SceneWalks m_walks;  // its map list is the compiled m_walkMap
  ViewTransform m_transform;
  std::optional<WorldRect> m_fitFrame;
  ScenePicture m_picture;
  FloorScene m_scene;
  ScenePreview::Kind m_previewKind = ScenePreview::Kind::kNone;
  ScenePreview m_preview;
  bool m_gridShown = false;
  std::vector<ExitDoor> m_openings;
  bool m_shiftHeld = false;  // Shift was down at the last mouse or key event
  WorldPosition m_crosshair;
  bool m_crosshairPlaced = false;  // the crosshair was put somewhere since the floor was shown
  std::optional<wxPoint> m_hover;  // the cursor's pixel while it is over the view

  // Dragging: the last mouse position while a middle, right or left drag is under way.
  enum class Drag { kNone, kMiddle, kRightPending, kRight, kLeftPending, kLeft } m_drag = Drag::kNone;
  wxPoint m_dragStart, m_dragLast;

  bool m_created = false;       // the window exists
  bool m_glReady = false;       // context made current once and initial state set
  bool m_viewportDirty = true;  // the client size changed since the last frame
  bool m_outlineDirty = false;  // a new floor since the outline was last compiled
  FloorFill m_fill;
  bool m_fillDirty = false;
  FloorListName m_fillList = 0;
  FloorListName m_outlineFillList = 0;
  void MakeLabelTextures();
  std::vector<PlanLabel> m_labels;
  bool m_labelsDirty = false;
  std::vector<SceneLabel> m_sceneLabels;  // their textures, made while the context is current
  std::vector<FloorEdge> m_outline;       // the floor's outline
};

}  // namespace egressa
