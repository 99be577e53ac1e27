// A dialog's commands, each described once: its menu text, its keys, the control that runs it, its
// tooltip, its line in the help and what it does. The menus, the keys the dialog answers, the
// tooltips and the help are all made from one table of them, so no command is described twice.
//
// Contract:
//  - A key is a chord (modifiers and a key code, letters upper case) as ChordOf reads a key event:
//    Ctrl and a letter arrives as the letter, whatever control character the platform sends. An
//    action's first key is the one its menu item and its help line show; the others are quiet
//    alternatives (the keypad's Enter, Ctrl+Shift+Z beside Ctrl+Y).
//  - ForKey finds the action a chord runs where the focus is: an action of kAnywhere everywhere, one
//    of kPlacements only while the placements have the focus (the view or the list).
//  - Run runs an action only while it is enabled, and tells whether it did.
//  - A menu is made from a list of identifiers (kSeparator between groups): each item with the
//    action's label (fixed, or what `label` says now), its first key after a tab (the toolkit's
//    accelerator syntax) and enabled as the action is. Only an item offered and enabled runs.
//  - The help lists, per section, each action's keys and line joined by "; ", broken into lines of
//    at most kHelpWidth characters.
//  - A tooltip ends with the key that works its control: the action's first key, else the
//    control's access key ("(Alt+F)").
//  - Rows without a handler only describe: a control's tooltip, or keys the view (or the access
//    keys) work themselves, for the help.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/defs.h>

class wxKeyEvent;
class wxMenu;
class wxWindow;

namespace egressa {

struct KeyChord {
  int modifiers = wxMOD_NONE;  // wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT, combined
  int key = 0;                 // a WXK_ code, or an upper-case letter or digit
  bool operator==(const KeyChord& other) const { return modifiers == other.modifiers && key == other.key; }
};

// The chord of a key event: letters upper case, Ctrl and a letter as that letter.
KeyChord ChordOf(const wxKeyEvent& event);
// How people read a chord: "Ctrl+Shift+S", "F1", "Enter", "Delete"; also the toolkit's accelerator text.
std::string ChordText(KeyChord chord);

// Where an action's keys work.
enum class KeyScope {
  kAnywhere,    // wherever the focus is
  kPlacements,  // while the view or the placements list has the focus
};

// The sections of the help an action's line goes into.
enum class HelpSection { kNone, kView, kAnywhere };

struct Action {
  int id = 0;            // the command's identifier: its menu item's, and its control's when it has one
  int control = 0;       // the control that runs it or that it describes (its tooltip); 0 none
  std::string menuText;  // the menu item's label when `label` is empty; empty: in no menu
  std::vector<KeyChord> keys;
  KeyScope scope = KeyScope::kAnywhere;
  std::string tooltip;  // the control's tooltip; the first key is added in brackets
  HelpSection section = HelpSection::kNone;
  std::string helpKeys;                // the help's words for the keys when they are not the first chord ("arrows")
  std::string help;                    // what the keys do, in the help ("undo")
  std::function<void()> run;           // empty: the action only describes
  std::function<bool()> enabled;       // empty: always
  std::function<std::string()> label;  // the menu label as it is now ("Undo move Group 3")
};

class ActionTable {
 public:
  // Marks a separator in a menu's list of identifiers.
  static constexpr int kSeparator = -1;
  // The longest line of the help's key lists.
  static constexpr std::size_t kHelpWidth = 84;

  ActionTable() = default;
  explicit ActionTable(std::vector<Action> actions) : m_actions(std::move(actions)) {}

  const std::vector<Action>& Actions() const { return m_actions; }
  const Action* Find(int id) const;
  // The action `chord` runs, where the placements have the focus or not; null when none.
  const Action* ForKey(KeyChord chord, bool placementsFocused) const;
  bool Enabled(const Action& action) const { return !action.enabled || action.enabled(); }
  // Runs the action `id` when it has a handler and is enabled; false otherwise.
  bool Run(int id) const;

  // Appends the items `ids` to `menu`.
  void AppendTo(wxMenu& menu, std::initializer_list<int> ids) const;
  // The key that works `control`: the first key of the action that describes it, else Alt and
  // `accessLetter`; empty when there is neither.
  std::string KeyOf(int control, int accessLetter) const;
  // The tooltip of `control` as shown, with the key that works it in brackets: the action's first
  // key, else Alt and `accessLetter` (0: none); empty when no action describes the control.
  std::string ToolTip(int control, int accessLetter) const;
  // Gives each control in `window` that an action describes its tooltip; `accessLetterOf` tells
  // the letter of a control's access key (its own, or its label's), 0 for none.
  void SetToolTips(wxWindow& window, const std::function<int(int control)>& accessLetterOf) const;
  // The help's lines for `section`, each starting with two spaces and ending with a line feed.
  std::string Help(HelpSection section) const;

 private:
  std::vector<Action> m_actions;
};

}  // namespace egressa
