// The main dialog's size and place, kept between runs: the file "window" in the configuration folder (RecentFiles.h),
// and where the dialog opens on the screens there are now.
//
// The file is one line of text: "window X Y WIDTH HEIGHT" in screen pixels, then "maximised" when it was. Reading
// takes what it can use and gives nothing for anything else (a missing file, other text, numbers out of range).
//
// Where the dialog opens (OpenPlace): the place kept when its top edge (the title bar, where it is taken to move
// it) lies on a screen's work area for at least kGrabPixels, its size held within that area and at least the
// dialog's least size; else a size that uses the screen, kScreenShare of the first screen's work area each way
// (at least the least size, at most the area), centred on it.
//
// Pure except for the two file functions, which go through the seam; nothing thrown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

constexpr char kWindowPlaceName[] = "window";
constexpr int kGrabPixels = 48;
constexpr double kScreenShare = 0.85;

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};
inline bool operator==(const ScreenRect& a, const ScreenRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct WindowPlace {
  ScreenRect rect;
  bool maximised = false;
};

std::string WindowPlaceText(const WindowPlace& place);
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// `screens`: the work areas of the screens, the first the main one (none: the place kept, or the least size at 0,
// 0). `least`: the dialog's least size (only its width and height count).
WindowPlace OpenPlace(const std::optional<WindowPlace>& kept, const std::vector<ScreenRect>& screens,
                      const ScreenRect& least);

std::optional<WindowPlace> ReadWindowPlace(const FileSystemOpener& open, const std::string& folder);
Failure KeepWindowPlace(const FileSystemOpener& open, const std::string& folder, const WindowPlace& place);

}  // namespace egressa
