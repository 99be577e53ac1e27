// Helpers shared by the egressa-batch tests: work directories with the repository's templates,
// floor fixtures and tree snapshots. Disk helpers and test doubles come from tests/support.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"

#include "scenario/SimulatorLauncher.h"

namespace batchtest {

namespace fs = std::filesystem;

inline fs::path SourceDir() {
  const char* dir = std::getenv("EGRESSA_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(EGRESSA_SOURCE_DIR_FALLBACK);
}

using testing_support::CurrentDirectoryGuard;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A work directory: `dir` with a copy of the repository's unchanged/ templates.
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

// Every file and directory below `root`: relative path -> content ("<dir>" for directories).
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string relative = fs::relative(entry.path(), root).generic_string();
    tree[relative] = entry.is_directory() ? std::string("<dir>") : ReadFile(entry.path());
  }
  return tree;
}

// Lists the first differences between two trees, for failure messages.
inline std::string TreeDifference(const std::map<std::string, std::string>& expected,
                                  const std::map<std::string, std::string>& actual) {
  std::string report;
  for (const auto& [path, content] : expected) {
    auto it = actual.find(path);
    if (it == actual.end()) {
      report += "missing " + path + "\n";
    } else if (it->second != content) {
      report += "differs " + path + "\n";
    }
  }
  for (const auto& [path, content] : actual) {
    if (expected.count(path) == 0) report += "extra " + path + "\n";
  }
  return report;
}

}  // namespace batchtest
