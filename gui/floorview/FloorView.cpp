// The floor view: GL drawing on demand, mouse and keys turned into navigation and reports in world units.
#include "floorview/FloorView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace egressa {

namespace {

// RGBA, double-buffered, 16-bit depth, no stencil: the view's pixel format.
wxGLAttributes ViewAttributes() {
  wxGLAttributes attributes;
  // EndList closes the attribute list; the canvas reads it during construction, so it has to be
  // complete before this returns.
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).Stencil(0).EndList();
  return attributes;
}

}  // namespace

// Only the window is made here; GL work waits for the first frame, when a context can be current.
// wxWANTS_CHARS brings Tab, Enter and the arrows to HandleKey instead of dialog navigation.
CFloorView::CFloorView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGLCanvas(parent, ViewAttributes(), id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, "OpenGL") {
  m_created = GetHandle() != nullptr;
  // The transform gets its size before any event arrives, so conversions between pixels and world
  // work before the first OnSize.
  const wxSize client = GetClientSize();
  m_transform.SetClientSize(client.x, client.y);
  Bind(wxEVT_PAINT, &CFloorView::OnPaint, this);
  Bind(wxEVT_SIZE, &CFloorView::OnSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, &CFloorView::OnEraseBkgnd, this);
  Bind(wxEVT_LEFT_DOWN, &CFloorView::OnLButtonDown, this);
  Bind(wxEVT_LEFT_UP, &CFloorView::OnLButtonUp, this);
  Bind(wxEVT_LEFT_DCLICK, &CFloorView::OnLButtonDClick, this);
  Bind(wxEVT_MIDDLE_DOWN, &CFloorView::OnMiddleDown, this);
  Bind(wxEVT_MIDDLE_UP, &CFloorView::OnMiddleUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CFloorView::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &CFloorView::OnRightUp, this);
  Bind(wxEVT_MOTION, &CFloorView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CFloorView::OnLeave, this);
  Bind(wxEVT_MOUSEWHEEL, &CFloorView::OnWheel, this);
  Bind(wxEVT_KEY_DOWN, &CFloorView::OnKeyDown, this);
  // Gaining and losing the focus share one handler, which tells them apart by the event type.
  Bind(wxEVT_SET_FOCUS, &CFloorView::OnFocus, this);
  Bind(wxEVT_KILL_FOCUS, &CFloorView::OnFocus, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFloorView::OnCaptureLost, this);
}

// The display list lives in the context and goes with m_glContext. A press still held (the window
// closed under the mouse) gives the mouse back first.
CFloorView::~CFloorView() {
  if (HasCapture()) ReleaseMouse();
}

void CFloorView::SetListener(FloorViewListener* listener) { m_listener = listener; }

void CFloorView::SetFitFrame(const WorldRect& frame) { m_fitFrame = frame; }

// Dropping the old fill makes RenderScene fall back to the area within the new outline until
// SetFill is called. Clearing m_crosshairPlaced makes the next focus centre the crosshair. The
// extent is set before FitFloor, which also asks for the repaint. Labels, openings and picture
// stay as they were.
void CFloorView::SetFloor(std::vector<FloorEdge> outline, float extent) {
  m_outline = std::move(outline);
  m_extent = extent;
  m_outlineDirty = true;
  m_fill = FloorFill();
  m_fillDirty = true;
  m_transform.SetExtent(m_extent);
  m_crosshairPlaced = false;
  FitFloor();
}

void CFloorView::SetLabels(std::vector<PlanLabel> labels) {
  // Labels past the limit are cut from the end: of 401, the last is dropped.
  if (labels.size() > kMaxLabels) labels.resize(kMaxLabels);
  m_labels = std::move(labels);
  m_labelsDirty = true;
  Refresh(false);
}

