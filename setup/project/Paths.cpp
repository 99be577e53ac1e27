/*
 * Completes paths against the current directory or joins them to a given base, with separate
 * Windows and non-Windows versions of the absolute-path logic. The path itself need not exist.
 * When completion fails, Absolute sets its error argument and returns the input unchanged, so the
 * error is what tells callers about failure.
 */
#include "project/Paths.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "win32/Win32Text.h"
#endif

namespace egressa::paths {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// \\server\share\... or \\.\device or \\?\...: two separators first.
bool HasNetworkOrDevicePrefix(const std::string& path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

bool IsDevicePath(const std::string& path) {
  return HasNetworkOrDevicePrefix(path) && path.size() >= 4 && (path[2] == '.' || path[2] == '?') &&
         IsSeparator(path[3]);
}

}  // namespace

bool IsAbsolute(const std::string& path) { return HasNetworkOrDevicePrefix(path) || fs::path(path).is_absolute(); }

std::string Absolute(const std::string& path, std::error_code* error) {
  error->clear();
  if (path.empty() || IsDevicePath(path)) return path;
  // The system's own completion: the current directory of the path's drive, "." and ".."
  // taken out, a UNC prefix kept.
  const std::wstring wide = win32::Widen(path);
  // With no buffer, the call returns the size including the terminator; on success the second call
  // returns the length without it. For "C:\a" that is 5, then 4, hence the strict comparison
  // below.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (written == 0) break;
    if (written < size) {
      full.resize(written);
      return win32::Narrow(full);
    }
    size = written;  // the current directory changed in between: try again with room for it
  }
  *error = win32::LastError();
  if (!*error) *error = std::make_error_code(std::errc::filename_too_long);
  return path;
}

#else

bool IsAbsolute(const std::string& path) { return fs::path(path).is_absolute(); }

std::string Absolute(const std::string& path, std::error_code* error) {
  error->clear();
  if (path.empty()) return path;
  const fs::path absolute = fs::absolute(fs::path(path), *error);
  if (*error) return path;
  // Removes "." and ".." textually, without resolving symbolic links.
  return absolute.lexically_normal().string();
}

#endif

std::string ResolveAgainst(const std::string& base, const std::string& path) {
  if (base.empty() || IsAbsolute(path)) return path;
  // On Windows a rooted path without a drive keeps only the base's drive: "C:\base" with "\x"
  // gives "C:\x".
  return (fs::path(base) / fs::path(path)).string();
}

}  // namespace egressa::paths
