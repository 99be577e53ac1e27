// The real dialog driven through toolkit events on an X display: its controls and initial
// state, the counts as typed and stepped, the radio groups, the floor choice and its note, clicks
// on the view reaching the document, the view's menu, double clicks, the three commands with
// their failure paths, leaving with and without asking, resizing, and a work folder with a very
// long path. What the document decides without a window is tested in
// tests/gui/editing/ScenarioDocumentTest.cpp. One wxApp serves the whole executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/collpane.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "StandInWine.h"
#include "TestDoubles.h"
#include "ToolkitSupport.h"
#include "TreeSupport.h"
#include "dialog/EscapeDlg.h"
#include "dialog/Legend.h"
#include "dialog/MessageDlg.h"
#include "dialog/PositionDlg.h"
#include "dialog/UpDownControl.h"
#include "dialog/WrappingText.h"
#include "editing/WindowPlace.h"
#include "resources/DialogTemplate.h"
#include "scenario/Metres.h"
#include "scenario/RunRecord.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;
using namespace egressa::dialog_template;  // the control ids

namespace fs = std::filesystem;

namespace {

// A display of the suite's own: several tests here check the keyboard focus.
[[maybe_unused]] ::testing::Environment* const g_wx = ::testing::AddGlobalTestEnvironment(
    new testing_support::ToolkitEnvironment("dialog_gui_test", testing_support::ToolkitEnvironment::Display::kOwn));

using testing_support::Pump;
using testing_support::ReadFile;
using testing_support::TreeDifference;
using testing_support::TreeSnapshot;

struct Message {
  MessageKind kind;
  std::string text;
  std::string details;
};

// ---- the fixture ----

class DialogTest : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  // Starts the dialog in m_work (which gets the templates) with the test's services.
  void Open(bool fakeLauncher = true) {
    if (m_withTemplates && !fs::exists(m_work / "unchanged")) testing_support::MakeWorkDir(m_work);
    DialogServices services;
    services.chooseFloorFile = [this](wxWindow*, const FloorFileRequest& request) {
      m_requests.push_back(request);
      return m_nextChoice;
    };
    services.showMessage = [this](wxWindow*, MessageKind kind, const std::string& text, const std::string& details) {
      m_messages.push_back({kind, text, details});
    };
    services.confirm = [this](wxWindow*, const std::string& text) {
      m_confirmations.push_back(text);
      return m_confirmAnswer ? m_confirmAnswer(text) : m_goOn;
    };
    services.chooseScenarioFile = [this](wxWindow*, bool save, const std::string& suggested) {
      m_scenarioRequests.push_back({save, suggested});
      if (!m_laterScenarios.empty()) {
        std::optional<std::string> next = m_laterScenarios.front();
        m_laterScenarios.pop_front();
        return next;
      }
      return m_nextScenario;
    };
    services.chooseSheetFile = [this](wxWindow*, const std::string& suggested) {
      m_sheetRequests.push_back(suggested);
      return m_nextSheet;
    };
    services.askSave = [this](wxWindow*, const std::string& question) {
      m_questions.push_back(question);
      return m_answer;
    };
    services.chooseFolder = [this](wxWindow*, const std::string& start) {
      m_folderRequests.push_back(start);
      return m_nextFolder;
    };
    services.editPosition = [this](wxWindow*, const std::string& what,
                                   const PlacementEdit& edit) -> std::optional<ExitDoor> {
      m_edited.push_back(what);
      m_editedShapes.push_back(edit);
      if (m_nextDoor) return m_nextDoor;
      if (!m_nextPosition) return std::nullopt;
      ExitDoor typed = edit.shape;  // the centre typed, the door as it was
      static_cast<WorldPosition&>(typed) = *m_nextPosition;
      return typed;
    };
    services.chooseFromMenu = [this](wxWindow*, wxMenu& menu, wxPoint) {
      m_menu.clear();
      int chosen = wxID_NONE;
      // Every item, those of submenus after their own ("Open recent > 1 s.json  (/tmp)").
      std::function<void(wxMenu&, const std::string&)> walk = [&](wxMenu& m, const std::string& prefix) {
        for (wxMenuItem* item : m.GetMenuItems()) {
          if (item->IsSeparator()) continue;
          const std::string label = prefix + std::string(item->GetItemLabelText().utf8_str());
          if (item->IsSubMenu()) {
            walk(*item->GetSubMenu(), label + " > ");
            continue;
          }
          m_menu.push_back(label + (item->IsEnabled() ? "" : " (disabled)"));
          if (label == m_menuChoice) chosen = item->GetId();
        }
      };
      walk(menu, "");
      return chosen;
    };
    services.chooseOpenings = [this](wxWindow*, const std::vector<std::string>& items,
                                     const std::vector<std::size_t>& ticked) {
      m_openingItems = items;
      m_openingsTicked = ticked;
      return m_nextOpenings;
    };
    services.settingsFolder = m_settingsFolder;
    services.launcher = fakeLauncher ? &m_launcher : nullptr;
    services.openFileSystem = RefusingFileSystem::Opener(m_refuse);
    m_dlg = new CEscapeDlg(nullptr, Place(), services);
    m_dlg->Show();
    testing_support::Drain();
  }
  void Close() {
    if (m_dlg == nullptr) return;
    m_dlg->Destroy();
    m_dlg = nullptr;
    Pump();
  }
  WorkPlace Place() const { return WorkPlace{m_work.string(), (m_work / "unchanged").string(), false, ""}; }

  wxWindow* Win(int id) const {
    wxWindow* w = m_dlg->FindWindow(id);
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
  }
  wxTextCtrl* Edit(int id) const { return dynamic_cast<wxTextCtrl*>(Win(id)); }
  wxRadioButton* Radio(int id) const { return dynamic_cast<wxRadioButton*>(Win(id)); }
  std::string Text(int id) const { return std::string(Edit(id)->GetValue().utf8_str()); }
  std::string Label(int id) const { return std::string(Win(id)->GetLabel().utf8_str()); }

