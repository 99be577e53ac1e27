// The real dialog driven through toolkit events on an X display: its controls and initial
// state, the counts as typed and stepped, the radio groups, the floor choice and its note, clicks
// on the view reaching the document, the view's menu, double clicks, the three commands with
// their failure paths, leaving with and without asking, resizing, and a work folder with a very
// long path. What the document decides without a window is tested in
// tests/scenario/ScenarioDocumentTest.cpp. One wxApp serves the whole executable.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "StandInWine.h"
#include "TestDoubles.h"
#include "ToolkitSupport.h"
#include "TreeSupport.h"
#include "dialog/EscapeDlg.h"
#include "dialog/PositionDlg.h"
#include "dialog/UpDownControl.h"
#include "resources/DialogTemplate.h"
#include "scenario/ScenarioCommand.h"

using namespace egressa;
using namespace egressa::dialog_template;  // the control ids

namespace fs = std::filesystem;

namespace {

// The initializer runs before main, so the toolkit environment is registered before gtest starts
// any test. gtest takes ownership of the pointer, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_wx =
    ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment("dialog_gui_test"));

using testing_support::Pump;
using testing_support::ReadFile;
using testing_support::TreeDifference;
using testing_support::TreeSnapshot;

struct Message {
  MessageKind kind;
  std::string text;
};

// ---- the fixture ----

class DialogTest : public ::testing::Test {
 protected:
  // This also runs after an ASSERT has ended a test early, so no dialog is left over for the next
  // one. Close does nothing when the test has already closed it.
  void TearDown() override { Close(); }

  // Starts the dialog in m_work (which gets the templates) with the test's services.
  void Open(bool fakeLauncher = true) {
    // A test may open several dialogs one after another; the templates are laid down only the
    // first time, so later dialogs find the folder as the earlier ones left it.
    if (!fs::exists(m_work / "unchanged")) testing_support::MakeWorkDir(m_work);
    DialogServices services;
    // The services capture the fixture and read their answers when they are called, so a test can
    // set m_nextChoice and the like after Open. An empty optional stands for a cancelled file
    // dialog.
    services.chooseFloorFile = [this](wxWindow*, const FloorFileRequest& request) {
      m_requests.push_back(request);
      return m_nextChoice;
    };
    // Messages are recorded and the call returns at once; a real message box would wait for a user
    // and stop the test.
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
    // The menu is listed as the user would see it, with " (disabled)" added to the recorded text
    // only. The comparison uses the bare label, so a disabled item can still be answered, and the
    // dialog has to cope with that. A label that is not in the menu gives wxID_NONE, as a
    // dismissed menu would. GetItemLabelText drops mnemonics and shortcut keys, which would
    // otherwise spoil the match.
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
    // The opener shares the string behind m_refuse, so a test can start and end the refusals while
    // the dialog is open.
    services.openFileSystem = RefusingFileSystem::Opener(m_refuse);
    m_dlg = new CEscapeDlg(nullptr, Place(), services);
    m_dlg->Show();
    Pump(50);
  }
  void Close() {
    if (m_dlg == nullptr) return;
    // Destroy on a top-level window only queues the deletion, and the toolkit carries it out once
    // events are handled. The final Pump gives it that chance before the next dialog is opened.
    m_dlg->Destroy();
    m_dlg = nullptr;
    Pump();
  }
  WorkPlace Place() const { return WorkPlace{m_work.string(), (m_work / "unchanged").string(), false}; }

  // An unknown id is reported here by number, since the null that follows would tell nothing about
  // which control was meant. The typed helpers below also give null when the control is of another
  // kind.
  wxWindow* Win(int id) const {
    wxWindow* w = m_dlg->FindWindow(id);
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
  }
  wxTextCtrl* Edit(int id) const { return dynamic_cast<wxTextCtrl*>(Win(id)); }
  wxRadioButton* Radio(int id) const { return dynamic_cast<wxRadioButton*>(Win(id)); }
  std::string Text(int id) const { return std::string(Edit(id)->GetValue().utf8_str()); }
  std::string Label(int id) const { return std::string(Win(id)->GetLabel().utf8_str()); }

