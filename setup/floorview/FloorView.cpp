/*
 * Keeps the view's state (transform, picture, preview, drag) and turns window events into changes
 * of that state and reports to the listener. Handlers and setters do not draw; they change members
 * and ask for a repaint, and OnPaint then makes the context current and renders the scene from
 * what the members hold. Work that needs a GL context is put off through two dirty flags, which
 * RenderScene clears once it has set the viewport or compiled the outline, so a floor can be set
 * before the window is first shown. RenderScene therefore needs a successful MakeCurrent first.
 */
#include "floorview/FloorView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <wx/dcclient.h>

namespace egressa {

namespace {

// RGBA, double-buffered, 16-bit depth, no stencil: the view's pixel format.
wxGLAttributes ViewAttributes() {
  wxGLAttributes attributes;
  // EndList terminates the attribute list, so it has to stay the last call of the chain.
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).Stencil(0).EndList();
  return attributes;
}

}  // namespace

CFloorView::CFloorView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGLCanvas(parent, ViewAttributes(), id, pos, size, wxFULL_REPAINT_ON_RESIZE, "OpenGL") {
  m_created = GetHandle() != nullptr;
  const wxSize client = GetClientSize();
  m_transform.SetClientSize(client.x, client.y);
  Bind(wxEVT_PAINT, &CFloorView::OnPaint, this);
  Bind(wxEVT_SIZE, &CFloorView::OnSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, &CFloorView::OnEraseBkgnd, this);
  Bind(wxEVT_LEFT_DOWN, &CFloorView::OnLButtonDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CFloorView::OnLButtonDClick, this);
  Bind(wxEVT_MIDDLE_DOWN, &CFloorView::OnMiddleDown, this);
  Bind(wxEVT_MIDDLE_UP, &CFloorView::OnMiddleUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CFloorView::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &CFloorView::OnRightUp, this);
  Bind(wxEVT_MOTION, &CFloorView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CFloorView::OnLeave, this);
  Bind(wxEVT_MOUSEWHEEL, &CFloorView::OnWheel, this);
  Bind(wxEVT_KEY_DOWN, &CFloorView::OnKeyDown, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFloorView::OnCaptureLost, this);
}

// The display list lives in the context and goes with m_glContext.
CFloorView::~CFloorView() = default;

void CFloorView::SetListener(FloorViewListener* listener) { m_listener = listener; }

// No GL call happens here, since there may be no context yet; the dirty flag leaves the compiling
// to the next RenderScene. The extent is set before Fit so that the new floor is the one fitted.
void CFloorView::SetFloor(std::vector<FloorEdge> outline, float extent) {
  m_outline = std::move(outline);
  m_extent = extent;
  m_outlineDirty = true;
  m_transform.SetExtent(m_extent);
  m_transform.Fit();
  Refresh(false);
}

void CFloorView::SetPicture(ScenePicture picture) {
  m_picture = std::move(picture);
  Refresh(false);
}

void CFloorView::SetPreviewKind(ScenePreview::Kind kind) {
  m_previewKind = kind;
  // A preview that is showing changes kind at once, without waiting for the mouse to move. One
  // that is not showing stays hidden until the next UpdateHover, because the cursor may be outside
  // the view.
  if (m_preview.kind != ScenePreview::Kind::kNone) m_preview.kind = kind;
  Refresh(false);
}

bool CFloorView::InitGL() {
  if (!m_glContext.IsCreated()) {
    if (!m_glContext.Create(this)) return false;
  } else if (!m_glContext.MakeCurrent()) {
    return false;
  }
  InitFloorGL();
  // Set last, so that a failed attempt leaves it false and the next MakeCurrent tries InitGL
  // again.
  m_glReady = true;
  return true;
}

bool CFloorView::MakeCurrent() { return m_glReady ? m_glContext.MakeCurrent() : InitGL(); }