// Needs a current context, so it runs from RenderScene and not from SetLabels. The old textures
// are deleted before their names are forgotten, as nothing else holds them.
void CFloorView::MakeLabelTextures() {
  for (SceneLabel& label : m_sceneLabels) {
    if (label.texture != 0) glDeleteTextures(1, &label.texture);
  }
  m_sceneLabels.clear();
  wxFont font = GetFont();
  // One point smaller than the window's font but never below 7: 9 becomes 8, 7 stays 7.
  font.SetPointSize(std::max(7, font.GetPointSize() - 1));
  for (const PlanLabel& text : m_labels) {
    const wxString words = wxString::FromUTF8(text.text.c_str());
    wxMemoryDC measure;
    measure.SetFont(font);
    const wxSize extent = measure.GetTextExtent(words);
    // Empty text, or bytes that are not valid UTF-8 and so convert to an empty string, measure
    // zero and get no texture.
    if (extent.x <= 0 || extent.y <= 0) continue;
    // GL 1.1 takes textures of powers of two: the words stand centred in one.
    int width = 1, height = 1;
    while (width < extent.x + 2 && width < 1024) width *= 2;
    while (height < extent.y + 2 && height < 128) height *= 2;
    // Words of 50 by 13 pixels need 52 by 15 with the margin and get 64 by 16. Past the caps of
    // 1024 and 128 the words are cut evenly at both ends, since the centring offset below goes
    // negative: 1100 wide starts at -38.
    wxBitmap bitmap(width, height, 24);
    {
      // The inner block ends this DC, and so frees the bitmap from it, before the pixels are read.
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxBLACK_BRUSH);
      dc.Clear();
      dc.SetFont(font);
      dc.SetTextForeground(*wxWHITE);
      dc.DrawText(words, (width - extent.x) / 2, (height - extent.y) / 2);
    }
    const wxImage image = bitmap.ConvertToImage();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        // Every texel is white and only alpha carries the shape, so an edge pixel of value 128
        // becomes half-transparent white rather than grey.
        rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
        rgba[at + 3] = image.GetRed(x, y);  // the words' coverage
      }
    }
    SceneLabel label;
    label.at = WorldPosition{static_cast<float>(text.x), static_cast<float>(text.z)};
    label.width = width;
    label.height = height;
    glGenTextures(1, &label.texture);
    glBindTexture(GL_TEXTURE_2D, label.texture);
    // GL's default minifying filter expects mipmaps, and none are supplied; without this line the
    // texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    m_sceneLabels.push_back(label);
  }
}

void CFloorView::SetFill(FloorFill fill) {
  m_fill = std::move(fill);
  m_fillDirty = true;
  Refresh(false);
}

// No dirty flag is needed: each frame is handed a pointer to the picture, so a repaint is enough.
void CFloorView::SetPicture(ScenePicture picture) {
  m_picture = std::move(picture);
  Refresh(false);
}

// Exit and group selection exclude each other: (true, 2) selects exit 2 and clears the group, and
// index -1 clears both.
void CFloorView::SetSelection(bool isExit, int index) {
  m_scene.selectedExit = isExit ? index : -1;
  m_scene.selectedGroup = isExit ? -1 : index;
  Refresh(false);
}

// The kind is remembered for the next hover or crosshair move. A preview already showing changes
// kind in place, keeping its position; one that is not showing stays hidden until then.
void CFloorView::SetPreviewKind(ScenePreview::Kind kind) {
  m_previewKind = kind;
  if (m_preview.kind != ScenePreview::Kind::kNone) m_preview.kind = kind;
  Refresh(false);
}

// The element counts are compared before memcmp, so it reads within both arrays, and an empty map
// skips it because its data pointer may be null. A new `top` alone also forces a recompile, since
// the colours depend on it.
void CFloorView::SetWalkMap(analysis::DistanceMap map, double top) {
  // Bit for bit: cells off the floor hold NaN, which compares unequal to itself.
  const bool same =
      map.columns == m_walkMap.columns && map.rows == m_walkMap.rows && map.cell == m_walkMap.cell &&
      map.origin == m_walkMap.origin && top == m_walkTop && map.walk.size() == m_walkMap.walk.size() &&
      (map.walk.empty() || std::memcmp(map.walk.data(), m_walkMap.walk.data(), map.walk.size() * sizeof(float)) == 0);
  if (same) return;
  m_walkMap = std::move(map);
  m_walkTop = top;
  m_walkMapDirty = true;
  Refresh(false);
}

