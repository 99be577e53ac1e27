#include "editing/RecentFiles.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "platform/Paths.h"

namespace egressa {

namespace {

// Tells this form of the file from the earlier one (a path a line, as it was), which never held a
// line like it: every line of that was an absolute path.
constexpr std::string_view kHeader = "# recent scenario files, newest first; %XX is the byte with that hex code";

// A list of eight paths fits many times over; a longer file is no list of ours.
constexpr std::size_t kMaxRecentBytes = 64 * 1024;

bool Escaped(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

std::string Encode(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (Escaped(byte)) {
      line += '%';
      line += kHex[byte >> 4];
      line += kHex[byte & 0xF];
    } else {
      line += c;
    }
  }
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The path a line stands for; nothing for a line that does not decode (a '%' without two hex
// digits, a NUL, a control character written as itself).
std::optional<std::string> Decode(std::string_view line) {
  std::string path;
  path.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte != '%') {
      if (Escaped(byte)) return std::nullopt;
      path += line[i];
      continue;
    }
    const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
    const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

}  // namespace

std::string RecentFilesText(const std::vector<std::string>& files) {
  std::string text(kHeader);
  text += '\n';
  for (const std::string& file : files) text += Encode(file) + '\n';
  return text;
}

std::vector<std::string> ParseRecentFiles(std::string_view text, std::size_t limit) {
  std::vector<std::string> files;
  bool encoded = false;
  std::size_t start = 0;
  for (bool first = true; start < text.size() && files.size() < limit; first = false) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first && line == kHeader) {
      encoded = true;
      continue;
    }
    std::optional<std::string> path = encoded ? Decode(line) : std::optional<std::string>(std::string(line));
    if (!path || !paths::IsAbsolute(*path) || path->find('\0') != std::string::npos) continue;
    if (std::find(files.begin(), files.end(), *path) == files.end()) files.push_back(std::move(*path));
  }
  return files;
}

std::vector<std::string> ReadRecentFiles(const FileSystemOpener& open, const std::string& folder, std::size_t limit) {
  std::unique_ptr<FileSystem> settings;
  if (folder.empty() || open(folder, &settings)) return {};
  FileContent content;
  if (ReadWholeFile(*settings, kRecentFilesName, kMaxRecentBytes, &content)) return {};
  return ParseRecentFiles(content.bytes, limit);
}

Failure KeepRecentFiles(const FileSystemOpener& open, const std::string& folder,
                        const std::vector<std::string>& files) {
  return KeepSettingsFile(open, folder, kRecentFilesName, RecentFilesText(files));
}

Failure KeepSettingsFile(const FileSystemOpener& open, const std::string& folder, const std::string& name,
                         const std::string& text) {
  // The nearest folder that exists, and the ones to make below it, outermost first.
  std::vector<std::string> missing;
  std::unique_ptr<FileSystem> settings;
  std::string existing = folder;
  std::error_code error = open(existing, &settings);
  while (error == std::errc::no_such_file_or_directory) {
    const std::string parent = paths::Parent(existing);
    if (parent.empty() || parent == existing) break;
    missing.insert(missing.begin(), paths::FileName(existing));
    existing = parent;
    error = open(existing, &settings);
  }
  if (error) return Failure{"open", existing, error, {}};
  std::string made;
  for (const std::string& level : missing) {
    made = made.empty() ? level : made + paths::kSeparator + level;
    if (std::error_code failed = settings->CreateDirectory(made)) {
      return Failure{"create directory", paths::ResolveAgainst(existing, made), failed, {}};
    }
  }
  const std::string file = made.empty() ? name : made + paths::kSeparator + name;
  if (Failure failed = WriteWholeFile(*settings, file, text, 0600)) {
    failed.path = paths::ResolveAgainst(existing, file);
    return failed;
  }
  return Failure{};
}

}  // namespace egressa
