// The application object and the program's entry point.
#include "EscapeApp.h"

#include "dialog/EscapeDlg.h"

namespace egressa {

namespace {
bool g_dialogRan = false;
}

bool CEscapeApp::OnInit() {
  {
    CEscapeDlg dialog(nullptr);
    SetTopWindow(&dialog);
    dialog.ShowModal();
    SetTopWindow(nullptr);
  }
  g_dialogRan = true;
  return false;
}

bool CEscapeApp::DialogRan() { return g_dialogRan; }

}  // namespace egressa

wxIMPLEMENT_APP_NO_MAIN(egressa::CEscapeApp);

// The toolkit reports a start-up that fails (no display) on stderr itself; a dialog that ran
// and closed, whichever way, is a successful run.
int main(int argc, char** argv) {
  wxEntry(argc, argv);
  return egressa::CEscapeApp::DialogRan() ? 0 : 1;
}
