// Floor view: the OpenGL child window that shows the floor outline and the placed exits and groups from above.
//
// The view owns the floor state (path, extent, outline display list) and the placement rings. A left click is
// stored as an exit when the parent's child window 1019 is a checked wxRadioButton, otherwise as a people group.
// Loading reads the floor file at once (extent, path and report are up to date when SetFloorPath returns); when
// it cannot be read the view falls back, once, to the default floor "unchanged/floor.xsi" below the current
// directory, and tells its owner through LastLoad() and the load listener. The GL work (context, initial state,
// display list) runs as soon as the window can have a current context, i.e. once it is shown.
// Redraw on demand only: a click, a load or a resize asks for one repaint; an idle view draws nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "floorplan/FloorReader.h"
#include "floorplan/FloorScene.h"
#include "floorplan/GLContext.h"
#include "floorplan/Placements.h"

namespace egressa {

class CFloorView : public wxGLCanvas {
 public:
  // The floor file loaded at creation and whenever a chosen floor cannot be read.
  static const char kDefaultFloorPath[];
  // The parent's radio button whose check makes a click an exit click.
  static constexpr int kPlaceExitsButtonId = 1019;

  struct LoadReport {
    std::string requestedPath;  // the path the load was asked for
    bool fellBack = false;      // the default floor was loaded instead
    bool hasOutline = false;    // an outline is shown after the load
    std::string reason;         // why the requested floor (and the default, if it failed too) was not used
    std::vector<std::string> warnings;  // the shown floor's warnings (see FloorRead::warnings)
  };

  // Creates the window as a child of `parent` and loads the default floor. The toolkit's GL canvas has no
  // default constructor on GTK, so the view is made in one step, on the heap: `new CFloorView(this, id, pos,
  // size)`; like every child window it is destroyed with its parent. IsOk() tells whether the window was made.
  CFloorView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
  ~CFloorView() override;
  bool IsOk() const { return m_created; }

  void SetFloorPath(std::string path);  // store, load (fallback to the default floor), repaint
  void SetExtent(float extent);         // the dialog sets 0 before SetFloorPath
  float Extent() const { return m_extent; }
  const std::string& FloorPath() const { return m_floorPath; }
  const PlacementRings& Placements() const { return m_rings; }
  const LoadReport& LastLoad() const { return m_lastLoad; }
  void SetLoadListener(std::function<void(const LoadReport&)> listener);  // called after every load

 private:
  void LoadFloor();
  bool InitGL();
  void DrawScene();
  bool IsExitMode() const;

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBkgnd(wxEraseEvent& event);
  void OnLButtonDown(wxMouseEvent& event);

  PlacementRings m_rings;
  float m_extent = 0.0f;
  std::string m_floorPath;
  CGLContext m_glContext;
  wxWindow* m_parent = nullptr;  // not owned
  FloorListName m_floorList = 0;

  bool m_created = false;                  // the window exists
  bool m_glReady = false;                  // context made current once and initial state set
  bool m_viewportDirty = true;             // the client size changed since the last frame
  bool m_outlineDirty = false;             // a load happened since the outline was last compiled
  std::vector<FloorEdge> m_pendingOutline;  // the outline of the last load, until compiled
  LoadReport m_lastLoad;
  std::function<void(const LoadReport&)> m_loadListener;
};

}  // namespace egressa