  // The event is handed straight to the button's handler, so the pointer, the focus and the window
  // manager play no part. Command events climb to the parent, which lets the dialog's own handlers
  // see it too.
  void Press(int id) {
    wxWindow* button = Win(id);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  void Choose(int id) {
    wxRadioButton* radio = Radio(id);
    // SetValue changes the button without sending an event, so the event a user's click would
    // cause is made by hand. Both halves are needed: the state for the group, the event for the
    // dialog.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  void Type(int id, const std::string& text) {
    // SetValue sends the text event the dialog listens for, whereas ChangeValue would change the
    // field silently. The whole text arrives at once and no keys are seen, as with a paste.
    Edit(id)->SetValue(wxString::FromUTF8(text));
    Pump();
  }
  // This sends one event and does not pump; callers pump after the whole gesture, so that press
  // and release are handled together.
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
    // One pixel inside the top or bottom edge is certain to be in the right half. In a control 20
    // pixels high these are rows 1 and 18.
    const int y = upper ? 1 : size.y - 2;
    Mouse(arrows, wxEVT_LEFT_DOWN, size.x / 2, y);
    Mouse(arrows, wxEVT_LEFT_UP, size.x / 2, y);
    Pump();
  }
  // A click on the view at the given fraction of its client area; returns the pixel used.
  wxPoint ClickView(double fx, double fy) {
    CFloorView* view = m_dlg->FloorView();
    const wxSize size = view->GetClientSize();
    // The cast cuts the fraction off, so equal fractions give the same pixel as long as the view
    // keeps its size. Several tests click the same spot twice and rely on it.
    const wxPoint p(static_cast<int>(fx * size.x), static_cast<int>(fy * size.y));
    Mouse(view, wxEVT_LEFT_DOWN, p.x, p.y);
    Mouse(view, wxEVT_LEFT_UP, p.x, p.y);
    Pump();
    return p;
  }
  // A key as the keyboard sends it to the dialog first.
  void Key(int code, bool control = false, bool shift = false) {
    // The toolkit sends this event before the focused control gets the key, so shortcuts are
    // tested wherever the focus is.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.m_controlDown = control;
    key.m_shiftDown = shift;
    key.SetEventObject(m_dlg);
    m_dlg->GetEventHandler()->ProcessEvent(key);
    Pump();
  }
  void Ctrl(char letter, bool shift = false) { Key(letter, true, shift); }
  // A right click on the view at a pixel, answering the menu with the item labelled `choice`.
  void RightClick(wxPoint p, const std::string& choice) {
    // The choice has to be set before the mouse events, because the menu service reads it while
    // they are handled. It stays in force until the next right click.
    m_menuChoice = choice;
    CFloorView* view = m_dlg->FloorView();
    Mouse(view, wxEVT_RIGHT_DOWN, p.x, p.y);
    Mouse(view, wxEVT_RIGHT_UP, p.x, p.y);
    Pump();
  }
  // Where the view draws a placement (at its world position), in client pixels.
  wxPoint PixelOf(bool exit, int index) const {
    // at() throws on an index with no placement, which fails the test at once. The result is
    // rounded to the nearest pixel, so it can be half a pixel off the true place; it is good for
    // clicking but not for comparing positions.
    const WorldPosition& w = exit ? Edited().exits.at(index) : Edited().groups.at(index);
    const PixelXY at = m_dlg->FloorView()->Transform().ToPixel(w);
    return wxPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }
  // This is a reference to the live scenario. A test that wants to compare before and after has to
  // take a copy, as those with `placed` and `before` do.
  const Scenario& Edited() const { return m_dlg->Edited().Value(); }
  // Leaves by one of the three ways: "Cancel", "Escape" or "close box".
  void Leave(const std::string& way) {
    if (way == "Cancel") {
      Press(wxID_CANCEL);
    } else if (way == "Escape") {
      Key(WXK_ESCAPE);
    } else {
      // This is the window's own Close, which only asks the dialog to leave and may be turned
      // down. The fixture's Close destroys the dialog without asking.
      m_dlg->Close();
      Pump();
    }
  }