// The fields are set one by one because m_walks also holds the compiled map's list name; replacing
// the whole struct would lose it.
void CFloorView::SetWalkLines(std::vector<WorldPosition> contour, std::vector<WorldPosition> path,
                              std::vector<WorldPosition> marked) {
  m_walks.contour = std::move(contour);
  m_walks.path = std::move(path);
  m_walks.marked = std::move(marked);
  Refresh(false);
}

void CFloorView::SetUnitsPerMetre(double unitsPerMetre) {
  // NaN, infinity, zero and negative values fall back to the default scale, so later divisions by
  // it stay defined.
  if (!(std::isfinite(unitsPerMetre) && unitsPerMetre > 0.0)) unitsPerMetre = kWorldUnitsPerMetre;
  if (m_scene.unitsPerMetre == unitsPerMetre) return;
  m_scene.unitsPerMetre = unitsPerMetre;
  Refresh(false);
}

// A context that was created once is kept and only made current again. On failure m_glReady stays
// false, so the next paint or RenderedImage tries again.
bool CFloorView::InitGL() {
  if (!m_glContext.IsCreated()) {
    if (!m_glContext.Create(this)) return false;
  } else if (!m_glContext.MakeCurrent()) {
    return false;
  }
  InitFloorGL();
  m_glReady = true;
  return true;
}

bool CFloorView::MakeCurrent() { return m_glReady ? m_glContext.MakeCurrent() : InitGL(); }

// The caller must have made the context current. Setters only store data and raise dirty flags;
// the GL work they imply is done here, once per change however many setters ran between two
// frames.
void CFloorView::RenderScene() {
  if (m_viewportDirty) {
    // The viewport is in physical pixels, while the transform works in client units: 800 by 600 at
    // a scale factor of 2 gives 1600 by 1200.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    SetFloorViewport(size.x, size.y);
    m_viewportDirty = false;
  }
  // Both lists come from the same outline, so one flag covers them.
  if (m_outlineDirty) {
    m_floorList = CompileFloorOutline(m_outline, m_floorList);
    m_outlineFillList = CompileOutlineFill(m_outline, m_outlineFillList);
    m_outlineDirty = false;
  }
  if (m_walkMapDirty) {
    m_walks.mapList = CompileWalkMap(m_walkMap, m_walkTop, m_walks.mapList);
    m_walkMapDirty = false;
  }
  if (m_fillDirty) {
    m_fillList = CompileFloorFill(m_fill, m_fillList);
    m_fillDirty = false;
  }
  if (m_labelsDirty) {
    MakeLabelTextures();
    m_labelsDirty = false;
  }
  // m_scene keeps the selection, the units and the focus between frames. The rest is filled into
  // this copy, so pointers to members live no longer than the frame.
  FloorScene scene = m_scene;
  scene.labels = &m_sceneLabels;
  scene.fillList = m_fillList;
  scene.outlineFillList = m_fill.floor.empty() ? m_outlineFillList : 0;
  scene.outlineList = m_floorList;
  scene.view = m_transform;
  scene.picture = &m_picture;
  scene.preview = m_preview;
  scene.gridSpacing = GridSpacingNow();
  scene.openings = m_openings.empty() ? nullptr : &m_openings;
  scene.hasCrosshair = scene.focused;
  scene.crosshair = m_crosshair;
  scene.scaleBarCorner = ClearCorner(m_transform, m_outline);
  scene.walks = &m_walks;
  DrawFloorScene(scene);
}

