// The real dialog driven through toolkit events on an X display: its controls and initial
// state, the counts, the radio groups, the floor choice, placements on the view, and the three
// commands with their failure paths; then the scenario: removing, undoing and typing positions
// of placements, saving and opening scenario files, and asking before anything is discarded.
// One wxApp serves the whole executable (WxEnvironment).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BatchCommands.h"
#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "StandInWine.h"
#include "TestDoubles.h"
#include "ToolkitSupport.h"
#include "TreeSupport.h"
#include "dialog/EscapeDlg.h"
#include "dialog/PositionDlg.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/SimulatorLauncher.h"
#include "dialog/UpDownControl.h"
#include "floorplan/FloorView.h"
#include "project/FileSystem.h"
#include "project/ProjectWriter.h"
#include "scenario/ScenarioFile.h"
#include "resources/DialogTemplate.h"

using namespace egressa;
using namespace egressa::dialog_template;  // the control ids

namespace fs = std::filesystem;

namespace {

// ---- one toolkit instance for the executable ----

[[maybe_unused]] ::testing::Environment* const g_wx =
    ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment("dialog_gui_test"));

using testing_support::Pump;

// ---- test doubles ----

struct Message {
  MessageKind kind;
  std::string text;
};

// ---- files ----

using testing_support::MakeWorkDir;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TreeSnapshot;

void ExpectSameTree(const fs::path& actual, const fs::path& expected) {
  const auto a = TreeSnapshot(actual), e = TreeSnapshot(expected);
  ASSERT_FALSE(e.empty()) << expected;
  std::vector<std::string> namesA, namesE;
  for (const auto& f : a) namesA.push_back(f.first);
  for (const auto& f : e) namesE.push_back(f.first);
  ASSERT_EQ(namesA, namesE);
  for (const auto& f : e) {
    SCOPED_TRACE(f.first);
    EXPECT_TRUE(a.at(f.first) == f.second) << "contents differ";
  }
}

// A floor with one square outline whose largest coordinate is 8.
void WriteSquareFloor(const fs::path& path) { testing_support::WriteFile(path, testing_support::kSquareFloor); }

// ---- the fixture ----

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldCwd = fs::current_path();
    m_temp.emplace("egressa-dialog");
    m_root = m_temp->path();
    m_work = m_root / "work";
    fs::create_directory(m_work);
  }

  void TearDown() override {
    if (m_dlg != nullptr) {
      m_dlg->Destroy();
      Pump();
    }
    fs::current_path(m_oldCwd);
    m_temp.reset();
  }

  // Starts the dialog in m_work (which gets the templates) with the test's services.
  void Open(bool fakeLauncher = true) {
    MakeWorkDir(m_work);
    fs::current_path(m_work);
    DialogServices services;
    services.chooseFloorFile = [this](wxWindow*, const FloorFileRequest& request) {
      m_requests.push_back(request);
      return m_nextChoice;
    };
    services.showMessage = [this](wxWindow*, MessageKind kind, const std::string& text) {
      m_messages.push_back({kind, text});
    };
    services.confirm = [this](wxWindow*, const std::string& text) {
      m_confirmations.push_back(text);
      return m_goOn;
    };
    services.chooseScenarioFile = [this](wxWindow*, bool save, const std::string& suggested) {
      m_scenarioRequests.push_back({save, suggested});
      return m_nextScenario;
    };
    services.askYesNo = [this](wxWindow*, const std::string& question) {
      m_questions.push_back(question);
      return m_answer;
    };
    services.editPosition = [this](wxWindow*, const std::string& what, WorldPosition) {
      m_edited.push_back(what);
      return m_nextPosition;
    };
    services.chooseFromMenu = [this](wxWindow*, wxMenu& menu, wxPoint) {
      m_menu.clear();
      int chosen = wxID_NONE;
      for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const std::string label(item->GetItemLabelText().utf8_str());
        m_menu.push_back(label + (item->IsEnabled() ? "" : " (disabled)"));
        if (label == m_menuChoice) chosen = item->GetId();
      }
      return chosen;
    };
    services.launcher = fakeLauncher ? &m_launcher : nullptr;
    services.fileSystem = &m_fs;
    m_dlg = new CEscapeDlg(nullptr, services);
    m_dlg->Show();
    Pump(50);
  }

  wxWindow* Win(int id) const {
    wxWindow* w = m_dlg->FindWindow(id);
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
  }
  wxTextCtrl* Edit(int id) const { return dynamic_cast<wxTextCtrl*>(Win(id)); }
  wxRadioButton* Radio(int id) const { return dynamic_cast<wxRadioButton*>(Win(id)); }
  std::string Text(int id) const { return std::string(Edit(id)->GetValue().utf8_str()); }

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

  // Ctrl plus a letter, as the keyboard sends it to the dialog first.
  void Ctrl(char letter, bool shift = false) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = letter;
    key.m_controlDown = true;
    key.m_shiftDown = shift;
    key.SetEventObject(m_dlg);
    m_dlg->GetEventHandler()->ProcessEvent(key);
    Pump();
  }
  // A right click on the view at a pixel, answering the menu with the item labelled `choice`.
  void RightClick(wxPoint p, const std::string& choice) {
    m_menuChoice = choice;
    CFloorView* view = m_dlg->FloorView();
    Mouse(view, wxEVT_RIGHT_DOWN, p.x, p.y);
    Mouse(view, wxEVT_RIGHT_UP, p.x, p.y);
    Pump();
  }
  void Escape() {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(m_dlg);
    m_dlg->GetEventHandler()->ProcessEvent(key);
    Pump();
  }
  // Where the view draws a placement (at its world position), in client pixels.
  wxPoint PixelOf(bool exit, int index) const {
    const WorldPosition& w = exit ? Edited().exits.at(index) : Edited().groups.at(index);
    const PixelXY at = m_dlg->FloorView()->Transform().ToPixel(WorldXZ{w.x, w.z});
    return wxPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }
  const ScenarioFile& Edited() const { return m_dlg->Edited().Value(); }

  std::optional<testing_support::TempDir> m_temp;
  fs::path m_oldCwd, m_root, m_work;
  CEscapeDlg* m_dlg = nullptr;
  std::optional<std::string> m_nextScenario;
  std::vector<std::pair<bool, std::string>> m_scenarioRequests;
  bool m_answer = false;
  std::vector<std::string> m_questions;
  std::optional<WorldPosition> m_nextPosition;
  std::vector<std::string> m_edited;
  std::string m_menuChoice;
  std::vector<std::string> m_menu;
  RecordingLauncher m_launcher;
  RefusingFileSystem m_fs;
  std::optional<std::string> m_nextChoice;
  std::vector<FloorFileRequest> m_requests;
  std::vector<Message> m_messages;
  std::vector<std::string> m_confirmations;  // the checks' messages, answered with m_goOn
  bool m_goOn = true;
};