void CFloorView::RenderScene() {
  if (m_viewportDirty) {
    // The viewport is in physical pixels while the transform works in client units: a client area
    // of 800 x 600 at a scale factor of 2 gives a viewport of 1600 x 1200.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    SetFloorViewport(size.x, size.y);
    m_viewportDirty = false;
  }
  if (m_outlineDirty) {
    m_floorList = CompileFloorOutline(m_outline, m_floorList);
    m_outlineDirty = false;
  }
  FloorScene scene;
  scene.outlineList = m_floorList;
  scene.view = m_transform;
  // Borrowed for the duration of the draw call; the scene does not own the picture.
  scene.picture = &m_picture;
  scene.preview = m_preview;
  DrawFloorScene(scene);
}

void CFloorView::DrawScene() {
  RenderScene();
  SwapBuffers();
}

wxImage CFloorView::RenderedImage() {
  if (!MakeCurrent()) return wxImage();
  RenderScene();
  // Must be the same scaled size as the viewport set in RenderScene, or the image would not match
  // the frame.
  const wxSize size = GetClientSize() * GetContentScaleFactor();
  std::vector<unsigned char> rgb = ReadBackBuffer(size.x, size.y);
  if (rgb.empty()) return wxImage();
  // The pixels are left uninitialised because the copy below fills them.
  wxImage image(size.x, size.y, false);
  std::copy(rgb.begin(), rgb.end(), image.GetData());
  return image;
}

ViewClick CFloorView::ClickAt(int px, int py) const {
  // The second value is the inverse of the scale: at 4 pixels per unit, one pixel spans 0.25
  // units.
  return ViewClick{m_transform.ToWorld(px, py), 1.0 / m_transform.PixelsPerUnit(), wxPoint(px, py)};
}

void CFloorView::ZoomAt(int px, int py, double factor) {
  m_transform.ZoomAbout(px, py, factor);
  // Runs after the zoom so that the cursor's world point is worked out with the new transform.
  UpdateHover(px, py);
  Refresh(false);
}

void CFloorView::PanBy(int dx, int dy) {
  m_transform.PanBy(dx, dy);
  Refresh(false);
}

void CFloorView::FitFloor() {
  m_transform.Fit();
  Refresh(false);
}

// Asks for no repaint itself; ZoomAt and OnMotion do that afterwards. The listener is told first,
// so a preview kind it sets during that call is already used below.
void CFloorView::UpdateHover(int px, int py) {
  const WorldPosition cursor = m_transform.ToWorld(px, py);
  if (m_listener != nullptr) m_listener->OnViewCursor(cursor);
  m_preview.kind = m_previewKind;
  m_preview.at = cursor;
}

void CFloorView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);  // the paint cycle must be ended even though all drawing is GL
  if (MakeCurrent()) DrawScene();
}

void CFloorView::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  m_transform.SetClientSize(client.x, client.y);
  m_viewportDirty = true;
  Refresh(false);
  event.Skip();
}

// The base class must resize the window first, since the client size is read back from it.
void CFloorView::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
  wxGLCanvas::DoSetSize(x, y, width, height, sizeFlags);
  const wxSize client = GetClientSize();
  m_transform.SetClientSize(client.x, client.y);
  m_viewportDirty = true;
}

// The frame clears the whole client area itself; erasing first would only flicker.
void CFloorView::OnEraseBkgnd(wxEraseEvent&) {}

void CFloorView::OnLButtonDown(wxMouseEvent& event) {
  SetFocus();  // so that Home reaches the view
  if (m_listener != nullptr) m_listener->OnViewClick(ClickAt(event.GetX(), event.GetY()));
  Refresh(false);
  event.Skip();
}

void CFloorView::OnMiddleDown(wxMouseEvent& event) {
  SetFocus();
  m_drag = Drag::kMiddle;
  m_dragStart = m_dragLast = event.GetPosition();
  // Capture keeps the drag's events coming when the cursor leaves the view. wxWidgets stacks
  // captures, so the check avoids taking a second one that a single release would not undo.
  if (!HasCapture()) CaptureMouse();
}