  void Press(int id) {
    wxWindow* button = Win(id);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  void Choose(int id) {
    wxRadioButton* radio = Radio(id);
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  void Check(int id, bool on) {
    auto* box = dynamic_cast<wxCheckBox*>(Win(id));
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  void Type(int id, const std::string& text) {
    Edit(id)->SetValue(wxString::FromUTF8(text));
    Pump();
  }
  void Mouse(wxWindow* window, wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(wxPoint(x, y));
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    window->GetEventHandler()->ProcessEvent(event);
  }
  // One press and release on the upper or lower arrow of an up/down control.
  void Arrow(int id, bool upper) {
    wxWindow* arrows = Win(id);
    const wxSize size = arrows->GetClientSize();
    const int y = upper ? 1 : size.y - 2;
    Mouse(arrows, wxEVT_LEFT_DOWN, size.x / 2, y);
    Mouse(arrows, wxEVT_LEFT_UP, size.x / 2, y);
    Pump();
  }
  // A click on the view at the given fraction of its client area; returns the pixel used.
  wxPoint ClickView(double fx, double fy) {
    CFloorView* view = m_dlg->FloorView();
    const wxSize size = view->GetClientSize();
    const wxPoint p(static_cast<int>(fx * size.x), static_cast<int>(fy * size.y));
    Mouse(view, wxEVT_LEFT_DOWN, p.x, p.y);
    Mouse(view, wxEVT_LEFT_UP, p.x, p.y);
    Pump();
    return p;
  }
  // A key as the keyboard sends it to the dialog first.
  void Key(int code, bool control = false, bool shift = false, bool alt = false) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.m_controlDown = control;
    key.m_shiftDown = shift;
    key.m_altDown = alt;
    key.SetEventObject(m_dlg);
    m_dlg->GetEventHandler()->ProcessEvent(key);
    Pump();
  }
  void Ctrl(char letter, bool shift = false) { Key(letter, true, shift); }
  // A right click on the view at a pixel, answering the menu with the item labelled `choice`.
  void RightClick(wxPoint p, const std::string& choice) {
    m_menuChoice = choice;
    CFloorView* view = m_dlg->FloorView();
    Mouse(view, wxEVT_RIGHT_DOWN, p.x, p.y);
    Mouse(view, wxEVT_RIGHT_UP, p.x, p.y);
    Pump();
  }
  // Where the view draws a placement (at its world position), in client pixels.
  wxPoint PixelOf(bool exit, int index) const {
    const WorldPosition& w = exit ? Edited().exits.at(index) : Edited().groups.at(index);
    const PixelXY at = m_dlg->FloorView()->Transform().ToPixel(w);
    return wxPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }
  const Scenario& Edited() const { return m_dlg->Edited().Value(); }
  // Every control shown has at least the room it asks for, inside the dialog.
  void ExpectNothingCutOff() {
    testing_support::Drain();  // a wrapped line asks for its height once the layout gave it its width
    for (wxWindow* child : m_dlg->GetChildren()) {
      if (!child->IsShown()) continue;
      SCOPED_TRACE(std::string(child->GetLabel().utf8_str()) + " #" + std::to_string(child->GetId()));
      EXPECT_GE(child->GetSize().x, child->GetMinSize().x);
      EXPECT_GE(child->GetSize().y, child->GetMinSize().y);
      EXPECT_GE(child->GetSize().y, child->GetBestSize().y / 2);
      EXPECT_TRUE(wxRect(m_dlg->GetClientSize()).Contains(child->GetRect()));
    }
  }
  // Leaves by one of the three ways: "Cancel", "Escape" or "close box".
  void Leave(const std::string& way) {
    if (way == "Cancel") {
      Press(wxID_CANCEL);
    } else if (way == "Escape") {
      Key(WXK_ESCAPE);
    } else {
      m_dlg->Close();
      Pump();
    }
  }

  testing_support::TempDir m_temp{"egressa-dialog"};
  const fs::path m_root = m_temp.path();
  fs::path m_work = m_root / "work";
  bool m_withTemplates = true;  // Open gives m_work the templates
  CEscapeDlg* m_dlg = nullptr;
  std::shared_ptr<std::string> m_refuse = std::make_shared<std::string>();
  RecordingLauncher m_launcher;
  std::optional<std::string> m_nextChoice;
  std::vector<FloorFileRequest> m_requests;
  std::optional<std::string> m_nextScenario;
  std::deque<std::optional<std::string>> m_laterScenarios;  // answered first, one per request
  std::vector<std::pair<bool, std::string>> m_scenarioRequests;
  SaveAnswer m_answer = SaveAnswer::kCancel;
  std::vector<std::string> m_questions;
  std::optional<std::string> m_nextFolder;
  std::vector<std::string> m_folderRequests;
  std::optional<WorldPosition> m_nextPosition;
  std::optional<ExitDoor> m_nextDoor;  // when set, the whole shape the position dialog is answered with
  std::vector<PlacementEdit> m_editedShapes;
  std::vector<std::string> m_edited;
  std::string m_menuChoice;
  std::vector<std::string> m_menu;
  std::vector<Message> m_messages;
  std::vector<std::string> m_confirmations;  // the checks' messages, answered with m_goOn
  std::string m_settingsFolder;              // where the program keeps its settings; empty: none, as for most tests
  std::optional<std::vector<std::size_t>> m_nextOpenings;  // the answer to "Exits from the plan"
  std::vector<std::string> m_openingItems;
  std::vector<std::size_t> m_openingsTicked;
  bool m_goOn = true;
  std::function<bool(const std::string&)> m_confirmAnswer;  // when set, answers instead of m_goOn
  std::vector<std::string> m_sheetRequests;                 // where the sheet's file chooser started
  std::optional<std::string> m_nextSheet;                   // what it answers
};

// ---- layout and initial state ----

TEST_F(DialogTest, StartsWithItsControlsAndDefaults) {
  Open();
  EXPECT_EQ(m_dlg->GetTitle(), "untitled - Rororudu Zerido Dororovado");
  EXPECT_TRUE(m_dlg->GetIcons().GetIcon(32).IsOk());
  EXPECT_TRUE(m_dlg->GetIcons().GetIcon(16).IsOk());

  struct Captioned {
    int id;
    const char* caption;
  } captions[] = {
      {kRunBehavior, "Run Behavior"},
      {kCreateXSI, "Create XSI"},
      {kCreateAVI, "Create AVI"},
      {wxID_CANCEL, "Cancel"},
      {kBrowse, "..."},
      {kBasic, "Basic"},
      {kUserSelected, "User Selected"},
      {kPlacePeople, "Place People (10 people in each click)"},
      {kPlaceExits, "Place Exits (2 maximum)"},
      {kCountsHeading, "Number of each type (99 max each)"},
      {kFloorHeading, "Floor Plan Choice"},
      {kClickHeading, "Clicking the Interface will:"},
      {kPairsLabel, "Number of Mother and Child Pairs"},
      {kAdultsLabel, "Number of Additional Adults"},
      {kChildrenLabel, "Number of Additional Children"},
  };
  for (const Captioned& c : captions) {
    SCOPED_TRACE("control " + std::to_string(c.id));
    ASSERT_NE(m_dlg->FindWindow(c.id), nullptr);
    EXPECT_EQ(wxControl::RemoveMnemonics(m_dlg->FindWindow(c.id)->GetLabel()), c.caption);
  }
  for (int id : {kPairsSpin, kChildrenSpin, kAdultsSpin}) {
    EXPECT_NE(dynamic_cast<CUpDownControl*>(Win(id)), nullptr) << id;
  }
  EXPECT_EQ(m_dlg->GetDefaultItem(), Win(kRunBehavior));
  EXPECT_TRUE(Win(kCountsHeading)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);

  EXPECT_EQ(Text(kPairsEdit), "5");
  EXPECT_EQ(Text(kAdultsEdit), "5");
  EXPECT_EQ(Text(kChildrenEdit), "5");
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  EXPECT_FALSE(Radio(kUserSelected)->GetValue());
  EXPECT_TRUE(Radio(kPlacePeople)->GetValue());
  EXPECT_FALSE(Radio(kPlaceExits)->GetValue());
  EXPECT_EQ(Text(kFloorPathEdit), (m_work / "unchanged" / "floor.xsi").string());
  EXPECT_FALSE(Edit(kFloorPathEdit)->IsEditable());
  EXPECT_EQ(Text(kWorkFolderEdit), m_work.string());
  EXPECT_FALSE(Win(kWorkNote)->IsShown());
  EXPECT_TRUE(Win(kRunBehavior)->IsEnabled());

  // The view shows the default floor; the list is empty; nothing is cut off at the default size.
  EXPECT_EQ(Win(kViewPlaceholder), m_dlg->FloorView());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  EXPECT_EQ(m_dlg->FloorView()->Outline().size(), m_dlg->Document().Floor().outline.size());
  EXPECT_FALSE(Win(kFloorNote)->IsShown());
  EXPECT_EQ(m_dlg->PlacementsList()->GetItemCount(), 0);
  ExpectNothingCutOff();
}

// The tab order goes down the left column, then down the right one; every control that takes
// the focus is reached by an access key, its own or its label's.
TEST_F(DialogTest, TheTabOrderFollowsTheScreenAndEveryControlHasAnAccessKey) {
  Open();
  std::vector<int> order;
  for (wxWindow* child : m_dlg->GetChildren()) {
    if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocusFromKeyboard()) order.push_back(child->GetId());
  }
  const std::vector<int> expected = {
      kPairsEdit,   kAdultsEdit,   kChildrenEdit,  kScatterOnFloor, kSeedEdit,        kNewSeed,
      kBasic,       kUserSelected, kFloorPathEdit, kBrowse,         kWorkFolderEdit,  kChooseWorkFolder,
      kRunBehavior, kCreateXSI,    wxID_CANCEL,    kCreateAVI,      kScenarioMenu,    kHelp,
      kPlacePeople, kPlaceExits,   kShowWalks,     kWalkLimitEdit,  kViewPlaceholder, kPlacementsList};
  EXPECT_EQ(order, expected);
  // Left column above right column's start, each column top to bottom.
  for (std::size_t i = 1; i < order.size(); ++i) {
    const wxRect a = Win(order[i - 1])->GetRect(), b = Win(order[i])->GetRect();
    SCOPED_TRACE(std::to_string(order[i - 1]) + " then " + std::to_string(order[i]));
    EXPECT_TRUE(b.y >= a.y || b.x > a.GetRight()) << "moves up without changing column";
  }

  struct Access {
    char letter;
    int focus;  // the control that has the focus afterwards
  } keys[] = {{'M', kPairsEdit},    {'A', kAdultsEdit},     {'L', kChildrenEdit},   {'F', kBrowse},
              {'U', kUserSelected}, {'B', kBasic},          {'W', kWorkFolderEdit}, {'I', kViewPlaceholder},
              {'E', kPlaceExits},   {'P', kPlacePeople},    {'T', kPlacementsList}, {'D', kSeedEdit},
              {'N', kNewSeed},      {'G', kScatterOnFloor}, {'K', kShowWalks},      {'Q', kWalkLimitEdit}};
  for (const Access& a : keys) {
    SCOPED_TRACE(std::string("Alt+") + a.letter);
    Key(a.letter, /*control=*/false, /*shift=*/false, /*alt=*/true);
    EXPECT_EQ(m_dlg->FindFocus(), Win(a.focus));
  }
  EXPECT_EQ(Edited().scatter, Scatter::kSquare) << "a check box's key turns it";
  Key('G', false, false, true);
  EXPECT_EQ(Edited().scatter, Scatter::kFloor);
  EXPECT_TRUE(Radio(kPlacePeople)->GetValue());
  Key('E', false, false, true);
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue()) << "a radio's key chooses it";
  EXPECT_EQ(m_requests.size(), 1u) << "\"User Selected\" without a file asks for one";
  EXPECT_TRUE(Radio(kBasic)->GetValue()) << "and, given none, the floor stays Basic";
  // Buttons are pressed by theirs: Help shows the help.
  Key('H', false, false, true);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kInformation);
  EXPECT_NE(m_messages[0].text.find("Tab, Shift+Tab: select the next or previous placement"), std::string::npos);
  Key(WXK_F1);
  EXPECT_EQ(m_messages.size(), 2u);
  // Every focusable control is reached by one of the keys or is a key's own control.
  const std::set<int> reached = {kPairsEdit,      kAdultsEdit,     kChildrenEdit,     kBrowse,         kUserSelected,
                                 kBasic,          kWorkFolderEdit, kViewPlaceholder,  kPlaceExits,     kPlacePeople,
                                 kPlacementsList, kRunBehavior,    kCreateXSI,        wxID_CANCEL,     kCreateAVI,
                                 kScenarioMenu,   kHelp,           kChooseWorkFolder, kScatterOnFloor, kSeedEdit,
                                 kNewSeed,        kShowWalks,      kWalkLimitEdit};
  for (int id : expected) {
    if (id == kFloorPathEdit) continue;  // read-only, beside "..." which Alt+F reaches
    EXPECT_EQ(reached.count(id), 1u) << id;
  }
}

// Each command is described once, in the action table: every key the dialog answers is in the help with what
// it does, no key runs two commands, and the help's key lists keep within their width.
TEST_F(DialogTest, EveryKeyTheDialogAnswersIsInTheHelpAndRunsOneCommand) {
  Open();
  const std::string help = m_dlg->HelpText();
  std::set<std::tuple<int, int, KeyScope>> chords;
  for (const Action& action : m_dlg->Actions().Actions()) {
    for (const KeyChord& key : action.keys) {
      EXPECT_TRUE(chords.insert({key.modifiers, key.key, action.scope}).second)
          << ChordText(key) << " runs two commands";
    }
    if (!action.run || action.keys.empty()) continue;
    const std::string keys = action.helpKeys.empty() ? ChordText(action.keys.front()) : action.helpKeys;
    SCOPED_TRACE(keys);
    ASSERT_FALSE(action.help.empty() && action.tooltip.empty()) << "a key nobody is told of";
    if (!action.help.empty()) {
      EXPECT_NE(help.find(keys + ": " + action.help), std::string::npos) << help;
    }
  }
  const std::size_t keysStart = help.find("Keys, in the view"), keysEnd = help.find("\n\nThe view shows");
  ASSERT_LT(keysStart, keysEnd);
  for (std::size_t at = keysStart; at < keysEnd;) {
    const std::size_t end = help.find('\n', at);
    EXPECT_LE(end - at, ActionTable::kHelpWidth) << help.substr(at, end - at);
    at = end + 1;
  }
  // The tooltips name the key too: the command's, or the access key that reaches the control.
  EXPECT_EQ(Win(kRunBehavior)->GetToolTipText().AfterLast('('), "Enter)");
  EXPECT_EQ(Win(kBrowse)->GetToolTipText().AfterLast('('), "Alt+F)");
  EXPECT_EQ(Win(kPairsEdit)->GetToolTipText().AfterLast('('), "Alt+M)");
}

// egressa(1) lists the keys the help lists, so neither goes stale alone: each key of every entry of the help's
// key lists ("Home or Ctrl+0", "Tab, Shift+Tab") is in the manual page's KEYS.
TEST_F(DialogTest, TheManualPageNamesEveryKeyOfTheHelp) {
  Open();
  std::string page = testing_support::ReadFile(testing_support::SourceDir() / "packaging" / "debian" / "egressa.1");
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  const std::size_t keys = page.find(".SH KEYS"), keysEnd = page.find(".SH", keys + 1);
  ASSERT_LT(keys, keysEnd);
  page = page.substr(keys, keysEnd - keys);
  const std::string help = m_dlg->HelpText();
  const std::size_t start = help.find("Keys, in the view"), end = help.find("\n\nThe view shows");
  ASSERT_LT(start, end);
  std::istringstream lines(help.substr(start, end - start));
  int named = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) != 0) continue;
    for (std::size_t at = 2; at < line.size();) {
      const std::size_t colon = line.find(": ", at);
      if (colon == std::string::npos) break;
      const std::string chord = line.substr(at, colon - at);
      for (std::size_t from = 0; from <= chord.size();) {
        std::size_t cut = chord.size(), width = 0;
        for (const char* word : {", ", " or ", " and "}) {
          const std::size_t found = chord.find(word, from);
          if (found < cut) cut = found, width = std::string(word).size();
        }
        const std::string key = chord.substr(from, cut - from);
        EXPECT_NE(page.find(key), std::string::npos) << "egressa.1 does not name " << key << " (" << chord << ")";
        ++named;
        from = cut + (width == 0 ? 1 : width);
      }
      const std::size_t next = line.find("; ", colon);
      at = next == std::string::npos ? line.size() : next + 2;
    }
  }
  EXPECT_GT(named, 20) << help;
}

// ---- what the simulator will get ----

TEST_F(DialogTest, TheSummaryLineAndThePictureFollowEveryChange) {
  Open();
  wxWindow* summary = Win(kSummaryLine);
  EXPECT_EQ(summary->GetLabel(), "people 20, clusters 0, non-clustered 20, exits 0, default exits 2, groups 0");
  ClickView(0.5, 0.5);
  ClickView(0.4, 0.4);
  ClickView(0.6, 0.6);
  EXPECT_EQ(summary->GetLabel(), "people 20, clusters 2, non-clustered 0, exits 0, default exits 2, groups 3");
  Choose(kPlaceExits);
  ClickView(0.2, 0.5);
  Type(kPairsEdit, "0");
  EXPECT_EQ(summary->GetLabel(), "people 10, clusters 1, non-clustered 0, exits 1, default exits 1, groups 3");
  const ScenePicture& drawn = m_dlg->FloorView()->Picture();
  EXPECT_EQ(drawn.groups.size(), 3u);
  EXPECT_EQ(drawn.groupsWithPeople, 1);
  EXPECT_FALSE(drawn.exits[0].isDefault);
  EXPECT_TRUE(summary->GetPosition().y > m_dlg->FloorView()->GetRect().GetBottom());
}

