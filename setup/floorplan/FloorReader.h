// Floor reader: finds the floor outline in a dotXSI scene file.
//
// The floor is the first mesh whose opening line starts with three TABs and "SI_Mesh MSH-". Four lines below
// it stands the vertex count (after five indenting characters), one line further the vertices, one "x,y,z,"
// triple per line, each after five indenting characters. Everything else in the file is passed over.
//
// Contract:
// - Pure: no GL, no windows, no exceptions. Failures come back as values in FloorRead::error, naming the file.
// - Lines may have any length, with LF or CR LF ends. Time and memory are bounded by the input: a vertex count
//   larger than the lines that follow never makes the reader emit more vertices than there are lines, and
//   nothing is reserved by a count taken from the file.
// - The extent passed in is raised by the absolute value of every coordinate read (the first vertex's even when
//   the count turns out to be below 1). Values that do not fit a float (an overflowing exponent) are extraction
//   failures: no value that is not finite ever enters the extent or the outline.
// - Numbers are read as classic formatted input: leading whitespace skipped, optional sign, digits, a point and
//   an exponent for floats; the process locale plays no part. A failed extraction keeps the earlier value and
//   ends the reading: the vertex in hand is kept as far as it was read, no further vertex is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace egressa {

struct FloorVertex {
  float x = 0, y = 0, z = 0;
};

struct FloorRead {
  bool ok = false;                    // a mesh line and a vertex count of at least 1 were found
  std::vector<FloorVertex> vertices;  // the outline in file order
  float extent = 0;                   // the extent passed in, raised by every coordinate read
  std::string error;                  // when !ok: what and why, naming the file
};

// Reads the floor from the bytes of a file; `name` names the file in error messages.
FloorRead ReadFloor(std::string_view bytes, float extent = 0.0f, std::string_view name = "floor");

// Reads the floor from the file at `path` (relative paths resolve against the current directory), in blocks.
// Errors: "cannot open <path>: <reason>", "cannot read <path>: <reason>", and those of ReadFloor.
FloorRead ReadFloorFile(const std::string& path, float extent = 0.0f);

}  // namespace egressa
