// Fixtures of the project writer's tests: a template folder made up by the test itself (each
// template with its own content, so every copy can be told apart), a floor plan's bytes, runs of
// the writer in a work folder, and the writer's failures as the user reads them. Templates are
// written through the file-system seam, so a work folder of any length works on every platform.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "project/ProjectLayout.h"
#include "project/ProjectWriter.h"

namespace testing_support {

namespace fs = std::filesystem;

// The floor plan the writer's tests hand over (its bytes differ from every template's).
inline const std::string kHallFloor = "xsi 0300txt 0032\r\n\r\nfloor bytes\r\n";

// Writes every template the writer copies into the template folder below `workDir`, each with
// its own content.
inline void MakeTemplates(const fs::path& workDir) {
  const std::unique_ptr<egressa::FileSystem> work = egressa::RealFileSystemAt(workDir.string());
  ASSERT_TRUE(work);
  for (const egressa::TemplateFile& file : egressa::TemplateFiles()) {
    PutFile(*work, file.source, "template " + egressa::paths::FileName(file.source) + "\r\nsecond line\n");
  }
}

// Writer input with the hall floor and nobody placed.
inline egressa::ScenarioParams HallParams() {
  egressa::ScenarioParams params;
  params.floor.bytes = kHallFloor;
  return params;
}

// Runs the writer through `workFolder` and returns its failures.
inline std::vector<egressa::Failure> Generate(egressa::FileSystem& workFolder, const egressa::ScenarioParams& params) {
  egressa::CProjectWriter writer(params, workFolder);
  return writer.Failures();
}

// Runs the writer in the work folder `workDir` (the process's own file system opened there).
inline std::vector<egressa::Failure> Generate(const fs::path& workDir, const egressa::ScenarioParams& params) {
  const std::unique_ptr<egressa::FileSystem> work = egressa::RealFileSystemAt(workDir.string());
  if (!work) {
    return {egressa::Failure{"open", workDir.string(), std::make_error_code(std::errc::io_error),
                             "the test cannot open its work folder"}};
  }
  return Generate(*work, params);
}

inline std::vector<std::string> Describe(const std::vector<egressa::Failure>& failures) {
  std::vector<std::string> lines;
  for (const egressa::Failure& failure : failures) lines.push_back(egressa::Describe(failure));
  return lines;
}

// The failures as one printable list, for assertion messages.
inline std::string Listed(const std::vector<egressa::Failure>& failures) {
  return ::testing::PrintToString(Describe(failures));
}

}  // namespace testing_support
