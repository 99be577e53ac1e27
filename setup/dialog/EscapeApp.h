// The application object: its start-up runs the main dialog modally and ends the program when
// the dialog closes. The program keeps no settings; its one optional argument is a scenario
// file (`egressa SCENARIO.json`), opened in the dialog before it shows.
#pragma once

#include <wx/app.h>

namespace egressa {

class CEscapeApp : public wxApp {
 public:
  // Runs the dialog to its end and returns false, so no message loop of the application's
  // own follows and the program exits.
  bool OnInit() override;

  // The program's exit status: 0 once the dialog was shown and closed, 1 when the toolkit could
  // not start, 2 for a command line it does not understand.
  static int ExitStatus();
};

}  // namespace egressa
