// The dialog's size and place between runs: its line of text, and where it opens on the screens there are.
#include "editing/WindowPlace.h"

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "NamedCases.h"
#include "platform/FileSystem.h"

namespace egressa {
namespace {

TEST(WindowPlace, TheLineReadsBackAndOtherTextIsNone) {
  const WindowPlace place{ScreenRect{-12, 40, 1400, 900}, true};
  const std::optional<WindowPlace> read = ParseWindowPlace(WindowPlaceText(place));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rect, place.rect);
  EXPECT_TRUE(read->maximised);
  EXPECT_TRUE(ParseWindowPlace("window 1 2 300 200\r\n"));
  for (const char* bad : {"", "window", "window 1 2 300", "window 1 2 0 200", "window 1 2 300 200 tiny",
                          "window 1 2 300 2000000", "recent 1 2 3 4"}) {
    EXPECT_FALSE(ParseWindowPlace(bad)) << bad;
  }
}

struct OpenCase {
  const char* name;
  std::optional<WindowPlace> kept;
  ScreenRect opens;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class WindowOpening : public testing::TestWithParam<OpenCase> {};

// Two screens side by side, 1920 x 1040 and 1280 x 1000 to its right; the dialog needs at least 800 x 600.
TEST_P(WindowOpening, OpensWhereItWasWhileItCanBeGrabbedThereElseUsingTheScreen) {
  const std::vector<ScreenRect> screens = {{0, 40, 1920, 1040}, {1920, 0, 1280, 1000}};
  const WindowPlace place = OpenPlace(GetParam().kept, screens, ScreenRect{0, 0, 800, 600});
  EXPECT_EQ(place.rect, GetParam().opens)
      << place.rect.x << " " << place.rect.y << " " << place.rect.width << " " << place.rect.height;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowOpening,
    testing::Values(
        OpenCase{"nothing_kept_uses_the_screen", std::nullopt, {144, 118, 1632, 884}},
        OpenCase{"kept", WindowPlace{{100, 200, 1000, 700}, false}, {100, 200, 1000, 700}},
        OpenCase{"kept_on_the_second_screen", WindowPlace{{2000, 10, 900, 700}, false}, {2000, 10, 900, 700}},
        // A screen unplugged since: its place is off every screen.
        OpenCase{"kept_off_every_screen", WindowPlace{{4000, 100, 900, 700}, false}, {144, 118, 1632, 884}},
        // Larger than its screen now: held within it, moved to fit.
        OpenCase{"kept_larger_than_its_screen", WindowPlace{{10, 50, 2500, 1400}, false}, {0, 40, 1920, 1040}},
        OpenCase{"kept_smaller_than_the_least", WindowPlace{{10, 50, 200, 100}, false}, {10, 50, 800, 600}},
        // The title bar above the screen's top cannot be grabbed.
        OpenCase{"kept_above_the_screen", WindowPlace{{100, -300, 900, 700}, false}, {144, 118, 1632, 884}}),
    testing_support::CaseName());

TEST(WindowPlace, IsKeptInTheSettingsFolderMadeWhenMissing) {
  testing_support::TempDir dir("window-place");
  const std::string folder = (dir.path() / "config" / "egressa").string();
  EXPECT_FALSE(ReadWindowPlace(OpenFileSystem, folder));
  const WindowPlace place{ScreenRect{5, 6, 1000, 800}, false};
  ASSERT_FALSE(KeepWindowPlace(OpenFileSystem, folder, place));
  const std::optional<WindowPlace> read = ReadWindowPlace(OpenFileSystem, folder);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rect, place.rect);
}

}  // namespace
}  // namespace egressa