// A left click places at the world point under it: the view reports it in world units and the
// document keeps it exactly.
TEST_F(DialogTest, AClickOnTheViewPlacesAtTheWorldPointClicked) {
  Open();
  const wxPoint group = ClickView(0.25, 0.75);
  Choose(kPlaceExits);
  const wxPoint exit = ClickView(0.75, 0.125);
  ASSERT_EQ(Edited().groups.size(), 1u);
  ASSERT_EQ(Edited().exits.size(), 1u);
  const ViewTransform& transform = m_dlg->FloorView()->Transform();
  const WorldPosition g = transform.ToWorld(group.x, group.y), e = transform.ToWorld(exit.x, exit.y);
  EXPECT_EQ(Edited().groups[0].x, g.x);
  EXPECT_EQ(Edited().groups[0].z, g.z);
  EXPECT_EQ(Edited().exits[0].x, e.x);
  EXPECT_EQ(Edited().exits[0].z, e.z);
  EXPECT_EQ(m_dlg->StatusText().rfind("Exit 1 placed at", 0), 0u) << m_dlg->StatusText();
  EXPECT_NE(Label(kStatusLine).find("Exit 1 placed at"), std::string::npos) << Label(kStatusLine);

  // A click on what is drawn selects it, in the view and in the list: nothing stacks.
  ClickView(0.75, 0.125);
  EXPECT_EQ(Edited().exits.size(), 1u);
  EXPECT_EQ(m_dlg->StatusText().rfind("Exit 1 at", 0), 0u) << m_dlg->StatusText();
  EXPECT_EQ(m_dlg->FloorView()->Scene().selectedExit, 0);
  EXPECT_EQ(m_dlg->PlacementsList()->GetSelectedRow(), 0);
  Choose(kPlacePeople);
  ClickView(0.75, 0.125);  // whichever kind is being placed
  EXPECT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(m_dlg->FloorView()->Scene().selectedExit, 0);
}

// The people in no group: on the floor from the seed shown (a new seed drawn by the button, or one
// typed), or in the script's square, where the seed has no use.
TEST_F(DialogTest, TheSeedRowShowsTheScatterAndTheSeedAndChangesThem) {
  Open();
  EXPECT_TRUE(dynamic_cast<wxCheckBox*>(Win(kScatterOnFloor))->GetValue());
  EXPECT_EQ(Text(kSeedEdit), std::to_string(Edited().seed));
  Type(kSeedEdit, "4294967295");
  EXPECT_EQ(Edited().seed, 4294967295u);
  Type(kSeedEdit, "4294967296");  // one more than a seed can be: refused, the last one stays
  EXPECT_EQ(Edited().seed, 4294967295u);
  EXPECT_NE(m_dlg->StatusText().find("The seed is a whole number from 0 to 4294967295"), std::string::npos)
      << m_dlg->StatusText();
  Press(kNewSeed);
  EXPECT_NE(Edited().seed, 4294967295u);
  EXPECT_EQ(Text(kSeedEdit), std::to_string(Edited().seed));
  Check(kScatterOnFloor, false);
  EXPECT_EQ(Edited().scatter, Scatter::kSquare);
  EXPECT_FALSE(Win(kSeedEdit)->IsEnabled());
  EXPECT_FALSE(Win(kNewSeed)->IsEnabled());
  m_dlg->Undo();
  Pump();
  EXPECT_TRUE(dynamic_cast<wxCheckBox*>(Win(kScatterOnFloor))->GetValue());
  EXPECT_TRUE(Win(kSeedEdit)->IsEnabled());
}

// The work folder holds the project of another scenario (written from a file, as egressa-batch
// writes it): the dialog asks before replacing it, naming that scenario and when; going back
// leaves it, going on replaces it, and the record then names the dialog's scenario.
TEST_F(DialogTest, AnotherScenariosProjectIsNeverReplacedWithoutAsking) {
  testing_support::MakeWorkDir(m_work);
  const fs::path other = m_work / "other.json";
  {
    Scenario s;
    s.pairs = 5;
    s.exits = {{0.0f, 65.0f}, {0.0f, -65.0f}};
    RecordingLauncher unused;
    CommandOptions options(AfterWriting::kStop);
    options.source.file = other.string();
    ASSERT_TRUE(RunScenarioCommand(s, Recording::kNone, Place(), *RealFileSystemAt(m_work.string()), unused, options)
                    .ProjectWritten());
  }
  const auto before = TreeSnapshot(m_work / "bProj");
  const std::string record = ReadFile(m_work / kRunRecordName);

  Open();
  // The checks are answered "go on"; the question about the project "go back".
  m_confirmAnswer = [](const std::string& text) { return text.find("replaces it") == std::string::npos; };
  Press(kRunBehavior);
  ASSERT_FALSE(m_confirmations.empty());
  const std::string question = m_confirmations.back();
  EXPECT_NE(question.find("was written from the scenario " + other.string() + " on "), std::string::npos) << question;
  EXPECT_NE(question.find(" UTC"), std::string::npos) << question;
  EXPECT_TRUE(TreeSnapshot(m_work / "bProj") == before);
  EXPECT_EQ(ReadFile(m_work / kRunRecordName), record);
  EXPECT_TRUE(m_launcher.starts.empty());

  m_confirmAnswer = nullptr;
  m_goOn = true;
  m_confirmations.clear();
  Press(kRunBehavior);
  ASSERT_FALSE(m_confirmations.empty());
  EXPECT_EQ(m_confirmations.front(), question);
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_NE(ReadFile(m_work / kRunRecordName), record);
  EXPECT_TRUE(nlohmann::json::parse(ReadFile(m_work / kRunRecordName))["scenario_file"].is_null());
}

// Scenario > Export sheet... (Ctrl+E) asks where, beside the scenario file, and writes the sheet
// of what is on the screen; a name that chooses no format is refused with the mend.
TEST_F(DialogTest, ExportSheetWritesTheSheetOfWhatIsShown) {
  Open();
  ClickView(0.5, 0.5);
  m_nextSheet = (m_work / "office.pdf").string();
  m_dlg->Actions().Run(CEscapeDlg::kMenuExportSheet);
  Pump();
  ASSERT_EQ(m_sheetRequests.size(), 1u);
  EXPECT_EQ(m_sheetRequests[0], (m_work / "sheet.pdf").string());
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_EQ(ReadFile(m_work / "office.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(m_dlg->StatusText(), "Sheet written to " + (m_work / "office.pdf").string());
  EXPECT_FALSE(fs::exists(m_work / "bProj"));  // a sheet writes no project

  m_nextSheet = (m_work / "office.doc").string();
  m_dlg->Actions().Run(CEscapeDlg::kMenuExportSheet);
  Pump();
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("ends in none of .pdf, .svg and .png"), std::string::npos) << m_messages[0].text;
}

TEST_F(DialogTest, ChecksAreShownOnceBeforeWritingAndTheUserGoesBackOrOn) {
  Open();
  // 20 people, one group inside the default floor and one far outside it (a click at the view's
  // corner, zoomed out, lands beyond the walls), no exits: the defaults stand on the floor's edge.
  ClickView(0.5, 0.5);
  m_dlg->FloorView()->ZoomAt(0, 0, 0.2);
  ClickView(0.01, 0.01);
  m_goOn = false;
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 1u);
  const std::string& text = m_confirmations[0];
  EXPECT_NE(text.find("- Group 2 at ("), std::string::npos) << text;
  EXPECT_EQ(text.find("Group 1 at"), std::string::npos) << text;
  EXPECT_EQ(text.find("people are in no placed group"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_TRUE(m_launcher.starts.empty());

  // Going on writes the project as it is.
  m_goOn = true;
  Check(kScatterOnFloor, false);  // in the script's square, which lies partly off the floor
  Type(kAdultsEdit, "9");         // 4 more people than two groups take
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 2u);
  EXPECT_NE(m_confirmations[1].find("4 people are in no placed group"), std::string::npos);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_TRUE(m_messages.empty());
}

// The question before writing is about the floor the command reads and writes: a floor file saved
// anew since it was chosen is the one asked about, and the one written.
TEST_F(DialogTest, TheChecksAskedAboutAreThoseOfTheFloorWritten) {
  Open();
  const fs::path hall = m_root / "hall.xsi";
  testing_support::WriteFile(hall, testing_support::FloorText({"-50,0,-50,", "50,0,-50,", "50,0,50,", "-50,0,50,"}));
  m_nextChoice = hall.string();
  Press(kBrowse);
  ClickView(0.5, 0.5);  // a group in the middle of the hall
  m_goOn = false;
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 1u);
  EXPECT_EQ(m_confirmations[0].find("people stand outside the floor"), std::string::npos) << m_confirmations[0];
  // Saved again from a modelling tool, smaller: the group now stands outside it.
  const std::string small = testing_support::FloorText({"30,0,30,", "40,0,30,", "40,0,40,", "30,0,40,"});
  testing_support::WriteFile(hall, small);
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 2u);
  EXPECT_NE(m_confirmations[1].find("people stand outside the floor"), std::string::npos) << m_confirmations[1];
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  m_goOn = true;
  Press(kRunBehavior);
  EXPECT_EQ(ReadFile(m_work / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"), small);
}

TEST_F(DialogTest, WithoutTheTemplatesNothingIsWrittenAndTheDialogStays) {
  Open();
  fs::remove(m_work / "unchanged" / "rtk.pc");
  Press(kCreateXSI);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("lacks rtk.pc"), std::string::npos) << m_messages[0].text;
  fs::remove_all(m_work / "unchanged");
  Press(kCreateXSI);
  ASSERT_EQ(m_messages.size(), 2u);
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_TRUE(m_launcher.starts.empty());
}

TEST_F(DialogTest, AResizedDialogGivesTheViewTheNewRoom) {
  Open();
  CFloorView* view = m_dlg->FloorView();
  const wxRect before = view->GetRect();
  const wxSize client = m_dlg->GetClientSize();
  m_dlg->SetClientSize(client + wxSize(200, 120));
  Pump();
  const wxRect after = view->GetRect();
  EXPECT_EQ(after.GetTopLeft(), before.GetTopLeft());
  EXPECT_EQ(after.GetWidth(), before.GetWidth() + 200);
  EXPECT_GE(after.GetHeight(), before.GetHeight() + 120);
  EXPECT_EQ(view->Transform().Width(), view->GetClientSize().x);
  EXPECT_GT(Win(kStatusLine)->GetPosition().y, after.GetBottom());
  EXPECT_LT(Win(kSummaryLine)->GetRect().GetBottom(), m_dlg->GetClientSize().y);
  // Never smaller than the layout.
  m_dlg->SetClientSize(wxSize(100, 100));
  Pump();
  EXPECT_GE(m_dlg->GetClientSize().x, client.x);
}

// With a settings folder (as the program has) the dialog opens using the screen, at least at its layout's size,
// and the next run opens it at the size and place it was left at.
TEST_F(DialogTest, TheDialogOpensUsingTheScreenAndWhereItWasLeft) {
  Open();
  const wxSize layout = m_dlg->GetSize();
  Close();
  m_settingsFolder = (m_root / "config" / "egressa").string();
  Open();
  const wxRect screen = wxDisplay(0u).GetClientArea();
  EXPECT_GE(m_dlg->GetSize().x, std::min(layout.x, screen.width));
  EXPECT_GE(m_dlg->GetSize().x, std::min(static_cast<int>(screen.width * kScreenShare), screen.width) - 1);
  EXPECT_TRUE(screen.Contains(m_dlg->GetRect())) << screen.width << "x" << screen.height;
  const wxRect left(screen.x + 30, screen.y + 20, layout.x + 40, layout.y + 10);
  m_dlg->SetSize(left);
  Pump();
  const wxRect set = m_dlg->GetRect();
  Leave("Cancel");
  Close();
  Open();
  EXPECT_EQ(m_dlg->GetRect(), set);
}

// ---- counts ----

TEST_F(DialogTest, TypedCountsAreHeldWithinZeroToNinetyNine) {
  Open();
  struct Case {
    const char* typed;
    const char* shown;
    int32_t counted;
  } cases[] = {{"150", "99", 99}, {"-4", "0", 0},    {"0", "0", 0},      {"99", "99", 99},
               {"07", "07", 7},   {"abc", "abc", 0}, {" 12", " 12", 12}, {"99999999999", "99", 99}};
  const std::pair<int, CountField> fields[] = {
      {kPairsEdit, CountField::kPairs}, {kAdultsEdit, CountField::kAdults}, {kChildrenEdit, CountField::kChildren}};
  for (const auto& [id, field] : fields) {
    for (const Case& c : cases) {
      SCOPED_TRACE("edit " + std::to_string(id) + " typed \"" + c.typed + "\"");
      Type(id, c.typed);
      EXPECT_EQ(Text(id), c.shown);
      EXPECT_EQ(m_dlg->Edited().Count(field), c.counted);
    }
  }
}

