// Paths as users give them: whether one is absolute, how a relative one is resolved, and its
// absolute, normal form.
//
// On POSIX these are std::filesystem's answers. The C++ library of the Windows cross toolchain
// does not parse UNC paths (\\server\share\...) or device paths (\\.\NUL, \\?\C:\...): it calls
// them relative, joins them onto a drive and collapses their two leading separators, which would
// send a floor on a network share to another file. On Windows these functions treat such paths as
// Windows does: they are absolute, nothing is put in front of them, and they keep their prefix.
#pragma once

#include <string>
#include <system_error>

namespace egressa::paths {

// True for "/x" on POSIX; for "C:\x", "C:/x", "\\server\share\x" and "\\.\x" on Windows.
bool IsAbsolute(const std::string& path);

// `path` itself when it is absolute (or `base` is empty), else `path` below `base`.
std::string ResolveAgainst(const std::string& base, const std::string& path);

// `path` made absolute against the current directory, with "." and ".." taken out lexically.
// Device paths (\\.\, \\?\) are returned as they are. On failure `*error` is set and `path`
// comes back unchanged.
std::string Absolute(const std::string& path, std::error_code* error);

}  // namespace egressa::paths