void CFloorView::DrawScene() {
  RenderScene();
  SwapBuffers();
}

// Reads the back buffer before any swap, because its contents are undefined after SwapBuffers.
wxImage CFloorView::RenderedImage() {
  if (!MakeCurrent()) return wxImage();
  RenderScene();
  const wxSize size = GetClientSize() * GetContentScaleFactor();
  std::vector<unsigned char> rgb = ReadBackBuffer(size.x, size.y);
  if (rgb.empty()) return wxImage();
  // Left uncleared, since the copy below fills it. wxImage holds three bytes per pixel, so 1600 by
  // 1200 takes 5,760,000 bytes and the copied data must not exceed that.
  wxImage image(size.x, size.y, false);
  std::copy(rgb.begin(), rgb.end(), image.GetData());
  return image;
}

// Shift comes from the last event that recorded it, so handlers store m_shiftHeld before they call
// this. At 20 pixels per unit, one pixel spans 0.05 units.
ViewClick CFloorView::ClickAt(int px, int py) const {
  return ViewClick{m_transform.ToWorld(px, py), 1.0 / m_transform.PixelsPerUnit(), wxPoint(px, py), GridSpacingNow(),
                   m_shiftHeld};
}

ViewClick CFloorView::CrosshairClick() const {
  const PixelXY p = m_transform.ToPixel(m_crosshair);
  ViewClick click = ClickAt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  // Puts the exact point back after the rounding: a crosshair at pixel 100.4 rounds to 100, which
  // at 0.05 units per pixel would be 0.02 units off.
  click.at = m_crosshair;
  return click;
}

void CFloorView::SetOpenings(std::vector<ExitDoor> openings) {
  m_openings = std::move(openings);
  Refresh(false);
}

void CFloorView::ShowGrid(bool shown) {
  if (m_gridShown == shown) return;
  m_gridShown = shown;
  // Clicks carry the grid spacing, so the listener may now snap the preview elsewhere.
  RefreshPreview();
  Refresh(false);
}

double CFloorView::GridSpacingNow() const {
  return m_gridShown ? GridSpacing(m_transform.PixelsPerUnit(), m_scene.unitsPerMetre) : 0.0;
}

void CFloorView::RefreshPreview() {
  // The mouse takes precedence over the crosshair, which is used only with the focus and a preview
  // already showing. The fields are reset before the listener is asked, as it edits the preview in
  // place and an earlier snap would otherwise linger.
  if (m_hover) {
    UpdateHover(m_hover->x, m_hover->y);
  } else if (m_scene.focused && m_preview.kind != ScenePreview::Kind::kNone) {
    m_preview.at = m_crosshair;
    m_preview.exitWidth = kExitWidth;
    m_preview.exitDirection = 0.0f;
    m_preview.snapped = false;
    if (m_listener != nullptr) m_listener->OnViewPreview(CrosshairClick(), &m_preview);
  }
  Refresh(false);
}

void CFloorView::ZoomAt(int px, int py, double factor) {
  m_transform.ZoomAbout(px, py, factor);
  // Zooming changes the scale and spacing a resting cursor reports, so the hover is worked out
  // anew.
  if (m_hover) UpdateHover(m_hover->x, m_hover->y);
  Refresh(false);
}

void CFloorView::PanBy(int dx, int dy) {
  m_transform.PanBy(dx, dy);
  Refresh(false);
}

void CFloorView::FitFloor() {
  if (m_fitFrame) {
    m_transform.FitRect(*m_fitFrame);
  } else {
    m_transform.Fit();
  }
  Refresh(false);
}