TEST_F(DialogTest, UpAndDownKeysStepACountAndTextThatIsNotANumberIsMarked) {
  Open();
  auto key = [this](int id, int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(Edit(id));
    Edit(id)->ProcessWindowEvent(event);
    Pump();
  };
  key(kAdultsEdit, WXK_UP);
  key(kAdultsEdit, WXK_UP);
  EXPECT_EQ(Text(kAdultsEdit), "7");
  key(kChildrenEdit, WXK_DOWN);
  EXPECT_EQ(Text(kChildrenEdit), "4");
  Type(kChildrenEdit, "0");
  key(kChildrenEdit, WXK_DOWN);
  EXPECT_EQ(Text(kChildrenEdit), "0");

  const wxColour plain = Edit(kPairsEdit)->GetBackgroundColour();
  Type(kPairsEdit, "7 people");  // pasted: the digits-only filter sees no keys
  EXPECT_NE(Edit(kPairsEdit)->GetBackgroundColour(), plain);
  EXPECT_NE(Edit(kPairsEdit)->GetToolTipText().Find("counts as 7"), wxNOT_FOUND);
  EXPECT_EQ(Win(kSummaryLine)->GetLabel(),
            "people 21, clusters 0, non-clustered 21, exits 0, default exits 2, groups 0; "
            "pairs \"7 people\" counts as 7");
  Type(kAdultsEdit, "abc");
  EXPECT_NE(Win(kSummaryLine)->GetLabel().Find("adults \"abc\" counts as 0"), wxNOT_FOUND);
  Type(kPairsEdit, "7");
  EXPECT_EQ(Edit(kPairsEdit)->GetBackgroundColour(), plain);
  EXPECT_EQ(Win(kSummaryLine)->GetLabel().Find("pairs"), wxNOT_FOUND);
}

TEST_F(DialogTest, ArrowsStepTheirOwnCountWithinZeroToNinetyNine) {
  Open();
  struct Case {
    const char* before;
    bool upper;
    const char* after;
  } cases[] = {{"99", true, "99"}, {"99", false, "98"}, {"0", false, "0"},
               {"0", true, "1"},   {"abc", true, "1"},  {"07", false, "6"}};
  const std::pair<int, int> pairs[] = {
      {kPairsSpin, kPairsEdit}, {kAdultsSpin, kAdultsEdit}, {kChildrenSpin, kChildrenEdit}};
  for (const auto& [arrows, edit] : pairs) {
    for (const Case& c : cases) {
      SCOPED_TRACE("arrows " + std::to_string(arrows) + " at \"" + c.before + "\" " + (c.upper ? "up" : "down"));
      Type(edit, c.before);
      Arrow(arrows, c.upper);
      EXPECT_EQ(Text(edit), c.after);
    }
  }
  // Each arrow pair moves only its own count.
  Type(kPairsEdit, "5");
  Type(kAdultsEdit, "5");
  Type(kChildrenEdit, "5");
  Arrow(kAdultsSpin, true);
  EXPECT_EQ(Text(kPairsEdit), "5");
  EXPECT_EQ(Text(kAdultsEdit), "6");
  EXPECT_EQ(Text(kChildrenEdit), "5");
}

TEST_F(DialogTest, CountChangesAreUndoneAndRedoneWithTheirFields) {
  Open();
  Type(kPairsEdit, "1");
  Type(kPairsEdit, "12");  // typing one number is one step
  Arrow(kAdultsSpin, true);
  EXPECT_EQ(Text(kAdultsEdit), "6");
  Ctrl('Z');
  EXPECT_EQ(Text(kAdultsEdit), "5");
  EXPECT_EQ(Text(kPairsEdit), "12");
  Ctrl('Z');
  EXPECT_EQ(Text(kPairsEdit), "5");
  EXPECT_FALSE(m_dlg->Edited().Modified());
  Ctrl('Z');
  EXPECT_EQ(m_dlg->StatusText(), "Nothing to undo");
  Ctrl('Y');
  Ctrl('Y');
  EXPECT_EQ(Text(kPairsEdit), "12");
  EXPECT_EQ(Text(kAdultsEdit), "6");
  EXPECT_EQ(m_dlg->Edited().Count(CountField::kAdults), 6);
}

// ---- radio groups and floor choice ----

TEST_F(DialogTest, TheTwoRadioGroupsAreIndependent) {
  Open();
  m_nextChoice = (m_root / "square.xsi").string();
  testing_support::WriteFile(*m_nextChoice, testing_support::kSquareFloor);
  Choose(kPlaceExits);
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  EXPECT_FALSE(Radio(kPlacePeople)->GetValue());
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  Choose(kUserSelected);
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_FALSE(Radio(kBasic)->GetValue());
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  Choose(kPlacePeople);
  EXPECT_TRUE(Radio(kPlacePeople)->GetValue());
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
}

// "Exits from the plan" (Ctrl+Shift+E) lists the openings of the floor's plan file in metres and places the exits in
// those ticked, in their order, as one step; with no openings it does nothing.
TEST_F(DialogTest, ExitsFromThePlanArePlacedInTheOpeningsTickedAsOneStep) {
  Open();
  m_nextOpenings = std::vector<std::size_t>{0};
  Ctrl('E', /*shift=*/true);
  EXPECT_TRUE(m_openingItems.empty()) << "the default floor has no plan";
  EXPECT_TRUE(Edited().exits.empty());

  const fs::path hall = m_root / "floors" / "hall.xsi";
  testing_support::WriteFile(hall, testing_support::kSquareFloor);
  testing_support::WriteFile(m_root / "floors" / "hall.plan.json",
                             "{\"units_per_metre\": 10, \"openings\": [{\"x\": -8, \"z\": 2.5, \"width\": 9, "
                             "\"direction\": 90, \"kind\": \"door\", \"layer\": \"A-DOOR\"}, {\"x\": 3, \"z\": 8, "
                             "\"width\": 12, \"direction\": 0, \"kind\": \"gap\", \"layer\": \"\"}]}");
  m_nextChoice = hall.string();
  Press(kBrowse);
  EXPECT_EQ(m_dlg->FloorView()->Openings().size(), 2u) << "the view draws the plan's openings";
  Key('I', false, false, true);  // the view, then its key
  m_nextOpenings = std::vector<std::size_t>{1, 0};
  Ctrl('E', /*shift=*/true);
  EXPECT_EQ(m_openingItems, (std::vector<std::string>{
                                "1: door at (-0.8, 0.25) m, 0.9 m wide at 90 degrees, layer A-DOOR",
                                "2: gap at (0.3, 0.8) m, 1.2 m wide at 0 degrees",
                            }));
  ASSERT_EQ(Edited().exits.size(), 2u);
  EXPECT_EQ(Edited().exits[0].x, 3.0f);
  EXPECT_EQ(Edited().exits[0].width, 12.0f);
  EXPECT_EQ(Edited().exits[1].z, 2.5f);
  EXPECT_EQ(Edited().exits[1].direction, 90.0f);
  // Asked again, the openings the exits stand in come ticked; three ticked are refused and change nothing.
  m_nextOpenings = std::vector<std::size_t>{0, 1, 0};
  Ctrl('E', /*shift=*/true);
  EXPECT_EQ(m_openingsTicked, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(Edited().exits.size(), 2u);
  EXPECT_NE(m_dlg->StatusText().find("at most 2 exits"), std::string::npos) << m_dlg->StatusText();
  Ctrl('Z');
  EXPECT_TRUE(Edited().exits.empty()) << "one step takes both back";
}

// A door exit placed and shaped with the keyboard alone: the preview shows the snap before Space places (on the
// floor's east wall the exit turns along it; on the grid it snaps to a point, Shift+Space places freely); R and
// Shift+R turn the selected exit, W and Shift+W widen and narrow it, each run of them one undo step.
TEST_F(DialogTest, ADoorExitIsPlacedTurnedAndWidenedWithTheKeyboardAlone) {
  Open();
  Key('E', false, false, true);  // Alt+E: exits
  Key('I', false, false, true);  // Alt+I: the view
  CFloorView* view = m_dlg->FloorView();
  ASSERT_EQ(m_dlg->FindFocus(), view);
  // Right until the preview snaps to the east wall: it is drawn along it before anything is placed.
  for (int i = 0; i < 400 && !view->Preview().snapped; ++i) Key(WXK_RIGHT);
  ASSERT_TRUE(view->Preview().snapped) << view->Crosshair().x;
  EXPECT_EQ(view->Preview().exitDirection, 90.0f);
  EXPECT_TRUE(Edited().exits.empty());
  Key(' ');
  ASSERT_EQ(Edited().exits.size(), 1u);
  EXPECT_EQ(Edited().exits[0].direction, 90.0f);
  EXPECT_NE(m_dlg->StatusText().find("along the floor's edge"), std::string::npos) << m_dlg->StatusText();
  EXPECT_EQ(Edited().exits[0].x, view->Preview().at.x) << "placed where the preview showed";

  // Turned and widened by keys: R twice and Shift+R once is 15 degrees on; W twice is 0.2 m wider.
  Key(WXK_TAB);
  ASSERT_EQ(view->Scene().selectedExit, 0);
  Key('R');
  Key('R');
  Key('R', false, /*shift=*/true);
  EXPECT_FLOAT_EQ(Edited().exits[0].direction, 105.0f);
  Key('W');
  Key('W');
  Key('W', false, true);
  Key('W');
  EXPECT_FLOAT_EQ(Edited().exits[0].width, 12.0f);
  EXPECT_NE(m_dlg->StatusText().find("1.2 m wide at 105 degrees"), std::string::npos) << m_dlg->StatusText();
  Ctrl('Z');
  EXPECT_EQ(Edited().exits[0].direction, 90.0f) << "the turns and widenings are one step";
  EXPECT_EQ(Edited().exits[0].width, kExitWidth);

  // The grid (Ctrl+G): Space snaps the second exit to a grid point, Shift+Space would place it freely.
  Key(WXK_ESCAPE);
  Ctrl('G');
  Key(WXK_LEFT, false, true);
  const double grid = view->GridSpacingNow();
  ASSERT_GT(grid, 0.0);
  const auto onGrid = [&] {
    return view->Preview().snapped && std::fmod(view->Preview().at.x, grid) == 0.0 &&
           std::fmod(view->Preview().at.z, grid) == 0.0;
  };
  for (int i = 0; i < 40 && !onGrid(); ++i) Key(i % 2 == 0 ? WXK_UP : WXK_LEFT);
  ASSERT_TRUE(onGrid());
  EXPECT_FALSE(view->Preview().at.x == view->Crosshair().x && view->Preview().at.z == view->Crosshair().z)
      << "the preview shows the snap, away from the crosshair";
  Key(' ');
  ASSERT_EQ(Edited().exits.size(), 2u);
  EXPECT_EQ(std::fmod(Edited().exits[1].x, grid), 0.0) << Edited().exits[1].x;
  EXPECT_EQ(std::fmod(Edited().exits[1].z, grid), 0.0) << Edited().exits[1].z;
  EXPECT_NE(m_dlg->StatusText().find(", on the grid"), std::string::npos) << m_dlg->StatusText();
  Ctrl('Z');
  Key(' ', false, /*shift=*/true);
  ASSERT_EQ(Edited().exits.size(), 2u);
  EXPECT_EQ(Edited().exits[1].x, view->Crosshair().x);
  EXPECT_EQ(Edited().exits[1].z, view->Crosshair().z);
}

TEST_F(DialogTest, BrowseBasicAndUserSelectedSwitchTheFloorShown) {
  Open();
  const fs::path square = m_root / "floors" / "square.xsi";
  testing_support::WriteFile(square, testing_support::kSquareFloor);

  // A cancelled browse changes nothing; it starts in the work folder at the default floor's name.
  Press(kBrowse);
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].directory, m_work.string());
  EXPECT_EQ(m_requests[0].fileName, "floor.xsi");
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);

  m_nextChoice = square.string();
  Press(kBrowse);
  EXPECT_EQ(Text(kFloorPathEdit), square.string());
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
  EXPECT_EQ(m_dlg->Document().Floor().path, square.string());
  EXPECT_FALSE(Win(kFloorNote)->IsShown());

  // The next browse starts where this one ended.
  m_nextChoice.reset();
  Press(kBrowse);
  ASSERT_EQ(m_requests.size(), 3u);
  EXPECT_EQ(m_requests[2].directory, square.parent_path().string());
  EXPECT_EQ(m_requests[2].fileName, "square.xsi");

  // "Basic" shows the default floor again and keeps the chosen file in the field.
  Choose(kBasic);
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  EXPECT_EQ(Text(kFloorPathEdit), square.string());
  Choose(kUserSelected);
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
}

