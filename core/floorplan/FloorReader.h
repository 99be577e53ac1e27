// Floor reader: finds the floor in a dotXSI scene file, in one of two ways.
//
// Fixed layout, tried first: the floor is the first mesh whose opening line starts with three TABs and
// "SI_Mesh MSH-". Four lines below it stands the vertex count (after five indenting characters), one line further
// the vertices, one "x,y,z," triple per line, each after five indenting characters. Everything else in the file is
// passed over. A file this finds a floor in keeps exactly these vertices and this extent: projects depend on them.
//
// Structural reading, when the fixed layout finds no floor: the whole file is read as nested templates, however it
// is indented, separated or broken into lines (see FloorStructure.h for the rules and the choice of the floor mesh).
// Vertices, extent and bounds then come from the chosen mesh in world units (its models' transforms applied).
//
// Either way the outline is the chosen mesh's boundary edges when it has a valid polygon list, otherwise the closed
// loop through its vertices in file order; warnings name what the view will show differently from the file.
//
// Contract:
// - Pure: no GL, no windows, no exceptions. Failures come back as values in FloorRead::failure, naming the file:
//   the byte source's own failure, with its code; a file that breaks the layout's rules, FailureCode::kNoFloor
//   (no floor mesh found) or kInvalid (a mesh without a usable count, a number refused, UTF-16 text); memory,
//   std::errc::not_enough_memory. The messages below are Describe(failure).
//   A file is reached only through the file-system seam (platform/FileSystem.h), so tests can make it fail.
// - Memory: the structural reading holds the file's bytes and, beside them, a few bytes for each model and mesh
//   it keeps and the vertices and indices of the mesh or two it reads in full (see detail/StructureTemplates.h):
//   1.0 to 1.8 times the file's size on files of many small templates, 2.8 to 3 on models nested thousands to millions
//   deep (bench/floorplan/memory.sh measures them). When memory runs out all the same, the result is not ok, with the
//   extent passed in and the error "cannot read <name>: not enough memory for this floor (<n> bytes)", n the
//   input's size (without the count while the size is not known: a byte source without a size hint, a file not
//   opened yet); nothing read is kept.
// - Text is read as bytes: UTF-8 (a byte-order mark may lead) or a single-byte code page. A file that starts with a
//   UTF-16 byte-order mark (either byte order) is refused before anything is read from it: the result is not ok,
//   with the extent passed in and the error "cannot read <name>: the file is UTF-16 (little-endian) text; save it
//   as plain text (UTF-8 or ANSI)" ("big-endian" for the other order).
// - Lines may have any length, with LF or CR LF ends. Time and memory are bounded by the input: a vertex count
//   larger than the lines that follow never makes the reader emit more vertices than there are lines, and
//   nothing is reserved beyond what the bytes in hand could hold.
// - The extent passed in is raised by the absolute value of every coordinate read (the first vertex's even when
//   the count turns out to be below 1). No value that is not finite ever enters the extent or the outline.
// - Numbers are read as classic formatted input (leading whitespace skipped, then an optional sign, digits, and
//   for coordinates a point and an exponent); the process locale plays no part. Coordinates follow the rule of
//   NumberToken.h, every reader's rule: rounded to single precision, a value too small rounding to a subnormal or
//   zero. Text that is not a number keeps the earlier value and ends the reading: the vertex in hand is kept as
//   far as it was read, no further vertex is read. A coordinate too large for a float refuses the file: the
//   result is not ok, with the extent passed in and the error
//   "<name>: line <n>: "<token>" is outside the single-precision range". (When the count is below 1 the fixed
//   layout has no floor and the structural reading decides; it refuses such a number the same way.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

struct FloorVertex {
  float x = 0, y = 0, z = 0;
};

// One line of the outline, in the same units as the vertices.
struct FloorEdge {
  FloorVertex a, b;
};

enum class FloorLayout { kFixed, kStructural };
enum class FloorOutlineKind {
  kLoop,      // the closed loop through the vertices in file order
  kBoundary,  // the edges used by exactly one polygon of the mesh
};

struct FloorRead {
  Failure failure;                    // why no floor was read, naming the file; none when one was
  std::vector<FloorVertex> vertices;  // the floor's vertices in file order (world units when structural)
  float extent = 0;                   // the extent passed in, raised by every coordinate read

  // A floor mesh with at least one vertex was found.
  bool ok() const { return !failure && !vertices.empty(); }

  FloorLayout layout = FloorLayout::kFixed;  // how the floor was found
  std::string mesh;                          // the floor mesh's instance name ("MSH-Floor"), empty when nameless
  FloorOutlineKind outlineKind = FloorOutlineKind::kLoop;
  std::vector<std::uint32_t> boundary;  // kBoundary: vertex index pairs, two entries per edge
  std::vector<std::string> warnings;    // what the view shows differently from the file, for the user
};

// The number of lines the outline draws: the boundary edges, or for the loop one per vertex (none for a single
// vertex).
std::size_t OutlineEdgeCount(const FloorRead& read);

// The outline as lines between vertex positions, ready to draw; empty when the read failed.
std::vector<FloorEdge> OutlineEdges(const FloorRead& read);

// Reads the floor from the bytes of a file (fixed layout first, then the structural reading); `name` names the
// file in error messages.
FloorRead ReadFloor(std::string_view bytes, float extent = 0.0f, std::string_view name = "floor");

// The largest floor plan file read (1 GiB); a longer file is refused, not cut (TooLarge with kFloorLimitOf).
constexpr std::size_t kMaxFloorBytes = std::size_t{1} << 30;
constexpr std::string_view kFloorLimitOf = "a floor plan may have";

// Whether a floor file's bytes are kept beside what the reader found in them: the command that writes them into a
// project keeps them; a reading that only looks (the view, inspect, a mend) drops them as it goes.
enum class FloorBytes { kKeep, kDrop };

// A floor plan file read once: the file's bytes, as read, and what the floor reader found in exactly those bytes.
struct FloorFile {
  Failure failure;      // the file could not be read: {"open" or "read", path, code}
  FileContent content;  // FloorBytes::kKeep, no failure: the bytes and the file's permissions
  FloorRead read;       // the reader's result; on a failure not ok, with that failure
};

// Reads the floor plan file at `path` through `fileSystem` (relative paths resolve below its root): the one way
// every action reads a floor file. Only a regular file of at most kMaxFloorBytes is read: it is opened without
// blocking and checked before a byte is read (FileSystem::OpenForReading), so a FIFO, a device (/dev/zero) or a
// socket is refused at once and never waited on; a file whose size is known to be too large is refused before it
// is read. It is read in blocks; kDrop reads the floor from them as they come (ReadFloorFrom), kKeep gathers them
// and reads the floor from the whole (ReadFloor). The reader's result is the same either way.
// Failures: "cannot open <path>: <reason>", "cannot read <path>: <reason>" (a directory: "cannot read" with the
// system's reason; too large: TooLarge's reason; memory for the bytes: "not enough memory for this floor (<n>
// bytes)", std::errc::not_enough_memory); a file that reads but holds no floor has no failure, and the reader's
// error.
FloorFile LoadFloorFile(FileSystem& fileSystem, const std::string& path, FloorBytes bytes = FloorBytes::kKeep,
                        float extent = 0.0f);

// The floor alone, as LoadFloorFile reads it without the bytes.
inline FloorRead ReadFloorFile(FileSystem& fileSystem, const std::string& path, float extent = 0.0f) {
  return LoadFloorFile(fileSystem, path, FloorBytes::kDrop, extent).read;
}

}  // namespace egressa