void CFloorView::OnMiddleUp(wxMouseEvent&) {
  // A right press during a middle drag has replaced the drag state; that newer drag is left alone,
  // but the capture is released either way.
  if (m_drag == Drag::kMiddle) m_drag = Drag::kNone;
  if (HasCapture()) ReleaseMouse();
}

void CFloorView::OnRightDown(wxMouseEvent& event) {
  m_drag = Drag::kRightPending;
  m_dragStart = m_dragLast = event.GetPosition();
  event.Skip();  // a plain right click belongs to the owner
}

void CFloorView::OnRightUp(wxMouseEvent& event) {
  const bool panned = m_drag == Drag::kRight;
  // A press and release within the drag threshold is a click, even when no motion was reported between.
  const wxPoint moved = event.GetPosition() - m_dragStart;
  // The threshold is inclusive: a move of 4 pixels on either axis is still a click, 5 is not.
  const bool click = m_drag == Drag::kRightPending && std::abs(moved.x) <= kDragThreshold &&
                     std::abs(moved.y) <= kDragThreshold;
  if (m_drag == Drag::kRight || m_drag == Drag::kRightPending) m_drag = Drag::kNone;
  // The end of a pan is not skipped, so it is not processed further as a right click.
  if (panned) return;
  if (click && m_listener != nullptr) m_listener->OnViewMenu(ClickAt(event.GetX(), event.GetY()));
  event.Skip();
}

// The first press of a double click has already arrived as OnViewClick, so the listener gets both
// calls.
void CFloorView::OnLButtonDClick(wxMouseEvent& event) {
  if (m_listener != nullptr) m_listener->OnViewDoubleClick(ClickAt(event.GetX(), event.GetY()));
  event.Skip();
}

void CFloorView::OnMotion(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  if (m_drag == Drag::kRightPending && event.RightIsDown()) {
    const wxPoint moved = at - m_dragStart;
    // The last position still equals the start here, so the first pan covers the whole way from
    // the press: pressed at x = 100, a move to 103 does nothing, and a move to 106 pans by 6.
    if (std::abs(moved.x) > kDragThreshold || std::abs(moved.y) > kDragThreshold) m_drag = Drag::kRight;
  }
  if ((m_drag == Drag::kMiddle && event.MiddleIsDown()) || (m_drag == Drag::kRight && event.RightIsDown())) {
    m_transform.PanBy(at.x - m_dragLast.x, at.y - m_dragLast.y);
    m_dragLast = at;
  } else if (m_drag == Drag::kMiddle || m_drag == Drag::kRight) {
    m_drag = Drag::kNone;  // the button came up outside the view
  }
  UpdateHover(at.x, at.y);
  Refresh(false);
  event.Skip();
}

void CFloorView::OnLeave(wxMouseEvent& event) {
  // Only the shown preview is cleared; m_previewKind stays, so the preview returns with the next
  // motion.
  m_preview = ScenePreview();
  if (m_listener != nullptr) m_listener->OnViewCursor(std::nullopt);
  Refresh(false);
  event.Skip();
}

void CFloorView::OnWheel(wxMouseEvent& event) {
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0) return;
  // Fractions of a notch count too: with a delta of 120, a rotation of 240 is 2 notches and zooms
  // by 1.5625, -120 zooms by 0.8, and 60 is half a notch.
  const double notches = static_cast<double>(event.GetWheelRotation()) / event.GetWheelDelta();
  ZoomAt(event.GetX(), event.GetY(), std::pow(kWheelStep, notches));
}

void CFloorView::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_HOME || event.GetKeyCode() == WXK_NUMPAD_HOME) {
    FitFloor();
    return;
  }
  event.Skip();
}

// wxWidgets requires a window that captures the mouse to handle this event. The capture is already
// gone, so only the drag ends and nothing is released.
void CFloorView::OnCaptureLost(wxMouseCaptureLostEvent&) { m_drag = Drag::kNone; }

}  // namespace egressa