// ---- layout and initial state ----

TEST_F(DialogTest, StartsWithTheLayoutAndDefaults) {
  Open();
  EXPECT_EQ(m_dlg->GetTitle(), "Rororudu Zerido Dororovado");
  {
    // Dialog units of the toolkit's default font, as a fresh dialog converts them.
    wxDialog probe(nullptr, wxID_ANY, "probe");
    // The layout's width; taller by the status and summary lines under the view.
    EXPECT_EQ(m_dlg->GetClientSize().x, probe.ConvertDialogToPixels(wxSize(348, 182)).x);
    EXPECT_GT(m_dlg->GetClientSize().y, probe.ConvertDialogToPixels(wxSize(348, 182)).y);
    EXPECT_EQ(Win(kViewPlaceholder)->GetRect(), wxRect(probe.ConvertDialogToPixels(wxPoint(178, 50)),
                                           probe.ConvertDialogToPixels(wxSize(163, 125))));
  }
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
  };
  for (const Captioned& c : captions) {
    SCOPED_TRACE("control " + std::to_string(c.id));
    ASSERT_NE(m_dlg->FindWindow(c.id), nullptr);
    EXPECT_EQ(m_dlg->FindWindow(c.id)->GetLabel(), c.caption);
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
  EXPECT_EQ(Text(kFloorPathEdit), "unchanged/floor.xsi");
  EXPECT_FALSE(Edit(kFloorPathEdit)->IsEditable());

  // The view covers the hidden placeholder and shows the default floor.
  EXPECT_FALSE(Win(kViewPlaceholder)->IsShown());
  EXPECT_EQ(m_dlg->FloorView()->GetRect(), Win(kViewPlaceholder)->GetRect());
  EXPECT_EQ(m_dlg->FloorView()->FloorPath(), "unchanged/floor.xsi");
  EXPECT_GT(m_dlg->FloorView()->Extent(), 0.0f);
  EXPECT_FALSE(Win(kFloorNote)->IsShown());
  EXPECT_EQ(fs::canonical(m_dlg->StartDir()), fs::canonical(m_work));

  // The first tab stop is "Run Behavior".
  wxWindow* first = nullptr;
  for (wxWindow* child : m_dlg->GetChildren()) {
    if (child->IsShown() && child->CanAcceptFocusFromKeyboard()) {
      first = child;
      break;
    }
  }
  EXPECT_EQ(first, Win(kRunBehavior));
}

// ---- what the simulator will get ----

