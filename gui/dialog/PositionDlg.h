// The small dialog that takes an exact world position for one placement: two fields, x and z,
// filled with the placement's position. OK is accepted only when both read as coordinates
// (ParseCoordinate); otherwise the reason shows under the fields and the dialog stays open, so
// nothing typed is lost. The dialog only reads numbers; moving the placement is its owner's job.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "model/ScenarioFacts.h"

class wxStaticText;
class wxTextCtrl;

namespace egressa {

class CPositionDlg : public wxDialog {
 public:
  enum : int { kXEdit = 1201, kZEdit = 1202, kReason = 1203 };

  // `what` names the placement in the title ("Exit 1").
  CPositionDlg(wxWindow* parent, const std::string& what, WorldPosition position);

  // Reads both fields; true and the position when both are coordinates, else false with the
  // reason shown in the dialog.
  bool Accept();
  WorldPosition Position() const { return m_position; }

 private:
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* m_x = nullptr;
  wxTextCtrl* m_z = nullptr;
  wxStaticText* m_reason = nullptr;
  WorldPosition m_position;
};

}  // namespace egressa
