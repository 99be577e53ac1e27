// The action table and the access keys on their own: keys read from events and named, which action
// a key runs where, menus and help made from the rows; the letter a caption marks, and the control
// an access key works. The toolkit is the one DialogTest.cpp starts for this executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "NamedCases.h"
#include "ToolkitSupport.h"
#include "dialog/AccessKeys.h"
#include "dialog/Actions.h"

using namespace egressa;

namespace {

using testing_support::Pump;

wxKeyEvent KeyEvent(int code, bool control = false, bool shift = false, bool alt = false) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = code;
  key.m_controlDown = control;
  key.m_shiftDown = shift;
  key.m_altDown = alt;
  return key;
}

TEST(KeyChords, AreReadAsTheDialogsCompareThemAndNamedAsPeopleReadThem) {
  struct Case {
    const char* shown;
    wxKeyEvent event;
  } cases[] = {
      {"Ctrl+Z", KeyEvent('z', true)},
      {"Ctrl+Z", KeyEvent(26, true)},  // the control character some platforms send for Ctrl+Z
      {"Ctrl+Shift+S", KeyEvent(19, true, true)},
      {"Ctrl+0", KeyEvent('0', true)},
      {"Enter", KeyEvent(WXK_RETURN)},
      {"Ctrl+M", KeyEvent(WXK_RETURN, true)},  // Enter is Ctrl+M's character
      {"Escape", KeyEvent(WXK_ESCAPE)},
      {"Delete", KeyEvent(WXK_DELETE)},
      {"F1", KeyEvent(WXK_F1)},
      {"Shift+F10", KeyEvent(WXK_F10, false, true)},
      {"Alt+E", KeyEvent('e', false, false, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ChordText(ChordOf(c.event)), c.shown);
  }
  // A chord named so is the toolkit's accelerator for the same key.
  for (const KeyChord chord : {KeyChord{wxMOD_CONTROL | wxMOD_SHIFT, 'S'}, KeyChord{wxMOD_NONE, WXK_DELETE},
                               KeyChord{wxMOD_CONTROL, '0'}, KeyChord{wxMOD_NONE, WXK_F2}}) {
    SCOPED_TRACE(ChordText(chord));
    wxMenu menu;
    wxMenuItem* item = menu.Append(wxID_ANY, "Item\t" + ChordText(chord));
    std::unique_ptr<wxAcceleratorEntry> accelerator(item->GetAccel());
    ASSERT_NE(accelerator, nullptr);
    EXPECT_EQ(accelerator->GetKeyCode(), chord.key);
    EXPECT_EQ(accelerator->GetFlags(), (chord.modifiers & wxMOD_CONTROL ? wxACCEL_CTRL : 0) |
                                           (chord.modifiers & wxMOD_SHIFT ? wxACCEL_SHIFT : 0));
  }
}

// A small table: a command anywhere, one for the placements only, one only in menus, a row that
// only describes, and the log of what ran.
class ActionTableTest : public ::testing::Test {
 protected:
  ActionTable Table() {
    Action save;
    save.id = 1;
    save.menuText = "Save scenario";
    save.keys = {{wxMOD_CONTROL, 'S'}};
    save.section = HelpSection::kAnywhere;
    save.help = "save";
    save.run = [this] { m_ran.push_back("save"); };
    Action remove;
    remove.id = 2;
    remove.label = [this] { return m_selected ? std::string("Remove Group 2") : std::string("Remove"); };
    remove.keys = {{wxMOD_NONE, WXK_DELETE}, {wxMOD_NONE, WXK_NUMPAD_DELETE}};
    remove.scope = KeyScope::kPlacements;
    remove.section = HelpSection::kView;
    remove.help = "remove the selected placement";
    remove.run = [this] { m_ran.push_back("remove"); };
    remove.enabled = [this] { return m_selected; };
    Action clear;
    clear.id = 3;
    clear.menuText = "Clear groups";
    clear.run = [this] { m_ran.push_back("clear"); };
    Action arrows;
    arrows.section = HelpSection::kView;
    arrows.helpKeys = "arrows";
    arrows.help = "move the crosshair";
    return ActionTable({save, remove, clear, arrows});
  }
  std::vector<std::string> m_ran;
  bool m_selected = false;
};

TEST_F(ActionTableTest, AKeyRunsItsActionWhereItsScopeHasTheFocus) {
  const ActionTable table = Table();
  EXPECT_EQ(table.ForKey({wxMOD_CONTROL, 'S'}, false), table.Find(1));
  EXPECT_EQ(table.ForKey({wxMOD_CONTROL, 'S'}, true), table.Find(1));
  EXPECT_EQ(table.ForKey({wxMOD_NONE, WXK_DELETE}, false), nullptr) << "Delete outside the placements is the field's";
  EXPECT_EQ(table.ForKey({wxMOD_NONE, WXK_NUMPAD_DELETE}, true), table.Find(2)) << "an alternative key";
  EXPECT_EQ(table.ForKey({wxMOD_CONTROL | wxMOD_SHIFT, 'S'}, false), nullptr);
  EXPECT_EQ(table.ForKey({wxMOD_NONE, 'S'}, false), nullptr);
  // Run keeps to what is enabled, as a menu does.
  EXPECT_FALSE(table.Run(2));
  m_selected = true;
  EXPECT_TRUE(table.Run(2));
  EXPECT_FALSE(table.Run(99));
  EXPECT_EQ(m_ran, std::vector<std::string>{"remove"});
}

TEST_F(ActionTableTest, MenusShowTheLabelTheFirstKeyAndWhetherTheItemCanAct) {
  const ActionTable table = Table();
  wxMenu menu;
  table.AppendTo(menu, {2, ActionTable::kSeparator, 3, 1});
  std::vector<std::string> items;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    items.push_back(item->IsSeparator()
                        ? "-"
                        : std::string(item->GetItemLabel().utf8_str()) + (item->IsEnabled() ? "" : " (disabled)"));
  }
  EXPECT_EQ(items,
            (std::vector<std::string>{"Remove\tDelete (disabled)", "-", "Clear groups", "Save scenario\tCtrl+S"}));
  m_selected = true;
  wxMenu again;
  table.AppendTo(again, {2});
  EXPECT_EQ(again.FindItemByPosition(0)->GetItemLabel(), "Remove Group 2\tDelete");
  EXPECT_TRUE(again.FindItemByPosition(0)->IsEnabled());
}

