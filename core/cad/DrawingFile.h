// Drawing files: a DXF drawing read whole through the file-system seam, for `egressa-batch floor import` and the
// dialog's import page alike.
//
// Contract: no exceptions; a failure comes back as a value naming the step ("open", "read"), the path and the
// system's reason, or that the file is larger than a drawing may be (it is then never read past the limit).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa::cad {

// The largest DXF drawing read (512 MiB); a longer file is refused, not cut.
constexpr std::size_t kMaxDrawingBytes = std::size_t{1} << 29;
constexpr std::string_view kDrawingLimitOf = "a drawing may have";

// Whether `path` names a DXF drawing by its extension (".dxf", any case).
bool IsDrawingPath(const std::string& path);

// Reads the drawing at `path` whole into `bytes`; no failure on success.
Failure ReadDrawingFile(FileSystem& fileSystem, const std::string& path, std::string* bytes);

// The originator line of a floor file made from the drawing at `path`: "imported from hall.dxf".
std::string ImportNote(const std::string& path);

}  // namespace egressa::cad