TEST_F(DialogTest, TheSummaryLineFollowsEveryChange) {
  Open();
  wxWindow* summary = Win(kSummaryLine);
  EXPECT_EQ(summary->GetLabel(),
            "people 20, clusters 0, non-clustered 20, exits 0, default exits 2, groups 0");
  ClickView(0.5, 0.5);
  ClickView(0.4, 0.4);
  ClickView(0.6, 0.6);
  EXPECT_EQ(summary->GetLabel(),
            "people 20, clusters 2, non-clustered 0, exits 0, default exits 2, groups 3");
  Choose(kPlaceExits);
  ClickView(0.2, 0.5);
  Type(kPairsEdit, "0");
  EXPECT_EQ(summary->GetLabel(),
            "people 10, clusters 1, non-clustered 0, exits 1, default exits 1, groups 3");
  // A new floor changes the extent, so where the placements land, never what they count.
  EXPECT_TRUE(summary->GetPosition().y > m_dlg->FloorView()->GetRect().GetBottom());
}

TEST_F(DialogTest, ChecksAreShownOnceBeforeWritingAndTheUserGoesBackOrOn) {
  Open();
  // 20 people, one group inside the default floor and one far outside it (a click at the view's
  // corner lands beyond the walls), no exits: the defaults stand on the floor's edge.
  ClickView(0.5, 0.5);
  m_dlg->FloorView()->ZoomAt(0, 0, 0.2);
  ClickView(0.01, 0.01);
  m_goOn = false;
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 1u);
  const std::string& text = m_confirmations[0];
  EXPECT_NE(text.find("- Group 2 at ("), std::string::npos) << text;
  EXPECT_EQ(text.find("Group 1 at"), std::string::npos) << text;
  EXPECT_EQ(text.find("default exit"), std::string::npos) << text;
  EXPECT_EQ(text.find("people are in no placed group"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_TRUE(m_launcher.starts.empty());

  // Going on writes the project as it is.
  m_goOn = true;
  Type(kAdultsEdit, "9");  // 4 more people than two groups take
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 2u);
  EXPECT_NE(m_confirmations[1].find("4 people are in no placed group"), std::string::npos);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(DialogTest, WithoutTheTemplatesNothingIsWritten) {
  Open();
  fs::remove(m_work / "unchanged" / "rtk.pc");
  Press(kCreateXSI);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("lacks rtk.pc"), std::string::npos) << m_messages[0].text;
  EXPECT_TRUE(m_confirmations.empty());
  fs::remove_all(m_work / "unchanged");
  Press(kCreateXSI);
  ASSERT_EQ(m_messages.size(), 2u);
  EXPECT_NE(m_messages[1].text.find("is missing"), std::string::npos) << m_messages[1].text;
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
  EXPECT_EQ(after.GetSize(), before.GetSize() + wxSize(200, 120));
  EXPECT_EQ(view->Transform().Width(), view->GetClientSize().x);
  wxWindow* status = Win(kStatusLine);
  EXPECT_GT(status->GetPosition().y, after.GetBottom());
  EXPECT_LT(Win(kSummaryLine)->GetRect().GetBottom(), m_dlg->GetClientSize().y);
  // Never smaller than the layout.
  m_dlg->SetClientSize(wxSize(100, 100));
  Pump();
  EXPECT_GE(m_dlg->GetClientSize().x, client.x);
}

// ---- counts ----

TEST_F(DialogTest, TypedCountsAreHeldWithinZeroToNinetyNine) {
  Open();
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"150", "99"}, {"-4", "0"},   {"0", "0"},     {"99", "99"},
               {"07", "07"},  {"abc", "abc"}, {" 12", " 12"}, {"99999999999", "99"}};
  for (int id : {kPairsEdit, kAdultsEdit, kChildrenEdit}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("edit " + std::to_string(id) + " typed \"" + c.typed + "\"");
      Type(id, c.typed);
      EXPECT_EQ(Text(id), c.shown);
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
  const wxString summary = Win(kSummaryLine)->GetLabel();
  EXPECT_EQ(summary, "people 21, clusters 0, non-clustered 21, exits 0, default exits 2, groups 0; "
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
      SCOPED_TRACE("arrows " + std::to_string(arrows) + " at \"" + c.before + "\" " +
                   (c.upper ? "up" : "down"));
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

// ---- radio groups and floor choice ----

TEST_F(DialogTest, TheTwoRadioGroupsAreIndependent) {
  Open();
  Choose(kPlaceExits);
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  EXPECT_FALSE(Radio(kPlacePeople)->GetValue());
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  m_nextChoice = (m_root / "none.xsi").string();  // any path: only the radios matter here
  Choose(kUserSelected);
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_FALSE(Radio(kBasic)->GetValue());
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  Choose(kPlacePeople);
  EXPECT_TRUE(Radio(kPlacePeople)->GetValue());
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
}

TEST_F(DialogTest, BrowseBasicAndUserSelectedSwitchTheFloor) {
  Open();
  const float defaultExtent = m_dlg->FloorView()->Extent();
  fs::create_directory(m_root / "floors");
  const fs::path square = m_root / "floors" / "square.xsi";
  WriteSquareFloor(square);

  // A cancelled browse changes nothing.
  Press(kBrowse);
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].directory, "");
  EXPECT_EQ(m_requests[0].fileName, "floor.xsi");
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  EXPECT_EQ(Text(kFloorPathEdit), "unchanged/floor.xsi");
  EXPECT_EQ(m_dlg->FloorView()->FloorPath(), "unchanged/floor.xsi");

  m_nextChoice = square.string();
  Press(kBrowse);
  EXPECT_EQ(Text(kFloorPathEdit), square.string());
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->FloorPath(), square.string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
  EXPECT_FALSE(Win(kFloorNote)->IsShown());

  // The next browse starts where this one ended.
  m_nextChoice.reset();
  Press(kBrowse);
  ASSERT_EQ(m_requests.size(), 3u);
  EXPECT_EQ(m_requests[2].directory, square.parent_path().string());
  EXPECT_EQ(m_requests[2].fileName, "square.xsi");

  // "Basic" shows the default floor again, from the start directory, and keeps the path field.
  fs::current_path(m_root);
  Choose(kBasic);
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(m_work));
  EXPECT_EQ(m_dlg->FloorView()->FloorPath(), "unchanged/floor.xsi");
  EXPECT_EQ(m_dlg->FloorView()->Extent(), defaultExtent);
  EXPECT_EQ(Text(kFloorPathEdit), square.string());

  Choose(kUserSelected);
  EXPECT_EQ(m_dlg->FloorView()->FloorPath(), square.string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
}

