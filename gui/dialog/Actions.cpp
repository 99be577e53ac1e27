// The action table: keys read and named, menus, tooltips and the help made from one table.
#include "dialog/Actions.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "dialog/ShownText.h"

namespace egressa {

namespace {

// Main and keypad variants share a name, so a chord on either Enter reads the same. Null sends
// ChordText on to its function key and printable character cases.
const char* KeyName(int key) {
  switch (key) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return "Enter";
    case WXK_ESCAPE:
      return "Escape";
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      return "Delete";
    case WXK_BACK:
      return "Backspace";
    case WXK_TAB:
      return "Tab";
    case WXK_SPACE:
      return "Space";
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      return "Home";
    case WXK_NUMPAD0:
      return "0";
    case WXK_MENU:
    case WXK_WINDOWS_MENU:
      return "Menu";
    default:
      return nullptr;
  }
}

}  // namespace

KeyChord ChordOf(const wxKeyEvent& event) {
  // A plain Enter has code 13 and must keep it, which is why the step below asks for the Ctrl
  // modifier before it turns codes 1 to 26 into letters.
  KeyChord chord{event.GetModifiers(), event.GetKeyCode()};
  // Ctrl and a letter may come as its control character; Enter, Tab and Backspace are such characters too.
  if ((chord.modifiers & wxMOD_CONTROL) != 0 && chord.key >= 1 && chord.key <= 26) chord.key += 'A' - 1;
  // Ctrl+Z may come as 26, which is 'Z' (90) by now, or as 'z' (122), which becomes 90 here.
  // Chords are compared exactly, so both must end as the same code.
  if (chord.key >= 'a' && chord.key <= 'z') chord.key += 'A' - 'a';
  return chord;
}

// The modifiers are written in a fixed order, whatever order they were pressed in. A key without a
// name or a printable character adds nothing after them.
std::string ChordText(KeyChord chord) {
  std::string text;
  if ((chord.modifiers & wxMOD_CONTROL) != 0) text += "Ctrl+";
  if ((chord.modifiers & wxMOD_ALT) != 0) text += "Alt+";
  if ((chord.modifiers & wxMOD_SHIFT) != 0) text += "Shift+";
  if (const char* name = KeyName(chord.key)) {
    text += name;
  } else if (chord.key >= WXK_F1 && chord.key <= WXK_F24) {
    text += "F" + std::to_string(chord.key - WXK_F1 + 1);
  } else if (chord.key > ' ' && chord.key < 127) {
    text += static_cast<char>(chord.key);
  }
  return text;
}

const Action* ActionTable::Find(int id) const {
  for (const Action& action : m_actions) {
    if (action.id == id) return &action;
  }
  return nullptr;
}

// The first matching row wins, so the table's order decides between rows that share a chord.
// Whether the action is enabled is not asked here; Run asks it.
const Action* ActionTable::ForKey(KeyChord chord, bool placementsFocused) const {
  for (const Action& action : m_actions) {
    if (!action.run || (action.scope == KeyScope::kPlacements && !placementsFocused)) continue;
    for (const KeyChord& key : action.keys) {
      if (key == chord) return &action;
    }
  }
  return nullptr;
}

bool ActionTable::Run(int id) const {
  const Action* action = Find(id);
  // An unknown identifier, a row without a handler and a disabled action all give the same false.
  if (action == nullptr || !action->run || !Enabled(*action)) return false;
  action->run();
  return true;
}

void ActionTable::AppendTo(wxMenu& menu, std::initializer_list<int> ids) const {
  for (int id : ids) {
    // An identifier without a row gives null like kSeparator does, and so also becomes a
    // separator.
    const Action* action = id == kSeparator ? nullptr : Find(id);
    if (action == nullptr) {
      menu.AppendSeparator();
      continue;
    }
    wxString text = ShownText(action->label ? action->label() : action->menuText);
    if (!action->keys.empty()) text += "\t" + ChordText(action->keys.front());
    menu.Append(action->id, text);
    // The item must be in the menu before it can be enabled or greyed. Its state is that of the
    // moment the menu is built.
    menu.Enable(action->id, Enabled(*action));
  }
}

std::string ActionTable::KeyOf(int control, int accessLetter) const {
  for (const Action& action : m_actions) {
    // Many rows may have control 0, meaning none, so 0 must not match them.
    if (action.control == control && control != 0 && !action.keys.empty()) return ChordText(action.keys.front());
  }
  return accessLetter == 0 ? std::string() : ChordText(KeyChord{wxMOD_ALT, accessLetter});
}

std::string ActionTable::ToolTip(int control, int accessLetter) const {
  for (const Action& action : m_actions) {
    if (action.control != control || action.control == 0 || action.tooltip.empty()) continue;
    // KeyOf searches the table anew, so the key may come from another row for the same control
    // than the tooltip does.
    const std::string key = KeyOf(control, accessLetter);
    return key.empty() ? action.tooltip : action.tooltip + " (" + key + ")";
  }
  return std::string();
}

void ActionTable::SetToolTips(wxWindow& window, const std::function<int(int control)>& accessLetterOf) const {
  for (const Action& action : m_actions) {
    if (action.control == 0 || action.tooltip.empty()) continue;
    // A control that is not in this window is passed over.
    if (wxWindow* control = window.FindWindow(action.control)) {
      control->SetToolTip(ShownText(ToolTip(action.control, accessLetterOf ? accessLetterOf(action.control) : 0)));
    }
  }
}

std::string ActionTable::Help(HelpSection section) const {
  std::string text, line;
  for (const Action& action : m_actions) {
    if (action.section != section || action.help.empty()) continue;
    const std::string keys = !action.helpKeys.empty() ? action.helpKeys
                             : action.keys.empty()    ? std::string()
                                                      : ChordText(action.keys[0]);
    const std::string entry = keys + ": " + action.help;
    // The sum is the indent, the line, "; ", the entry and the closing ";". After a line of 40
    // characters an entry of 39 makes 84 and fits, while one of 40 starts a new line. An entry too
    // long by itself still gets a line, as an empty line is never broken.
    if (!line.empty() && 2 + line.size() + 2 + entry.size() + 1 > kHelpWidth) {  // room for a ";" after it
      text += "  " + line + ";\n";
      line.clear();
    }
    line += (line.empty() ? "" : "; ") + entry;
  }
  if (!line.empty()) text += "  " + line + "\n";
  return text;
}

}  // namespace egressa
