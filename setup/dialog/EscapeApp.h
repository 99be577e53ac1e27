// The application object: its start-up runs the main dialog modally and ends the program when
// the dialog closes. The program keeps no settings and takes no options.
#pragma once

#include <wx/app.h>

namespace egressa {

class CEscapeApp : public wxApp {
 public:
  // Runs the dialog to its end and returns false, so no message loop of the application's
  // own follows and the program exits.
  bool OnInit() override;

  // Whether the dialog was shown and closed (false when the toolkit could not start).
  static bool DialogRan();
};

}  // namespace egressa
