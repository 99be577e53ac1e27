// GL context holder of the floor view: owns the toolkit's rendering context made for one canvas.
//
// The context can be made current only while the canvas is shown; Create and MakeCurrent say whether that
// worked. Display lists compiled in the context go with it.
#pragma once

#include <memory>

class wxGLCanvas;
class wxGLContext;

namespace egressa {

class CGLContext {
 public:
  CGLContext();
  virtual ~CGLContext();
  CGLContext(const CGLContext&) = delete;
  CGLContext& operator=(const CGLContext&) = delete;

  // Makes a rendering context for `canvas` and makes it current. False when the canvas is null, the context
  // could not be made, or it could not be made current (canvas not shown yet).
  bool Create(wxGLCanvas* canvas);
  // Makes the context current on its canvas; false when there is no context or the canvas cannot take it.
  bool MakeCurrent();
  bool IsCreated() const { return m_context != nullptr; }

 private:
  std::unique_ptr<wxGLContext> m_context;
  wxGLCanvas* m_canvas = nullptr;  // not owned
};

}  // namespace egressa
