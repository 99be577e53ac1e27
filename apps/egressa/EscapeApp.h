// The application object and the program's command line: `egressa [SCENARIO.json]` runs the main
// dialog modally (with the scenario file opened in it) and ends the program when the dialog
// closes (an import still under way on an import page is cancelled; one that would not stop is left to the
// end of the process, which comes all the same); `egressa --help` and `egressa --version` print and exit 0 before the
// toolkit starts, so they need no display. The program keeps one thing between runs: the list of recent scenario files,
// in the user's configuration folder (egressa/recent-files).
#pragma once

#include <string>

#include <wx/app.h>

namespace egressa {

class CEscapeApp : public wxApp {
 public:
  // Runs the dialog to its end and returns false, so no message loop of the application's
  // own follows and the program exits.
  bool OnInit() override;

  // Memory that runs out in an event handler is told in a message box and the dialog stays
  // open (what it holds is kept: the user can still save); any other exception ends the
  // program as the toolkit would.
  bool OnExceptionInMainLoop() override;

  // The program's exit status: 0 once the dialog was shown and closed, 1 when the toolkit could
  // not start, 2 for a command line it does not understand.
  static int ExitStatus();
  // An import cancelled when the dialog closed had not stopped two seconds later: the program ends at once,
  // without the static destructors (see main).
  static bool ImportsLeftRunning();
};

// The text `egressa --help` prints.
std::string ProgramHelpText();

}  // namespace egressa