// A file named with a terminal's codes is shown with them escaped, in the note and in the field alike.
TEST_F(DialogTest, ControlCharactersOfANameAreShownEscaped) {
  Open();
  m_nextChoice = (m_root / "a\x1B]0;owned\x07.xsi").string();
  Press(kBrowse);
  auto* note = dynamic_cast<CWrappingText*>(Win(kFloorNote));
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(note->IsShown());
  for (const wxString& shown : {note->Text(), Edit(kFloorPathEdit)->GetValue()}) {
    EXPECT_NE(shown.Find("a\\x1B]0;owned\\x07.xsi"), wxNOT_FOUND) << shown;
    EXPECT_EQ(shown.Find(wxUniChar(0x1B)), wxNOT_FOUND) << shown;
    EXPECT_EQ(shown.Find(wxUniChar(0x07)), wxNOT_FOUND) << shown;
  }
}

TEST_F(DialogTest, AFloorThatCannotBeShownOrDoesNotLieFlatIsNotedUnderTheFloorChoice) {
  Open();
  const fs::path missing = m_root / "missing.xsi";
  m_nextChoice = missing.string();
  Press(kBrowse);
  auto* note = dynamic_cast<CWrappingText*>(Win(kFloorNote));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsShown());
  // The whole reason is shown, wrapped to the column: nothing only in a tooltip, nothing cut off.
  EXPECT_EQ(note->Text(), wxString::FromUTF8(m_dlg->Document().Note().text));
  EXPECT_NE(note->Text().Find(wxString::FromUTF8(missing.string())), wxNOT_FOUND) << note->Text();
  EXPECT_GT(note->GetLabel().Freq('\n'), 0) << note->GetLabel();
  wxString joined = note->GetLabelText();
  joined.Replace("\n", " ");
  joined.Replace(" ", "");
  wxString whole = note->Text();
  whole.Replace(" ", "");
  EXPECT_EQ(joined, whole);
  EXPECT_GE(note->GetSize().y, (note->GetLabel().Freq('\n') + 1) * note->GetCharHeight());
  EXPECT_LE(note->GetRect().GetRight(), Win(kBrowse)->GetRect().GetRight());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  // The longest note (what both readings looked for): the dialog grows for it.
  m_nextChoice = (m_root / "text.xsi").string();
  testing_support::WriteFile(*m_nextChoice, "just some text\n");
  Press(kBrowse);
  EXPECT_GT(note->GetLabel().Freq('\n'), 4) << note->GetLabel();
  ExpectNothingCutOff();
  Choose(kBasic);
  EXPECT_FALSE(note->IsShown());

  const fs::path upright = m_root / "upright.xsi";
  testing_support::WriteFile(upright,
                             "SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, \"ORDERED\", 4, \"POSITION\",\n"
                             "  0,0,0, 10,0,0, 10,8,0, 0,8,0, } } }\n");
  m_nextChoice = upright.string();
  Press(kBrowse);
  EXPECT_TRUE(note->IsShown());
  EXPECT_NE(note->Text().Find("does not lie flat"), wxNOT_FOUND) << note->Text();
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 10.0f);
}

// ---- commands ----

struct CommandCase {
  const char* name;
  int button;
  Recording recording;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandTest : public DialogTest, public ::testing::WithParamInterface<CommandCase> {};

// Each button writes the project of what is on the screen with its own recording, starts the
// simulator in the work folder and ends the dialog.
TEST_P(CommandTest, WritesTheProjectOfWhatIsShownStartsTheSimulatorAndEnds) {
  Open();
  Type(kPairsEdit, "7");
  Type(kAdultsEdit, "12");
  Type(kChildrenEdit, "0");
  Choose(kPlaceExits);
  ClickView(0.75, 0.375);
  Choose(kPlacePeople);
  ClickView(0.4, 0.6);
  ClickView(0.25, 0.5);
  const Scenario shown = m_dlg->Document().Current();

  Press(GetParam().button);
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_FALSE(m_dlg->IsShown());

  // The same scenario through the command procedure, in a folder of its own.
  const fs::path reference = m_root / "reference";
  testing_support::MakeWorkDir(reference);
  const WorkPlace place{reference.string(), (reference / "unchanged").string(), false, ""};
  std::unique_ptr<FileSystem> folder = RealFileSystemAt(reference.string());
  RecordingLauncher unused;
  ASSERT_TRUE(
      RunScenarioCommand(shown, GetParam().recording, place, *folder, unused, AfterWriting::kStop).ProjectWritten());
  const auto expected = TreeSnapshot(reference / "bProj");
  EXPECT_TRUE(TreeSnapshot(m_work / "bProj") == expected) << TreeDifference(expected, TreeSnapshot(m_work / "bProj"));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest,
                         ::testing::Values(CommandCase{"RunBehavior", kRunBehavior, Recording::kNone},
                                           CommandCase{"CreateXSI", kCreateXSI, Recording::kXSI},
                                           CommandCase{"CreateAVI", kCreateAVI, Recording::kAVI}),
                         testing_support::CaseName());

TEST_F(DialogTest, WriterFailuresAreShownAndTheDialogStaysWithEverythingSet) {
  Open();
  Type(kPairsEdit, "9");
  Choose(kPlaceExits);
  ClickView(0.5, 0.25);
  *m_refuse = "Piccolo";

  Press(kCreateAVI);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("failed with \"Permission denied\""), std::string::npos) << m_messages[0].text;
  EXPECT_NE(m_messages[0].details.find("Piccolo: Permission denied"), std::string::npos) << m_messages[0].details;
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_EQ(Text(kPairsEdit), "9");
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  EXPECT_EQ(Edited().exits.size(), 1u);

  // Once the cause is mended, the same command goes through.
  m_refuse->clear();
  Press(kCreateAVI);
  EXPECT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
}

TEST_F(DialogTest, ASimulatorThatCannotStartIsReportedWithTheProjectsPlace) {
  Open();
  m_launcher.result = Failure{"start", "wine", std::make_error_code(std::errc::no_such_file_or_directory), {}};
  Press(kRunBehavior);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kWarning);
  EXPECT_NE(m_messages[0].text.find((m_work / "bProj").string()), std::string::npos) << m_messages[0].text;
  EXPECT_NE(m_messages[0].text.find("cannot start wine: No such file or directory"), std::string::npos)
      << m_messages[0].text;
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_FALSE(m_dlg->IsShown());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
}

// A work folder whose path is longer than 300 characters: the dialog shows its default floor,
// saves and opens scenarios there, writes the project there and starts the simulator there.
TEST_F(DialogTest, AWorkFolderWithAPathLongerThan300CharactersWorks) {
  for (int i = 0; i < 6; ++i) m_work /= std::string(55, static_cast<char>('a' + i));
  ASSERT_GT(m_work.string().size(), 300u);
  Open();
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  EXPECT_FALSE(Win(kFloorNote)->IsShown());
  ClickView(0.5, 0.5);
  m_nextScenario = (m_work / "scenario.json").string();
  Ctrl('S');
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_TRUE(fs::exists(m_work / "scenario.json"));
  m_answer = SaveAnswer::kDontSave;
  ClickView(0.25, 0.25);
  Ctrl('O');
  EXPECT_EQ(Edited().groups.size(), 1u);

  Press(kCreateXSI);
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  EXPECT_EQ(ReadFile(m_work / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"),
            ReadFile(m_work / "unchanged" / "floor.xsi"));
}

TEST_F(DialogTest, RunsAStandInWineWithTheSimulatorPathInTheWorkFolder) {
  testing_support::StandInWine wine(m_root / "bin", m_root / "wine-record");
  testing_support::WineRecord record;
  {
    testing_support::ScopedPath path(wine.Bin().string() + ":/usr/bin:/bin");
    Open(/*fakeLauncher=*/false);
    Press(kRunBehavior);
    record = wine.Wait();
  }
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  ASSERT_TRUE(record.found);
  EXPECT_EQ(record.argc, "1");
  EXPECT_EQ(record.argument, "C:\\Rodovazar\\BEHAVIOR_1.5\\Application\\bin\\BVRBE.exe");
  EXPECT_EQ(fs::canonical(record.cwd), fs::canonical(m_work));
}

// ---- leaving without a command ----

TEST_F(DialogTest, CancelEscapeAndTheCloseBoxLeaveWithoutWriting) {
  for (const char* way : {"Cancel", "Escape", "close box"}) {
    SCOPED_TRACE(way);
    Open();
    Leave(way);
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_TRUE(m_questions.empty());
    Close();
  }
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
}

TEST_F(DialogTest, CancelEscapeAndTheCloseBoxAskToSaveChangesFirst) {
  for (const char* way : {"Cancel", "Escape", "close box"}) {
    SCOPED_TRACE(way);
    Open();
    ClickView(0.25, 0.5);
    EXPECT_EQ(m_dlg->GetTitle(), "*untitled - Rororudu Zerido Dororovado");
    m_questions.clear();
    m_answer = SaveAnswer::kCancel;
    Leave(way);
    EXPECT_EQ(m_questions, (std::vector<std::string>{"Save changes to untitled?"}));
    EXPECT_TRUE(m_dlg->IsShown());
    EXPECT_EQ(Edited().groups.size(), 1u);

    // Undone back to where it started: nothing to lose, no question.
    Ctrl('Z');
    EXPECT_EQ(m_dlg->GetTitle(), "untitled - Rororudu Zerido Dororovado");
    m_questions.clear();
    Leave(way);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
    Close();

    Open();
    Type(kChildrenEdit, "9");
    m_answer = SaveAnswer::kDontSave;
    Leave(way);
    EXPECT_FALSE(m_dlg->IsShown());
    Close();
  }
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
}

TEST_F(DialogTest, SaveAsTheAnswerSavesFirstAndAFailedSaveKeepsTheDialogOpen) {
  Open();
  ClickView(0.25, 0.5);
  m_answer = SaveAnswer::kSave;
  // No file yet: one is asked for; given none, nothing is lost.
  Press(wxID_CANCEL);
  ASSERT_EQ(m_scenarioRequests.size(), 1u);
  EXPECT_TRUE(m_scenarioRequests[0].first);
  EXPECT_TRUE(m_dlg->IsShown());
  // A file that cannot be written: the reason, and the dialog stays.
  m_nextScenario = (m_root / "missing" / "s.json").string();
  Press(wxID_CANCEL);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].text.find("cannot write scenario file"), std::string::npos) << m_messages[0].text;
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_EQ(m_dlg->GetTitle(), "*untitled - Rororudu Zerido Dororovado");
  // A good file: saved, then closed.
  m_nextScenario = (m_root / "s.json").string();
  Press(wxID_CANCEL);
  EXPECT_FALSE(m_dlg->IsShown());
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
  EXPECT_EQ(m_dlg->GetTitle(), "s.json - Rororudu Zerido Dororovado");
  std::unique_ptr<FileSystem> root = RealFileSystemAt(m_root.string());
  const ScenarioRead read = ReadScenarioFile(*root, (m_root / "s.json").string());
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  EXPECT_EQ(read.scenario.groups.size(), 1u);
}