TEST_F(DialogTest, AnUnreadableChosenFloorIsNotedUnderTheFloorChoice) {
  Open();
  const fs::path missing = m_root / "missing.xsi";
  m_nextChoice = missing.string();
  Press(kBrowse);
  ASSERT_TRUE(m_dlg->FloorView()->LastLoad().fellBack);
  wxWindow* note = Win(kFloorNote);
  EXPECT_TRUE(note->IsShown());
  EXPECT_NE(note->GetLabel().Find("default floor"), wxNOT_FOUND) << note->GetLabel();
  EXPECT_NE(note->GetToolTipText().Find(wxString::FromUTF8(missing.string())), wxNOT_FOUND)
      << note->GetToolTipText();

  Choose(kBasic);
  EXPECT_FALSE(note->IsShown());
}

TEST_F(DialogTest, AFloorThatDoesNotLieFlatIsShownWithItsWarningNoted) {
  Open();
  const fs::path upright = m_root / "upright.xsi";
  std::ofstream(upright, std::ios::binary)
      << "SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, \"ORDERED\", 4, \"POSITION\",\n"
         "  0,0,0, 10,0,0, 10,8,0, 0,8,0, } } }\n";
  m_nextChoice = upright.string();
  Press(kBrowse);
  ASSERT_FALSE(m_dlg->FloorView()->LastLoad().fellBack) << m_dlg->FloorView()->LastLoad().reason;
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 10.0f);
  wxWindow* note = Win(kFloorNote);
  EXPECT_TRUE(note->IsShown());
  EXPECT_NE(note->GetLabel().Find("does not lie flat"), wxNOT_FOUND) << note->GetLabel();
  EXPECT_NE(note->GetToolTipText().Find("standing upright"), wxNOT_FOUND) << note->GetToolTipText();

  Choose(kBasic);
  EXPECT_FALSE(note->IsShown());
}

// ---- placements and commands ----

struct CommandCase {
  const char* name;
  int button;
  bool dumpToXSI, dumpToAVI;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandTest : public DialogTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, WritesTheProjectTheWriterWritesForTheSameScenario) {
  Open();
  Type(kPairsEdit, "7");
  Type(kAdultsEdit, "12");
  Type(kChildrenEdit, "0");
  Choose(kPlaceExits);
  const wxPoint exit = ClickView(0.75, 0.375);
  Choose(kPlacePeople);
  const wxPoint group1 = ClickView(0.0, 1.0);
  const wxPoint group2 = ClickView(0.25, 0.5);

  CFloorView* view = m_dlg->FloorView();
  ASSERT_EQ(view->Placements().ExitCount(), 1);
  ASSERT_EQ(view->Placements().GroupCount(), 2);
  const float extent = view->Extent();

  Press(GetParam().button);
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_dlg->StartDir());
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_FALSE(m_dlg->IsShown());

  // The same scenario handed to the writer directly, in a directory of its own.
  const fs::path reference = m_root / "reference";
  fs::create_directory(reference);
  MakeWorkDir(reference);
  // Each click stores the view coordinates of the world point under it (true scale).
  WorldPosition exits[2] = {ExitToWorld(view->ViewPointAt(exit.x, exit.y), extent)};
  WorldPosition groups[2] = {GroupToWorld(view->ViewPointAt(group1.x, group1.y), extent),
                             GroupToWorld(view->ViewPointAt(group2.x, group2.y), extent)};
  ScenarioParams params;
  params.pairs = 7;
  params.adults = 12;
  params.children = 0;
  params.dumpToXSI = GetParam().dumpToXSI;
  params.dumpToAVI = GetParam().dumpToAVI;
  params.exitCount = 1;
  params.groupCount = 2;
  params.exits = exits;
  params.groups = groups;
  params.floorPath = "unchanged/floor.xsi";
  params.workDir = reference.string();
  params.extent = static_cast<int32_t>(extent);
  const CProjectWriter writer(params);
  ASSERT_TRUE(writer.Succeeded());

  ExpectSameTree(m_work / "bProj", reference / "bProj");
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest,
                         ::testing::Values(CommandCase{"RunBehavior", kRunBehavior, false, false},
                                           CommandCase{"CreateXSI", kCreateXSI, true, false},
                                           CommandCase{"CreateAVI", kCreateAVI, false, true}),
                         testing_support::CaseName());

