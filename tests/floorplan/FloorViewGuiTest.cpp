// The floor view window: loading and its report, clicks into the rings, and redraw on demand. Needs a display.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>

#include "DiskSupport.h"
#include "ToolkitSupport.h"
#include "floorplan/FloorView.h"

using namespace egressa;
using testing_support::MissingFileReason;
namespace fs = std::filesystem;

namespace {

std::string Floor(float half) {
  const std::string h = std::to_string(half), m = std::to_string(-half);
  return "xsi 0300txt 0032\r\n\t\t\tSI_Mesh MSH-Floor {\r\n\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n\t\t\t\t\t2,\r\n"
         "\t\t\t\t\t\"ORDERED\",\r\n\r\n\t\t\t\t\t4,\r\n\t\t\t\t\t\"POSITION\",\r\n"
         "\t\t\t\t\t" + m + ",0.0," + m + ",\r\n\t\t\t\t\t" + h + ",0.0," + m + ",\r\n"
         "\t\t\t\t\t" + h + ",0.0," + h + ",\r\n\t\t\t\t\t" + m + ",0.0," + h + ",\r\n";
}

[[maybe_unused]] ::testing::Environment* const g_wx =
    ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment("floorplan_gui_test"));

using testing_support::Pump;

class FloorViewGui : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_dir.path() / "unchanged");
    std::ofstream(m_dir.path() / "unchanged" / "floor.xsi", std::ios::binary) << Floor(5.0f);
    std::ofstream(m_dir.path() / "big.xsi", std::ios::binary) << Floor(20.0f);
    fs::current_path(m_dir.path());

    m_frame = new wxFrame(nullptr, wxID_ANY, "floor view");
    m_panel = new wxPanel(m_frame);
    m_people = new wxRadioButton(m_panel, wxID_ANY, "people", wxPoint(250, 0), wxDefaultSize, wxRB_GROUP);
    m_exits = new wxRadioButton(m_panel, wxID_ANY, "exits", wxPoint(250, 30));
    m_people->SetValue(true);
    m_view = new CFloorView(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(242, 200));
    m_view->SetPlacingExits([this] { return m_exits->GetValue(); });
    // The owner's picture: exits where they are clicked (the simulator's factors play no part here).
    m_view->SetPlacementListener([this] {
      const PlacementRings& rings = m_view->Placements();
      ScenePicture picture;
      picture.exits = {SceneExit{{0.0, 1e6}, true}, SceneExit{{0.0, 1e6}, true}};
      const double unit = m_view->Extent() + 1.0;
      for (int i = 0; i < rings.ExitCount(); ++i) {
        picture.exits[i] = SceneExit{{rings.Exits()[i].x * unit, rings.Exits()[i].y * unit}, false};
      }
      m_view->SetPicture(picture);
    });
    m_view->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      ++m_paints;
      e.Skip();
    });
    m_view->SetLoadListener([this](const CFloorView::LoadReport& r) { m_reports.push_back(r); });
  }
  void TearDown() override {
    m_frame->Destroy();
    Pump(20);
  }

  // Shows the frame at a place of its own on the screen: without a window manager other programs' windows open
  // at the top-left corner, and a window over the view would add paints and spoil the pixels read back.
  void ShowAt(int x, int y) {
    m_frame->SetClientSize(400, 300);
    m_frame->Move(x, y);
    m_frame->Show();
    m_frame->Raise();
  }

  // Pumps events until 250 ms pass without a paint; false when that does not happen within 5 seconds.
  bool Settles() {
    for (int i = 0; i < 20; ++i) {
      const int before = m_paints;
      Pump(250);
      if (m_paints == before) return true;
    }
    return false;
  }

  void Click(int x, int y) {
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.m_x = x;
    event.m_y = y;
    event.SetEventObject(m_view);
    m_view->ProcessWindowEvent(event);
  }

  testing_support::TempDir m_dir{"floor-view"};
  testing_support::CurrentDirectoryGuard m_previous;  // put back before the folder goes
  wxFrame* m_frame = nullptr;
  wxPanel* m_panel = nullptr;
  wxRadioButton* m_people = nullptr;
  wxRadioButton* m_exits = nullptr;
  CFloorView* m_view = nullptr;
  int m_paints = 0;
  std::vector<CFloorView::LoadReport> m_reports;
};

