// The CAD-floor windows on an X display: the import page on a drawing ezdxf wrote (the layers in two lists,
// imports on the runner's thread, a typed number refused, Enter saving beside the drawing), "..." choosing a
// drawing in the main dialog and getting its floor file as the chosen floor, and the mend offers under the floor
// note writing a copy beside the floor and choosing it. The page's model and the mend offers are tested without a
// window in tests/gui/editing.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "TestDoubles.h"
#include "ToolkitSupport.h"
#include "dialog/DrawingImportDlg.h"
#include "dialog/EscapeDlg.h"
#include "dialog/FloorMendBar.h"
#include "editing/DrawingImportPage.h"
#include "editing/ImportRunner.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"
#include "resources/DialogTemplate.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;
using namespace egressa::dialog_template;

namespace fs = std::filesystem;

namespace {

[[maybe_unused]] ::testing::Environment* const g_wx =
    ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment(
        "drawing_import_gui_test", testing_support::ToolkitEnvironment::Display::kOwn));

using testing_support::Pump;
using testing_support::ReadFile;
using testing_support::WriteFile;

fs::path Drawing(const std::string& name) { return fs::absolute(fs::path(EGRESSA_CAD_FIXTURES)) / (name + ".dxf"); }

// An import runs on its own thread: its result comes as an event.
using testing_support::PumpUntil;

bool Imported(const CDrawingImportDlg& page) {
  return page.Page().FirstResultTaken() && page.Page().State() != cad::PageState::kImporting;
}

// A floor of 40 x 20 units drawn as a modelling tool with Z up would export it, or flat, scaled and moved.
std::string FloorScene(bool upright, double scale, double shift) {
  FloorMesh mesh;
  const float corners[][2] = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}};
  for (const auto& c : corners) {
    const float x = static_cast<float>((c[0] + shift) * scale), z = static_cast<float>((c[1] + shift) * scale);
    mesh.vertices.push_back(upright ? FloorVertex{x, -z, 0.0f} : FloorVertex{x, 0.0f, z});
  }
  mesh.triangles = {0, 2, 1, 0, 3, 2};
  return WriteFloorScene(mesh, "test");
}

class DrawingImportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::MakeWorkDir(m_work); }
  void TearDown() override {
    if (m_dlg != nullptr) m_dlg->Destroy();
    Pump();
    cad::ImportRunner::WaitForAll();  // a page closed mid-import leaves its thread to end by itself
  }

  DrawingImportServices PageServices() {
    DrawingImportServices services;
    services.chooseFloorFile = [this](wxWindow*, const std::string& suggested) {
      m_saveRequests.push_back(suggested);
      return m_saveAs ? m_saveAs : std::optional<std::string>(suggested);
    };
    services.openFileSystem = RefusingFileSystem::Opener(m_refuse);
    return services;
  }

  // The page on the drawing `path`, shown without a modal loop so the test can drive it.
  CDrawingImportDlg* ShowPage(wxWindow* parent, const std::string& path) {
    std::unique_ptr<FileSystem> folder = RealFileSystemAt(paths::Parent(path));
    std::unique_ptr<cad::DrawingImportPage> page;
    EXPECT_FALSE(cad::DrawingImportPage::Open(*folder, path, &page));
    auto* dlg = new CDrawingImportDlg(parent, std::move(page), PageServices());
    dlg->Show();
    EXPECT_TRUE(PumpUntil([dlg] { return Imported(*dlg); })) << "the first import never ended";
    return dlg;
  }

  void OpenMainDialog(std::function<std::optional<std::string>(wxWindow*, const std::string&)> importDrawing) {
    DialogServices services;
    services.chooseFloorFile = [this](wxWindow*, const FloorFileRequest&) { return m_nextChoice; };
    services.showMessage = [this](wxWindow*, MessageKind kind, const std::string& text, const std::string&) {
      m_messages.push_back({kind, text});
    };
    services.importDrawing = std::move(importDrawing);
    services.launcher = &m_launcher;
    services.openFileSystem = RefusingFileSystem::Opener(m_refuse);
    m_dlg = new CEscapeDlg(nullptr, WorkPlace{m_work.string(), (m_work / "unchanged").string(), false, ""}, services);
    m_dlg->Show();
    testing_support::Drain();
  }

  void Press(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  void Key(wxWindow* window, int code, int modifiers = wxMOD_NONE) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.m_altDown = (modifiers & wxMOD_ALT) != 0;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
    Pump();
  }
  // The row of `layer` in the page's layer list, or -1.
  static long Row(CDrawingImportDlg* page, const std::string& layer) {
    auto* list = static_cast<wxListCtrl*>(page->FindWindow(CDrawingImportDlg::kLayers));
    return list->FindItem(-1, wxString::FromUTF8(layer));
  }
  // Selects `layer` in the list and chooses `role` for it, as a user does with the list and the role chooser.
  void GiveRole(CDrawingImportDlg* page, const std::string& layer, cad::LayerRole role) {
    auto* list = static_cast<wxListCtrl*>(page->FindWindow(CDrawingImportDlg::kLayers));
    const long row = Row(page, layer);
    ASSERT_NE(row, -1) << layer;
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Pump();
    auto* chooser = static_cast<wxChoice*>(page->FindWindow(CDrawingImportDlg::kRole));
    for (std::size_t i = 0; i < std::size(CDrawingImportDlg::kRoles); ++i) {
      if (CDrawingImportDlg::kRoles[i] == role) chooser->SetSelection(static_cast<int>(i));
    }
    wxCommandEvent event(wxEVT_CHOICE, chooser->GetId());
    event.SetEventObject(chooser);
    chooser->GetEventHandler()->ProcessEvent(event);
    Pump();
  }
  // What the list shows as `layer`'s role.
  static std::string RoleShown(CDrawingImportDlg* page, const std::string& layer) {
    auto* list = static_cast<wxListCtrl*>(page->FindWindow(CDrawingImportDlg::kLayers));
    return std::string(list->GetItemText(Row(page, layer), 1).utf8_str());
  }
  std::string FloorPathShown() const {
    return std::string(static_cast<wxTextCtrl*>(m_dlg->FindWindow(kFloorPathEdit))->GetValue().utf8_str());
  }
  CFloorMendBar* MendBar() const {
    wxWindow* first = m_dlg->FindWindow(CFloorMendBar::kFirstButton);
    return first == nullptr ? nullptr : dynamic_cast<CFloorMendBar*>(first->GetParent());
  }
  std::vector<std::string> MendCaptions() const {
    std::vector<std::string> captions;
    CFloorMendBar* bar = MendBar();
    if (bar == nullptr || !bar->IsShown()) return captions;
    for (std::size_t i = 0; i < bar->Offers().size(); ++i) {
      captions.push_back(
          std::string(bar->FindWindow(CFloorMendBar::kFirstButton + static_cast<int>(i))->GetLabel().utf8_str()));
    }
    return captions;
  }
  void ChooseFloor(const fs::path& file) {
    m_nextChoice = file.string();
    Press(m_dlg->FindWindow(kBrowse));
  }

  struct Message {
    MessageKind kind;
    std::string text;
  };
  testing_support::TempDir m_temp{"drawing-import"};
  const fs::path m_root = m_temp.path();
  const fs::path m_work = m_root / "work";
  std::shared_ptr<std::string> m_refuse = std::make_shared<std::string>();
  RecordingLauncher m_launcher;
  CEscapeDlg* m_dlg = nullptr;
  std::optional<std::string> m_nextChoice;
  std::optional<std::string> m_saveAs;  // the answer to "Save the floor file"; nothing: the path offered
  std::vector<std::string> m_saveRequests;
  std::vector<Message> m_messages;
};

