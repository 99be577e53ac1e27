// The application object and the program's entry point.
#include "EscapeApp.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <wx/stdpaths.h>

#include "dialog/EscapeDlg.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "scenario/WorkPlace.h"

namespace egressa {

namespace {
int g_status = 1;

constexpr char kUsage[] = "usage: egressa [SCENARIO.json]\n       egressa --help | --version\n";

// The folder the recent files are kept in: egressa in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config; on Windows the roaming application data).
std::string SettingsFolder() {
  wxStandardPaths& standard = wxStandardPaths::Get();
#ifndef _WIN32
  standard.SetFileLayout(wxStandardPaths::FileLayout_XDG);
#endif
  const std::string config(standard.GetUserConfigDir().utf8_str());
  if (!paths::IsAbsolute(config)) return std::string();
  return paths::ResolveAgainst(config, "egressa");
}
}  // namespace

std::string ProgramHelpText() {
  return std::string(kUsage) +
         "\n"
         "Opens the Egressa dialog: pick a floor plan, place up to " + std::to_string(kMaxExits) + " exits and " +
         std::to_string(kMaxGroups) + " groups of ten\n"
         "people, set the head counts and press a command; Egressa writes the simulator project " + kProjectFolder +
         "/\n"
         "in the work folder and starts the simulator.\n"
         "\n"
         "The work folder is the folder egressa is started in (another one can be chosen in the\n"
         "dialog). Its templates are in " + kTemplateFolder + "/ there, else the installed ones are used.\n"
         "SCENARIO.json is a scenario file as egressa-batch reads it; it is opened in the dialog.\n"
         "\n"
         "Options:\n"
         "  -h, --help   print this help and exit\n"
         "  --version    print the program's version and exit\n"
         "The toolkit's own options (such as --display NAME) are taken as well.\n"
         "\n"
         "The list of recent scenario files is kept in egressa/recent-files in the user's\n"
         "configuration folder. In the dialog, F1 shows the mouse, the keys and the colours.\n";
}

bool CEscapeApp::OnInit() {
  // The toolkit has taken its own options (--display, ...) out of argv already.
  std::string scenario;
  if (argc > 2 || (argc == 2 && argv[1].StartsWith("-"))) {
    std::cerr << kUsage << "Try 'egressa --help' for more.\n";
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
    DialogServices services = DefaultDialogServices();
    services.programFolder = program;
    services.settingsFolder = SettingsFolder();
    CEscapeDlg dialog(nullptr, place, services);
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

// --help and --version are answered before the toolkit starts, so they work without a display. The
// toolkit reports a start-up that fails (no display) on stderr itself; a dialog that ran and
// closed, whichever way, is a successful run.
int main(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << egressa::ProgramHelpText();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "egressa " << EGRESSA_VERSION << "\n";
      return 0;
    }
  }
  wxEntry(argc, argv);
  return egressa::CEscapeApp::ExitStatus();
}