TEST_F(ActionTableTest, TheHelpListsEachSectionsKeysInLinesOfBoundedWidth) {
  const ActionTable table = Table();
  EXPECT_EQ(table.Help(HelpSection::kAnywhere), "  Ctrl+S: save\n");
  EXPECT_EQ(table.Help(HelpSection::kView), "  Delete: remove the selected placement; arrows: move the crosshair\n");
  EXPECT_EQ(table.Help(HelpSection::kNone), "");
  // Many entries: broken into lines, each within the width, ending with the entry's separator.
  std::vector<Action> rows;
  for (int i = 0; i < 30; ++i) {
    Action row;
    row.section = HelpSection::kAnywhere;
    row.helpKeys = "Ctrl+" + std::to_string(i);
    row.help = "command number " + std::to_string(i);
    rows.push_back(row);
  }
  const std::string help = ActionTable(rows).Help(HelpSection::kAnywhere);
  std::size_t start = 0, lines = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = help.substr(start, end - start);
    EXPECT_LE(line.size(), ActionTable::kHelpWidth) << line;
    EXPECT_EQ(line.rfind("  Ctrl+", 0), 0u) << line;
    start = end + 1;
    ++lines;
  }
  EXPECT_GT(lines, 5u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_NE(help.find("Ctrl+" + std::to_string(i) + ": command number " + std::to_string(i)), std::string::npos) << i;
  }
}

TEST(AccessLetter, IsTheLetterAfterTheFirstLoneAmpersand) {
  struct Case {
    const char* name;
    const char* caption;
    int letter;
  } cases[] = {
      {"first", "&Run Behavior", 'R'},
      {"inside", "Create A&VI", 'V'},
      {"lower", "See&d", 'D'},
      {"none", "Placements", 0},
      {"empty", "", 0},
      {"at_end", "Save &", 0},
      {"shown", "R&&D", 0},
      {"after_shown", "R&&D &files", 'F'},
      {"triple", "R&&&D", 'D'},
  };
  for (const Case& c : cases) EXPECT_EQ(AccessLetter(wxString::FromUTF8(c.caption)), c.letter) << c.name;
}

// A dialog of each kind of control: a label and the edit it names, a check box, a button that
// counts its presses, a disabled one, a button on a panel and one on a hidden panel, and an edit
// whose text (its label, on some platforms) has an ampersand.
class AccessKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dialog = new wxDialog(nullptr, wxID_ANY, "keys");
    m_label = new wxStaticText(m_dialog, wxID_ANY, "&Name");
    m_edit = new wxTextCtrl(m_dialog, wxID_ANY, "R&D");
    m_check = new wxCheckBox(m_dialog, wxID_ANY, "&Centre");
    m_check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { m_checked.push_back(event.IsChecked()); });
    auto* press = new wxButton(m_dialog, wxID_ANY, "&Press");
    press->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_presses; });
    auto* off = new wxButton(m_dialog, wxID_ANY, "&Off");
    off->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_presses; });
    off->Disable();
    auto* panel = new wxPanel(m_dialog);
    auto* inner = new wxButton(panel, wxID_ANY, "&Inner");
    inner->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presses += 10; });
    auto* hidden = new wxPanel(m_dialog);
    auto* gone = new wxButton(hidden, wxID_ANY, "&Gone");
    gone->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presses += 100; });
    hidden->Hide();
    m_dialog->Show();
    Pump();
  }
  void TearDown() override {
    m_dialog->Destroy();
    Pump();
  }
  bool Press(int letter) {
    const bool taken = PressAccessKey(*m_dialog, letter, [this](wxWindow* label) {
      return label == m_label ? static_cast<wxWindow*>(m_edit) : nullptr;
    });
    Pump();
    return taken;
  }

  wxDialog* m_dialog = nullptr;
  wxStaticText* m_label = nullptr;
  wxTextCtrl* m_edit = nullptr;
  wxCheckBox* m_check = nullptr;
  std::vector<bool> m_checked;
  int m_presses = 0;
};

TEST_F(AccessKeysTest, EachKindOfControlIsWorkedAsAClickWouldWorkIt) {
  EXPECT_TRUE(Press('N'));
  EXPECT_EQ(wxWindow::FindFocus(), m_edit) << "a label's key goes to what it names";
  EXPECT_TRUE(Press('C'));
  EXPECT_TRUE(m_check->GetValue());
  EXPECT_EQ(m_checked, std::vector<bool>{true}) << "the check box's handler is told";
  EXPECT_TRUE(Press('P'));
  EXPECT_EQ(m_presses, 1);
  EXPECT_TRUE(Press('O')) << "a disabled button keeps its key";
  EXPECT_EQ(m_presses, 1) << "but is not pressed";
  EXPECT_TRUE(Press('I'));
  EXPECT_EQ(m_presses, 11) << "a button inside a panel is found";
  EXPECT_FALSE(Press('G')) << "a hidden panel's button is not";
  EXPECT_FALSE(Press('D')) << "an edit's text is no caption";
  EXPECT_EQ(m_presses, 11);
}

}  // namespace
