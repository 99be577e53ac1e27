// Lexical path rules on UTF-8 strings, and the two questions asked of the system.
#include "platform/Paths.h"

#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/Win32Text.h"
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace egressa::paths {

namespace {

#ifdef _WIN32
// The lexical rules compile in full on every platform and branch on this constant; only
// CurrentFolder and ProgramFolder have separate bodies.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// How a path begins: the part before its first component.
struct Root {
  // Counted in the path as spelled, so it can differ from the size of `text`: on POSIX "//a" has
  // length 2 and text "/". Use it to cut the path, and `text` to build a new one.
  std::size_t length = 0;  // characters of the path that belong to the root
  // On Windows a root may have text and still not be absolute: "C:x" and "\x" both depend on
  // something outside the path.
  bool absolute = false;
  bool device = false;  // \\.\ or \\?\: taken as it is, never rewritten
  std::string text;     // the root in its normal form ("/", "C:\", "\\server\share\", "\")
};

Root RootOf(const std::string& path) {
  Root root;
  if (!kWindows) {
    if (!path.empty() && path[0] == '/') {
      root.length = 1;
      while (root.length < path.size() && path[root.length] == '/') ++root.length;
      root.absolute = true;
      root.text = "/";
    }
    return root;
  }
  const std::size_t size = path.size();
  // Two leading separators are tested before the single one at the end, which would otherwise take
  // a share for a path rooted on the current drive.
  if (size >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    root.absolute = true;
    if (size >= 3 && (path[2] == '.' || path[2] == '?') && (size == 3 || IsSeparator(path[3]))) {
      root.device = true;
      // A bare "\\?" or "\\." has only three characters, so the length is capped at the path's
      // own.
      root.length = size < 4 ? size : 4;
      root.text = path.substr(0, root.length);
      return root;
    }
    // \\server\share\: the server and the share belong to the root.
    std::size_t i = 2;
    std::string text = "\\\\";
    // Takes up to two names, each closed with one backslash however it was spelled:
    // "//srv/share//x" gives the text "\\srv\share\" and leaves "x" as the first component. With
    // the server alone, the loop ends early.
    for (int part = 0; part < 2 && i < size; ++part) {
      const std::size_t start = i;
      while (i < size && !IsSeparator(path[i])) ++i;
      text += path.substr(start, i - start);
      text += '\\';
      while (i < size && IsSeparator(path[i])) ++i;
    }
    root.length = i;
    root.text = text;
    return root;
  }
  if (size >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    root.text = path.substr(0, 2);
    root.length = 2;
    if (size >= 3 && IsSeparator(path[2])) {
      root.absolute = true;
      root.text += '\\';
      while (root.length < size && IsSeparator(path[root.length])) ++root.length;
    }
    return root;
  }
  if (size >= 1 && IsSeparator(path[0])) {  // rooted on the current drive
    root.text = "\\";
    while (root.length < size && IsSeparator(path[root.length])) ++root.length;
  }
  return root;
}

// Runs of separators count as one and a trailing one adds nothing: "a//b/" gives "a" and "b".
// `from` is the root's length, so the root's own names are not returned.
std::vector<std::string> Components(const std::string& path, std::size_t from) {
  std::vector<std::string> parts;
  std::size_t i = from;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    const std::size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    if (i > start) parts.push_back(path.substr(start, i - start));
  }
  return parts;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// On Windows only A to Z are folded; other letters must match byte for byte. Elsewhere case
// counts.
bool SameName(const std::string& a, const std::string& b) {
  if (!kWindows) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The end of the path without its trailing separators (never inside the root).
std::size_t TrimmedEnd(const std::string& path, std::size_t rootLength) {
  std::size_t end = path.size();
  while (end > rootLength && IsSeparator(path[end - 1])) --end;
  return end;
}

}  // namespace

bool IsSeparator(char c) { return c == '/' || (kWindows && c == '\\'); }

bool IsAbsolute(const std::string& path) { return RootOf(path).absolute; }

// An absolute path, or any path when `base` is empty, comes back as given, so the result is
// absolute only if one of the two was. Nothing is normalised here; that is left to Normal.
std::string ResolveAgainst(const std::string& base, const std::string& path) {
  if (base.empty() || IsAbsolute(path)) return path;
  const Root root = RootOf(path);
  if (kWindows && !root.text.empty()) {
    // "\x" is below the base's drive or share; "D:x" below the root of drive D.
    if (root.text == "\\") return RootOf(base).text + path.substr(root.length);
    // Here the root is a drive without a separator, as `base` is not consulted: "D:x" becomes
    // "D:\x".
    return root.text + "\\" + path.substr(root.length);
  }
  if (path.empty()) return base;
  return IsSeparator(base.back()) ? base + path : base + kSeparator + path;
}

// Purely lexical: ".." removes the component before it without asking the file system, so a
// symbolic link there is not followed. "a/./b/../c" becomes "a/c", and a path that cancels itself
// out, such as "a/..", becomes ".".
std::string Normal(const std::string& path) {
  if (path.empty()) return path;
  const Root root = RootOf(path);
  if (root.device) return path;
  std::vector<std::string> kept;
  for (std::string& part : Components(path, root.length)) {
    if (part == ".") continue;
    if (part == "..") {
      // A kept ".." cannot be cancelled by another: "../../a" keeps both, and "a/../../b" becomes
      // "../b".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (root.text.empty()) {
        kept.push_back(part);  // a relative path may climb; a rooted one stops at its root
      }
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string out = root.text;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += kSeparator;
    out += kept[i];
  }
  if (out.empty()) out = ".";
  return out;
}

std::string Absolute(const std::string& path, const std::string& base) { return Normal(ResolveAgainst(base, path)); }

// Trailing separators are dropped before and after the last name is cut: "a/b/" gives "a". The
// parent of a root is that root, and a single relative name gives an empty string.
std::string Parent(const std::string& path) {
  const Root root = RootOf(path);
  const std::size_t end = TrimmedEnd(path, root.length);
  std::size_t slash = end;
  while (slash > root.length && !IsSeparator(path[slash - 1])) --slash;
  if (slash <= root.length) return path.substr(0, root.length);
  return path.substr(0, TrimmedEnd(path.substr(0, slash), root.length));
}

// "a/b/" gives "b"; a path that is only a root gives an empty string.
std::string FileName(const std::string& path) {
  const Root root = RootOf(path);
  const std::size_t end = TrimmedEnd(path, root.length);
  std::size_t start = end;
  while (start > root.length && !IsSeparator(path[start - 1])) --start;
  return path.substr(start, end - start);
}

std::string Extension(const std::string& path) {
  const std::string name = FileName(path);
  const std::size_t dot = name.rfind('.');
  // A leading dot alone starts no extension, so ".profile" has none, while "a.tar.gz" gives ".gz".
  // The last dot of ".." is at index 1, hence its own test.
  if (dot == std::string::npos || dot == 0 || name == "..") return {};
  return name.substr(dot);
}

std::string Native(const std::string& path) {
  std::string native = path;
  if (kWindows) {
    for (char& c : native) {
      if (c == '/') c = '\\';
    }
  }
  return native;
}

std::optional<std::string> RelativeTo(const std::string& path, const std::string& folder) {
  const std::string p = Normal(path), f = Normal(folder);
  const Root pr = RootOf(p), fr = RootOf(f);
  // Two different drives or shares have no relative path between them, and a path that is not
  // absolute has no known place to start from.
  if (!pr.absolute || !fr.absolute || pr.device || fr.device || !SameName(pr.text, fr.text)) return std::nullopt;
  const std::vector<std::string> pp = Components(p, pr.length), fp = Components(f, fr.length);
  std::size_t common = 0;
  while (common < pp.size() && common < fp.size() && SameName(pp[common], fp[common])) ++common;
  // Sharing nothing but the root: the path stays absolute, so moving the file that names it does
  // not lose it.
  if (common == 0) return std::nullopt;
  std::string relative;
  // One ".." for each folder component past the shared ones, then the rest of the path: "/a/b/c"
  // seen from "/a/d" gives "../b/c". The separator is "/" on Windows too.
  for (std::size_t i = common; i < fp.size(); ++i) relative += relative.empty() ? ".." : "/..";
  for (std::size_t i = common; i < pp.size(); ++i) relative += (relative.empty() ? "" : "/") + pp[i];
  if (relative.empty()) relative = ".";
  return relative;
}

#ifdef _WIN32

std::error_code CurrentFolder(std::string* folder) {
  // With no buffer the call returns the size needed, terminating null included; on success it
  // returns the length without it. So `written < size` below means the text fitted, and a larger
  // value is the new size to try, as another thread may have changed the folder in between.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::wstring wide(size, L'\0');
    const DWORD written = GetCurrentDirectoryW(size, wide.data());
    if (written == 0) break;
    if (written < size) {
      wide.resize(written);
      *folder = win32::Narrow(wide);
      return {};
    }
    size = written;
  }
  return win32::LastError();
}

std::error_code ProgramFolder(std::string* folder) {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD written = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (written == 0) return win32::LastError();
    // A path that does not fit is cut short and the return value equals the buffer size, so only a
    // smaller value proves it whole. The buffer doubles from MAX_PATH until it has reached 32768
    // characters.
    if (written < wide.size()) {
      wide.resize(written);
      break;
    }
    if (wide.size() >= 32768) return win32::Win32Error(ERROR_FILENAME_EXCED_RANGE);
    wide.resize(wide.size() * 2);
  }
  *folder = Parent(win32::Narrow(wide));
  return {};
}

#else

std::error_code CurrentFolder(std::string* folder) {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small: it doubles from 4096 bytes up to 1 MiB. Any other
    // error is returned at once.
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return std::error_code(errno, std::generic_category());
    buffer.resize(buffer.size() * 2);
  }
  *folder = buffer.data();
  return {};
}

std::error_code ProgramFolder(std::string* folder) {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::error_code(errno, std::generic_category());
    // readlink adds no terminating null and cuts silently, so a result that fills the buffer is
    // taken as possibly cut and read again into a larger one.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      *folder = Parent(std::string(buffer.data(), static_cast<std::size_t>(n)));
      return {};
    }
    if (buffer.size() >= (1u << 20)) return std::make_error_code(std::errc::filename_too_long);
    buffer.resize(buffer.size() * 2);
  }
}

#endif

}  // namespace egressa::paths