TEST_F(DialogTest, WriterFailuresAreShownAndTheDialogStaysWithEverythingSet) {
  Open();
  Type(kPairsEdit, "9");
  Choose(kPlaceExits);
  ClickView(0.5, 0.25);
  m_fs.refuse = "Piccolo";

  Press(kCreateAVI);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("cannot create directory bProj"), std::string::npos)
      << m_messages[0].text;
  EXPECT_NE(m_messages[0].text.find("Piccolo: Permission denied"), std::string::npos)
      << m_messages[0].text;
  EXPECT_NE(m_messages[0].text.find("startup.pc: Permission denied"), std::string::npos)
      << m_messages[0].text;
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_EQ(Text(kPairsEdit), "9");
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Placements().ExitCount(), 1);

  // Once the cause is mended, the same command goes through.
  m_fs.refuse.clear();
  Press(kCreateAVI);
  EXPECT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
}

TEST_F(DialogTest, ASimulatorThatCannotStartIsReportedWithTheProjectsPlace) {
  Open();
  m_launcher.result = {false, "cannot start wine: No such file or directory"};
  Press(kRunBehavior);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kWarning);
  const std::string place = (fs::path(m_dlg->StartDir()) / "bProj").string();
  EXPECT_NE(m_messages[0].text.find(place), std::string::npos) << m_messages[0].text;
  EXPECT_NE(m_messages[0].text.find("cannot start wine: No such file or directory"),
            std::string::npos)
      << m_messages[0].text;
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_FALSE(m_dlg->IsShown());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
}

TEST_F(DialogTest, AStartDirectoryLongerThan255CharactersWorks) {
  for (int i = 0; i < 6; ++i) m_work /= std::string(50, static_cast<char>('a' + i));
  fs::create_directories(m_work);
  ASSERT_GT(m_work.string().size(), 300u);
  Open();
  EXPECT_EQ(fs::canonical(m_dlg->StartDir()), fs::canonical(m_work));
  fs::current_path(m_root);  // as a file dialog might leave it
  Press(kCreateXSI);
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(fs::canonical(m_launcher.starts[0]), fs::canonical(m_work));
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"));
}

TEST_F(DialogTest, RunsAStandInWineWithTheSimulatorPathInTheStartDirectory) {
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
  const char* ways[] = {"Cancel", "Escape", "close box"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    Open();
    if (way == ways[0]) {
      Press(wxID_CANCEL);
    } else if (way == ways[1]) {
      wxKeyEvent key(wxEVT_CHAR_HOOK);
      key.m_keyCode = WXK_ESCAPE;
      key.SetEventObject(m_dlg);
      m_dlg->GetEventHandler()->ProcessEvent(key);
      Pump();
    } else {
      m_dlg->Close();
      Pump();
    }
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_TRUE(m_launcher.starts.empty());
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    m_dlg->Destroy();
    m_dlg = nullptr;
    Pump();
    fs::remove_all(m_work / "unchanged");
  }
}

// ---- the scenario: remove, undo, exact positions ----

