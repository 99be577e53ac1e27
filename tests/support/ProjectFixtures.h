// Fixtures of the project writer's tests: a template directory made up by the test itself (each
// template with its own content, so every copy can be told apart), and the writer's failures as
// the user reads them.
#pragma once

#include <filesystem>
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

inline std::vector<std::string> Describe(const std::vector<egressa::WriteFailure>& failures) {
  std::vector<std::string> lines;
  for (const egressa::WriteFailure& failure : failures) lines.push_back(egressa::Describe(failure));
  return lines;
}

}  // namespace testing_support