// Starts from an unsnapped preview at the cursor, lets the listener adjust it, then reports the
// cursor's own point, not the snapped one. It asks for no repaint.
void CFloorView::UpdateHover(int px, int py) {
  m_hover = wxPoint(px, py);
  const WorldPosition cursor = m_transform.ToWorld(px, py);
  m_preview.kind = m_previewKind;
  m_preview.at = cursor;
  m_preview.exitWidth = kExitWidth;
  m_preview.exitDirection = 0.0f;
  m_preview.snapped = false;
  if (m_listener != nullptr) {
    m_listener->OnViewPreview(ClickAt(px, py), &m_preview);
    m_listener->OnViewCursor(cursor);
  }
}

void CFloorView::SetCrosshair(WorldPosition at) {
  m_crosshair = at;
  m_crosshairPlaced = true;
  ShowCrosshair();
}

double CFloorView::CrosshairStep() const {
  const double perMetre = m_scene.unitsPerMetre;
  // With 20 pixels per unit and 2 units per metre, 8 pixels are 0.2 m, which ScaleBarUnits rounds.
  // The fallback of 1 unit keeps the arrow keys moving when it gives nothing positive.
  const double metres = ScaleBarUnits(kCrosshairStepPixels / (m_transform.PixelsPerUnit() * perMetre));
  return metres > 0.0 ? metres * perMetre : 1.0;
}

void CFloorView::ShowCrosshair() {
  // Pans just enough to keep the crosshair a few pixels inside the view.
  constexpr double kInside = 12.0;
  // In a view 800 wide, a crosshair at x = 5 pans by 7 and one at 795 by -7. In a view narrower
  // than 24 pixels both tests can hold, and the right or bottom edge wins.
  const PixelXY p = m_transform.ToPixel(m_crosshair);
  const double w = m_transform.Width(), h = m_transform.Height();
  double dx = 0.0, dy = 0.0;
  if (p.x < kInside) dx = kInside - p.x;
  if (p.x > w - kInside) dx = w - kInside - p.x;
  if (p.y < kInside) dy = kInside - p.y;
  if (p.y > h - kInside) dy = h - kInside - p.y;
  // Pans before reporting, so that CrosshairClick gives the pixel where the crosshair ends up. The
  // transform is called directly because the view's own PanBy takes whole pixels.
  if (dx != 0.0 || dy != 0.0) m_transform.PanBy(dx, dy);
  m_preview.kind = m_previewKind;
  m_preview.at = m_crosshair;
  m_preview.exitWidth = kExitWidth;
  m_preview.exitDirection = 0.0f;
  m_preview.snapped = false;
  if (m_listener != nullptr) {
    m_listener->OnViewPreview(CrosshairClick(), &m_preview);
    m_listener->OnViewCursor(m_crosshair);
  }
  Refresh(false);
}

