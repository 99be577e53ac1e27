/*
 * Ties a wxGLCanvas to the floor reader and the scene drawing. LoadFloor reads at once and without
 * GL: it leaves the new edges in m_pendingOutline and raises m_outlineDirty, and the next paint
 * that gets a current context compiles them into the display list. A resize is deferred in the
 * same way through m_viewportDirty. The other event handlers change state at most and ask for a
 * repaint; drawing starts from OnPaint alone.
 */
#include "floorplan/FloorView.h"

#include <utility>

#include <wx/dcclient.h>
#include <wx/radiobut.h>

namespace egressa {

const char CFloorView::kDefaultFloorPath[] = "unchanged/floor.xsi";

namespace {

// RGBA, double-buffered, 16-bit depth, no stencil: the view's pixel format.
wxGLAttributes ViewAttributes() {
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).Stencil(0).EndList();
  return attributes;
}

}  // namespace

CFloorView::CFloorView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGLCanvas(parent, ViewAttributes(), id, pos, size, wxFULL_REPAINT_ON_RESIZE, "OpenGL"),
      m_floorPath(kDefaultFloorPath),
      m_parent(parent) {
  m_created = GetHandle() != nullptr;
  Bind(wxEVT_PAINT, &CFloorView::OnPaint, this);
  Bind(wxEVT_SIZE, &CFloorView::OnSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, &CFloorView::OnEraseBkgnd, this);
  Bind(wxEVT_LEFT_DOWN, &CFloorView::OnLButtonDown, this);
  // No listener can be set yet, so the outcome of this first load is found only through
  // LastLoad().
  LoadFloor();
}

// The display list lives in the context and goes with m_glContext.
CFloorView::~CFloorView() = default;

void CFloorView::SetFloorPath(std::string path) {
  m_floorPath = std::move(path);
  LoadFloor();
}

// Only stored: the next load hands it to the reader, which may replace it.
void CFloorView::SetExtent(float extent) { m_extent = extent; }

void CFloorView::SetLoadListener(std::function<void(const LoadReport&)> listener) {
  m_loadListener = std::move(listener);
}

void CFloorView::LoadFloor() {
  LoadReport report;
  report.requestedPath = m_floorPath;
  FloorRead read = ReadFloorFile(m_floorPath, m_extent);
  m_extent = read.extent;
  if (!read.ok) {
    report.reason = read.error;
    // The default floor is tried once; when it was the floor asked for, reading it again would change nothing.
    if (m_floorPath != kDefaultFloorPath) {
      report.fellBack = true;
      // From here FloorPath() names the default floor; the path asked for survives in
      // report.requestedPath.
      m_floorPath = kDefaultFloorPath;
      read = ReadFloorFile(m_floorPath, m_extent);
      m_extent = read.extent;
      if (!read.ok) report.reason += "; " + read.error;
    }
  }
  report.hasOutline = read.ok && !read.vertices.empty();
  report.warnings = read.warnings;
  m_pendingOutline = OutlineEdges(read);
  m_outlineDirty = true;
  m_lastLoad = std::move(report);
  if (m_loadListener) m_loadListener(m_lastLoad);
  Refresh(false);
}

// m_glReady is set last, so after a failure the next paint tries again.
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

void CFloorView::DrawScene() {
  if (m_viewportDirty) {
    // GL counts physical pixels: a 400 x 300 client area at scale 2 needs an 800 x 600 viewport.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    SetFloorViewport(size.x, size.y);
    m_viewportDirty = false;
  }
  if (m_outlineDirty) {
    m_floorList = CompileFloorOutline(m_pendingOutline, m_floorList);
    // Swapping with a temporary frees the memory, which clear() would keep.
    std::vector<FloorEdge>().swap(m_pendingOutline);
    m_outlineDirty = false;
  }
  FloorScene scene;
  scene.outlineList = m_floorList;
  scene.extent = m_extent;
  scene.rings = &m_rings;
  DrawFloorScene(scene);
  SwapBuffers();
}

bool CFloorView::IsExitMode() const {
  if (m_parent == nullptr) return false;
  // A missing window or one of another class gives null here, and the click then counts as no
  // exit.
  const auto* button = dynamic_cast<const wxRadioButton*>(m_parent->FindWindow(kPlaceExitsButtonId));
  return button != nullptr && button->GetValue();
}

void CFloorView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);  // the paint cycle must be ended even though all drawing is GL
  if (!m_glReady) {
    if (!InitGL()) return;
  } else if (!m_glContext.MakeCurrent()) {
    return;
  }
  DrawScene();
}

void CFloorView::OnSize(wxSizeEvent& event) {
  m_viewportDirty = true;
  Refresh(false);
  event.Skip();
}

// The frame clears the whole client area itself; erasing first would only flicker.
void CFloorView::OnEraseBkgnd(wxEraseEvent&) {}

void CFloorView::OnLButtonDown(wxMouseEvent& event) {
  const bool exitClick = IsExitMode();
  // Unscaled, unlike in DrawScene, because mouse positions come in the same logical units.
  const wxSize size = GetClientSize();
  m_rings.Place(ClickToView(event.GetX(), event.GetY(), size.x, size.y), exitClick);
  Refresh(false);
  event.Skip();
}

}  // namespace egressa
