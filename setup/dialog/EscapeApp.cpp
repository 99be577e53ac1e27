// The application object and the program's entry point.
#include "EscapeApp.h"

#include <iostream>
#include <memory>
#include <string>

#include "dialog/EscapeDlg.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "scenario/WorkPlace.h"

namespace egressa {

namespace {
int g_status = 1;
}

bool CEscapeApp::OnInit() {
  // The toolkit has taken its own options (--display, ...) out of argv already.
  std::string scenario;
  if (argc > 2 || (argc == 2 && argv[1].StartsWith("-"))) {
    std::cerr << "usage: egressa [SCENARIO.json]\n"
                 "Opens the scenario dialog, with the given scenario file loaded.\n";
    g_status = 2;
    return false;
  }
  if (argc == 2) scenario = std::string(argv[1].utf8_str());
  // The folder the program was started in is the work folder: asked for once, here, and handed
  // down as an absolute path; nothing below depends on the current directory.
  WorkPlace place;
  std::string start, program;
  if (std::error_code error = paths::CurrentFolder(&start)) {
    std::cerr << "egressa: cannot tell the folder it was started in: " << error.message() << "\n";
    g_status = 1;
    return false;
  }
  paths::ProgramFolder(&program);
  std::unique_ptr<FileSystem> workFolder;
  place.folder = start;
  place.templates = paths::ResolveAgainst(start, kTemplateFolder);
  // A folder that cannot be looked into shows as missing templates, which the dialog reports.
  if (!OpenFileSystem(start, &workFolder)) FindWorkPlace(*workFolder, program, &place);
  {
    CEscapeDlg dialog(nullptr, place);
    SetTopWindow(&dialog);
    // Opened before the dialog shows, so its first frame and the first key pressed already
    // find the scenario; a bad file is also reported on stderr for whoever started the program
    // from a shell.
    std::string error;
    if (!scenario.empty() && !dialog.OpenScenario(paths::Absolute(scenario, start), &error)) {
      std::cerr << "egressa: " << error << "\n";
    }
    dialog.ShowModal();
    SetTopWindow(nullptr);
  }
  g_status = 0;
  return false;
}

int CEscapeApp::ExitStatus() { return g_status; }

}  // namespace egressa

wxIMPLEMENT_APP_NO_MAIN(egressa::CEscapeApp);

// The toolkit reports a start-up that fails (no display) on stderr itself; a dialog that ran
// and closed, whichever way, is a successful run.
int main(int argc, char** argv) {
  wxEntry(argc, argv);
  return egressa::CEscapeApp::ExitStatus();
}
