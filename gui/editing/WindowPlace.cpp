// The dialog's size and place between runs: one line of numbers, held to the screens there are.
#include "editing/WindowPlace.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "editing/RecentFiles.h"

namespace egressa {

namespace {

// Larger than any screen; a number beyond is no place of ours.
constexpr int kMostPixels = 100000;
// Given as the limit when the file is read and checked again when text is parsed. The longest line
// with numbers in range takes under 50 bytes.
constexpr std::size_t kMostBytes = 256;

// Takes one number off the front of `rest` and leaves `rest` just behind it, so that calls in a
// row read successive numbers. A minus sign is accepted, a plus sign is not.
std::optional<int> Number(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Digits too large for an int come back as an error too. The bound also keeps sums such as x +
  // width in OpenPlace well inside an int.
  if (error != std::errc() || value < -kMostPixels || value > kMostPixels) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return value;
}

// How far two spans overlap.
int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

}  // namespace

std::string WindowPlaceText(const WindowPlace& place) {
  const ScreenRect& r = place.rect;
  return "window " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height) + (place.maximised ? " maximised" : "") + "\n";
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
  // substr(0, 7) of a shorter text gives what there is, so short text fails the comparison instead
  // of throwing.
  if (text.size() > kMostBytes || text.substr(0, 7) != "window ") return std::nullopt;
  std::string_view rest = text.substr(7);
  WindowPlace place;
  // The declarators are initialised from left to right, which is what puts the numbers in the
  // order x, y, width, height.
  const std::optional<int> x = Number(rest), y = Number(rest), w = Number(rest), h = Number(rest);
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  place.rect = ScreenRect{*x, *y, *w, *h};
  // Strips spaces in front and line ends behind: " maximised\r\n" becomes "maximised" in three
  // rounds. A space after the word is not stripped, and the text is then refused.
  while (!rest.empty() && (rest.front() == ' ' || rest.back() == '\n' || rest.back() == '\r')) {
    if (rest.front() == ' ') {
      rest.remove_prefix(1);
    } else {
      rest.remove_suffix(1);
    }
  }
  if (rest == "maximised") {
    place.maximised = true;
  } else if (!rest.empty()) {
    return std::nullopt;
  }
  return place;
}

// Tries the kept place on each screen in turn and takes the first where the title bar can be
// grabbed, even if another screen shows more of the dialog.
WindowPlace OpenPlace(const std::optional<WindowPlace>& kept, const std::vector<ScreenRect>& screens,
                      const ScreenRect& least) {
  const int leastWidth = std::max(1, least.width), leastHeight = std::max(1, least.height);
  if (screens.empty()) {
    if (kept) return *kept;
    return WindowPlace{ScreenRect{0, 0, leastWidth, leastHeight}, false};
  }
  if (kept) {
    const ScreenRect& r = kept->rect;
    for (const ScreenRect& s : screens) {
      // The title bar: the top kGrabPixels of the dialog.
      const bool grabbable = Overlap(r.x, r.x + r.width, s.x, s.x + s.width) >= kGrabPixels && r.y >= s.y &&
                             r.y + kGrabPixels <= s.y + s.height;
      if (!grabbable) continue;
      WindowPlace place = *kept;
      // The lower bound is cut to the screen because std::clamp needs low <= high: a least width
      // of 800 on a screen 640 wide gives 640 for both.
      place.rect.width = std::clamp(r.width, std::min(leastWidth, s.width), std::max(s.width, 1));
      place.rect.height = std::clamp(r.height, std::min(leastHeight, s.height), std::max(s.height, 1));
      // The position comes after the size, since its upper bound uses the width just held. With x
      // 1800 and width 600 on a screen from 0 to 1920, x becomes 1320.
      place.rect.x = std::clamp(r.x, s.x, s.x + s.width - place.rect.width);
      place.rect.y = std::clamp(r.y, s.y, s.y + s.height - place.rect.height);
      return place;
    }
  }
  const ScreenRect& s = screens.front();
  WindowPlace place;
  // The screen's width is applied last and so wins over the least width. A width of 1920 gives
  // 1632, centred with 144 pixels on either side.
  place.rect.width = std::min(std::max(static_cast<int>(s.width * kScreenShare), leastWidth), s.width);
  place.rect.height = std::min(std::max(static_cast<int>(s.height * kScreenShare), leastHeight), s.height);
  place.rect.x = s.x + (s.width - place.rect.width) / 2;
  place.rect.y = s.y + (s.height - place.rect.height) / 2;
  return place;
}

std::optional<WindowPlace> ReadWindowPlace(const FileSystemOpener& open, const std::string& folder) {
  std::unique_ptr<FileSystem> settings;
  // An empty folder name is turned away before the opener is called; a failure to open or to read
  // counts as no place kept.
  if (folder.empty() || open(folder, &settings)) return std::nullopt;
  FileContent content;
  if (ReadWholeFile(*settings, kWindowPlaceName, kMostBytes, &content)) return std::nullopt;
  return ParseWindowPlace(content.bytes);
}

Failure KeepWindowPlace(const FileSystemOpener& open, const std::string& folder, const WindowPlace& place) {
  return KeepSettingsFile(open, folder, kWindowPlaceName, WindowPlaceText(place));
}

}  // namespace egressa