bool CFloorView::HandleKey(const wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  // Stored before any report, because ClickAt turns it into `free` for Shift+Space.
  m_shiftHeld = event.ShiftDown();
  // The modifiers must match exactly, so Ctrl with an arrow is neither plain nor shift and is left
  // unused.
  const bool shift = modifiers == wxMOD_SHIFT;
  const bool plain = modifiers == wxMOD_NONE;
  auto report = [this](ViewKey viewKey) {
    if (m_listener == nullptr) return false;
    return m_listener->OnViewKey(viewKey, CrosshairClick());
  };
  if (plain || shift) {
    double dx = 0.0, dz = 0.0;
    switch (key) {
      case WXK_LEFT:
      case WXK_NUMPAD_LEFT:
        dx = -1.0;
        break;
      case WXK_RIGHT:
      case WXK_NUMPAD_RIGHT:
        dx = 1.0;
        break;
      case WXK_UP:
      case WXK_NUMPAD_UP:
        // World z grows down the screen, so Up lowers it.
        dz = -1.0;
        break;
      case WXK_DOWN:
      case WXK_NUMPAD_DOWN:
        dz = 1.0;
        break;
      default:
        break;
    }
    if (dx != 0.0 || dz != 0.0) {
      const double step = CrosshairStep() * (shift ? 10.0 : 1.0);
      SetCrosshair(
          WorldPosition{static_cast<float>(m_crosshair.x + dx * step), static_cast<float>(m_crosshair.z + dz * step)});
      return true;
    }
  }
  const PixelXY crosshair = m_transform.ToPixel(m_crosshair);
  // Shift is let through because many keyboards need it to type a plus.
  if ((plain || shift) && (key == '+' || key == '=' || key == WXK_NUMPAD_ADD)) {
    ZoomAt(static_cast<int>(crosshair.x), static_cast<int>(crosshair.y), kWheelStep);
    return true;
  }
  if ((plain || shift) && (key == '-' || key == WXK_NUMPAD_SUBTRACT)) {
    ZoomAt(static_cast<int>(crosshair.x), static_cast<int>(crosshair.y), 1.0 / kWheelStep);
    return true;
  }
  if ((plain && (key == WXK_HOME || key == WXK_NUMPAD_HOME)) ||
      (modifiers == wxMOD_CONTROL && (key == '0' || key == WXK_NUMPAD0))) {
    FitFloor();
    return true;
  }
  if ((plain || shift) && key == WXK_SPACE) return report(ViewKey::kPlace);  // Shift: placed freely
  if (plain && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) return report(ViewKey::kActivate);
  if ((plain || shift) && key == WXK_TAB) {
    // Tab cycles the placements; past the last one it moves on, as Tab does elsewhere.
    if (!report(shift ? ViewKey::kPrevious : ViewKey::kNext)) {
      Navigate(shift ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    }
    // Used even when the listener declined: the focus has then been moved on already, and passing
    // the key along could move it twice.
    return true;
  }
  if (plain && (key == WXK_DELETE || key == WXK_NUMPAD_DELETE || key == WXK_BACK)) return report(ViewKey::kDelete);
  if (plain && key == WXK_F2) return report(ViewKey::kEdit);
  if ((plain && (key == WXK_WINDOWS_MENU || key == WXK_MENU)) || (shift && key == WXK_F10)) {
    return report(ViewKey::kMenu);
  }
  if (plain && key == WXK_ESCAPE) {
    // Escape during a drag cancels it at the last known point and is not reported as a key as
    // well.
    if (m_drag == Drag::kLeft) {
      EndLeftDrag(m_dragLast, true);
      return true;
    }
    return report(ViewKey::kEscape);
  }
  return false;
}

void CFloorView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);  // the paint cycle must be ended even though all drawing is GL
  // Without a context nothing is drawn; a later paint tries again.
  if (MakeCurrent()) DrawScene();
}

// Runs from both DoSetSize and OnSize. The viewport is only flagged, since no context need be
// current here.
void CFloorView::Resized() {
  const wxSize client = GetClientSize();
  m_transform.SetClientSize(client.x, client.y);
  m_viewportDirty = true;
  // The world point under a resting cursor has changed: report it now, not at the next move.
  if (m_hover) UpdateHover(m_hover->x, m_hover->y);
}

void CFloorView::OnSize(wxSizeEvent& event) {
  Resized();
  Refresh(false);
  event.Skip();
}

void CFloorView::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
  // The base call comes first so that Resized reads the new client size.
  wxGLCanvas::DoSetSize(x, y, width, height, sizeFlags);
  Resized();
}

// The frame clears the whole client area itself; erasing first would only flicker.
void CFloorView::OnEraseBkgnd(wxEraseEvent&) {}

void CFloorView::OnLButtonDown(wxMouseEvent& event) {
  m_shiftHeld = event.ShiftDown();
  // Taking the focus may run OnFocus, which can centre the crosshair; setting it afterwards lets
  // the clicked point win.
  SetFocus();
  m_crosshair = m_transform.ToWorld(event.GetX(), event.GetY());
  m_crosshairPlaced = true;
  m_drag = Drag::kLeftPending;
  m_dragStart = m_dragLast = event.GetPosition();
  // Capture brings the release here even when it happens outside the window. wxWidgets does not
  // allow a window to capture again while it holds the mouse, hence the test.
  if (!HasCapture()) CaptureMouse();
  // Reported on the press, before it is known whether a drag follows, so a drag's start comes
  // after a click at the same point.
  if (m_listener != nullptr) m_listener->OnViewClick(ClickAt(event.GetX(), event.GetY()));
  Refresh(false);
  event.Skip();
}

