// The project tree, entry by entry, in the writer's order.
#include "project/ProjectLayout.h"

#include "model/ScenarioFacts.h"
#include "project/FixedFiles.h"

namespace egressa {

namespace {

using Kind = ProjectEntry::Kind;

// clang-format off
const ProjectEntry kLayout[] = {
  {Kind::kDirectory, "bProj", {}},
  {Kind::kText,      "bProj/something.spj", {}, &fixed_files::kProjectFile},
  {Kind::kText,      "bProj/something.sws", {}, &fixed_files::kWorkspace},
  {Kind::kText,      "bProj/template.sws", {}, &fixed_files::kTemplateWorkspace},
  {Kind::kDirectory, "bProj/StateMachines", {}},
  {Kind::kTemplate,  "bProj/StateMachines/handler.hfsm", "handler.hfsm"},
  {Kind::kTemplate,  "bProj/StateMachines/handler.chfsm", "handler.chfsm"},
  {Kind::kTemplate,  "bProj/StateMachines/cluster.hfsm", "cluster.hfsm"},
  {Kind::kTemplate,  "bProj/StateMachines/cluster.chfsm", "cluster.chfsm"},
  {Kind::kText,      "bProj/StateMachines/events.evt", {}, &fixed_files::kEventCatalogue},
  {Kind::kDirectory, "bProj/Piccolo", {}},
  {Kind::kText,      "bProj/Piccolo/startup.pc", {}, nullptr},
  {Kind::kTemplate,  "bProj/Piccolo/rtk.pc", "rtk.pc"},
  {Kind::kTemplate,  "bProj/Piccolo/piccolo.pti", "piccolo.pti"},
  {Kind::kTemplate,  "bProj/Piccolo/mocap.pc", "mocap.pc"},
  {Kind::kTemplate,  "bProj/Piccolo/imgcap.pc", "imgcap.pc"},
  {Kind::kText,      "bProj/Piccolo/helperdata.pcs", {}, &fixed_files::kHelperConstants},
  {Kind::kTemplate,  "bProj/Piccolo/helper.pc", "helper.pc"},
  {Kind::kTemplate,  "bProj/Piccolo/flock.pc", "flock.pc"},
  {Kind::kTemplate,  "bProj/Piccolo/drive_typeinfo.pti", "drive_typeinfo.pti"},
  {Kind::kText,      "bProj/Piccolo/drive_event.pti", {}, &fixed_files::kDriveEventTypes},
  {Kind::kTemplate,  "bProj/Piccolo/drive_constants.pcs", "drive_constants.pcs"},
  {Kind::kTemplate,  "bProj/Piccolo/crowd.pc", "crowd.pc"},
  {Kind::kDirectory, "bProj/Content", {}},
  {Kind::kDirectory, "bProj/Content/Actors", {}},
  {Kind::kDirectory, "bProj/Content/Actors/Archer", {}},
  {Kind::kTemplate,  "bProj/Content/Actors/Archer/Archer.xsi", "Archer.xsi"},
  {Kind::kDirectory, "bProj/Content/Actors/Proxy", {}},
  {Kind::kTemplate,  "bProj/Content/Actors/Proxy/Proxy.xsi", "Proxy.xsi"},
  {Kind::kDirectory, "bProj/Content/Actors/Floor", {}},
  {Kind::kFloor,     "bProj/Content/Actors/Floor/Floor.xsi", {}},
  {Kind::kDirectory, "bProj/Content/Actors/Wall", {}},
  {Kind::kTemplate,  "bProj/Content/Actors/Wall/Wall.xsi", "Wall.xsi"},
  {Kind::kDirectory, "bProj/Content/Worlds", {}},
  {Kind::kTemplate,  "bProj/Content/Worlds/world.xsi", "world.xsi"},
};
// clang-format on

}  // namespace

// The table is copied into a vector on the first call, and later calls return the same one, so
// references to it and its entries stay valid until the program's static objects are destroyed.
// Order matters: the writer walks it front to back, so a new entry must come after the directory
// that holds it, as bProj/Content/Actors does before Archer and Archer before Archer.xsi.
const std::vector<ProjectEntry>& ProjectLayout() {
  static const std::vector<ProjectEntry> layout(std::begin(kLayout), std::end(kLayout));
  return layout;
}

// Built once from ProjectLayout(), so a template added to the table shows up here with no second
// list to keep in step. The sources always start with kTemplateFolder, while the writer resolves
// the same names against the folder given in its parameters.
const std::vector<TemplateFile>& TemplateFiles() {
  static const std::vector<TemplateFile> files = [] {
    std::vector<TemplateFile> list;
    for (const ProjectEntry& entry : ProjectLayout()) {
      // Directories, generated texts and the floor drop out; the floor's entry has an empty source
      // because its content comes from the scenario.
      if (entry.kind != ProjectEntry::Kind::kTemplate) continue;
      // Joined with '/' whatever the platform, so callers needing the native form must convert it.
      list.push_back({std::string(kTemplateFolder) + "/" + std::string(entry.source), std::string(entry.destination)});
    }
    return list;
  }();
  return files;
}

// Builds a fresh list on each call, which the caller owns. Element i names the same template as
// element i of TemplateFiles(), since both filter the same table by the same kind.
std::vector<std::string> TemplateNames() {
  std::vector<std::string> names;
  for (const ProjectEntry& entry : ProjectLayout()) {
    if (entry.kind == ProjectEntry::Kind::kTemplate) names.emplace_back(entry.source);
  }
  return names;
}

}  // namespace egressa
