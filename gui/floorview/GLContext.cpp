#include "floorview/GLContext.h"

#include <wx/glcanvas.h>

namespace egressa {

CGLContext::CGLContext() = default;

// The context goes with the holder; the toolkit releases it from the thread first.
CGLContext::~CGLContext() = default;

bool CGLContext::Create(wxGLCanvas* canvas) {
  if (canvas == nullptr) return false;
  auto context = std::make_unique<wxGLContext>(canvas);
  if (!context->IsOK()) return false;
  m_context = std::move(context);
  m_canvas = canvas;
  return MakeCurrent();
}

bool CGLContext::MakeCurrent() {
  if (m_context == nullptr || m_canvas == nullptr) return false;
  if (!m_canvas->IsShownOnScreen()) return false;  // a hidden canvas cannot take a context on this toolkit
  return m_context->SetCurrent(*m_canvas);
}

}  // namespace egressa
