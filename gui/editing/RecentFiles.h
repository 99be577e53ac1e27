// The dialog's list of recent scenario files as it is kept between runs: the file "recent-files"
// in the user's configuration folder for Egressa (egressa in $XDG_CONFIG_HOME or ~/.config; on
// Windows the roaming application data).
//
// The file holds a header line, then one absolute path a line, newest first. A path may hold any
// byte but NUL: a control character (a line feed, a carriage return, ...) and '%' are written as
// '%' and two upper-case hex digits, so no name can split into two entries or run into the next.
// A file without the header (as earlier versions wrote it) is read a path a line, as they wrote
// it. Lines that are no absolute path, or do not decode, are skipped; each path is kept once.
//
// Contract: no exceptions. Reading a list that cannot be read gives none. Keeping the list makes
// the configuration folder and every folder missing above it (a fresh account has no ~/.config),
// writes the file whole (owner-only) through the seam, and returns what failed, named.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

// The name of the list's file in the configuration folder.
constexpr char kRecentFilesName[] = "recent-files";

// The file's text for `files`, and the files in `text` (at most `limit`).
std::string RecentFilesText(const std::vector<std::string>& files);
std::vector<std::string> ParseRecentFiles(std::string_view text, std::size_t limit);

// The list kept in `folder` (absolute), opened through `open`: empty when there is none.
std::vector<std::string> ReadRecentFiles(const FileSystemOpener& open, const std::string& folder, std::size_t limit);
// Keeps `files` in `folder` (absolute), making the folders that are missing.
Failure KeepRecentFiles(const FileSystemOpener& open, const std::string& folder, const std::vector<std::string>& files);
// Writes `text` as the file `name` of the configuration folder `folder` as KeepRecentFiles does (the folders made,
// the file whole and owner-only); the other settings kept between runs use it too.
Failure KeepSettingsFile(const FileSystemOpener& open, const std::string& folder, const std::string& name,
                         const std::string& text);

}  // namespace egressa
