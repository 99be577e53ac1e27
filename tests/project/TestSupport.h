// Helpers for the project-writer tests: a template directory built by the test itself, where
// each template lands, tree snapshots and failure texts. The disk helpers (temporary
// directories, the current-directory guard, file reads and writes) come from DiskSupport.h.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "project/ProjectLayout.h"
#include "project/ProjectWriter.h"

namespace testing_support {

namespace fs = std::filesystem;

// Writes every template the writer copies (each with its own content) and a floor file
// "floor-plans/hall.xsi" into `workDir`; returns the floor path to pass in ScenarioParams.
inline std::string MakeTemplates(const fs::path& workDir) {
  for (const egressa::TemplateFile& file : egressa::TemplateFiles()) {
    const std::string name = fs::path(file.source).filename().string();
    WriteFile(workDir / file.source, "template " + name + "\r\nsecond line\n");
  }
  WriteFile(workDir / "floor-plans" / "hall.xsi", "xsi 0300txt 0032\r\n\r\nfloor bytes\r\n");
  return "floor-plans/hall.xsi";
}

// Every regular file below `root`, by path relative to it (with '/'), with its bytes.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = ReadFile(entry.path());
  }
  return files;
}

inline std::vector<std::string> Describe(const std::vector<egressa::WriteFailure>& failures) {
  std::vector<std::string> lines;
  for (const egressa::WriteFailure& failure : failures) lines.push_back(egressa::Describe(failure));
  return lines;
}

}  // namespace testing_support