TEST_F(DrawingImportDialogTest, ThePageImportsAsTheOptionsChangeAndSavesBesideTheDrawing) {
  fs::copy_file(Drawing("columns"), m_root / "plan.dxf");
  CDrawingImportDlg* page = ShowPage(nullptr, (m_root / "plan.dxf").string());
  auto* perMetre = static_cast<wxTextCtrl*>(page->FindWindow(CDrawingImportDlg::kUnitsPerMetre));
  auto* report = static_cast<wxTextCtrl*>(page->FindWindow(CDrawingImportDlg::kReport));
  wxWindow* save = page->FindWindow(wxID_OK);
  auto text = [&] { return std::string(report->GetValue().utf8_str()); };

  // The drawing's layers with the roles their names suggest and what was read on them; its unit named; the
  // hall with its columns shown, filled.
  auto* list = static_cast<wxListCtrl*>(page->FindWindow(CDrawingImportDlg::kLayers));
  ASSERT_EQ(static_cast<std::size_t>(list->GetItemCount()), page->Page().Layers().size());
  ASSERT_NE(Row(page, "COLUMNS"), -1);
  EXPECT_EQ(RoleShown(page, "COLUMNS"), "Obstacles");
  EXPECT_EQ(RoleShown(page, "FLOOR"), "Floor");
  EXPECT_EQ(std::string(list->GetItemText(Row(page, "COLUMNS"), 2).utf8_str()), "CIRCLE 6");
  EXPECT_EQ(static_cast<wxChoice*>(page->FindWindow(CDrawingImportDlg::kUnit))->GetString(0),
            "The drawing's own: metres (m)");
  EXPECT_EQ(perMetre->GetValue(), "10");
  EXPECT_NE(text().find("1 piece, 6 holes."), std::string::npos) << text();
  EXPECT_EQ(page->Preview()->Extent(), 150.0f);
  EXPECT_FALSE(page->Preview()->Outline().empty());
  EXPECT_FALSE(page->Page().PreviewFill().floor.empty());
  EXPECT_FALSE(page->Page().PreviewFill().obstacles.empty());
  EXPECT_TRUE(save->IsEnabled());

  // The columns as floor too: the hall and the six columns merge into one piece without holes. Then the
  // columns as obstacles again.
  GiveRole(page, "COLUMNS", cad::LayerRole::kFloor);
  EXPECT_FALSE(save->IsEnabled()) << "nothing to save until the import for these options has ended";
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  EXPECT_EQ(RoleShown(page, "COLUMNS"), "Floor");
  EXPECT_NE(text().find("1 piece, 6 holes."), std::string::npos) << text() << " (nested columns are holes)";
  GiveRole(page, "FLOOR", cad::LayerRole::kIgnored);
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  EXPECT_NE(text().find("6 pieces, 0 holes."), std::string::npos) << text();
  GiveRole(page, "FLOOR", cad::LayerRole::kFloor);
  GiveRole(page, "COLUMNS", cad::LayerRole::kObstacles);
  EXPECT_EQ(page->Page().Use("COLUMNS"), cad::LayerUse::kObstacle);
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  EXPECT_NE(text().find("1 piece, 6 holes."), std::string::npos) << text();

  // A number that is none: said at once, nothing to save, and Enter does nothing.
  perMetre->SetValue("ten");
  Pump();
  EXPECT_NE(text().find("World units per metre: \"ten\" is not a number above 0"), std::string::npos) << text();
  EXPECT_FALSE(save->IsEnabled());
  Key(page, WXK_RETURN);
  EXPECT_TRUE(m_saveRequests.empty());
  perMetre->SetValue("20");
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  EXPECT_NE(text().find("(600 x 400 world units)"), std::string::npos) << text();
  EXPECT_EQ(page->Preview()->Extent(), 300.0f);

  // Enter saves: the file dialog offers the floor file beside the drawing; the page ends with OK.
  Key(page, WXK_RETURN);
  ASSERT_EQ(m_saveRequests.size(), 1u);
  EXPECT_EQ(m_saveRequests[0], (m_root / "plan.xsi").string());
  EXPECT_EQ(page->FloorFile(), (m_root / "plan.xsi").string());
  EXPECT_EQ(page->GetReturnCode(), wxID_OK);
  const FloorRead read = ReadFloor(ReadFile(m_root / "plan.xsi"));
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_FLOAT_EQ(read.extent, 300.0f);
  page->Destroy();
}

