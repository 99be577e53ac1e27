// Fixtures of the suites: the repository's source folder (for its templates, examples and
// golden files), work directories holding the repository's templates, and floor plans in the
// layout the floor reader expects. (The project writer's own fixtures: ProjectFixtures.h.)
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DiskSupport.h"

namespace testing_support {

namespace fs = std::filesystem;

// The repository: $EGRESSA_SOURCE_DIR (set by CTest), else the folder the tests were built from.
inline fs::path SourceDir() {
  const char* dir = std::getenv("EGRESSA_SOURCE_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path(EGRESSA_SOURCE_DIR_FALLBACK);
}

// A work directory: `dir` (made if missing) with a copy of the repository's unchanged/ templates
// and default floor.
inline void MakeWorkDir(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy(SourceDir() / "unchanged", dir / "unchanged", fs::copy_options::recursive);
}

// A floor scene in the layout the floor reader expects: the mesh line at three TABs, four
// lines, the vertex count, one line, then one "x,y,z," line per vertex.
inline std::string FloorText(const std::vector<std::string>& vertexLines) {
  std::string text = "xsi 0300txt 0032\r\n\r\nSI_Scene Fixture {\r\n\t\t\tSI_Mesh MSH-Floor {\r\n";
  text += "\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n\t\t\t\t\t2,\r\n\t\t\t\t\t\"ORDERED\",\r\n\r\n";
  text += "\t\t\t\t\t" + std::to_string(vertexLines.size()) + ",\r\n\t\t\t\t\t\"POSITION\",\r\n";
  for (const std::string& line : vertexLines) text += "\t\t\t\t\t" + line + "\r\n";
  text += "\t\t\t\t}\r\n\t\t\t}\r\n}\r\n";
  return text;
}

// A floor with one rectangular outline, 16 by 12, whose largest coordinate is 8.
inline constexpr char kSquareFloor[] =
    "xsi 0300txt 0032\r\n\r\n"
    "\t\t\tSI_Mesh MSH-Floor {\r\n"
    "\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n"
    "\t\t\t\t\t2,\r\n"
    "\t\t\t\t\t\"ORDERED\",\r\n"
    "\r\n"
    "\t\t\t\t\t4,\r\n"
    "\t\t\t\t\t\"POSITION\",\r\n"
    "\t\t\t\t\t-8.000000,0.000000,-6.000000,\r\n"
    "\t\t\t\t\t8.000000,0.000000,-6.000000,\r\n"
    "\t\t\t\t\t8.000000,0.000000,6.000000,\r\n"
    "\t\t\t\t\t-8.000000,0.000000,6.000000,\r\n"
    "\t\t\t\t}\r\n"
    "\t\t\t}\r\n";

}  // namespace testing_support
