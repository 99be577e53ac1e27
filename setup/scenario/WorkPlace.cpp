// The work place: the work folder and the template folder it uses.
#include "scenario/WorkPlace.h"

#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "project/ProjectLayout.h"

namespace egressa {

std::string InstalledTemplateFolder(const std::string& programFolder) {
#ifdef _WIN32
  return paths::Absolute(kTemplateFolder, programFolder);
#else
  return paths::Absolute(std::string("../share/egressa/") + kTemplateFolder, programFolder);
#endif
}

WorkPlace FindWorkPlace(FileSystem& workFolder, const std::string& programFolder) {
  WorkPlace place;
  place.folder = workFolder.Root();
  EntryInfo own;
  if (!workFolder.Examine(kTemplateFolder, &own) && own.kind == EntryKind::kDirectory) {
    place.templates = paths::Absolute(kTemplateFolder, place.folder);
    return place;
  }
  place.templates = InstalledTemplateFolder(programFolder);
  place.installedTemplates = true;
  return place;
}

std::string DefaultFloorPath(const WorkPlace& place) { return paths::ResolveAgainst(place.templates, kDefaultFloorName); }

std::string MissingTemplates(FileSystem& fileSystem, const WorkPlace& place) {
  EntryInfo folder;
  if (fileSystem.Examine(place.templates, &folder) || folder.kind != EntryKind::kDirectory) {
    return "The template folder " + place.templates + " is missing, so no project can be written (start Egressa in " +
           "the folder that holds " + kTemplateFolder + paths::kSeparator + ", or install it). Nothing was written.";
  }
  std::string missing;
  for (const std::string& name : TemplateNames()) {
    EntryInfo file;
    if (!fileSystem.Examine(paths::ResolveAgainst(place.templates, name), &file) &&
        file.kind == EntryKind::kRegularFile) {
      continue;
    }
    missing += (missing.empty() ? "" : ", ") + name;
  }
  if (missing.empty()) return std::string();
  return "The template folder " + place.templates + " lacks " + missing +
         ", so no complete project can be written. Nothing was written.";
}

std::string TemplatesLine(const WorkPlace& place) {
  return "templates: " + place.templates + (place.installedTemplates ? " (installed)" : " (the work folder's)");
}

}  // namespace egressa