// The state is cleared and the mouse given back before the listener is told, so a handler that
// opens a dialog finds no drag under way. A press that never became a drag ends without a report.
void CFloorView::EndLeftDrag(const wxPoint& at, bool cancelled) {
  const bool dragging = m_drag == Drag::kLeft;
  m_drag = Drag::kNone;
  if (HasCapture()) ReleaseMouse();
  if (dragging && m_listener != nullptr) m_listener->OnViewDragEnd(ClickAt(at.x, at.y), cancelled);
  Refresh(false);
}

void CFloorView::OnLButtonUp(wxMouseEvent& event) {
  m_shiftHeld = event.ShiftDown();
  if (m_drag == Drag::kLeft || m_drag == Drag::kLeftPending) EndLeftDrag(event.GetPosition(), false);
  event.Skip();
}

void CFloorView::OnMiddleDown(wxMouseEvent& event) {
  SetFocus();
  m_drag = Drag::kMiddle;
  m_dragStart = m_dragLast = event.GetPosition();
  if (!HasCapture()) CaptureMouse();
}

void CFloorView::OnMiddleUp(wxMouseEvent&) {
  if (m_drag == Drag::kMiddle) m_drag = Drag::kNone;
  if (HasCapture()) ReleaseMouse();
}

void CFloorView::OnRightDown(wxMouseEvent& event) {
  // The mouse is not captured here, so a release outside goes unseen; OnMotion notices the button
  // is up and drops the pan.
  m_drag = Drag::kRightPending;
  m_dragStart = m_dragLast = event.GetPosition();
  event.Skip();  // a plain right click belongs to the owner
}

void CFloorView::OnRightUp(wxMouseEvent& event) {
  const bool panned = m_drag == Drag::kRight;
  // A press and release within the drag threshold is a click, even when no motion was reported between.
  const wxPoint moved = event.GetPosition() - m_dragStart;
  // From (100, 100), a release at (104, 97) is a click and one at (105, 100) is not.
  const bool click =
      m_drag == Drag::kRightPending && std::abs(moved.x) <= kDragThreshold && std::abs(moved.y) <= kDragThreshold;
  if (m_drag == Drag::kRight || m_drag == Drag::kRightPending) m_drag = Drag::kNone;
  // Returning without Skip keeps the release from default handling, which on Windows would raise a
  // context menu after a pan.
  if (panned) return;
  if (click && m_listener != nullptr) {
    SetFocus();
    m_crosshair = m_transform.ToWorld(event.GetX(), event.GetY());
    m_crosshairPlaced = true;
    m_listener->OnViewMenu(ClickAt(event.GetX(), event.GetY()));
  }
  event.Skip();
}

void CFloorView::OnLButtonDClick(wxMouseEvent& event) {
  if (m_listener != nullptr) m_listener->OnViewDoubleClick(ClickAt(event.GetX(), event.GetY()));
  event.Skip();
}