TEST_F(FloorViewGui, LoadsTheDefaultFloorAndReportsEachFallback) {
  EXPECT_TRUE(m_view->IsOk());
  EXPECT_EQ(m_view->FloorPath(), "unchanged/floor.xsi");
  EXPECT_EQ(m_view->Extent(), 5.0f);
  EXPECT_TRUE(m_view->LastLoad().hasOutline);
  EXPECT_FALSE(m_view->LastLoad().fellBack);

  m_view->SetExtent(0.0f);
  m_view->SetFloorPath("big.xsi");
  EXPECT_EQ(m_view->Extent(), 20.0f);
  EXPECT_EQ(m_view->FloorPath(), "big.xsi");

  m_view->SetExtent(0.0f);
  m_view->SetFloorPath("missing.xsi");
  ASSERT_EQ(m_reports.size(), 2u);
  const CFloorView::LoadReport& report = m_reports.back();
  EXPECT_EQ(report.requestedPath, "missing.xsi");
  EXPECT_TRUE(report.fellBack);
  EXPECT_TRUE(report.hasOutline);
  EXPECT_EQ(report.reason, "cannot open missing.xsi: " + MissingFileReason());
  EXPECT_EQ(m_view->FloorPath(), "unchanged/floor.xsi");
  EXPECT_EQ(m_view->Extent(), 5.0f);

  // Without the default floor the view falls back once and shows no outline.
  fs::remove(m_dir.path() / "unchanged" / "floor.xsi");
  m_view->SetExtent(0.0f);
  m_view->SetFloorPath("missing.xsi");
  ASSERT_EQ(m_reports.size(), 3u);
  EXPECT_TRUE(m_view->LastLoad().fellBack);
  EXPECT_FALSE(m_view->LastLoad().hasOutline);
  EXPECT_EQ(m_view->LastLoad().reason,
            "cannot open missing.xsi: " + MissingFileReason() + "; cannot open unchanged/floor.xsi: " + MissingFileReason());
  EXPECT_EQ(m_view->Extent(), 0.0f);
}

TEST_F(FloorViewGui, ClicksGoToTheRingTheRadioButtonChooses) {
  ShowAt(440, 580);
  Pump(100);
  const wxSize size = m_view->GetClientSize();
  Click(30, 40);
  m_exits->SetValue(true);
  Click(200, 10);
  Click(121, 100);
  m_people->SetValue(true);
  Click(5, 6);

  const PlacementRings& rings = m_view->Placements();
  ASSERT_EQ(rings.GroupCount(), 2);
  ASSERT_EQ(rings.ExitCount(), 2);
  // Each click stores the view coordinates of the world point under it, at true scale.
  ASSERT_EQ(m_view->Transform().Width(), size.x);
  const ViewPoint expected[] = {m_view->ViewPointAt(30, 40), m_view->ViewPointAt(5, 6),
                                m_view->ViewPointAt(200, 10), m_view->ViewPointAt(121, 100)};
  const ViewPoint actual[] = {rings.Groups()[0], rings.Groups()[1], rings.Exits()[0], rings.Exits()[1]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << "placement " << i;
    EXPECT_EQ(actual[i].y, expected[i].y) << "placement " << i;
  }
}

// The view's pixels, top row first. Under wine, pictures of the screen show GL child windows black, so there
// the drawing is read back from the view's own context; elsewhere the screen's copy is checked, as shown.
#ifdef _WIN32
wxImage Grab(CFloorView* view) { return view->RenderedImage(); }
#else
wxImage Grab(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  wxScreenDC screen;
  wxBitmap bitmap(size.x, size.y, 24);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
  memory.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}
#endif

TEST_F(FloorViewGui, ShowsTheOutlineAndTheMarkers) {
  ShowAt(860, 580);
  Pump(300);
  m_exits->SetValue(true);
  Click(60, 50);
  Pump(200);
  const wxImage image = Grab(m_view);
  const int w = image.GetWidth(), h = image.GetHeight();
  ASSERT_EQ(w, 242);
  // The square of extent 5 at true scale: -6 .. 6 across the 200 rows, so its sides stand 5/6 of half the
  // height either side of the centre column.
  int redColumns = 0, blue = 0;
  for (int x = 0; x < w; ++x) {
    if (image.GetRed(x, h / 2) > 200 && image.GetGreen(x, h / 2) < 50) {
      ++redColumns;
      EXPECT_TRUE(std::abs(x - (w / 2 - h * 5 / 12)) <= 3 || std::abs(x - (w / 2 + h * 5 / 12)) <= 3)
          << "red at column " << x;
    }
  }
  EXPECT_GE(redColumns, 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) blue += image.GetBlue(x, y) > 200 && image.GetGreen(x, y) < 50 ? 1 : 0;
  }
  EXPECT_GT(blue, 20);  // the exit placed at the click, a bar of its width
  EXPECT_GT(image.GetBlue(60, 50), 200);
}

