// The floor view window: loading and its report, clicks into the rings, and redraw on demand. Needs a display.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/radiobut.h>

#include "floorplan/FloorView.h"

using namespace egressa;

namespace {

std::string Floor(float half) {
  const std::string h = std::to_string(half), m = std::to_string(-half);
  return "xsi 0300txt 0032\r\n\t\t\tSI_Mesh MSH-Floor {\r\n\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n\t\t\t\t\t2,\r\n"
         "\t\t\t\t\t\"ORDERED\",\r\n\r\n\t\t\t\t\t4,\r\n\t\t\t\t\t\"POSITION\",\r\n"
         "\t\t\t\t\t" + m + ",0.0," + m + ",\r\n\t\t\t\t\t" + h + ",0.0," + m + ",\r\n"
         "\t\t\t\t\t" + h + ",0.0," + h + ",\r\n\t\t\t\t\t" + m + ",0.0," + h + ",\r\n";
}

void Pump(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class FloorViewGui : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "floorplan_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no X display";
    s_started = true;
    ASSERT_TRUE(wxTheApp->CallOnInit());
  }
  static void TearDownTestSuite() {
    if (s_started) wxEntryCleanup();  // nothing to take down when the toolkit never came up
    s_started = false;
  }
  static inline bool s_started = false;

  void SetUp() override {
    m_previous = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() /
            ("floor-view-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir / "unchanged");
    std::ofstream(m_dir / "unchanged" / "floor.xsi", std::ios::binary) << Floor(5.0f);
    std::ofstream(m_dir / "big.xsi", std::ios::binary) << Floor(20.0f);
    std::filesystem::current_path(m_dir);

    m_frame = new wxFrame(nullptr, wxID_ANY, "floor view");
    m_panel = new wxPanel(m_frame);
    m_people = new wxRadioButton(m_panel, 1018, "people", wxPoint(250, 0), wxDefaultSize, wxRB_GROUP);
    m_exits = new wxRadioButton(m_panel, CFloorView::kPlaceExitsButtonId, "exits", wxPoint(250, 30));
    m_people->SetValue(true);
    m_view = new CFloorView(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(242, 200));
    m_view->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      ++m_paints;
      e.Skip();
    });
    m_view->SetLoadListener([this](const CFloorView::LoadReport& r) { m_reports.push_back(r); });
  }
  void TearDown() override {
    m_frame->Destroy();
    Pump(20);
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_dir);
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

  std::filesystem::path m_previous, m_dir;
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
  EXPECT_EQ(report.reason, "cannot open missing.xsi: No such file or directory");
  EXPECT_EQ(m_view->FloorPath(), "unchanged/floor.xsi");
  EXPECT_EQ(m_view->Extent(), 5.0f);

  // Without the default floor the view falls back once and shows no outline.
  std::filesystem::remove(m_dir / "unchanged" / "floor.xsi");
  m_view->SetExtent(0.0f);
  m_view->SetFloorPath("missing.xsi");
  ASSERT_EQ(m_reports.size(), 3u);
  EXPECT_TRUE(m_view->LastLoad().fellBack);
  EXPECT_FALSE(m_view->LastLoad().hasOutline);
  EXPECT_EQ(m_view->LastLoad().reason,
            "cannot open missing.xsi: No such file or directory; "
            "cannot open unchanged/floor.xsi: No such file or directory");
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
  const ViewPoint expected[] = {ClickToView(30, 40, size.x, size.y), ClickToView(5, 6, size.x, size.y),
                                ClickToView(200, 10, size.x, size.y), ClickToView(121, 100, size.x, size.y)};
  const ViewPoint actual[] = {rings.Groups()[0], rings.Groups()[1], rings.Exits()[0], rings.Exits()[1]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << "placement " << i;
    EXPECT_EQ(actual[i].y, expected[i].y) << "placement " << i;
  }
}

// The screen's pixels of the view's client area, top row first.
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

TEST_F(FloorViewGui, ShowsTheOutlineAndTheMarkers) {
  ShowAt(860, 580);
  Pump(300);
  m_exits->SetValue(true);
  Click(60, 50);
  Pump(200);
  const wxImage image = Grab(m_view);
  const int w = image.GetWidth(), h = image.GetHeight();
  ASSERT_EQ(w, 242);
  // The square of extent 5 spans 5/6 of the view from its centre: red on the middle row near x = w * 11/12.
  int redColumns = 0, blue = 0;
  for (int x = 0; x < w; ++x) {
    if (image.GetRed(x, h / 2) > 200 && image.GetGreen(x, h / 2) < 50) {
      ++redColumns;
      EXPECT_TRUE(std::abs(x - w / 12) <= 3 || std::abs(x - w * 11 / 12) <= 3) << "red at column " << x;
    }
  }
  EXPECT_GE(redColumns, 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) blue += image.GetBlue(x, y) > 200 && image.GetGreen(x, y) < 50 ? 1 : 0;
  }
  EXPECT_GT(blue, 50);  // the exit placed at the click
  EXPECT_GT(image.GetBlue(60, 52), 200);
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