TEST_F(DialogTest, AReadOnlyScenarioFileIsKeptAndSaveAsIsOfferedAtOnce) {
  Open();
  const fs::path locked = m_root / "locked.json";
  testing_support::WriteFile(locked, "{}\r\n");
  fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ClickView(0.25, 0.5);
  m_laterScenarios = {locked.string(), std::nullopt};
  Ctrl('S');
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].text.find("read-only"), std::string::npos) << m_messages[0].text;
  EXPECT_EQ(testing_support::ReadFile(locked), "{}\r\n");
  ASSERT_EQ(m_scenarioRequests.size(), 2u) << "Save As follows the message";
  EXPECT_TRUE(m_scenarioRequests[1].first);
  EXPECT_TRUE(m_dlg->Edited().Modified()) << "cancelled: nothing was saved";

  m_laterScenarios = {locked.string(), (m_root / "mine.json").string()};
  Ctrl('S');
  EXPECT_TRUE(fs::exists(m_root / "mine.json"));
  EXPECT_FALSE(m_dlg->Edited().Modified());
  fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
}

// ---- the view's menu, double clicks, undo ----

TEST_F(DialogTest, TheViewMenuActsOnThePlacementRightClickedAndUndoRedoTakeItBack) {
  Open();
  Choose(kPlaceExits);
  ClickView(0.75, 0.5);
  Choose(kPlacePeople);
  ClickView(0.25, 0.25);
  ClickView(0.25, 0.75);
  ASSERT_EQ(Edited().groups.size(), 2u);
  const wxPoint second = PixelOf(false, 1);
  const Scenario placed = Edited();

  // Far from everything: nothing to remove or edit, the rest offered; undo says what it would undo.
  RightClick(wxPoint(2, 2), "Remove");
  EXPECT_EQ(m_menu,
            (std::vector<std::string>{"Remove (disabled)", "Edit position... (disabled)", "Turn the exit (disabled)",
                                      "Widen the exit (disabled)", "Clear groups", "Clear exits",
                                      "Exits from the plan... (disabled)", "Undo place Group 2", "Redo (disabled)",
                                      "Fit the floor", "Show the grid", "Show walking distances", "Checks...",
                                      "Open scenario...", "Save scenario", "Save scenario as..."}));
  EXPECT_TRUE(Edited() == placed);

  // A few pixels off the second group's centre: that one goes.
  RightClick(second + wxPoint(3, -2), "Remove Group 2");
  ASSERT_EQ(m_menu.front(), "Remove Group 2");
  ASSERT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 1u);
  EXPECT_EQ(m_dlg->StatusText(), "Group 2 removed");

  Ctrl('Z');
  EXPECT_TRUE(Edited() == placed);
  EXPECT_EQ(m_dlg->StatusText(), "Undo: remove Group 2");
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 2u);
  Ctrl('Y');
  EXPECT_EQ(m_dlg->StatusText(), "Redo: remove Group 2");
  EXPECT_EQ(Edited().groups.size(), 1u);
  Ctrl('Z', /*shift=*/true);  // the other spelling of redo: nothing left to redo
  EXPECT_EQ(m_dlg->StatusText(), "Nothing to redo");

  RightClick(wxPoint(2, 2), "Clear groups");
  EXPECT_TRUE(Edited().groups.empty());
  RightClick(wxPoint(2, 2), "Clear exits");
  EXPECT_TRUE(Edited().exits.empty());
  EXPECT_TRUE(m_dlg->FloorView()->Picture().exits[0].isDefault);
  RightClick(wxPoint(2, 2), "Undo clear exits");
  EXPECT_EQ(Edited().exits.size(), 1u);
  EXPECT_TRUE(Edited().groups.empty());

  // A right drag is not a click: no menu.
  m_menu.clear();
  CFloorView* view = m_dlg->FloorView();
  Mouse(view, wxEVT_RIGHT_DOWN, 20, 20);
  Mouse(view, wxEVT_RIGHT_UP, 60, 40);
  Pump();
  EXPECT_TRUE(m_menu.empty());
}

TEST_F(DialogTest, ADoubleClickOnAPlacementTakesAnExactWorldPosition) {
  Open();
  ClickView(0.25, 0.75);
  ASSERT_EQ(Edited().groups.size(), 1u);
  const wxPoint clicked = PixelOf(false, 0);

  // Cancelled: nothing moves. Typed: the group is there, and drawn there.
  Mouse(m_dlg->FloorView(), wxEVT_LEFT_DCLICK, clicked.x + 1, clicked.y);
  Pump();
  ASSERT_EQ(m_edited, (std::vector<std::string>{"Group 1"}));
  m_nextPosition = WorldPosition{12.3f, -40.5f};
  Mouse(m_dlg->FloorView(), wxEVT_LEFT_DCLICK, clicked.x, clicked.y);
  Pump();
  ASSERT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(Edited().groups[0].x, 12.3f);
  EXPECT_EQ(Edited().groups[0].z, -40.5f);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups[0].x, 12.3f);

  // The same through the menu, for the exit; undone and redone.
  Choose(kPlaceExits);
  ClickView(0.5, 0.5);
  const WorldPosition clickedExit = Edited().exits[0];
  m_nextPosition = WorldPosition{59.0f, 0.1f};
  RightClick(PixelOf(true, 0), "Edit position...");
  EXPECT_EQ(m_edited.back(), "Exit 1");
  EXPECT_EQ(Edited().exits[0].x, 59.0f);
  Ctrl('Z');
  EXPECT_EQ(Edited().exits[0].x, clickedExit.x);
  Ctrl('Y');
  EXPECT_EQ(Edited().exits[0].z, 0.1f);
}

// ---- scenario files ----

TEST_F(DialogTest, SaveAndOpenAskForTheFileOnceAndShowWhatWasOpened) {
  Open();
  const fs::path square = m_root / "floors" / "square.xsi";
  testing_support::WriteFile(square, testing_support::kSquareFloor);
  m_nextChoice = square.string();
  Press(kBrowse);
  Type(kPairsEdit, "7");
  Type(kChildrenEdit, "0");
  ClickView(0.25, 0.5);

  const fs::path file = m_root / "scenarios" / "study.json";
  fs::create_directory(m_root / "scenarios");
  m_nextScenario = file.string();
  Ctrl('S');
  ASSERT_EQ(m_scenarioRequests.size(), 1u);
  EXPECT_TRUE(m_scenarioRequests[0].first);
  EXPECT_EQ(m_scenarioRequests[0].second, (m_work / "scenario.json").string());
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_EQ(m_dlg->StatusText(), "Saved to " + file.string());
  EXPECT_EQ(m_dlg->ScenarioPath(), file.string());
  // A second save goes to the same file without asking.
  Ctrl('S');
  EXPECT_EQ(m_scenarioRequests.size(), 1u);

  // Changed, then opened again: the question first; "no" keeps everything.
  ClickView(0.9, 0.9);
  Type(kPairsEdit, "3");
  Choose(kBasic);
  m_answer = SaveAnswer::kCancel;
  Ctrl('O');
  EXPECT_EQ(m_questions, (std::vector<std::string>{"Save changes to study.json?"}));
  EXPECT_EQ(Edited().groups.size(), 2u);
  m_answer = SaveAnswer::kDontSave;
  Ctrl('O');
  EXPECT_EQ(m_scenarioRequests.back(), (std::pair<bool, std::string>{false, file.string()}));
  EXPECT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(Text(kPairsEdit), "7");
  EXPECT_EQ(Text(kChildrenEdit), "0");
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_EQ(Text(kFloorPathEdit), square.string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 1u);
  EXPECT_FALSE(m_dlg->Edited().CanUndo());
}

TEST_F(DialogTest, ABadScenarioFileIsReportedAndNothingOnTheScreenChanges) {
  Open();
  Type(kAdultsEdit, "8");
  ClickView(0.25, 0.5);
  const Scenario before = Edited();
  const fs::path file = m_root / "range.json";
  testing_support::WriteFile(file, R"({"adults": 120})");
  m_answer = SaveAnswer::kDontSave;
  m_nextScenario = file.string();
  Ctrl('O');
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("field \"adults\": 120 is out of range 0 to 99"), std::string::npos)
      << m_messages[0].text;
  EXPECT_TRUE(Edited() == before);
  EXPECT_EQ(Text(kAdultsEdit), "8");
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 1u);
  EXPECT_TRUE(m_dlg->ScenarioPath().empty());
}

TEST_F(DialogTest, AFailedSaveIsShownAndAfterASaveNothingIsAsked) {
  Open();
  ClickView(0.25, 0.5);
  m_nextScenario = (m_root / "missing" / "s.json").string();
  Ctrl('S');
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].text.find("cannot write scenario file " + *m_nextScenario), std::string::npos)
      << m_messages[0].text;
  EXPECT_TRUE(m_dlg->Edited().Modified());

  m_nextScenario = (m_root / "s.json").string();
  RightClick(wxPoint(2, 2), "Save scenario as...");
  ASSERT_TRUE(fs::exists(m_root / "s.json"));
  Press(wxID_CANCEL);
  EXPECT_TRUE(m_questions.empty());
  EXPECT_FALSE(m_dlg->IsShown());
}

TEST_F(DialogTest, ThePositionDialogTakesOnlyMetresAndKeepsWhatWasTyped) {
  Open();
  PlacementEdit group;
  group.shape = ExitDoor(123.0f, -5.0f);
  CPositionDlg dialog(m_dlg, "Group 2", group);
  EXPECT_EQ(dialog.GetTitle(), "Group 2 position");
  auto* x = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kXEdit));
  auto* z = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kZEdit));
  wxWindow* reason = dialog.FindWindow(CPositionDlg::kReason);
  ASSERT_TRUE(x != nullptr && z != nullptr && reason != nullptr);
  EXPECT_EQ(dialog.FindWindow(CPositionDlg::kWidthEdit), nullptr) << "a group has no door";
  EXPECT_EQ(x->GetValue(), "12.3");  // metres, at 10 world units to the metre
  EXPECT_EQ(z->GetValue(), "-0.5");

  z->SetValue("7 people");
  EXPECT_FALSE(dialog.Accept());
  EXPECT_EQ(reason->GetLabel(), "z: \"7 people\" is not a number of metres");
  EXPECT_EQ(z->GetValue(), "7 people") << "what was typed stays to be mended";
  z->SetValue(" 7.25 m");
  x->SetValue("-5.9");
  ASSERT_TRUE(dialog.Accept());
  EXPECT_EQ(dialog.Shape().x, -59.0f);
  EXPECT_EQ(dialog.Shape().z, 72.5f);
}

TEST_F(DialogTest, ThePositionDialogOfAnExitTakesItsWidthAndDirection) {
  Open();
  PlacementEdit exit;
  exit.isExit = true;
  exit.unitsPerMetre = 100.0;  // a floor imported at 100 world units to the metre
  exit.shape = ExitDoor(150.0f, -20.0f, 90.0f, 90.0f);
  CPositionDlg dialog(m_dlg, "Exit 1", exit);
  auto* x = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kXEdit));
  auto* width = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kWidthEdit));
  auto* direction = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kDirectionEdit));
  wxWindow* reason = dialog.FindWindow(CPositionDlg::kReason);
  ASSERT_TRUE(x != nullptr && width != nullptr && direction != nullptr);
  EXPECT_EQ(x->GetValue(), "1.5");
  EXPECT_EQ(width->GetValue(), "0.9");
  EXPECT_EQ(direction->GetValue(), "90");
  width->SetValue("0");
  EXPECT_FALSE(dialog.Accept());
  EXPECT_EQ(reason->GetLabel(), "width: \"0\" is not a length above 0");
  width->SetValue("1.8");
  direction->SetValue("400");
  EXPECT_FALSE(dialog.Accept());
  EXPECT_NE(reason->GetLabel().Find("direction"), wxNOT_FOUND);
  direction->SetValue("-45");
  ASSERT_TRUE(dialog.Accept());
  EXPECT_EQ(dialog.Shape().width, 180.0f);
  EXPECT_EQ(dialog.Shape().direction, -45.0f);
  EXPECT_EQ(dialog.Shape().x, 150.0f);
}

// ---- working in the view and the list ----