TEST_F(DrawingImportDialogTest, AnImportErrorIsSaidInThePageWhichKeepsWhatTheUserSet) {
  fs::copy_file(Drawing("open_outline"), m_root / "walls.dxf");
  CDrawingImportDlg* page = ShowPage(nullptr, (m_root / "walls.dxf").string());
  auto* perMetre = static_cast<wxTextCtrl*>(page->FindWindow(CDrawingImportDlg::kUnitsPerMetre));
  auto* join = static_cast<wxTextCtrl*>(page->FindWindow(CDrawingImportDlg::kJoinTolerance));
  auto* centre = static_cast<wxCheckBox*>(page->FindWindow(CDrawingImportDlg::kCentre));
  auto* report = static_cast<wxTextCtrl*>(page->FindWindow(CDrawingImportDlg::kReport));
  wxWindow* save = page->FindWindow(wxID_OK);
  auto text = [&] { return std::string(report->GetValue().utf8_str()); };

  // The walls as floor, 20 units a metre, not centred: the outline is open by 48 mm.
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  GiveRole(page, "WALLS", cad::LayerRole::kFloor);
  perMetre->SetValue("20");
  centre->SetValue(false);
  wxCommandEvent toggled(wxEVT_CHECKBOX, centre->GetId());
  toggled.SetEventObject(centre);
  centre->GetEventHandler()->ProcessEvent(toggled);
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  // The layer, the entity, the place and how to mend it, in the page's words; nothing to save, the page stays.
  EXPECT_EQ(text(),
            "No floor with these options. The outline on layer WALLS is open (LWPOLYLINE 2F): its ends are "
            "48 mm apart at (12040, 3310); close it in the drawing, or join ends up to 50 mm apart (Join ends "
            "within).");
  EXPECT_NE(report->GetForegroundColour(), wxNullColour) << "said in red";
  EXPECT_TRUE(page->Preview()->Outline().empty());
  EXPECT_FALSE(save->IsEnabled());
  Key(page, WXK_RETURN);
  EXPECT_TRUE(m_saveRequests.empty());
  EXPECT_TRUE(page->IsShown());
  EXPECT_EQ(RoleShown(page, "WALLS"), "Floor");
  EXPECT_EQ(perMetre->GetValue(), "20");
  EXPECT_FALSE(centre->GetValue());

  // Mended as it says: the floor, with every other choice as it was.
  join->SetValue("50");
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  EXPECT_EQ(page->Page().State(), cad::PageState::kFloor) << text();
  EXPECT_TRUE(save->IsEnabled());
  EXPECT_FALSE(page->Preview()->Outline().empty());
  EXPECT_EQ(RoleShown(page, "WALLS"), "Floor");
  EXPECT_EQ(page->Page().Options().unitsPerMetre, 20.0);
  EXPECT_FALSE(page->Page().Options().centre);
  page->Destroy();
}

