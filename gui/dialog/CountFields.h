// The counts and the seed of the main dialog: the three count edits with their up/down arrows, the
// check box for where the people in no group stand, the seed edit and its "New seed" button. The
// controls are the dialog's (made from its control table); this class turns their events into
// calls on the scenario document and shows the document's counts and seed in them.
//
// Contract:
//  - A count is held within kMinCount..kMaxCount as typed (150 shows 99). Typing into one field
//    is one undo step until the field is left or another is typed into; each arrow press is a step
//    of its own, which the repeats of a held arrow join; Up and Down in a field step it too.
//  - Text that is not a plain number (pasted "7 people") stays as typed, marked in red, with a
//    tooltip saying what it counts as, and SummaryNotes says so for the summary line.
//  - A seed is 0 to 4294967295; other text is marked and refused on the status line, and the
//    field shows the seed in force again when it is left. The seed is greyed while the people in
//    no group are left to the script's square.
//  - Show writes the document's values into the fields without making an edit of them.
//  - After each change `changed` is called, so the dialog shows the scenario; `statusChanged`
//    after a status of its own (a refused seed).
#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

namespace egressa {

class ScenarioDocument;

class CCountFields {
 public:
  struct Listener {
    std::function<void()> changed;
    std::function<void()> statusChanged;
    std::function<wxString(int control)> toolTipOf;  // a field's own tooltip, shown again once it is a number
  };

  CCountFields(wxWindow& dialog, ScenarioDocument& document, Listener listener);

  // The counts, the scatter and the seed of the document into their fields.
  void Show();
  // The notes on counts that are not plain numbers, each after "; " (empty when none).
  std::string SummaryNotes() const;
  // Ends the typing of a count, so the next typed count is a step of its own (a command pressed).
  void EndTyping();

 private:
  void Typed(int edit);
  void Stepped(int edit, int delta, bool held);
  void Take(int edit);
  void Mark(int edit);
  void SeedTyped();
  wxTextCtrl* Edit(int id) const;

  wxWindow& m_dialog;
  ScenarioDocument& m_document;
  Listener m_listener;
  int m_typing = 0;  // the count edit whose typing the current undo step gathers; 0 none
};

}  // namespace egressa
