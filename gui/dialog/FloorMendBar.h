// The mend offers under the floor note: for a chosen floor that reads but looks unusable, the offers' questions
// ("This floor stands upright: lay it flat?") in one wrapped paragraph and a row of buttons, one an offer, each
// writing the mended copy beside the original (cad/MendOffers.h: a free name such as hall-flat.xsi, never the
// original) and handing it to the owner, which chooses it as the floor. Hidden while there is nothing to offer.
// The keyboard focus on a button that goes with the offers moves to the first new button, or, with none left,
// to the control before the offers.
//
// The buttons' access keys are letters the main dialog leaves free: Y (lay it flat, or scale: never offered
// together), Z (centre on zero, the origin), J (just do all of them); the main dialog's access keys
// (dialog/AccessKeys.h) find them among its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "editing/MendOffers.h"
#include "platform/FileSystem.h"

class wxSizer;

namespace egressa {
class CWrappingText;
}

namespace egressa {

class CFloorMendBar : public wxPanel {
 public:
  // The first button's identifier; the others follow in the order of the offers.
  enum : int { kFirstButton = 1501 };

  // `open` opens the file system the floor paths are read and written through (at the work folder).
  CFloorMendBar(wxWindow* parent, FileSystemOpener open);

  // What happens once a copy is written (its path, and a line for the status: "Floor laid flat: hall-flat.xsi
  // written beside hall.xsi") or when it cannot be (the message, naming the file and the reason).
  std::function<void(const std::string& copy, const std::string& status)> onMended;
  std::function<void(const std::string& message)> onFailed;

  // Shows the offers for the floor at `path` as read; none: hidden. True when what is shown changed.
  bool ShowOffers(const std::string& path, const std::vector<cad::MendOffer>& offers);
  const std::vector<cad::MendOffer>& Offers() const { return m_offers; }
  // What a press on the button of offer `index` does.
  void Mend(std::size_t index);

  // The caption of the button for an offer, with its access key.
  static std::string Caption(const cad::MendOffer& offer);

 private:
  FileSystemOpener m_open;
  std::string m_path;
  std::vector<cad::MendOffer> m_offers;
  CWrappingText* m_questions = nullptr;
  wxSizer* m_buttons = nullptr;
};

}  // namespace egressa