#ifndef _WIN32
// What Windows checks through the read-back is what the screen shows here.
TEST_F(FloorViewGui, TheFrameReadBackIsTheFrameShown) {
  ShowAt(20, 580);  // a place no other test of this suite uses: the suites run in parallel
  m_exits->SetValue(true);
  Click(60, 50);
  ASSERT_TRUE(Settles());
  const wxImage shown = Grab(m_view);
  const wxImage readBack = m_view->RenderedImage();
  ASSERT_EQ(readBack.GetSize(), shown.GetSize());
  int differing = 0;
  for (int y = 0; y < shown.GetHeight(); ++y) {
    for (int x = 0; x < shown.GetWidth(); ++x) {
      differing += std::abs(shown.GetRed(x, y) - readBack.GetRed(x, y)) > 8 ||
                   std::abs(shown.GetGreen(x, y) - readBack.GetGreen(x, y)) > 8 ||
                   std::abs(shown.GetBlue(x, y) - readBack.GetBlue(x, y)) > 8;
    }
  }
  EXPECT_EQ(differing, 0);
}
#endif

TEST_F(FloorViewGui, WheelZoomsAboutTheCursorDragsPanAndHomeFits) {
  ShowAt(440, 180);
  Pump(100);
  auto send = [this](wxEventType type, int x, int y, bool right = false, bool middle = false) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_rightDown = right;
    event.m_middleDown = middle;
    event.SetEventObject(m_view);
    m_view->ProcessWindowEvent(event);
  };
  const WorldXZ under = m_view->Transform().ToWorld(60, 150);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_x = 60;
  wheel.m_y = 150;
  wheel.m_wheelRotation = 240;  // two notches
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  m_view->ProcessWindowEvent(wheel);
  EXPECT_NEAR(m_view->Transform().Zoom(), CFloorView::kWheelStep * CFloorView::kWheelStep, 1e-9);
  EXPECT_NEAR(m_view->Transform().ToWorld(60, 150).x, under.x, 1e-6);
  EXPECT_NEAR(m_view->Transform().ToWorld(60, 150).z, under.z, 1e-6);

  // A click after zooming places the world point under the cursor.
  Click(100, 80);
  const ViewPoint stored = m_view->Placements().Groups()[0];
  const WorldXZ clicked = m_view->Transform().ToWorld(100, 80);
  EXPECT_NEAR(stored.x, clicked.x / (m_view->Extent() + 1.0), 1e-6);
  EXPECT_NEAR(stored.y, clicked.z / (m_view->Extent() + 1.0), 1e-6);

  // A right click that does not move leaves the picture where it is; a right drag pans once it moved, and
  // then the picture follows the mouse from where the button went down.
  const PixelXY origin = m_view->Transform().ToPixel({0.0, 0.0});
  send(wxEVT_RIGHT_DOWN, 50, 50, true);
  send(wxEVT_MOTION, 52, 51, true);
  send(wxEVT_RIGHT_UP, 52, 51);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0, 0.0}).x, origin.x, 1e-9);
  send(wxEVT_RIGHT_DOWN, 50, 50, true);
  send(wxEVT_MOTION, 60, 50, true);
  send(wxEVT_MOTION, 80, 70, true);
  send(wxEVT_RIGHT_UP, 80, 70);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0, 0.0}).x, origin.x + 30.0, 1e-9);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0, 0.0}).y, origin.y + 20.0, 1e-9);
  // A middle drag pans from the first pixel.
  send(wxEVT_MIDDLE_DOWN, 10, 10, false, true);
  send(wxEVT_MOTION, 13, 11, false, true);
  send(wxEVT_MIDDLE_UP, 13, 11);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0, 0.0}).x, origin.x + 33.0, 1e-9);
  EXPECT_EQ(m_view->Placements().GroupCount(), 1);  // navigation places nothing

  wxKeyEvent home(wxEVT_KEY_DOWN);
  home.m_keyCode = WXK_HOME;
  m_view->ProcessWindowEvent(home);
  EXPECT_EQ(m_view->Transform().Zoom(), 1.0);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0, 0.0}).x, 121.0, 1e-9);
}

TEST_F(FloorViewGui, RedrawsOnDemandOnly) {
  ShowAt(860, 180);
  // Showing brings a few paints; then, idle, no frame is drawn (a busy redraw would never settle).
  ASSERT_TRUE(Settles());
  EXPECT_GE(m_paints, 1);
  const int settled = m_paints;
  Pump(300);
  EXPECT_EQ(m_paints, settled);

  // A click asks for a repaint.
  Click(10, 10);
  ASSERT_TRUE(Settles());
  EXPECT_GT(m_paints, settled);

  // So does a load.
  const int afterClick = m_paints;
  m_view->SetFloorPath("big.xsi");
  ASSERT_TRUE(Settles());
  EXPECT_GT(m_paints, afterClick);
}

}  // namespace