  testing_support::TempDir m_temp{"egressa-dialog"};
  // The paths are built from one another in declaration order: the temporary folder, the root in
  // it, then the work folder. Moving one above its source would read a member that is not yet
  // constructed.
  const fs::path m_root = m_temp.path();
  fs::path m_work = m_root / "work";
  CEscapeDlg* m_dlg = nullptr;
  // While this holds a text, writes to paths that match it are refused; empty, it refuses nothing.
  // It is shared with the file system the dialog opens.
  std::shared_ptr<std::string> m_refuse = std::make_shared<std::string>();
  RecordingLauncher m_launcher;
  std::optional<std::string> m_nextChoice;
  std::vector<FloorFileRequest> m_requests;
  std::optional<std::string> m_nextScenario;
  std::vector<std::pair<bool, std::string>> m_scenarioRequests;
  bool m_answer = false;
  std::vector<std::string> m_questions;
  std::optional<WorldPosition> m_nextPosition;
  std::vector<std::string> m_edited;
  std::string m_menuChoice;
  std::vector<std::string> m_menu;
  std::vector<Message> m_messages;
  std::vector<std::string> m_confirmations;  // the checks' messages, answered with m_goOn
  // The default lets a command pass the checks, so a test that does not care about them need not
  // answer.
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
    // The expected rectangle is converted from dialog units through a fresh dialog, because the
    // pixels depend on the font of the machine the test runs on.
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
  // The default item is the button that Enter presses.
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

  // The view covers the hidden placeholder and shows the default floor.
  EXPECT_FALSE(Win(kViewPlaceholder)->IsShown());
  EXPECT_EQ(m_dlg->FloorView()->GetRect(), Win(kViewPlaceholder)->GetRect());
  // The default floor has an extent of 65 and the square test floor 8, so later tests tell from
  // this number which floor is on the screen.
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  EXPECT_EQ(m_dlg->FloorView()->Outline().size(), m_dlg->Document().Floor().outline.size());
  EXPECT_FALSE(Win(kFloorNote)->IsShown());
  EXPECT_EQ(m_dlg->Document().Place().folder, m_work.string());

  // The first tab stop is "Run Behavior".
  wxWindow* first = nullptr;
  // Keyboard order follows the order of the children, so the first shown child that takes focus is
  // the first tab stop. Hidden children, such as the placeholder, are passed over.
  for (wxWindow* child : m_dlg->GetChildren()) {
    if (child->IsShown() && child->CanAcceptFocusFromKeyboard()) {
      first = child;
      break;
    }
  }
  EXPECT_EQ(first, Win(kRunBehavior));
}

// ---- what the simulator will get ----

TEST_F(DialogTest, TheSummaryLineAndThePictureFollowEveryChange) {
  Open();
  wxWindow* summary = Win(kSummaryLine);
  // 5 pairs are 10 people, and with 5 adults and 5 children that makes 20. Without placed exits
  // both exits are default ones.
  EXPECT_EQ(summary->GetLabel(), "people 20, clusters 0, non-clustered 20, exits 0, default exits 2, groups 0");
  ClickView(0.5, 0.5);
  ClickView(0.4, 0.4);
  ClickView(0.6, 0.6);
  // A group takes 10 people, so 20 people fill two of the three groups and the last stays empty: 3
  // groups but 2 clusters.
  EXPECT_EQ(summary->GetLabel(), "people 20, clusters 2, non-clustered 0, exits 0, default exits 2, groups 3");
  Choose(kPlaceExits);
  ClickView(0.2, 0.5);
  Type(kPairsEdit, "0");
  // Without the pairs 10 people are left, enough for one cluster. The placed exit takes the place
  // of one default, so the two kinds still add up to 2.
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
  // The pixels used by the clicks go through the view's own transform again, so the results can be
  // compared for exact equality without a tolerance.
  const WorldPosition g = transform.ToWorld(group.x, group.y), e = transform.ToWorld(exit.x, exit.y);
  EXPECT_EQ(Edited().groups[0].x, g.x);
  EXPECT_EQ(Edited().groups[0].z, g.z);
  EXPECT_EQ(Edited().exits[0].x, e.x);
  EXPECT_EQ(Edited().exits[0].z, e.z);
  EXPECT_EQ(m_dlg->StatusText().rfind("Exit 1 placed at", 0), 0u) << m_dlg->StatusText();
  EXPECT_NE(Label(kStatusLine).find("Exit 1 placed at"), std::string::npos) << Label(kStatusLine);

  // A second click where a placement of the kind is drawn picks it: nothing stacks.
  ClickView(0.75, 0.125);
  EXPECT_EQ(Edited().exits.size(), 1u);
  EXPECT_EQ(m_dlg->StatusText().rfind("Exit 1 is at", 0), 0u) << m_dlg->StatusText();
  Choose(kPlacePeople);
  ClickView(0.75, 0.125);  // a group may stand where an exit stands
  EXPECT_EQ(Edited().groups.size(), 2u);
}