// Tab goes down the options, to the preview, the report and the buttons; each option's access key reaches it,
// and no two controls share a letter.
TEST_F(DrawingImportDialogTest, ThePageIsWorkedByKeyboard) {
  fs::copy_file(Drawing("columns"), m_root / "plan.dxf");
  CDrawingImportDlg* page = ShowPage(nullptr, (m_root / "plan.dxf").string());
  std::vector<int> order;
  std::set<char> letters;
  for (wxWindow* child : page->GetChildren()) {
    if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocusFromKeyboard()) order.push_back(child->GetId());
    const std::string caption(child->GetLabel().utf8_str());
    const std::size_t at = caption.find('&');
    if (at == std::string::npos || at + 1 >= caption.size()) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[at + 1])));
    EXPECT_TRUE(letters.insert(letter).second) << caption << ": Alt+" << letter << " twice";
  }
  // The buttons last, in the order the platform sets them side by side.
  const std::vector<int> expected = {CDrawingImportDlg::kLayers,        CDrawingImportDlg::kRole,
                                     CDrawingImportDlg::kUnit,          CDrawingImportDlg::kUnitsPerMetre,
                                     CDrawingImportDlg::kJoinTolerance, CDrawingImportDlg::kWallThickness,
                                     CDrawingImportDlg::kDoorWidth,     CDrawingImportDlg::kCentre,
                                     CDrawingImportDlg::kPreview,       CDrawingImportDlg::kReport};
  ASSERT_EQ(order.size(), expected.size() + 2) << testing::PrintToString(order);
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + expected.size()), expected);
  EXPECT_EQ((std::set<int>{order[expected.size()], order[expected.size() + 1]}), (std::set<int>{wxID_OK, wxID_CANCEL}));
  EXPECT_LT(page->FindWindow(order[expected.size()])->GetPosition().x,
            page->FindWindow(order[expected.size() + 1])->GetPosition().x);

  struct Access {
    char letter;
    int focus;
  } keys[] = {{'L', CDrawingImportDlg::kLayers},        {'O', CDrawingImportDlg::kRole},
              {'U', CDrawingImportDlg::kUnit},          {'W', CDrawingImportDlg::kUnitsPerMetre},
              {'J', CDrawingImportDlg::kJoinTolerance}, {'H', CDrawingImportDlg::kWallThickness},
              {'D', CDrawingImportDlg::kDoorWidth},     {'V', CDrawingImportDlg::kPreview},
              {'R', CDrawingImportDlg::kReport},        {'E', CDrawingImportDlg::kCentre}};
  for (const Access& a : keys) {
    SCOPED_TRACE(std::string("Alt+") + a.letter);
    Key(page, a.letter, wxMOD_ALT);
    EXPECT_EQ(wxWindow::FindFocus(), page->FindWindow(a.focus));
  }
  EXPECT_FALSE(page->Page().Options().centre) << "the check box's key turns it";
  // Alt+C is Cancel: the page ends without a floor file.
  Key(page, 'C', wxMOD_ALT);
  EXPECT_FALSE(page->IsShown());
  EXPECT_TRUE(page->FloorFile().empty());
  page->Destroy();
}

TEST_F(DrawingImportDialogTest, AFloorFileThatCannotBeWrittenIsSaidInThePageWhichKeepsEverything) {
  fs::copy_file(Drawing("columns"), m_root / "plan.dxf");
  CDrawingImportDlg* page = ShowPage(nullptr, (m_root / "plan.dxf").string());
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  GiveRole(page, "FLOOR", cad::LayerRole::kFloor);
  ASSERT_TRUE(PumpUntil([&] { return Imported(*page); }));
  *m_refuse = "plan.xsi";
  EXPECT_FALSE(page->SaveFloor());
  const std::string text(static_cast<wxTextCtrl*>(page->FindWindow(CDrawingImportDlg::kReport))->GetValue().utf8_str());
  EXPECT_EQ(text.rfind("The floor file was not written: cannot create " + (m_root / "plan.xsi").string() + ": " +
                           std::make_error_code(std::errc::permission_denied).message(),
                       0),
            0u)
      << text;
  EXPECT_TRUE(page->IsShown());
  EXPECT_TRUE(page->FloorFile().empty());
  EXPECT_EQ(RoleShown(page, "FLOOR"), "Floor");
  EXPECT_FALSE(fs::exists(m_root / "plan.xsi"));
  // Another name works.
  *m_refuse = "";
  m_saveAs = (m_root / "elsewhere").string();
  EXPECT_TRUE(page->SaveFloor());
  EXPECT_EQ(page->FloorFile(), (m_root / "elsewhere.xsi").string());
  page->Destroy();
}

