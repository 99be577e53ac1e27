// The floor view window: it draws the floor and the picture it is given, reports clicks, the menu, double clicks
// and the cursor in world units to its listener, navigates on its own and redraws on demand. Needs a display.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "ToolkitSupport.h"
#include "floorplan/FloorReader.h"
#include "floorview/FloorView.h"

using namespace egressa;

namespace {

// A square floor from -half to half on x and z, in the fixed layout.
std::string Floor(float half) {
  const std::string h = std::to_string(half), m = std::to_string(-half);
  return "xsi 0300txt 0032\r\n\t\t\tSI_Mesh MSH-Floor {\r\n\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n\t\t\t\t\t2,\r\n"
         "\t\t\t\t\t\"ORDERED\",\r\n\r\n\t\t\t\t\t4,\r\n\t\t\t\t\t\"POSITION\",\r\n"
         "\t\t\t\t\t" +
         m + ",0.0," + m + ",\r\n\t\t\t\t\t" + h + ",0.0," + m +
         ",\r\n"
         "\t\t\t\t\t" +
         h + ",0.0," + h + ",\r\n\t\t\t\t\t" + m + ",0.0," + h + ",\r\n";
}

[[maybe_unused]] ::testing::Environment* const g_wx =
    ::testing::AddGlobalTestEnvironment(new testing_support::ToolkitEnvironment("floorplan_gui_test"));

// What the view told its listener, in order.
struct Report {
  enum Kind { kClick, kMenu, kDoubleClick, kCursor } kind;
  std::optional<WorldPosition> at;  // nothing: the cursor left the view
  double unitsPerPixel = 0.0;
  wxPoint pixel;
};

class RecordingListener : public FloorViewListener {
 public:
  void OnViewClick(const ViewClick& click) override { Add(Report::kClick, click); }
  void OnViewMenu(const ViewClick& click) override { Add(Report::kMenu, click); }
  void OnViewDoubleClick(const ViewClick& click) override { Add(Report::kDoubleClick, click); }
  void OnViewCursor(const std::optional<WorldPosition>& at) override {
    reports.push_back({Report::kCursor, at, 0.0, wxPoint()});
  }

  // The reports of one kind.
  std::vector<Report> Of(Report::Kind kind) const {
    std::vector<Report> some;
    std::copy_if(reports.begin(), reports.end(), std::back_inserter(some),
                 [kind](const Report& r) { return r.kind == kind; });
    return some;
  }
  std::vector<Report> reports;

 private:
  void Add(Report::Kind kind, const ViewClick& click) {
    reports.push_back({kind, click.at, click.unitsPerPixel, click.pixel});
  }
};

class FloorViewGui : public testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "floor view");
    m_panel = new wxPanel(m_frame);
    m_view = new CFloorView(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(242, 200));
    m_view->SetListener(&m_listener);
    m_view->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      ++m_paints;
      e.Skip();
    });
    ShowFloor(5.0f);
  }
  void TearDown() override {
    m_frame->Destroy();
    testing_support::Drain();
  }

  // Gives the view the square floor of the given half side, as its owner does with a floor read.
  void ShowFloor(float half) {
    const FloorRead read = ReadFloor(Floor(half));
    ASSERT_TRUE(read.ok()) << Describe(read.failure);
    m_view->SetFloor(OutlineEdges(read), read.extent);
  }

  // A picture with one placed exit at `at` (the second exit out of sight).
  static ScenePicture OneExit(WorldPosition at) {
    ScenePicture picture;
    picture.exits = {SceneExit{at, false}, SceneExit{{0.0f, 1e6f}, true}};
    return picture;
  }

  // Shows the frame at a place of its own on the screen (without a window manager other programs' windows open
  // at the top-left corner, and a window over the view would add paints and spoil the pixels read back), and
  // waits until the view has its first paint and the display has nothing more for it (its size, the pointer).
  void ShowAt(int x, int y) {
    m_frame->SetClientSize(400, 300);
    m_frame->Move(x, y);
    m_frame->Show();
    m_frame->Raise();
    ASSERT_TRUE(testing_support::PumpUntil([this] { return m_paints > 0; })) << "the view was never painted";
    testing_support::Drain();
  }

  // Waits for the paint that what the test just did asked for (after `before` paints), then until the view is
  // quiet; false when the paint does not come or the paints never stop.
  bool RepaintsOnceAfter(int before) {
    return testing_support::PumpUntil([&] { return m_paints > before; }) && Settles();
  }
  // Pumps events until ten rounds in a row, each a round trip to the display, bring no paint.
  bool Settles() {
    return testing_support::Settle([this] { return m_paints; });
  }

  void Send(wxEventType type, int x, int y, bool right = false, bool middle = false) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_rightDown = right;
    event.m_middleDown = middle;
    event.SetEventObject(m_view);
    m_view->ProcessWindowEvent(event);
  }
  void Click(int x, int y) { Send(wxEVT_LEFT_DOWN, x, y); }

  wxFrame* m_frame = nullptr;
  wxPanel* m_panel = nullptr;
  CFloorView* m_view = nullptr;
  RecordingListener m_listener;
  int m_paints = 0;
};