TEST_F(DialogTest, ChecksAreShownOnceBeforeWritingAndTheUserGoesBackOrOn) {
  Open();
  // 20 people, one group inside the default floor and one far outside it (a click at the view's
  // corner, zoomed out, lands beyond the walls), no exits: the defaults stand on the floor's edge.
  ClickView(0.5, 0.5);
  // After zooming out about the corner, the same client area covers far more of the world, so a
  // click near its edge lands outside the walls.
  m_dlg->FloorView()->ZoomAt(0, 0, 0.2);
  ClickView(0.01, 0.01);
  m_goOn = false;
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 1u);
  const std::string& text = m_confirmations[0];
  // The message must name the group outside and leave the one inside alone. The 20 people fit
  // exactly into two groups of 10, so nothing may be said about people left over.
  EXPECT_NE(text.find("- Group 2 at ("), std::string::npos) << text;
  EXPECT_EQ(text.find("Group 1 at"), std::string::npos) << text;
  EXPECT_EQ(text.find("people are in no placed group"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_TRUE(m_launcher.starts.empty());

  // Going on writes the project as it is.
  m_goOn = true;
  // 10 people in pairs, 9 adults and 5 children make 24, while two groups hold 20.
  Type(kAdultsEdit, "9");  // 4 more people than two groups take
  Press(kRunBehavior);
  ASSERT_EQ(m_confirmations.size(), 2u);
  EXPECT_NE(m_confirmations[1].find("4 people are in no placed group"), std::string::npos);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  EXPECT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(DialogTest, WithoutTheTemplatesNothingIsWrittenAndTheDialogStays) {
  Open();
  // The file has to go after Open, which lays the templates down. One lost file is enough to
  // refuse the command, and the message names it; below, the whole folder is taken away.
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
  // All of the growth goes to the view: its corner stays put and its size grows by the same 200 by
  // 120 pixels, while the two lines below it move down.
  m_dlg->SetClientSize(client + wxSize(200, 120));
  Pump();
  const wxRect after = view->GetRect();
  EXPECT_EQ(after.GetTopLeft(), before.GetTopLeft());
  EXPECT_EQ(after.GetSize(), before.GetSize() + wxSize(200, 120));
  // The transform has to follow the new size, otherwise clicks would be turned into world points
  // by the old scale.
  EXPECT_EQ(view->Transform().Width(), view->GetClientSize().x);
  EXPECT_GT(Win(kStatusLine)->GetPosition().y, after.GetBottom());
  EXPECT_LT(Win(kSummaryLine)->GetRect().GetBottom(), m_dlg->GetClientSize().y);
  // Never smaller than the layout.
  m_dlg->SetClientSize(wxSize(100, 100));
  Pump();
  EXPECT_GE(m_dlg->GetClientSize().x, client.x);
}

// ---- counts ----

TEST_F(DialogTest, TypedCountsAreHeldWithinZeroToNinetyNine) {
  Open();
  // The text is rewritten only when its number is out of range: 150 becomes 99 and -4 becomes 0.
  // Text such as "07", " 12" or "abc" stays as typed and only its count is worked out, with 0 for
  // text that holds no number. The longest value does not fit into 32 bits and must still end at
  // 99 and not wrap around.
  struct Case {
    const char* typed;
    const char* shown;
    int32_t counted;
  } cases[] = {{"150", "99", 99}, {"-4", "0", 0},     {"0", "0", 0},      {"99", "99", 99},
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
  // Up and Down go to the edit field itself as key presses, unlike the dialog's shortcuts, which
  // Key sends to the dialog.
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

  // The colour is taken while the field holds a plain number, to be compared with the marked field
  // and again with the mended one.
  const wxColour plain = Edit(kPairsEdit)->GetBackgroundColour();
  Type(kPairsEdit, "7 people");  // pasted: the digits-only filter sees no keys
  EXPECT_NE(Edit(kPairsEdit)->GetBackgroundColour(), plain);
  EXPECT_NE(Edit(kPairsEdit)->GetToolTipText().Find("counts as 7"), wxNOT_FOUND);
  // The pairs text counts as 7, so 14 people; with 7 adults from the two steps up and no children
  // that is 21. The doubtful field is named after the totals.
  EXPECT_EQ(Win(kSummaryLine)->GetLabel(), "people 21, clusters 0, non-clustered 21, exits 0, default exits 2, groups 0; "
                                           "pairs \"7 people\" counts as 7");
  Type(kAdultsEdit, "abc");
  EXPECT_NE(Win(kSummaryLine)->GetLabel().Find("adults \"abc\" counts as 0"), wxNOT_FOUND);
  Type(kPairsEdit, "7");
  EXPECT_EQ(Edit(kPairsEdit)->GetBackgroundColour(), plain);
  EXPECT_EQ(Win(kSummaryLine)->GetLabel().Find("pairs"), wxNOT_FOUND);
}

TEST_F(DialogTest, ArrowsStepTheirOwnCountWithinZeroToNinetyNine) {
  Open();
  // A step starts from the counted value and writes a plain number back: "07" down gives "6", and
  // "abc", which counts as 0, gives "1" going up. At 0 and 99 a step outwards changes nothing.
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
  // The first undo takes back the arrow step alone, the second both typings together, so the pairs
  // go from 12 straight to 5 and never show 1.
  Ctrl('Z');
  EXPECT_EQ(Text(kAdultsEdit), "5");
  EXPECT_EQ(Text(kPairsEdit), "12");
  Ctrl('Z');
  EXPECT_EQ(Text(kPairsEdit), "5");
  // With every step undone the scenario counts as unchanged, which is also what decides whether
  // leaving asks a question.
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
  Choose(kPlaceExits);
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  EXPECT_FALSE(Radio(kPlacePeople)->GetValue());
  // Choosing in one group must leave the other as it was; if all four buttons shared one group,
  // this choice would have cleared "Basic".
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  Choose(kUserSelected);
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_FALSE(Radio(kBasic)->GetValue());
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  Choose(kPlacePeople);
  EXPECT_TRUE(Radio(kPlacePeople)->GetValue());
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
}

TEST_F(DialogTest, BrowseBasicAndUserSelectedSwitchTheFloorShown) {
  Open();
  const fs::path square = m_root / "floors" / "square.xsi";
  testing_support::WriteFile(square, testing_support::kSquareFloor);

  // A cancelled browse changes nothing; it starts in the work folder at the default floor's name.
  Press(kBrowse);
  // m_nextChoice is still empty here, so the file dialog was asked for and cancelled.
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].directory, m_work.string());
  EXPECT_EQ(m_requests[0].fileName, "floor.xsi");
  EXPECT_TRUE(Radio(kBasic)->GetValue());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);

  // A chosen file also switches the floor choice to "User Selected" without a click on that
  // button.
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

TEST_F(DialogTest, AFloorThatCannotBeShownOrDoesNotLieFlatIsNotedUnderTheFloorChoice) {
  Open();
  // The file is never created, so the choice itself goes through and only the loading fails. The
  // view falls back to the default floor, and the note's tooltip carries the full path.
  const fs::path missing = m_root / "missing.xsi";
  m_nextChoice = missing.string();
  Press(kBrowse);
  wxWindow* note = Win(kFloorNote);
  EXPECT_TRUE(note->IsShown());
  EXPECT_NE(note->GetLabel().Find("default floor"), wxNOT_FOUND) << note->GetLabel();
  EXPECT_NE(note->GetToolTipText().Find(wxString::FromUTF8(missing.string())), wxNOT_FOUND) << note->GetToolTipText();
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  Choose(kBasic);
  EXPECT_FALSE(note->IsShown());

  // The four points differ in x and y while z is 0 throughout, so the shape stands up like a wall
  // 10 wide and 8 high.
  const fs::path upright = m_root / "upright.xsi";
  testing_support::WriteFile(upright,
                             "SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, \"ORDERED\", 4, \"POSITION\",\n"
                             "  0,0,0, 10,0,0, 10,8,0, 0,8,0, } } }\n");
  m_nextChoice = upright.string();
  Press(kBrowse);
  EXPECT_TRUE(note->IsShown());
  EXPECT_NE(note->GetLabel().Find("does not lie flat"), wxNOT_FOUND) << note->GetLabel();
  // Unlike an unreadable file, an upright floor is still the one shown: its extent is 10, its
  // width along x.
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
  // The scenario is copied before the command runs, so what is written below as the reference is
  // what stood on the screen at that moment.
  const Scenario shown = m_dlg->Document().Current();

  // 7 pairs and 12 adults are 26 people against two groups of 10, so 6 are left over for the
  // checks to mention. The command goes on because m_goOn is true by default.
  Press(GetParam().button);
  // gtest evaluates the streamed text only when the check fails, and then the list has an entry,
  // so front() is never called on an empty vector.
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_EQ(m_dlg->GetReturnCode(), wxID_OK);
  EXPECT_FALSE(m_dlg->IsShown());

  // The same scenario through the command procedure, in a folder of its own.
  const fs::path reference = m_root / "reference";
  testing_support::MakeWorkDir(reference);
  const WorkPlace place{reference.string(), (reference / "unchanged").string(), false};
  std::unique_ptr<FileSystem> folder = RealFileSystemAt(reference.string());
  RecordingLauncher unused;
  // The reference run stops after writing, so its launcher is only there to fill the parameter.
  ASSERT_TRUE(RunScenarioCommand(shown, GetParam().recording, place, *folder, unused, AfterWriting::kStop)
                  .ProjectWritten());
  const auto expected = TreeSnapshot(reference / "bProj");
  // The two projects were written in different work folders, so equality also shows that nothing
  // in the tree depends on where it was written.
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
  // One refused part of the project gives one message. The simulator must not start on a
  // half-written project, and the dialog keeps its state so that the user can try again.
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_NE(m_messages[0].text.find("Piccolo: Permission denied"), std::string::npos) << m_messages[0].text;
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_TRUE(m_dlg->IsShown());
  EXPECT_EQ(Text(kPairsEdit), "9");
  EXPECT_TRUE(Radio(kPlaceExits)->GetValue());
  EXPECT_EQ(Edited().exits.size(), 1u);

  // Once the cause is mended, the same command goes through.
  m_refuse->clear();
  Press(kCreateAVI);
  // The count is still 1 because the list is never cleared: the second attempt added no message.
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
  // This is a warning and not an error because the project itself is complete. The dialog
  // therefore ends with OK, and the message says where the project lies.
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
  // The path has to grow before Open, which takes the work folder from m_work. Six names of 55
  // characters with a separator each add 336 characters, while each single name stays within the
  // 255 that common file systems allow.
  for (int i = 0; i < 6; ++i) m_work /= std::string(55, static_cast<char>('a' + i));
  ASSERT_GT(m_work.string().size(), 300u);
  Open();
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  EXPECT_FALSE(Win(kFloorNote)->IsShown());
  ClickView(0.5, 0.5);
  // The same answer serves both the save and the open below, so the scenario is read back from the
  // file just written.
  m_nextScenario = (m_work / "scenario.json").string();
  Ctrl('S');
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_TRUE(fs::exists(m_work / "scenario.json"));
  m_answer = true;
  ClickView(0.25, 0.25);
  Ctrl('O');
  // The second group was placed after the save, so a count of one shows that the saved scenario
  // replaced the edited one.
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
  // Both sides are made canonical because a process reports its folder with links resolved, and
  // the temporary folder may be reached through one.
  EXPECT_EQ(fs::canonical(record.cwd), fs::canonical(m_work));
}

// ---- leaving without a command ----

TEST_F(DialogTest, CancelEscapeAndTheCloseBoxLeaveWithoutWriting) {
  for (const char* way : {"Cancel", "Escape", "close box"}) {
    SCOPED_TRACE(way);
    Open();
    Leave(way);
    // Leaving hides the dialog but does not delete it, so its return code can still be read until
    // Close destroys it.
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_TRUE(m_questions.empty());
    Close();
  }
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
}

TEST_F(DialogTest, CancelEscapeAndTheCloseBoxAskBeforeDiscardingChanges) {
  for (const char* way : {"Cancel", "Escape", "close box"}) {
    SCOPED_TRACE(way);
    Open();
    ClickView(0.25, 0.5);
    m_questions.clear();
    // The answer has to be set back in each round, since the last part of the round before left it
    // at yes.
    m_answer = false;
    Leave(way);
    EXPECT_EQ(m_questions, (std::vector<std::string>{"Discard this scenario?"}));
    EXPECT_TRUE(m_dlg->IsShown());
    EXPECT_EQ(Edited().groups.size(), 1u);

    // Undone back to where it started: nothing to lose, no question.
    Ctrl('Z');
    m_questions.clear();
    Leave(way);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(m_dlg->GetReturnCode(), wxID_CANCEL);
    Close();

    // A third dialog takes the other answer: with yes the changes are dropped and the dialog
    // closes.
    Open();
    Type(kChildrenEdit, "9");
    m_answer = true;
    Leave(way);
    EXPECT_FALSE(m_dlg->IsShown());
    Close();
  }
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
}

// ---- the view's menu, double clicks, undo ----

TEST_F(DialogTest, TheViewMenuRemovesTheNearestPlacementAndUndoRedoTakeItBack) {
  Open();
  Choose(kPlaceExits);
  ClickView(0.75, 0.5);
  Choose(kPlacePeople);
  ClickView(0.25, 0.25);
  ClickView(0.25, 0.75);
  ASSERT_EQ(Edited().groups.size(), 2u);
  const wxPoint second = PixelOf(false, 1);
  // A full copy, so that undo can be checked against the whole scenario and not just the number of
  // groups.
  const Scenario placed = Edited();

  // Far from everything: nothing to remove or edit, the rest offered.
  RightClick(wxPoint(2, 2), "Remove");
  // The menu service answers with the disabled "Remove" all the same, so the check below also
  // shows that the choice has no effect without a placement nearby. Undo is on because of the
  // three placements.
  EXPECT_EQ(m_menu, (std::vector<std::string>{"Remove (disabled)", "Edit position... (disabled)", "Clear groups",
                                              "Clear exits", "Undo", "Redo (disabled)", "Open scenario...",
                                              "Save scenario", "Save scenario as..."}));
  EXPECT_TRUE(Edited() == placed);

  // A few pixels off the second group: that one goes.
  RightClick(second + wxPoint(3, -2), "Remove Group 2");
  ASSERT_EQ(m_menu.front(), "Remove Group 2");
  ASSERT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 1u);
  EXPECT_EQ(m_dlg->StatusText(), "Group 2 removed");

  Ctrl('Z');
  EXPECT_TRUE(Edited() == placed);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 2u);
  Ctrl('Y');
  EXPECT_EQ(Edited().groups.size(), 1u);
  Ctrl('Z', /*shift=*/true);  // the other spelling of redo: nothing left to redo
  EXPECT_EQ(m_dlg->StatusText(), "Nothing to redo");

  RightClick(wxPoint(2, 2), "Clear groups");
  EXPECT_TRUE(Edited().groups.empty());
  RightClick(wxPoint(2, 2), "Clear exits");
  EXPECT_TRUE(Edited().exits.empty());
  // With no exit placed, the picture shows the default ones again.
  EXPECT_TRUE(m_dlg->FloorView()->Picture().exits[0].isDefault);
  // One undo brings back the last step alone, the exits; the groups cleared before them stay
  // cleared.
  RightClick(wxPoint(2, 2), "Undo");
  EXPECT_EQ(Edited().exits.size(), 1u);
  EXPECT_TRUE(Edited().groups.empty());

  // A right drag is not a click: no menu.
  m_menu.clear();
  CFloorView* view = m_dlg->FloorView();
  // Press and release lie 40 by 20 pixels apart, which the view takes for a drag.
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
  // The editor was asked for although m_nextPosition is empty, which means cancelled. The group
  // has not moved, so the next double click finds it at the same pixel.
  ASSERT_EQ(m_edited, (std::vector<std::string>{"Group 1"}));
  m_nextPosition = WorldPosition{12.3f, -40.5f};
  Mouse(m_dlg->FloorView(), wxEVT_LEFT_DCLICK, clicked.x, clicked.y);
  Pump();
  ASSERT_EQ(Edited().groups.size(), 1u);
  // The typed position is stored as it is, without a trip through pixels, so exact comparison
  // holds.
  EXPECT_EQ(Edited().groups[0].x, 12.3f);
  EXPECT_EQ(Edited().groups[0].z, -40.5f);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups[0].x, 12.3f);

  // The same through the menu, for the exit; undone and redone.
  Choose(kPlaceExits);
  ClickView(0.5, 0.5);
  const WorldPosition clickedExit = Edited().exits[0];
  m_nextPosition = WorldPosition{59.0f, 0.1f};
  // The pixel is worked out after the exit was placed, since the view may draw it slightly off the
  // point clicked.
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
  // Before any save the suggestion is scenario.json in the work folder; once a file is known, that
  // file is suggested, as the open below shows.
  EXPECT_EQ(m_scenarioRequests[0].second, (m_work / "scenario.json").string());
  EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
  EXPECT_EQ(m_dlg->StatusText(), "Saved to " + file.string());
  EXPECT_EQ(m_dlg->ScenarioPath(), file.string());
  // A second save goes to the same file without asking.
  Ctrl('S');
  EXPECT_EQ(m_scenarioRequests.size(), 1u);

  // Changed, then opened again: the question first; "no" keeps everything.
  ClickView(0.9, 0.9);
  // Count, floor choice and placements are all changed, so that opening the file again has to
  // bring each of them back.
  Type(kPairsEdit, "3");
  Choose(kBasic);
  m_answer = false;
  Ctrl('O');
  EXPECT_EQ(m_questions, (std::vector<std::string>{"Discard this scenario?"}));
  EXPECT_EQ(Edited().groups.size(), 2u);
  m_answer = true;
  Ctrl('O');
  EXPECT_EQ(m_scenarioRequests.back(), (std::pair<bool, std::string>{false, file.string()}));
  EXPECT_EQ(Edited().groups.size(), 1u);
  EXPECT_EQ(Text(kPairsEdit), "7");
  EXPECT_EQ(Text(kChildrenEdit), "0");
  EXPECT_TRUE(Radio(kUserSelected)->GetValue());
  EXPECT_EQ(Text(kFloorPathEdit), square.string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 8.0f);
  EXPECT_EQ(m_dlg->FloorView()->Picture().groups.size(), 1u);
  // Opening starts a new history, so undo cannot lead back into the scenario that was given up.
  EXPECT_FALSE(m_dlg->Edited().CanUndo());
}

