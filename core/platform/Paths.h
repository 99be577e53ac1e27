// Paths as the programs keep them: UTF-8 strings from the command line, the dialogs and the
// scenario files to the file-system seam, converted to the system's form (UTF-16 on Windows)
// only inside the seam. This module is the one owner of separators and absoluteness: nothing
// else takes a path apart, and no code builds a path of the C++ library from a narrow string
// (on Windows the C++ library would read it in the ANSI code page, one byte per character).
//
// Everything here is lexical and pure except CurrentFolder and ProgramFolder, which ask the
// system. On Windows both '/' and '\' separate; results use '\'. Network paths
// (\\server\share\...) and device paths (\\.\NUL, \\?\C:\...) are absolute, nothing is put in
// front of them and they keep their prefix; device paths are never rewritten. Comparisons of
// names are exact on POSIX and ignore ASCII case on Windows.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace egressa::paths {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool IsSeparator(char c);

// True for "/x" on POSIX; for "C:\x", "C:/x", "\\server\share\x" and "\\.\x" on Windows.
bool IsAbsolute(const std::string& path);

// `path` itself when it is absolute (or `base` is empty), else `path` below `base`.
std::string ResolveAgainst(const std::string& base, const std::string& path);

// The lexically normal form: "." and repeated separators taken out, "x/.." taken out (".." at
// the start of a relative path stays; above the root it is dropped), no trailing separator but
// the root's, native separators. "" stays ""; a relative path that comes to nothing is ".".
std::string Normal(const std::string& path);

// `path` resolved against the absolute folder `base` and made normal.
std::string Absolute(const std::string& path, const std::string& base);

// The folder part and the last component: "/a/b.xsi" gives "/a" and "b.xsi"; "b.xsi" gives "" and
// "b.xsi"; "/b.xsi" gives "/" and "b.xsi"; "C:\b.xsi" gives "C:\" and "b.xsi".
std::string Parent(const std::string& path);
std::string FileName(const std::string& path);

// The extension of the last component with its dot (".xsi"), "" when it has none; a leading
// dot (".profile") is not an extension.
std::string Extension(const std::string& path);

// '/' turned into the native separator.
std::string Native(const std::string& path);

// The absolute `path` relative to the absolute `folder`, '/' separated ("../plans/hall.xsi"), when
// the two share a folder below the file system's root (on Windows: the same drive or share and
// at least one folder); otherwise nothing. A path equal to the folder gives ".".
std::optional<std::string> RelativeTo(const std::string& path, const std::string& folder);

// The process's current directory, absolute. Only a program's entry point asks: everything
// below it is handed absolute paths.
std::error_code CurrentFolder(std::string* folder);

// The folder that holds the running program.
std::error_code ProgramFolder(std::string* folder);

}  // namespace egressa::paths
