// The application object and the program's entry point.
#include "EscapeApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "dialog/EscapeDlg.h"
#include "editing/ImportRunner.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "resources/DialogTemplate.h"
#include "scenario/WorkPlace.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/Win32Text.h"
#endif

namespace egressa {

namespace {
int g_status = 1;
// An import page's import still ran when the program was about to end: it ends without its static objects'
// destructors, which the import may still be using.
bool g_importsLeftRunning = false;
// How long the end of the program waits for cancelled imports to stop (they stop within 100 ms).
constexpr std::chrono::seconds kImportsStopWithin{2};

constexpr char kUsage[] = "usage: egressa [SCENARIO.json]\n       egressa --help | --version\n";

// Says `text` to whoever started the program: on standard output (or error). On Windows a
// program with windows of its own started from the desktop or a shortcut has neither, so the
// text goes to a message box there; started from a console or with its output redirected, it
// goes there as on Linux.
void Say(const std::string& text, bool error) {
#ifdef _WIN32
  HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN) {
    MessageBoxW(nullptr, win32::Widen(text).c_str(), L"egressa", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    return;
  }
  win32::WriteText(handle, text);
#else
  (error ? std::cerr : std::cout) << text << std::flush;
#endif
}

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
         "Opens the Egressa dialog: pick a floor plan, place up to " +
         std::to_string(kMaxExits) + " exits and " + std::to_string(kMaxGroups) +
         " groups of ten\n"
         "people, set the head counts and press a command; Egressa writes the simulator project " +
         kProjectFolder +
         "/\n"
         "in the work folder and starts the simulator.\n"
         "\n"
         "The work folder is the folder egressa is started in (another one can be chosen in the\n"
         "dialog). Its templates are in " +
         kTemplateFolder +
         "/ there, else the installed ones are used.\n"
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
    Say(std::string(kUsage) + "Try 'egressa --help' for more.\n", true);
    g_status = 2;
    return false;
  }
  if (argc == 2) scenario = std::string(argv[1].utf8_str());
  // The folder the program was started in is the work folder: asked for once, here, and handed
  // down as an absolute path; nothing below depends on the current directory.
  std::string start, program;
  if (std::error_code error = paths::CurrentFolder(&start)) {
    Say("egressa: cannot tell the folder it was started in: " + error.message() + "\n", true);
    g_status = 1;
    return false;
  }
  paths::ProgramFolder(&program);
  // Started where nothing can be written (an installed program's folder, from a menu), it works
  // in a folder of the user's documents instead and says so.
  const std::string documents(wxStandardPaths::Get().GetDocumentsDir().utf8_str());
  WorkPlace place = StartWorkPlace(start, documents, program, OpenFileSystem);
  {
    DialogServices services = DefaultDialogServices();
    services.programFolder = program;
    services.settingsFolder = SettingsFolder();
    CEscapeDlg dialog(nullptr, place, services);
    SetTopWindow(&dialog);
    // Opened before the dialog shows, so its first frame and the first key pressed already
    // find the scenario; a bad file is also reported on stderr for whoever started the program
    // from a shell.
    if (!scenario.empty()) {
      if (const Failure failed = dialog.OpenScenario(paths::Absolute(scenario, start))) {
        std::cerr << "egressa: " << Describe(failed) << "\n";
      }
    }
    dialog.ShowModal();
    SetTopWindow(nullptr);
  }
  // An import page closed during a long import cancels it and leaves its thread to end by itself; the program
  // waits for it, a while.
  g_importsLeftRunning = !cad::ImportRunner::WaitForAll(kImportsStopWithin);
  g_status = 0;
  return false;
}

bool CEscapeApp::OnExceptionInMainLoop() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    wxMessageBox(
        "Egressa ran out of memory and stopped what it was doing, so that step was not finished. "
        "Close other programs, save the scenario and try again.",
        dialog_template::kTitle, wxOK | wxICON_ERROR, GetTopWindow());
    return true;
  } catch (...) {
    return wxApp::OnExceptionInMainLoop();
  }
}

int CEscapeApp::ExitStatus() { return g_status; }

bool CEscapeApp::ImportsLeftRunning() { return g_importsLeftRunning; }

}  // namespace egressa

wxIMPLEMENT_APP_NO_MAIN(egressa::CEscapeApp);

// --help and --version are answered before the toolkit starts, so they work without a display. The
// toolkit reports a start-up that fails (no display) on stderr itself; a dialog that ran and
// closed, whichever way, is a successful run.
int main(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      egressa::Say(egressa::ProgramHelpText(), false);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      egressa::Say(std::string("egressa ") + EGRESSA_VERSION + "\n", false);
      return 0;
    }
  }
  wxEntry(argc, argv);
  if (egressa::CEscapeApp::ImportsLeftRunning()) {
    // The windows are closed and everything is saved that was asked to be: the process ends now, with the
    // import that would not stop, and without running the destructors that import may still depend on.
    std::fflush(nullptr);
    std::_Exit(egressa::CEscapeApp::ExitStatus());
  }
  return egressa::CEscapeApp::ExitStatus();
}