TEST_F(DialogTest, TheListAndTheViewSelectInStepAndTheListEditsCoordinates) {
  Open();
  ClickView(0.3, 0.3);
  ClickView(0.7, 0.7);
  Choose(kPlaceExits);
  ClickView(0.5, 0.2);
  wxDataViewListCtrl* list = m_dlg->PlacementsList();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetTextValue(0, 0), "Exit 1");
  EXPECT_EQ(list->GetTextValue(1, 0), "Group 1");
  EXPECT_EQ(list->GetTextValue(1, 1), MetreCoordinate(Edited().groups[0].x, kWorldUnitsPerMetre));
  EXPECT_EQ(list->GetTextValue(1, 3), "10");
  EXPECT_EQ(list->GetTextValue(2, 3), "10");

  // A row chosen in the list is selected in the view.
  list->SelectRow(2);
  wxDataViewEvent chosen(wxEVT_DATAVIEW_SELECTION_CHANGED, list, list->RowToItem(2));
  list->GetEventHandler()->ProcessEvent(chosen);
  Pump();
  EXPECT_EQ(m_dlg->FloorView()->Scene().selectedGroup, 1);
  // A coordinate typed into the list moves the placement; text that is no number is refused.
  list->SetTextValue("-1.25", 2, 2);  // metres
  Pump();
  EXPECT_EQ(Edited().groups[1].z, -12.5f);
  EXPECT_EQ(list->GetTextValue(2, 2), "-1.25");
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups[1].z, -12.5f);
  list->SetTextValue("far", 2, 1);
  Pump();
  EXPECT_EQ(m_dlg->StatusText(), "Group 2 x: \"far\" is not a number of metres");
  EXPECT_EQ(list->GetTextValue(2, 1), MetreCoordinate(Edited().groups[1].x, kWorldUnitsPerMetre));

  // Delete in the list removes the selected placement, and the next one is selected.
  list->SetFocus();
  Pump();
  Key(WXK_DELETE);
  EXPECT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetSelectedRow(), 1);
  EXPECT_EQ(m_dlg->StatusText(), "Group 2 removed");
}

TEST_F(DialogTest, ASelectedPlacementIsDraggedInOneUndoStep) {
  Open();
  ClickView(0.5, 0.5);
  const WorldPosition placed = Edited().groups[0];
  const wxPoint centre = PixelOf(false, 0);
  CFloorView* view = m_dlg->FloorView();
  auto drag = [&](wxEventType type, wxPoint at, bool down) {
    wxMouseEvent event(type);
    event.SetEventObject(view);
    event.SetPosition(at);
    event.m_leftDown = down;
    view->GetEventHandler()->ProcessEvent(event);
    Pump();
  };
  drag(wxEVT_LEFT_DOWN, centre, true);  // selects it
  EXPECT_EQ(view->Scene().selectedGroup, 0);
  drag(wxEVT_MOTION, centre + wxPoint(10, 0), true);
  drag(wxEVT_MOTION, centre + wxPoint(30, 20), true);
  drag(wxEVT_LEFT_UP, centre + wxPoint(30, 20), false);
  const double perPixel = 1.0 / view->Transform().PixelsPerUnit();
  EXPECT_NEAR(Edited().groups[0].x, placed.x + 30 * perPixel, perPixel);
  EXPECT_NEAR(Edited().groups[0].z, placed.z + 20 * perPixel, perPixel);
  EXPECT_EQ(Edited().groups.size(), 1u) << "nothing placed on the way";
  EXPECT_EQ(m_dlg->Document().UndoLabel(), "Undo move Group 1");
  Ctrl('Z');
  EXPECT_EQ(Edited().groups[0].x, placed.x) << "the whole drag is one step";

  // Escape during a drag puts it back.
  drag(wxEVT_LEFT_DOWN, centre, true);
  drag(wxEVT_MOTION, centre + wxPoint(40, 0), true);
  view->SetFocus();
  Pump();
  Key(WXK_ESCAPE);
  EXPECT_EQ(Edited().groups[0].x, placed.x);
  EXPECT_TRUE(m_dlg->IsShown());
  drag(wxEVT_LEFT_UP, centre + wxPoint(40, 0), false);
  EXPECT_EQ(Edited().groups[0].x, placed.x);
}

// The keys of the view, from the crosshair on: place, select, remove, edit, menu, leave.
TEST_F(DialogTest, TheViewWorksFromTheKeyboard) {
  Open();
  Key('I', false, false, true);  // Alt+I: the view
  CFloorView* view = m_dlg->FloorView();
  ASSERT_EQ(m_dlg->FindFocus(), view);
  EXPECT_TRUE(view->Scene().focused);
  const WorldPosition start = view->Crosshair();
  const double step = view->CrosshairStep();
  Key(WXK_RIGHT);
  Key(WXK_DOWN, false, /*shift=*/true);
  EXPECT_FLOAT_EQ(view->Crosshair().x, static_cast<float>(start.x + step));
  EXPECT_FLOAT_EQ(view->Crosshair().z, static_cast<float>(start.z + 10 * step));
  // The crosshair's place, and the walk from there to the nearest exit.
  const std::string place = std::string(
      wxString::Format("x %.2f, z %.2f m, walk ", view->Crosshair().x / 10.0, view->Crosshair().z / 10.0).utf8_str());
  EXPECT_EQ(Label(kCursorLine).rfind(place, 0), 0u) << Label(kCursorLine);
  Key(' ');
  ASSERT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(Edited().groups[0].x, view->Crosshair().x);
  Key(WXK_LEFT);
  Key(WXK_RETURN);  // nothing selected: Enter places too
  EXPECT_EQ(Edited().groups.size(), 2u);
  Key('E', false, false, true);  // Alt+E: exits, and back into the view
  Key('I', false, false, true);
  Key(WXK_UP);
  Key(' ');
  EXPECT_EQ(Edited().exits.size(), 1u);

  // Tab selects placement after placement, then leaves the view.
  Key(WXK_TAB);
  EXPECT_EQ(view->Scene().selectedExit, 0);
  Key(WXK_TAB);
  EXPECT_EQ(view->Scene().selectedGroup, 0);
  EXPECT_EQ(view->Crosshair().x, Edited().groups[0].x) << "the crosshair goes to the selection";
  Key(WXK_TAB, false, true);
  EXPECT_EQ(view->Scene().selectedExit, 0);
  Key(WXK_TAB);
  m_nextPosition = WorldPosition{3.5f, -4.0f};
  Key(WXK_F2);
  EXPECT_EQ(m_edited, (std::vector<std::string>{"Group 1"}));
  EXPECT_EQ(Edited().groups[0].x, 3.5f);
  m_nextPosition = WorldPosition{7.0f, 7.0f};
  Key(WXK_RETURN);  // with a selection Enter edits it
  EXPECT_EQ(Edited().groups[0].x, 7.0f);
  Key(WXK_DELETE);
  EXPECT_EQ(Edited().groups.size(), 1u);
  m_menuChoice = "Clear exits";
  Key(WXK_F10, false, /*shift=*/true);
  EXPECT_TRUE(Edited().exits.empty());
  EXPECT_FALSE(m_menu.empty());
  Key('+');
  EXPECT_GT(view->Transform().Zoom(), 1.0);
  Key('0', /*control=*/true);
  EXPECT_EQ(view->Transform().Zoom(), 1.0);

  // Escape gives up the selection (after Delete, the next placement's) first, then asks to leave.
  ASSERT_TRUE(m_dlg->Document().Selected());
  m_answer = SaveAnswer::kCancel;
  Key(WXK_ESCAPE);
  EXPECT_FALSE(m_dlg->Document().Selected());
  EXPECT_TRUE(m_questions.empty());
  Key(WXK_ESCAPE);
  EXPECT_EQ(m_questions.size(), 1u);
  EXPECT_TRUE(m_dlg->IsShown());

  // Tab past the last placement leaves the view.
  Key(WXK_TAB);
  Key(WXK_TAB);
  EXPECT_NE(m_dlg->FindFocus(), view);
}

TEST_F(DialogTest, EnterRunsTheDefaultCommandWhereverTheFocusIsButInTheView) {
  Open();
  m_nextChoice = (m_root / "square.xsi").string();
  testing_support::WriteFile(*m_nextChoice, testing_support::kSquareFloor);
  Press(kBrowse);
  Win(kBrowse)->SetFocus();
  Pump();
  ASSERT_EQ(m_dlg->FindFocus(), Win(kBrowse));
  m_goOn = false;  // the checks ask first: the command was started
  Key(WXK_RETURN);
  EXPECT_EQ(m_requests.size(), 1u) << "the file chooser did not open again";
  EXPECT_EQ(m_confirmations.size(), 1u);
  Edit(kAdultsEdit)->SetFocus();
  Pump();
  Key(WXK_RETURN);
  EXPECT_EQ(m_confirmations.size(), 2u);
  m_goOn = true;
  Win(wxID_CANCEL)->SetFocus();
  Pump();
  Key(WXK_NUMPAD_ENTER);
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
}

// ---- framing, sizes and lines ----

TEST_F(DialogTest, FittingFramesAFloorThatLiesInTheCornerOfItsFile) {
  Open();
  // 0 .. 40 by 0 .. 30, with both exits placed on it and everybody in the groups.
  const fs::path corner = m_root / "corner.xsi";
  testing_support::WriteFile(corner, testing_support::FloorText({"0,0,0,", "40,0,0,", "40,0,30,", "0,0,30,"}));
  Type(kPairsEdit, "0");
  Type(kAdultsEdit, "0");
  Type(kChildrenEdit, "0");
  m_nextChoice = corner.string();
  Press(kBrowse);
  CFloorView* view = m_dlg->FloorView();
  // Fitted while the default exits are used, it shows them too.
  EXPECT_LT(view->Transform().ToPixel({20, -65}).y, view->GetClientSize().y * 0.1);
  Choose(kPlaceExits);
  ClickView(0.5, 0.55);
  ClickView(0.55, 0.6);
  ASSERT_EQ(Edited().exits.size(), 2u);
  Key(WXK_HOME);
  const PixelXY a = view->Transform().ToPixel({0, 0}), b = view->Transform().ToPixel({40, 30});
  const wxSize size = view->GetClientSize();
  // The floor spans about 90 % of the view one way (a 5 % margin each side) and is centred.
  const double share = std::max((b.x - a.x) / size.x, (b.y - a.y) / size.y);
  EXPECT_GT(share, 0.85);
  EXPECT_LE(share, 1.0);
  EXPECT_NEAR((a.x + b.x) / 2, size.x / 2.0, 1.0);
  EXPECT_NEAR((a.y + b.y) / 2, size.y / 2.0, 1.0);
  // Zoomed away, Home and Ctrl+0 come back to the same frame.
  view->ZoomAt(5, 5, 3.0);
  view->SetFocus();
  Pump();
  Key(WXK_HOME);
  EXPECT_NEAR(view->Transform().ToPixel({0, 0}).x, a.x, 1e-6);
  EXPECT_EQ(view->Scene().scaleBarCorner, SceneCorner::kBottomLeft) << "the corners are clear of the floor";
}

TEST(ScaleBarCorner, TakesTheFirstCornerTheFloorLeavesClear) {
  ViewTransform view;
  view.SetClientSize(400, 300);
  view.FitRect(WorldRect{0, 40, 0, 30});
  auto edges = [](std::vector<std::pair<WorldPosition, WorldPosition>> lines) {
    std::vector<FloorEdge> out;
    for (const auto& [a, b] : lines) out.push_back({{a.x, 0, a.z}, {b.x, 0, b.z}});
    return out;
  };
  EXPECT_EQ(ClearCorner(view, {}), SceneCorner::kBottomLeft);
  // A floor filling the rectangle reaches every corner: the bar keeps to the bottom left.
  EXPECT_EQ(ClearCorner(view, edges({{{0, 30}, {40, 30}}, {{0, 0}, {40, 0}}})), SceneCorner::kBottomLeft);
  // An L whose arm runs along the bottom: the top right is clear.
  EXPECT_EQ(ClearCorner(view, edges({{{0, 30}, {40, 30}}, {{0, 0}, {0, 30}}})), SceneCorner::kTopRight);
  // Only the left side: the bottom right.
  EXPECT_EQ(ClearCorner(view, edges({{{0, 0}, {0, 30}}})), SceneCorner::kBottomRight);
}