TEST_F(FloorViewGui, ANewFloorIsShownWholeWhateverTheViewWasShowing) {
  EXPECT_TRUE(m_view->IsOk());
  EXPECT_EQ(m_view->Extent(), 5.0f);
  EXPECT_EQ(m_view->Outline().size(), 4u);
  const double fitted = m_view->Transform().PixelsPerUnit();
  m_view->ZoomAt(30, 40, 3.0);
  m_view->PanBy(17, -9);

  ShowFloor(20.0f);
  EXPECT_EQ(m_view->Extent(), 20.0f);
  EXPECT_EQ(m_view->Transform().Zoom(), 1.0);
  EXPECT_EQ(m_view->Transform().CentreX(), 0.0);
  EXPECT_EQ(m_view->Transform().CentreZ(), 0.0);
  // -(extent + 1) .. extent + 1 across the shorter side: a floor four times as wide at a quarter of the scale.
  EXPECT_NEAR(m_view->Transform().PixelsPerUnit(), fitted * 6.0 / 21.0, 1e-9);

  m_view->SetFloor({}, 0.0f);
  EXPECT_TRUE(m_view->Outline().empty());
  EXPECT_TRUE(std::isfinite(m_view->Transform().PixelsPerUnit()));
}

TEST_F(FloorViewGui, ReportsClicksTheMenuDoubleClicksAndTheCursorInWorldUnits) {
  ShowAt(440, 580);
  m_listener.reports.clear();  // whatever the pointer did while the window came up
  ASSERT_EQ(m_view->Transform().Width(), m_view->GetClientSize().x);
  Click(30, 40);
  Send(wxEVT_LEFT_DCLICK, 200, 10);
  Send(wxEVT_RIGHT_DOWN, 121, 100, true);
  Send(wxEVT_RIGHT_UP, 122, 101);
  Send(wxEVT_MOTION, 5, 6);
  Send(wxEVT_LEAVE_WINDOW, 0, 0);

  const ViewTransform& t = m_view->Transform();
  struct Expected {
    Report::Kind kind;
    int x, y;
  };
  const Expected expected[] = {
      {Report::kClick, 30, 40}, {Report::kDoubleClick, 200, 10}, {Report::kMenu, 122, 101}, {Report::kCursor, 5, 6}};
  std::vector<Report> reports = m_listener.reports;
  ASSERT_EQ(reports.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("report " + std::to_string(i));
    EXPECT_EQ(reports[i].kind, expected[i].kind);
    ASSERT_TRUE(reports[i].at.has_value());
    const WorldPosition world = t.ToWorld(expected[i].x, expected[i].y);
    EXPECT_EQ(reports[i].at->x, world.x);
    EXPECT_EQ(reports[i].at->z, world.z);
    if (reports[i].kind != Report::kCursor) {
      EXPECT_EQ(reports[i].pixel, wxPoint(expected[i].x, expected[i].y));
      EXPECT_DOUBLE_EQ(reports[i].unitsPerPixel, 1.0 / t.PixelsPerUnit());
    }
  }
  EXPECT_EQ(reports[4].kind, Report::kCursor);
  EXPECT_FALSE(reports[4].at.has_value()) << "leaving the view reports no point";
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

TEST_F(FloorViewGui, ShowsTheOutlineAndThePicture) {
  ShowAt(860, 580);
  const int before = m_paints;
  m_view->SetPicture(OneExit(m_view->ClickAt(60, 50).at));
  ASSERT_TRUE(RepaintsOnceAfter(before));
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
  EXPECT_GT(blue, 20);  // the exit where it was put, a bar of its width
  EXPECT_GT(image.GetBlue(60, 50), 200);
}

TEST_F(FloorViewGui, ThePreviewFollowsTheCursorAndGoesWhenItLeaves) {
  ShowAt(20, 180);
  // An exit's preview: a white bar of the exit's width at the world point under the cursor.
  const double halfBar = kExitHalfWidth * m_view->Transform().PixelsPerUnit();
  auto whiteAt = [this](const wxImage& image, int x, int y) {
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200;
  };
  m_view->SetPreviewKind(ScenePreview::Kind::kExit);
  Send(wxEVT_MOTION, 120, 60);
  wxImage image = m_view->RenderedImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_TRUE(whiteAt(image, 120, 60));
  EXPECT_TRUE(whiteAt(image, 120 + static_cast<int>(halfBar) - 2, 60));
  EXPECT_FALSE(whiteAt(image, 120, 90));

  Send(wxEVT_LEAVE_WINDOW, 120, 60);
  image = m_view->RenderedImage();
  EXPECT_FALSE(whiteAt(image, 120, 60));

  // No kind, no preview.
  m_view->SetPreviewKind(ScenePreview::Kind::kNone);
  Send(wxEVT_MOTION, 120, 60);
  EXPECT_FALSE(whiteAt(m_view->RenderedImage(), 120, 60));
}

#ifndef _WIN32
// What Windows checks through the read-back is what the screen shows here.
TEST_F(FloorViewGui, TheFrameReadBackIsTheFrameShown) {
  ShowAt(20, 580);  // a place no other test of this suite uses: the suites run in parallel
  const int before = m_paints;
  m_view->SetPicture(OneExit(m_view->ClickAt(60, 50).at));
  ASSERT_TRUE(RepaintsOnceAfter(before));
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
  m_listener.reports.clear();
  const WorldPosition under = m_view->Transform().ToWorld(60, 150);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_x = 60;
  wheel.m_y = 150;
  wheel.m_wheelRotation = 240;  // two notches
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  m_view->ProcessWindowEvent(wheel);
  EXPECT_NEAR(m_view->Transform().Zoom(), CFloorView::kWheelStep * CFloorView::kWheelStep, 1e-9);
  EXPECT_NEAR(m_view->Transform().ToWorld(60, 150).x, under.x, 1e-5);
  EXPECT_NEAR(m_view->Transform().ToWorld(60, 150).z, under.z, 1e-5);

  // A click after zooming reports the world point under the cursor.
  Click(100, 80);
  ASSERT_EQ(m_listener.Of(Report::kClick).size(), 1u);
  const WorldPosition clicked = m_view->Transform().ToWorld(100, 80);
  EXPECT_EQ(m_listener.Of(Report::kClick)[0].at->x, clicked.x);
  EXPECT_EQ(m_listener.Of(Report::kClick)[0].at->z, clicked.z);

  // A right click that does not move leaves the picture where it is and opens the menu; a right drag pans once
  // it moved, and then the picture follows the mouse from where the button went down, with no menu.
  const PixelXY origin = m_view->Transform().ToPixel({0.0f, 0.0f});
  Send(wxEVT_RIGHT_DOWN, 50, 50, true);
  Send(wxEVT_MOTION, 52, 51, true);
  Send(wxEVT_RIGHT_UP, 52, 51);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0f, 0.0f}).x, origin.x, 1e-9);
  EXPECT_EQ(m_listener.Of(Report::kMenu).size(), 1u);
  Send(wxEVT_RIGHT_DOWN, 50, 50, true);
  Send(wxEVT_MOTION, 60, 50, true);
  Send(wxEVT_MOTION, 80, 70, true);
  Send(wxEVT_RIGHT_UP, 80, 70);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0f, 0.0f}).x, origin.x + 30.0, 1e-9);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0f, 0.0f}).y, origin.y + 20.0, 1e-9);
  EXPECT_EQ(m_listener.Of(Report::kMenu).size(), 1u);
  // A middle drag pans from the first pixel.
  Send(wxEVT_MIDDLE_DOWN, 10, 10, false, true);
  Send(wxEVT_MOTION, 13, 11, false, true);
  Send(wxEVT_MIDDLE_UP, 13, 11);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0f, 0.0f}).x, origin.x + 33.0, 1e-9);
  EXPECT_EQ(m_listener.Of(Report::kClick).size(), 1u);  // navigation clicks nothing

  wxKeyEvent home(wxEVT_KEY_DOWN);
  home.m_keyCode = WXK_HOME;
  m_view->ProcessWindowEvent(home);
  EXPECT_EQ(m_view->Transform().Zoom(), 1.0);
  EXPECT_NEAR(m_view->Transform().ToPixel({0.0f, 0.0f}).x, 121.0, 1e-9);
}

TEST_F(FloorViewGui, RedrawsOnDemandOnly) {
  // Showing brings a few paints; then, idle, no frame is drawn (a busy redraw would never settle, and would
  // paint again in the rounds after).
  ShowAt(860, 180);
  ASSERT_TRUE(Settles());
  const int settled = m_paints;
  testing_support::Drain(10);
  EXPECT_EQ(m_paints, settled);

  // A click asks for a repaint, and so do a new floor and a new picture; each is followed by quiet.
  Click(10, 10);
  EXPECT_TRUE(RepaintsOnceAfter(settled)) << "a click";
  const int afterClick = m_paints;
  ShowFloor(20.0f);
  EXPECT_TRUE(RepaintsOnceAfter(afterClick)) << "a new floor";
  const int afterFloor = m_paints;
  m_view->SetPicture(OneExit({3.0f, 4.0f}));
  EXPECT_TRUE(RepaintsOnceAfter(afterFloor)) << "a new picture";
}

}  // namespace