TEST_F(DialogTest, TheViewMenuRemovesTheNearestPlacementAndUndoRedoTakeItBack) {
  Open();
  Choose(kPlaceExits);
  ClickView(0.75, 0.5);
  Choose(kPlacePeople);
  ClickView(0.25, 0.25);
  ClickView(0.25, 0.75);
  ASSERT_EQ(Edited().groups.size(), 2u);
  const wxPoint second = PixelOf(false, 1);
  const ScenarioFile placed = Edited();

  // Far from everything: nothing to remove or edit, the rest offered.
  RightClick(wxPoint(2, 2), "Remove");
  EXPECT_EQ(m_menu, (std::vector<std::string>{"Remove (disabled)", "Edit position... (disabled)", "Clear groups",
                                              "Clear exits", "Undo", "Redo (disabled)", "Open scenario...",
                                              "Save scenario", "Save scenario as..."}));
  EXPECT_TRUE(Edited() == placed);

  // A few pixels off the second group: that one goes.
  RightClick(second + wxPoint(3, -2), "Remove Group 2");
  ASSERT_EQ(m_menu.front(), "Remove Group 2");
  ASSERT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(m_dlg->FloorView()->Placements().GroupCount(), 1);
  EXPECT_EQ(m_dlg->StatusText(), "Group 2 removed");

  Ctrl('Z');
  EXPECT_TRUE(Edited() == placed);
  EXPECT_EQ(m_dlg->FloorView()->Placements().GroupCount(), 2);
  Ctrl('Y');
  EXPECT_EQ(Edited().groups.size(), 1u);
  Ctrl('Z', /*shift=*/true);  // the other spelling of redo: nothing left to redo
  EXPECT_EQ(m_dlg->StatusText(), "Nothing to redo");

  RightClick(wxPoint(2, 2), "Clear groups");
  EXPECT_TRUE(Edited().groups.empty());
  RightClick(wxPoint(2, 2), "Clear exits");
  EXPECT_TRUE(Edited().exits.empty());
  EXPECT_EQ(m_dlg->FloorView()->Placements().ExitCount(), 0);
  RightClick(wxPoint(2, 2), "Undo");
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

TEST_F(DialogTest, AFullSetReplacesItsOldestAndTheStatusLineSaysSo) {
  Open();
  Choose(kPlaceExits);
  ClickView(0.1, 0.5);
  ClickView(0.9, 0.5);
  EXPECT_EQ(m_dlg->StatusText().find("oldest"), std::string::npos) << m_dlg->StatusText();
  const WorldPosition second = Edited().exits[1];
  const wxPoint third = ClickView(0.5, 0.1);
  EXPECT_NE(m_dlg->StatusText().find("Exit 1, the oldest"), std::string::npos) << m_dlg->StatusText();
  ASSERT_EQ(Edited().exits.size(), 2u);
  const WorldPosition expected =
      ExitToWorld(m_dlg->FloorView()->ViewPointAt(third.x, third.y), m_dlg->FloorView()->Extent());
  EXPECT_EQ(Edited().exits[0].x, expected.x);
  EXPECT_EQ(Edited().exits[0].z, expected.z);
  EXPECT_EQ(Edited().exits[1].x, second.x);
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

TEST_F(DialogTest, ADoubleClickOnAPlacementTakesAnExactWorldPosition) {
  Open();
  ClickView(0.25, 0.75);
  ASSERT_EQ(Edited().groups.size(), 1u);
  const wxPoint clicked = PixelOf(false, 0);
  const float extent = m_dlg->FloorView()->Extent();

  // Cancelled: nothing moves. Typed: the group is there, and drawn where that lies.
  Mouse(m_dlg->FloorView(), wxEVT_LEFT_DCLICK, clicked.x + 1, clicked.y);
  Pump();
  ASSERT_EQ(m_edited, (std::vector<std::string>{"Group 1"}));
  EXPECT_EQ(Edited().groups.size(), 1u);
  m_nextPosition = WorldPosition{12.3f, -40.5f};
  Mouse(m_dlg->FloorView(), wxEVT_LEFT_DCLICK, clicked.x, clicked.y);
  Pump();
  ASSERT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(Edited().groups[0].x, 12.3f);
  EXPECT_EQ(Edited().groups[0].z, -40.5f);
  const ViewPoint kept = m_dlg->FloorView()->Placements().Groups()[0];
  EXPECT_NEAR(kept.x, GroupToView({12.3f, -40.5f}, extent).x, 1e-6);
  EXPECT_NEAR(kept.y, GroupToView({12.3f, -40.5f}, extent).y, 1e-6);

  // The same through the menu, for the exit; and the exact values reach the project.
  Choose(kPlaceExits);
  ClickView(0.5, 0.5);
  const wxPoint exit = PixelOf(true, 0);
  m_nextPosition = WorldPosition{59.0f, 0.1f};
  RightClick(exit, "Edit position...");
  EXPECT_EQ(m_edited.back(), "Exit 1");
  EXPECT_EQ(Edited().exits[0].x, 59.0f);
  Ctrl('Z');
  EXPECT_EQ(Edited().exits[0].x, ExitToWorld({0, 0}, extent).x);
  Ctrl('Y');
  Press(kRunBehavior);
  const std::string startup = ReadFile(m_work / "bProj" / "Piccolo" / "startup.pc");
  ASSERT_FALSE(startup.empty());
  const fs::path reference = m_root / "reference";
  fs::create_directory(reference);
  MakeWorkDir(reference);
  WorldPosition exits[1] = {{59.0f, 0.1f}};
  WorldPosition groups[1] = {{12.3f, -40.5f}};
  ScenarioParams params;
  params.pairs = params.adults = params.children = 5;
  params.exitCount = 1;
  params.groupCount = 1;
  params.exits = exits;
  params.groups = groups;
  params.floorPath = "unchanged/floor.xsi";
  params.workDir = reference.string();
  params.extent = static_cast<int32_t>(extent);
  const CProjectWriter writer(params);
  ASSERT_TRUE(writer.Succeeded());
  ExpectSameTree(m_work / "bProj", reference / "bProj");
}

TEST_F(DialogTest, AClickOnAPlacementPicksItInsteadOfStackingAnother) {
  Open();
  ClickView(0.5, 0.5);  // the centre: where a placement there is drawn too
  ClickView(0.5, 0.5);
  EXPECT_EQ(Edited().groups.size(), 1u);
  EXPECT_NE(m_dlg->StatusText().find("Group 1 is at"), std::string::npos) << m_dlg->StatusText();
  Choose(kPlaceExits);  // an exit may still go where a group stands
  ClickView(0.5, 0.5);
  EXPECT_EQ(Edited().exits.size(), 1u);
  ClickView(0.5, 0.5);
  EXPECT_EQ(Edited().exits.size(), 1u) << "nor another exit on the exit";
}

// ---- the scenario: files ----

TEST_F(DialogTest, SaveWritesWhatEgressaBatchReadsAndOpenBringsItBack) {
  Open();
  fs::create_directory(m_root / "floors");
  WriteSquareFloor(m_root / "floors" / "square.xsi");
  m_nextChoice = (m_root / "floors" / "square.xsi").string();
  Press(kBrowse);
  Type(kPairsEdit, "7");
  Type(kChildrenEdit, "0");
  Choose(kPlaceExits);
  ClickView(0.75, 0.25);
  Choose(kPlacePeople);
  ClickView(0.25, 0.5);
  const ScenarioFile made = Edited();
  EXPECT_TRUE(m_dlg->Edited().Modified());

  fs::create_directory(m_root / "scenarios");
  const fs::path file = m_root / "scenarios" / "study.json";
  m_nextScenario = file.string();
  Ctrl('S');
  ASSERT_EQ(m_scenarioRequests.size(), 1u);
  EXPECT_TRUE(m_scenarioRequests[0].first);
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_FALSE(m_dlg->Edited().Modified());
  EXPECT_EQ(m_dlg->StatusText(), "Saved to " + file.string());
  ScenarioRead read = ReadScenarioFile(file.string());
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.scenario.floor, "../floors/square.xsi");
  EXPECT_EQ(read.scenario.pairs, 7);
  EXPECT_EQ(read.scenario.children, 0);
  ASSERT_EQ(read.scenario.exits.size(), 1u);
  EXPECT_EQ(read.scenario.exits[0].x, made.exits[0].x);
  EXPECT_EQ(read.scenario.groups[0].z, made.groups[0].z);

  // A second save goes to the same file without asking.
  Ctrl('S');
  EXPECT_EQ(m_scenarioRequests.size(), 1u);

  // Changed, then opened again: the question first; "no" keeps everything.
  ClickView(0.9, 0.9);
  Type(kPairsEdit, "3");
  Choose(kBasic);
  m_answer = false;
  Ctrl('O');
  EXPECT_EQ(m_questions, (std::vector<std::string>{"Discard this scenario?"}));
  EXPECT_EQ(Edited().groups.size(), 2u);
  m_answer = true;
  Ctrl('O');
  EXPECT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(Text(kPairsEdit), "7");
  EXPECT_EQ(Text(kChildrenEdit), "0");
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_EQ(Text(kFloorPathEdit), (m_root / "floors" / "square.xsi").string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
  EXPECT_EQ(m_dlg->FloorView()->Placements().GroupCount(), 1);
  EXPECT_FALSE(m_dlg->Edited().Modified());
  EXPECT_FALSE(m_dlg->Edited().CanUndo());

  // Saved again unchanged: the same bytes.
  const std::string before = ReadFile(file);
  Ctrl('S');
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(DialogTest, ABadScenarioFileGetsEgressaBatchsMessageAndChangesNothing) {
  Open();
  Type(kAdultsEdit, "8");
  ClickView(0.25, 0.5);
  const ScenarioFile before = Edited();
  struct Bad {
    const char* name;
    const char* text;
  } cases[] = {{"range.json", R"({"adults": 120})"},
               {"broken.json", "{\"pairs\": 5,\n}"},
               {"floorless.json", R"({"floor": "nowhere.xsi", "pairs": 1})"}};
  m_answer = true;
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = m_root / c.name;
    std::ofstream(file) << c.text;
    std::ostringstream out, err;
    RecordingLauncher unused;
    ASSERT_EQ(RunBatch({"generate", file.string(), "--workdir", m_work.string()}, out, err, unused), 2);
    m_messages.clear();
    m_nextScenario = file.string();
    Ctrl('O');
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
    EXPECT_EQ("egressa-batch: " + m_messages[0].text + "\n", err.str());
    EXPECT_TRUE(Edited() == before);
    EXPECT_EQ(Text(kAdultsEdit), "8");
    EXPECT_TRUE(Radio(kBasic)->GetValue());
    EXPECT_EQ(m_dlg->FloorView()->Placements().GroupCount(), 1);
    EXPECT_TRUE(m_dlg->ScenarioPath().empty());
  }
}

TEST_F(DialogTest, AFailedSaveIsShownAndTheScenarioStaysChanged) {
  Open();
  ClickView(0.25, 0.5);
  m_nextScenario = (m_root / "missing" / "s.json").string();
  Ctrl('S');
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].text.find("cannot write scenario file " + *m_nextScenario), std::string::npos)
      << m_messages[0].text;
  EXPECT_TRUE(m_dlg->Edited().Modified());
  EXPECT_TRUE(m_dlg->ScenarioPath().empty());
}

