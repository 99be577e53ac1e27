// The small dialog that takes an exact position for one placement, in metres: two fields, x and z,
// filled with the placement's position, and for an exit two more, its width in metres and its
// direction in degrees. OK is accepted only when every field reads (ParseMetres, ParseMetreLength,
// a direction within +-kMaxExitDirection); otherwise the reason shows under the fields and the dialog
// stays open, so nothing typed is lost. The dialog only reads numbers; moving the placement is its
// owner's job.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "editing/ScenarioDocument.h"

class wxStaticText;
class wxTextCtrl;

namespace egressa {

class CPositionDlg : public wxDialog {
 public:
  enum : int { kXEdit = 1201, kZEdit = 1202, kReason = 1203, kWidthEdit = 1204, kDirectionEdit = 1205 };

  // `what` names the placement in the title ("Exit 1").
  CPositionDlg(wxWindow* parent, const std::string& what, const PlacementEdit& placement);

  // Reads the fields; true and the shape when all read, else false with the reason shown in the dialog.
  bool Accept();
  // The centre typed (world units) and, for an exit, its width and direction.
  const ExitDoor& Shape() const { return m_placement.shape; }

 private:
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* m_x = nullptr;
  wxTextCtrl* m_z = nullptr;
  wxTextCtrl* m_width = nullptr;      // exits only
  wxTextCtrl* m_direction = nullptr;  // exits only
  wxStaticText* m_reason = nullptr;
  PlacementEdit m_placement;
};

}  // namespace egressa