TEST_F(DrawingImportDialogTest, ADrawingChosenWithDotsBecomesTheChosenFloorFile) {
  fs::copy_file(Drawing("columns"), m_root / "plan.dxf");
  bool cancel = true;
  OpenMainDialog([&](wxWindow* parent, const std::string& drawing) -> std::optional<std::string> {
    CDrawingImportDlg* page = ShowPage(parent, drawing);
    if (cancel) {
      page->Destroy();
      return std::nullopt;
    }
    page->SaveFloor();
    const std::string floor = page->FloorFile();
    page->Destroy();
    return floor;
  });
  // Given up: nothing changes.
  ChooseFloor(m_root / "plan.dxf");
  EXPECT_EQ(m_dlg->Document().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_FALSE(m_dlg->Document().Modified());

  cancel = false;
  ChooseFloor(m_root / "plan.dxf");
  EXPECT_EQ(m_dlg->Document().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  EXPECT_EQ(m_dlg->Document().UserFloorPath(), (m_root / "plan.xsi").string());
  EXPECT_EQ(FloorPathShown(), (m_root / "plan.xsi").string());
  EXPECT_TRUE(m_dlg->Document().Modified());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 150.0f);
  EXPECT_EQ(m_dlg->StatusText(), "Floor plan.xsi made from plan.dxf and chosen");
  EXPECT_TRUE(m_messages.empty());

  // The scenario file names the floor file, not the drawing.
  ASSERT_TRUE(m_dlg->SaveScenario((m_root / "study.json").string()));
  EXPECT_NE(ReadFile(m_root / "study.json").find("\"floor\": \"plan.xsi\""), std::string::npos)
      << ReadFile(m_root / "study.json");

  // Choosing it is a step like choosing any floor: undone, the default floor is back; redone, the floor file.
  m_dlg->Undo();
  EXPECT_EQ(m_dlg->Document().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 65.0f);
  m_dlg->Redo();
  EXPECT_EQ(m_dlg->Document().UserFloorPath(), (m_root / "plan.xsi").string());
  EXPECT_EQ(m_dlg->FloorView()->Extent(), 150.0f);
}

TEST_F(DrawingImportDialogTest, ADrawingThatCannotBeReadIsReportedAndChangesNothing) {
  OpenMainDialog(nullptr);  // the real import: the drawing is read before any page opens
  fs::create_directory(m_root / "folder.dxf");
  for (const fs::path& bad : {m_root / "missing.dxf", m_root / "folder.dxf"}) {
    m_messages.clear();
    ChooseFloor(bad);
    ASSERT_EQ(m_messages.size(), 1u) << bad;
    EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
    EXPECT_EQ(m_messages[0].text.rfind("The drawing cannot be imported: cannot ", 0), 0u) << m_messages[0].text;
    EXPECT_NE(m_messages[0].text.find(bad.string()), std::string::npos) << m_messages[0].text;
    EXPECT_EQ(m_dlg->Document().Choice(), ScenarioDocument::FloorChoice::kBasic);
    EXPECT_FALSE(m_dlg->Document().Modified());
  }
}

TEST_F(DrawingImportDialogTest, TheFloorNoteOffersTheMendsAndChoosesTheMendedCopy) {
  OpenMainDialog(nullptr);
  const std::string upright = FloorScene(true, 1.0, 0.0);
  WriteFile(m_root / "hall.xsi", upright);
  EXPECT_EQ(MendBar(), nullptr) << "nothing offered for the default floor";
  ChooseFloor(m_root / "hall.xsi");
  ASSERT_NE(MendBar(), nullptr);
  EXPECT_TRUE(MendBar()->IsShown());
  ASSERT_EQ(MendBar()->Offers().size(), 1u);
  EXPECT_EQ(MendBar()->Offers()[0].question, "This floor stands upright: lay it flat?");
  EXPECT_EQ(MendCaptions(), std::vector<std::string>{"La&y it flat"});

  Press(m_dlg->FindWindow(CFloorMendBar::kFirstButton));
  EXPECT_EQ(ReadFile(m_root / "hall.xsi"), upright) << "the original is never written";
  ASSERT_TRUE(fs::exists(m_root / "hall-flat.xsi"));
  EXPECT_EQ(m_dlg->Document().UserFloorPath(), (m_root / "hall-flat.xsi").string());
  EXPECT_EQ(FloorPathShown(), (m_root / "hall-flat.xsi").string());
  EXPECT_EQ(m_dlg->StatusText(), "Floor laid flat: hall-flat.xsi written beside hall.xsi and chosen");
  EXPECT_TRUE(MendCaptions().empty()) << "the copy needs no mend";
  EXPECT_TRUE(m_messages.empty());

  // The choice of the copy is a step like any other.
  m_dlg->Undo();
  EXPECT_EQ(m_dlg->Document().UserFloorPath(), (m_root / "hall.xsi").string());
  EXPECT_EQ(MendCaptions(), std::vector<std::string>{"La&y it flat"});

  // A floor in millimetres and off the origin: each mend alone, or both in one copy.
  WriteFile(m_root / "plan.xsi", FloorScene(false, 1000.0, 100.0));
  ChooseFloor(m_root / "plan.xsi");
  EXPECT_EQ(MendCaptions(), (std::vector<std::string>{"Scale b&y 0.01", "Centre on &zero", "&Just do all"}));
  Key(m_dlg, 'J', wxMOD_ALT);  // the button's access key, handed on by the main dialog
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(m_root / "plan-scaled-centred.xsi"); }));
  EXPECT_EQ(m_dlg->Document().UserFloorPath(), (m_root / "plan-scaled-centred.xsi").string());
  EXPECT_EQ(m_dlg->StatusText(),
            "Floor scaled by 0.01 and centred: plan-scaled-centred.xsi written beside plan.xsi and chosen");
  EXPECT_TRUE(MendCaptions().empty());
  EXPECT_FLOAT_EQ(m_dlg->FloorView()->Extent(), 200.0f);
}