// Each example, opened and run with the command of its recording, gives egressa-batch's project.
TEST_F(DialogTest, EveryExampleOpenedWritesTheProjectEgressaBatchWrites) {
  const fs::path batchWork = m_root / "batch";
  fs::create_directory(batchWork);
  MakeWorkDir(batchWork);
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "examples")) {
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  }
  ASSERT_FALSE(examples.empty());
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    ScenarioRead read = ReadScenarioFile(example.string());
    ASSERT_TRUE(read.ok) << read.error;
    fs::remove_all(batchWork / "bProj");
    std::ostringstream out, err;
    RecordingLauncher unused;
    ASSERT_EQ(RunBatch({"generate", example.string(), "--workdir", batchWork.string()}, out, err, unused), 0)
        << err.str();

    Open();
    ASSERT_TRUE(m_dlg->OpenScenario(example.string()));
    const int button = read.scenario.recording == Recording::kXSI   ? kCreateXSI
                       : read.scenario.recording == Recording::kAVI ? kCreateAVI
                                                                    : kRunBehavior;
    Press(button);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
    ExpectSameTree(m_work / "bProj", batchWork / "bProj");
    m_dlg->Destroy();
    m_dlg = nullptr;
    Pump();
    fs::remove_all(m_work / "bProj");
    fs::remove_all(m_work / "unchanged");
    fs::current_path(m_root);
  }
}