void CFloorView::OnMotion(wxMouseEvent& event) {
  m_shiftHeld = event.ShiftDown();
  const wxPoint at = event.GetPosition();
  const wxPoint moved = at - m_dragStart;
  const bool beyond = std::abs(moved.x) > kDragThreshold || std::abs(moved.y) > kDragThreshold;
  // Until the mouse passes the threshold, m_dragLast stays at the press, so the first pan covers
  // the whole distance: pressed at x = 100 and now at 105, it moves by 5.
  if (m_drag == Drag::kRightPending && event.RightIsDown() && beyond) m_drag = Drag::kRight;
  if (m_drag == Drag::kLeftPending && event.LeftIsDown() && beyond) {
    // The start is reported at the point pressed, so the listener can pick what lay there; if it
    // accepts, the same motion goes on below to its first OnViewDrag. If it refuses, the rest of
    // the press is plain hovering.
    const bool taken = m_listener != nullptr && m_listener->OnViewDragStart(ClickAt(m_dragStart.x, m_dragStart.y));
    m_drag = taken ? Drag::kLeft : Drag::kNone;
    if (!taken && HasCapture()) ReleaseMouse();
  }
  if ((m_drag == Drag::kMiddle && event.MiddleIsDown()) || (m_drag == Drag::kRight && event.RightIsDown())) {
    m_transform.PanBy(at.x - m_dragLast.x, at.y - m_dragLast.y);
    m_dragLast = at;
  } else if (m_drag == Drag::kLeft && event.LeftIsDown()) {
    m_dragLast = at;
    if (m_listener != nullptr) m_listener->OnViewDrag(ClickAt(at.x, at.y));
  } else if (m_drag == Drag::kLeft) {
    EndLeftDrag(at, false);  // the button came up where the view did not see it
  } else if (m_drag == Drag::kMiddle || m_drag == Drag::kRight) {
    m_drag = Drag::kNone;  // the button came up outside the view
  }
  // Comes after any pan, so the cursor's world point is taken from the moved transform.
  UpdateHover(at.x, at.y);
  Refresh(false);
  event.Skip();
}

void CFloorView::OnLeave(wxMouseEvent& event) {
  // With no hover, zooms and resizes stop reporting a cursor that is no longer there.
  m_hover.reset();
  m_preview = ScenePreview();
  if (m_listener != nullptr) m_listener->OnViewCursor(std::nullopt);
  Refresh(false);
  event.Skip();
}

void CFloorView::OnWheel(wxMouseEvent& event) {
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0) return;
  // Fine wheels send parts of a notch: a rotation of 60 with a delta of 120 is 0.5. The test above
  // also rules out a division by zero.
  const double notches = static_cast<double>(event.GetWheelRotation()) / event.GetWheelDelta();
  if ((event.ControlDown() || event.ShiftDown()) && m_listener != nullptr &&
      m_listener->OnViewWheel(notches, event.ControlDown(), event.ShiftDown())) {
    return;
  }
  // The power makes parts add up: two half notches zoom by 1.25 like a whole one, and one notch
  // back gives 0.8.
  ZoomAt(event.GetX(), event.GetY(), std::pow(kWheelStep, notches));
}

void CFloorView::OnKeyDown(wxKeyEvent& event) {
  // Unused keys are skipped so that further handlers can still act on them.
  if (!HandleKey(event)) event.Skip();
}

void CFloorView::OnFocus(wxFocusEvent& event) {
  m_scene.focused = event.GetEventType() == wxEVT_SET_FOCUS;
  if (m_scene.focused) {
    // The crosshair starts in the middle of what is in sight, or stays where it was while in sight.
    const PixelXY p = m_transform.ToPixel(m_crosshair);
    if (!m_crosshairPlaced || p.x < 0 || p.y < 0 || p.x > m_transform.Width() || p.y > m_transform.Height()) {
      // In a view of 800 by 600 this is the world point at pixel (400, 300).
      m_crosshair = m_transform.ToWorld(0.5 * m_transform.Width(), 0.5 * m_transform.Height());
      m_crosshairPlaced = true;
    }
  }
  Refresh(false);
  event.Skip();
}

// wxWidgets requires a window that captures the mouse to handle this event. It carries no
// position, so a left drag is cancelled at the last point seen.
void CFloorView::OnCaptureLost(wxMouseCaptureLostEvent&) {
  if (m_drag == Drag::kLeft) {
    EndLeftDrag(m_dragLast, true);
    return;
  }
  m_drag = Drag::kNone;
}

}  // namespace egressa
