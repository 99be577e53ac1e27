// Drawing choices: the import page's options remembered per drawing, so that a drawing opened again (a revised one
// under the same name) starts with the roles, unit and numbers chosen for it last time.
//
// The choices live in the settings folder as `drawing-choices.json` (UTF-8 JSON, CR LF): the drawings' absolute
// paths, the most recently imported first, at most kMaxRememberedDrawings, each with its layers by role, its unit,
// world units per metre, tolerances, wall thickness, door width and centring.
//
// Contract: through the file-system seam only; no exceptions. Reading is bounded (at most 4 MiB) and tolerant: a
// missing, unreadable or malformed file, or a field of the wrong kind, gives no choices (or leaves that field as
// the default), never an error. Writing replaces the file whole, or keeps what it held.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

#include "cad/CadImport.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa::cad {

constexpr std::size_t kMaxRememberedDrawings = 40;

// The choices remembered for `drawing` (an absolute path), or none.
std::optional<ImportOptions> RememberedChoices(FileSystem& settings, const std::string& drawing);

// Remembers `choices` for `drawing` (first in the file).
Failure RememberChoices(FileSystem& settings, const std::string& drawing, const ImportOptions& choices);

}  // namespace egressa::cad