// The mend buttons' access keys are letters no control of the main dialog uses, and differ where they are
// offered together (a scale never comes with the turn: an upright floor is offered the turn and all at once).
TEST(MendBarKeys, AreLettersTheMainDialogLeavesFree) {
  std::set<char> taken;
  for (const Control& c : kControls) {
    const std::string caption = c.caption == nullptr ? std::string() : std::string(c.caption);
    const std::size_t at = caption.find('&');
    if (at != std::string::npos && at + 1 < caption.size()) {
      taken.insert(static_cast<char>(std::toupper(caption[at + 1])));
    }
  }
  cad::MendOffer offer;
  std::set<char> mine;
  for (cad::MendKind kind :
       {cad::MendKind::kLayFlat, cad::MendKind::kScale, cad::MendKind::kCentre, cad::MendKind::kAll}) {
    offer.kind = kind;
    const std::string caption = CFloorMendBar::Caption(offer);
    const std::size_t at = caption.find('&');
    ASSERT_NE(at, std::string::npos) << caption;
    const char letter = static_cast<char>(std::toupper(caption[at + 1]));
    EXPECT_EQ(taken.count(letter), 0u) << caption << ": Alt+" << letter << " is the main dialog's";
    if (kind != cad::MendKind::kScale) {
      EXPECT_TRUE(mine.insert(letter).second) << caption;
    }
  }
}

TEST_F(DrawingImportDialogTest, AMendThatCannotBeWrittenSaysWhyAndKeepsTheFloor) {
  OpenMainDialog(nullptr);
  WriteFile(m_root / "hall.xsi", FloorScene(true, 1.0, 0.0));
  ChooseFloor(m_root / "hall.xsi");
  *m_refuse = "-flat";
  Press(m_dlg->FindWindow(CFloorMendBar::kFirstButton));
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].kind, MessageKind::kError);
  EXPECT_EQ(m_messages[0].text, "The floor was not mended: cannot create " + (m_root / "hall-flat.xsi").string() +
                                    ": " + std::make_error_code(std::errc::permission_denied).message() +
                                    ". hall.xsi stays the floor, as it was.");
  EXPECT_EQ(m_dlg->Document().UserFloorPath(), (m_root / "hall.xsi").string());
  EXPECT_FALSE(fs::exists(m_root / "hall-flat.xsi"));
  EXPECT_EQ(MendCaptions(), std::vector<std::string>{"La&y it flat"});
}

}  // namespace