// ---- nothing thrown away unasked ----

TEST_F(DialogTest, CancelEscapeAndTheCloseBoxAskBeforeDiscardingChanges) {
  const char* ways[] = {"Cancel", "Escape", "close box"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    Open();
    ClickView(0.25, 0.5);
    auto leave = [&] {
      if (way == ways[0]) {
        Press(wxID_CANCEL);
      } else if (way == ways[1]) {
        Escape();
      } else {
        m_dlg->Close();
        Pump();
      }
    };
    m_questions.clear();
    m_answer = false;
    leave();
    EXPECT_EQ(m_questions, (std::vector<std::string>{"Discard this scenario?"}));
    EXPECT_TRUE(m_dlg->IsShown());
    EXPECT_EQ(Edited().groups.size(), 1u);

    // Undone back to where it started: nothing to lose, no question.
    Ctrl('Z');
    m_questions.clear();
    leave();
    EXPECT_TRUE(m_questions.empty());
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
    m_dlg->Destroy();
    m_dlg = nullptr;
    Pump();
    fs::remove_all(m_work / "unchanged");

    Open();
    Type(kChildrenEdit, "9");
    m_answer = true;
    leave();
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    m_dlg->Destroy();
    m_dlg = nullptr;
    Pump();
    fs::remove_all(m_work / "unchanged");
  }
}

TEST_F(DialogTest, AfterASaveNothingIsAsked) {
  Open();
  ClickView(0.25, 0.5);
  m_nextScenario = (m_root / "s.json").string();
  RightClick(wxPoint(2, 2), "Save scenario as...");
  ASSERT_TRUE(fs::exists(m_root / "s.json"));
  Press(wxID_CANCEL);
  EXPECT_TRUE(m_questions.empty());
  EXPECT_FALSE(m_dlg->IsShown());
}

TEST_F(DialogTest, ThePositionDialogTakesOnlyNumbersAndKeepsWhatWasTyped) {
  Open();
  CPositionDlg dialog(m_dlg, "Exit 2", WorldPosition{12.3f, -0.5f});
  EXPECT_EQ(dialog.GetTitle(), "Exit 2 position");
  auto* x = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kXEdit));
  auto* z = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kZEdit));
  wxWindow* reason = dialog.FindWindow(CPositionDlg::kReason);
  ASSERT_TRUE(x != nullptr && z != nullptr && reason != nullptr);
  EXPECT_EQ(x->GetValue(), "12.3");
  EXPECT_EQ(z->GetValue(), "-0.5");

  z->SetValue("7 m");
  EXPECT_FALSE(dialog.Accept());
  EXPECT_EQ(reason->GetLabel(), "z: \"7 m\" is not a number");
  EXPECT_EQ(z->GetValue(), "7 m") << "what was typed stays to be mended";
  z->SetValue(" 7.25");
  x->SetValue("-59");
  ASSERT_TRUE(dialog.Accept());
  EXPECT_EQ(dialog.Position().x, -59.0f);
  EXPECT_EQ(dialog.Position().z, 7.25f);
}

}  // namespace