TEST_F(DialogTest, ABadScenarioFileIsReportedAndNothingOnTheScreenChanges) {
  Open();
  Type(kAdultsEdit, "8");
  ClickView(0.25, 0.5);
  const Scenario before = Edited();
  const fs::path file = m_root / "range.json";
  testing_support::WriteFile(file, R"({"adults": 120})");
  // The edits above make the dialog ask before it opens, and without a yes the bad file would
  // never be read.
  m_answer = true;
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
  // A file that could not be read must not become the scenario's file, or the next save would
  // write over it without asking.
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
  // A failed save leaves the scenario marked as changed, so leaving now would still ask.
  EXPECT_TRUE(m_dlg->Edited().Modified());

  m_nextScenario = (m_root / "s.json").string();
  RightClick(wxPoint(2, 2), "Save scenario as...");
  ASSERT_TRUE(fs::exists(m_root / "s.json"));
  // The scenario was saved to the new file just before, so Cancel has nothing to ask about.
  Press(wxID_CANCEL);
  EXPECT_TRUE(m_questions.empty());
  EXPECT_FALSE(m_dlg->IsShown());
}

TEST_F(DialogTest, ThePositionDialogTakesOnlyNumbersAndKeepsWhatWasTyped) {
  Open();
  // The dialog is never shown; its fields are filled and Accept is called directly. Being a local,
  // it is destroyed before TearDown destroys its parent.
  CPositionDlg dialog(m_dlg, "Exit 2", WorldPosition{12.3f, -0.5f});
  EXPECT_EQ(dialog.GetTitle(), "Exit 2 position");
  auto* x = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kXEdit));
  auto* z = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CPositionDlg::kZEdit));
  wxWindow* reason = dialog.FindWindow(CPositionDlg::kReason);
  ASSERT_TRUE(x != nullptr && z != nullptr && reason != nullptr);
  // The nearest float to 12.3 is not exactly 12.3, so the field has to use the short text that the
  // user would type.
  EXPECT_EQ(x->GetValue(), "12.3");
  EXPECT_EQ(z->GetValue(), "-0.5");

  z->SetValue("7 m");
  EXPECT_FALSE(dialog.Accept());
  EXPECT_EQ(reason->GetLabel(), "z: \"7 m\" is not a number");
  EXPECT_EQ(z->GetValue(), "7 m") << "what was typed stays to be mended";
  // A leading space is allowed, but text after the number, as in "7 m", is not.
  z->SetValue(" 7.25");
  x->SetValue("-59");
  ASSERT_TRUE(dialog.Accept());
  // Both numbers can be held exactly in a float, so no tolerance is needed.
  EXPECT_EQ(dialog.Position().x, -59.0f);
  EXPECT_EQ(dialog.Position().z, 7.25f);
}

}  // namespace
