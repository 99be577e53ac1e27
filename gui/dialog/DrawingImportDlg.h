// The import page: a small dialog that makes a floor file from a DXF drawing. A thin window over the page's
// model (cad/DrawingImportPage.h), which holds the options, the results and the saving.
//
// What a user meets: the drawing's layers, each with what was read on it and its role (floor, walls, doors,
// obstacles or ignored: as its name suggests until one is chosen in the role chooser under the list), the
// drawing's unit (its own, or one chosen), the world units per metre (10 unless changed: an exit bar of 10 units
// is then 1 m wide), the join tolerance, the thickness of single-line walls, the widest opening bridged in the
// walls, whether to centre the floor on the origin, a preview of the area at true scale (the floor view, the
// walkable floor filled, walls and obstacles in colours of their own, room names written on it) and, under it,
// the floor's size, what may be wrong with it, and the report, or what to mend. The choices are remembered per
// drawing (in the settings folder): the drawing opened again starts with them. "Save Floor..." asks
// where to write the floor file (beside the drawing by default) and writes it; a failure shows in the page,
// which stays open with everything chosen.
//
// Each change imports the drawing again on the import runner's thread once the options have rested for
// kSettleMilliseconds, so the page never freezes, however large the drawing; the result of options changed
// meanwhile is dropped. "Save Floor..." is enabled only while the result shown is for the options as they are.
//
// Keyboard: every control has an access key (Alt and the underlined letter), Tab goes down the options, to the
// preview (its own keys zoom and pan) and the report, Enter saves, Escape cancels.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "editing/DrawingImportPage.h"
#include "platform/FileSystem.h"

class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxTextCtrl;

namespace egressa {

namespace cad {
class ImportRunner;
}

class CFloorView;

struct DrawingImportServices {
  // Asks where to save the floor file, starting at `suggested`; nothing when the user cancels.
  std::function<std::optional<std::string>(wxWindow* parent, const std::string& suggested)> chooseFloorFile;
  FileSystemOpener openFileSystem;  // empty: OpenFileSystem, the process's own
  std::string settingsFolder;       // where the choices for each drawing are remembered; empty: nowhere
};

class CDrawingImportDlg : public wxDialog {
 public:
  enum : int {
    kLayers = 1401,
    kRole,
    kUnit,
    kUnitsPerMetre,
    kJoinTolerance,
    kWallThickness,
    kDoorWidth,
    kCentre,
    kPreview,
    kReport,
  };
  // The roles as the role chooser lists them.
  static constexpr cad::LayerRole kRoles[] = {cad::LayerRole::kFloor, cad::LayerRole::kWalls, cad::LayerRole::kDoors,
                                              cad::LayerRole::kObstacles, cad::LayerRole::kIgnored};
  // How long the options must rest before the drawing is imported again.
  static constexpr int kSettleMilliseconds = 250;

  CDrawingImportDlg(wxWindow* parent, std::unique_ptr<cad::DrawingImportPage> page,
                    DrawingImportServices services = DrawingImportServices());
  ~CDrawingImportDlg() override;

  const cad::DrawingImportPage& Page() const { return *m_page; }
  CFloorView* Preview() const { return m_preview; }
  // The floor file written by "Save Floor..."; empty until then.
  const std::string& FloorFile() const { return m_floorFile; }
  // What "Save Floor..." does: asks where, writes, and ends the dialog with OK; false when the user cancels or
  // the writing fails (the page then says why).
  bool SaveFloor();

 private:
  void CreateControls();
  void ShowLayers();
  void ShowResult();
  void ShowText();
  void OptionsChanged();
  void RequestImport();
  void ShowRole();
  void OnRoleChosen();
  void OnCharHook(wxKeyEvent& event);

  std::unique_ptr<cad::DrawingImportPage> m_page;
  DrawingImportServices m_services;
  wxListCtrl* m_layers = nullptr;
  wxChoice* m_role = nullptr;
  wxChoice* m_unit = nullptr;
  wxTextCtrl* m_unitsPerMetre = nullptr;
  wxTextCtrl* m_joinTolerance = nullptr;
  wxTextCtrl* m_wallThickness = nullptr;
  wxTextCtrl* m_doorWidth = nullptr;
  wxCheckBox* m_centre = nullptr;
  CFloorView* m_preview = nullptr;
  wxTextCtrl* m_report = nullptr;
  wxTimer m_settle;
  std::map<wxWindow*, wxWindow*> m_labelTargets;  // each label, and the control its access key moves to
  std::string m_saveError;                        // why the last save failed, shown until the options change
  std::string m_floorFile;
  std::unique_ptr<cad::ImportRunner> m_runner;  // last: stopped first, while the window is whole
};

// The real file dialog for the floor file: "Save the floor file", *.xsi, asking before replacing a file.
std::optional<std::string> ChooseFloorFileToSave(wxWindow* parent, const std::string& suggested);

// The whole import for the main dialog: reads the drawing through the seam and shows the page modally. The floor
// file written, or nothing when the user cancels or the drawing cannot be read (`showError` is told why).
std::optional<std::string> ImportDrawingWithPage(wxWindow* parent, const std::string& drawing,
                                                 const DrawingImportServices& services,
                                                 const std::function<void(const std::string& error)>& showError);

}  // namespace egressa
