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
#include "project/ProjectWriter.h"

namespace testing_support {

namespace fs = std::filesystem;

// The seventeen templates the writer copies from "unchanged" (the floor comes from floorPath).
inline const std::vector<std::string>& TemplateNames() {
  static const std::vector<std::string> names = {
      "Archer.xsi", "Proxy.xsi",    "Wall.xsi",  "world.xsi",   "handler.hfsm",       "handler.chfsm",
      "cluster.hfsm", "cluster.chfsm", "rtk.pc", "piccolo.pti", "mocap.pc",           "imgcap.pc",
      "helper.pc",  "flock.pc",     "drive_typeinfo.pti", "drive_constants.pcs", "crowd.pc"};
  return names;
}

// Where each template lands in the project, relative to the work directory.
inline std::string DestinationOf(const std::string& name) {
  if (name == "Archer.xsi" || name == "Proxy.xsi" || name == "Wall.xsi")
    return "bProj/Content/Actors/" + name.substr(0, name.size() - 4) + "/" + name;
  if (name == "world.xsi") return "bProj/Content/Worlds/world.xsi";
  if (name.find("hfsm") != std::string::npos) return "bProj/StateMachines/" + name;
  return "bProj/Piccolo/" + name;
}

// Writes "unchanged/<name>" for every template (each with its own content) and a floor file
// "floor-plans/hall.xsi" into `workDir`; returns the floor path to pass in ScenarioParams.
inline std::string MakeTemplates(const fs::path& workDir) {
  for (const std::string& name : TemplateNames()) {
    WriteFile(workDir / "unchanged" / name, "template " + name + "\r\nsecond line\n");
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
