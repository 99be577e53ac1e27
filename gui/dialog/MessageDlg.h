// A message for the user with an optional Details part: the text (the cause first, with what to do)
// beside the icon of its kind, and, when there are details, a "Details" expander holding them in a
// read-only, scrollable field, closed at first. However long the details, the dialog never grows
// taller than half the screen it is on: the field scrolls instead. A text itself taller than the
// screen has room for is shown the same way, in a read-only field (kTextId) that scrolls and that Tab
// reaches. One OK button (Enter, Escape).
#pragma once

#include <string>

#include <wx/collpane.h>  // on Windows the pane is the generic one under a macro name
#include <wx/dialog.h>

class wxTextCtrl;

namespace egressa {

enum class MessageKind { kError, kWarning, kInformation };

class CMessageDlg : public wxDialog {
 public:
  enum : int { kTextId = 1301, kDetailsPane = 1302, kDetailsText = 1303 };

  CMessageDlg(wxWindow* parent, const std::string& title, MessageKind kind, const std::string& text,
              const std::string& details);

  wxCollapsiblePane* DetailsPane() const { return m_pane; }  // null without details

 private:
  void OnPaneChanged();

  wxCollapsiblePane* m_pane = nullptr;
  wxTextCtrl* m_details = nullptr;
};

}  // namespace egressa