// The view grown under a resting cursor (by the dialog's layout, or here directly, with no event
// between that a window of another test could send) reports the new point at once.
TEST_F(DialogTest, AfterAResizeTheCursorLineShowsThePointUnderTheRestingCursor) {
  Open();
  CFloorView* view = m_dlg->FloorView();
  auto shown = [view](int x, int y) {
    return wxString::Format("x %.2f, z %.2f m", view->ClickAt(x, y).at.x / 10.0, view->ClickAt(x, y).at.z / 10.0);
  };
  wxMouseEvent move(wxEVT_MOTION);
  move.SetEventObject(view);
  move.SetPosition(wxPoint(40, 40));
  view->GetEventHandler()->ProcessEvent(move);
  const std::string before = Label(kCursorLine);
  ASSERT_EQ(before, shown(40, 40));
  view->SetSize(view->GetSize() + wxSize(300, 200));
  EXPECT_NE(Label(kCursorLine), before);
  EXPECT_EQ(Label(kCursorLine), shown(40, 40));
}

TEST_F(DialogTest, TheViewShowsItHasTheFocusWithAFrame) {
  Open();
  CFloorView* view = m_dlg->FloorView();
  auto corner = [view] {
    const wxImage image = view->RenderedImage();
    return image.IsOk() ? wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1)) : wxColour();
  };
  // The focus moves when the display says so: wait for what it brings.
  const wxColour none(0, 0, 0);
  Win(kRunBehavior)->SetFocus();
  testing_support::PumpUntil([&] { return corner() == none; });
  EXPECT_EQ(corner(), none);
  view->SetFocus();
  const SceneColour focus = kSceneColours.focus;
  const wxColour framed(static_cast<unsigned char>(focus.r * 255 + 0.5f),
                        static_cast<unsigned char>(focus.g * 255 + 0.5f),
                        static_cast<unsigned char>(focus.b * 255 + 0.5f));
  testing_support::PumpUntil([&] { return corner() == framed; });
  EXPECT_EQ(corner(), framed);
}

// ---- messages ----

TEST_F(DialogTest, ABlockedProjectFolderIsExplainedFirstWithTheStepsInTheDetails) {
  Open();
  testing_support::WriteFile(m_work / "bProj", "in the way");
  Press(kRunBehavior);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].text.rfind((m_work / "bProj").string() + " is a file", 0), 0u) << m_messages[0].text;
  EXPECT_NE(m_messages[0].text.find("Move or delete that file"), std::string::npos);
  EXPECT_GT(std::count(m_messages[0].details.begin(), m_messages[0].details.end(), '\n'), 20);
  EXPECT_TRUE(m_dlg->IsShown());
}

TEST_F(DialogTest, TheMessageDialogKeepsLongDetailsFoldedAndWithinTheScreen) {
  std::string details;
  for (int i = 0; i < 200; ++i) details += "cannot create bProj/file" + std::to_string(i) + ": Not a directory\n";
  CMessageDlg message(nullptr, "Egressa", MessageKind::kError, "bProj is a file: move or delete it.", details);
  const int screen = wxGetDisplaySize().y;
  ASSERT_NE(message.DetailsPane(), nullptr);
  EXPECT_TRUE(message.DetailsPane()->IsCollapsed());
  EXPECT_LT(message.GetSize().y, screen / 3);
  message.DetailsPane()->Expand();
  wxCollapsiblePaneEvent opened(message.DetailsPane(), message.DetailsPane()->GetId(), false);
  message.DetailsPane()->GetEventHandler()->ProcessEvent(opened);
  Pump();
  EXPECT_LE(message.GetSize().y, screen * 2 / 3);
  auto* text = dynamic_cast<wxTextCtrl*>(message.FindWindow(CMessageDlg::kDetailsText));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetValue().utf8_str()), details);
  CMessageDlg plain(nullptr, "Egressa", MessageKind::kWarning, "short", "");
  EXPECT_EQ(plain.DetailsPane(), nullptr);
}

// A text taller than the screen (the help on a small screen) scrolls in a field the keyboard reaches, whole, and
// the dialog stays within the screen; a short one stays a plain label.
TEST_F(DialogTest, AMessageTallerThanTheScreenScrollsWithinIt) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + " of the help\n";
  text += "the last line";
  CMessageDlg message(nullptr, "Egressa", MessageKind::kInformation, text, "");
  message.Show();
  Pump();
  EXPECT_LE(message.GetSize().y, wxGetDisplaySize().y);
  auto* field = dynamic_cast<wxTextCtrl*>(message.FindWindow(CMessageDlg::kTextId));
  ASSERT_NE(field, nullptr) << "the text is not in a field that scrolls";
  EXPECT_EQ(std::string(field->GetValue().utf8_str()), text);
  EXPECT_TRUE(field->IsEditable() == false && field->CanAcceptFocusFromKeyboard());
  CMessageDlg plain(nullptr, "Egressa", MessageKind::kInformation, "short", "");
  EXPECT_NE(dynamic_cast<wxStaticText*>(plain.FindWindow(CMessageDlg::kTextId)), nullptr);
}

TEST_F(DialogTest, AMessageWithBytesThatAreNotUtf8StillSaysWhatItSays) {
  // A floor name in Latin-1, as a file system may hand it over.
  CMessageDlg message(nullptr, "Egressa", MessageKind::kError, "cannot read pl\xe4n.xsi: no floor mesh", "");
  wxString shown;
  for (wxWindow* child : message.GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) shown += label->GetLabelText();
  }
  EXPECT_EQ(std::string(shown.utf8_str()), "cannot read pl\xef\xbf\xbdn.xsi: no floor mesh");
}

// ---- the work folder ----

TEST_F(DialogTest, WithoutTemplatesTheCommandsWaitForAWorkFolderThatHasThem) {
  const fs::path good = m_work;
  testing_support::MakeWorkDir(good);
  m_work = m_root / "empty";
  fs::create_directory(m_work);
  m_withTemplates = false;
  Open();
  EXPECT_FALSE(Win(kRunBehavior)->IsEnabled());
  EXPECT_FALSE(Win(kCreateXSI)->IsEnabled());
  EXPECT_FALSE(Win(kCreateAVI)->IsEnabled());
  EXPECT_TRUE(Win(kWorkNote)->IsShown());
  EXPECT_NE(dynamic_cast<CWrappingText*>(Win(kWorkNote))->Text().Find("No templates here"), wxNOT_FOUND);
  EXPECT_TRUE(Win(kFloorNote)->IsShown());
  ExpectNothingCutOff();
  Key(WXK_RETURN);
  EXPECT_TRUE(m_confirmations.empty());
  EXPECT_NE(m_dlg->StatusText().find("is missing"), std::string::npos) << m_dlg->StatusText();

  m_nextFolder = good.string();
  Press(kChooseWorkFolder);
  ASSERT_EQ(m_folderRequests, (std::vector<std::string>{m_work.string()}));
  EXPECT_TRUE(Win(kRunBehavior)->IsEnabled());
  EXPECT_FALSE(Win(kWorkNote)->IsShown());
  EXPECT_FALSE(Win(kFloorNote)->IsShown());
  EXPECT_EQ(Text(kWorkFolderEdit), good.string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  Press(kRunBehavior);
  EXPECT_TRUE(fs::exists(good / "bProj" / "Piccolo" / "startup.pc"));
}

// ---- the scenario menu ----

TEST_F(DialogTest, TheScenarioMenuOffersNewAndTheRecentFiles) {
  Open();
  ClickView(0.5, 0.5);
  m_nextScenario = (m_root / "first.json").string();
  Ctrl('S');
  m_nextScenario = (m_root / "second.json").string();
  Ctrl('S', /*shift=*/true);
  EXPECT_EQ(m_dlg->GetTitle(), "second.json - Rororudu Zerido Dororovado");

  m_menuChoice = "New scenario";
  Press(kScenarioMenu);
  const std::string recentFirst = "Open recent > 1 second.json  (" + m_root.string() + ")";
  const std::string recentSecond = "Open recent > 2 first.json  (" + m_root.string() + ")";
  EXPECT_EQ(m_menu, (std::vector<std::string>{"New scenario", "Open scenario...", recentFirst, recentSecond,
                                              "Save scenario", "Save scenario as...", "Export sheet...",
                                              "Undo place Group 1", "Redo (disabled)"}));
  EXPECT_TRUE(Edited().groups.empty());
  EXPECT_EQ(m_dlg->GetTitle(), "untitled - Rororudu Zerido Dororovado");
  EXPECT_TRUE(m_questions.empty()) << "nothing unsaved, nothing asked";

  ClickView(0.5, 0.5);
  m_answer = SaveAnswer::kDontSave;
  m_menuChoice = recentSecond;
  Press(kScenarioMenu);
  EXPECT_EQ(m_questions, (std::vector<std::string>{"Save changes to untitled?"}));
  EXPECT_EQ(m_dlg->ScenarioPath(), (m_root / "first.json").string());
  EXPECT_EQ(Edited().groups.size(), 1u);
  Ctrl('N');
  EXPECT_EQ(m_dlg->ScenarioPath(), "");

  // A name with a line break is one item, its control characters shown escaped.
  m_nextScenario = (m_root / "line\nbreak.json").string();
  Ctrl('S', /*shift=*/true);
  m_menuChoice = "New scenario";
  Press(kScenarioMenu);
  ASSERT_GE(m_menu.size(), 3u);
  EXPECT_EQ(m_menu[2], "Open recent > 1 line\\nbreak.json  (" + m_root.string() + ")");
}

TEST_F(DialogTest, AFloorChoiceIsUndoneLikeAnyChange) {
  Open();
  m_nextChoice = (m_root / "square.xsi").string();
  testing_support::WriteFile(*m_nextChoice, testing_support::kSquareFloor);
  Press(kBrowse);
  EXPECT_EQ(m_dlg->GetTitle(), "*untitled - Rororudu Zerido Dororovado");
  Ctrl('Z');
  EXPECT_EQ(m_dlg->StatusText(), "Undo: choose floor square.xsi");
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  EXPECT_EQ(m_dlg->GetTitle(), "untitled - Rororudu Zerido Dororovado");
  Ctrl('Y');
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
}

TEST_F(DialogTest, TheLegendNamesEveryColourOfTheView) {
  Open();
  auto* legend = dynamic_cast<CLegend*>(Win(kLegend));
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->Labels(),
            (std::vector<std::string>{"floor", "walkable area", "walls", "obstacles", "group of ten", "empty group",
                                      "exit 1", "exit 2", "default exit", "plan's opening", "scattered people",
                                      "selected, crosshair", "group's walk", "checks"}));
  EXPECT_TRUE(legend->IsShown());
  EXPECT_GT(legend->GetSize().y, 0);
}

// The walks follow every change: the line of the farthest walk and the estimate, the checks as they arise with
// their places marked, the map shown and hidden with Ctrl+M, the limit typed with its contour and its check.
TEST_F(DialogTest, TheWalksFollowEveryChangeAndTheMapComesWithItsKey) {
  Open();
  EXPECT_NE(Label(kWalkLine).find("farthest walk "), std::string::npos) << Label(kWalkLine);
  EXPECT_TRUE(m_dlg->FloorView()->WalkMap().walk.empty());
  Ctrl('M');
  EXPECT_TRUE(static_cast<wxCheckBox*>(Win(kShowWalks))->GetValue());
  EXPECT_FALSE(m_dlg->FloorView()->WalkMap().walk.empty());
  ClickView(0.02, 0.5);  // a group on the floor's edge: people outside it, said at once and marked
  EXPECT_NE(Label(kChecksLine).find("checks: "), std::string::npos) << Label(kChecksLine);
  EXPECT_FALSE(m_dlg->FloorView()->Walks().marked.empty());
  Type(kWalkLimitEdit, "2");
  EXPECT_EQ(Edited().maxWalk, 2.0);
  EXPECT_FALSE(m_dlg->FloorView()->Walks().contour.empty());
  Ctrl('K');
  ASSERT_FALSE(m_messages.empty());
  EXPECT_NE(m_messages.back().text.find("beyond the limit of 2 m"), std::string::npos) << m_messages.back().text;
  Ctrl('M');
  EXPECT_TRUE(m_dlg->FloorView()->WalkMap().walk.empty());
  EXPECT_TRUE(m_dlg->FloorView()->Walks().contour.empty());
}

}  // namespace
