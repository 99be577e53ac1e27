// The work place: the work folder and the template folder it uses.
#include "scenario/WorkPlace.h"

#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "project/ProjectLayout.h"

namespace egressa {

// Decides which template folder a command works with and whether it can supply a whole project.
// FindWorkPlace fills a WorkPlace, preferring the work folder's own templates and falling back to
// the path built from the program's folder. It does not look at that fallback path, so
// CheckTemplates has to examine the chosen folder, and each file in it, before a project is
// written. The other functions only turn the filled WorkPlace into a path or a line of text.
std::string InstalledTemplateFolder(const std::string& programFolder) {
  if (programFolder.empty()) return std::string();
#ifdef _WIN32
  return paths::Absolute(kTemplateFolder, programFolder);
#else
  return paths::Absolute(std::string("../share/egressa/") + kTemplateFolder, programFolder);
#endif
}

// On an error `place` already names the work folder's templates, so callers must look at the
// returned code first.
std::error_code FindWorkPlace(FileSystem& workFolder, const std::string& programFolder, WorkPlace* place) {
  *place = WorkPlace{};
  place->folder = workFolder.Root();
  place->templates = paths::Absolute(kTemplateFolder, place->folder);
  EntryInfo own;
  // Only a successful look that finds no folder leads to the installed templates; a plain file of
  // that name falls back too.
  if (std::error_code error = workFolder.Examine(kTemplateFolder, &own)) return error;
  if (own.kind == EntryKind::kDirectory) return {};
  // Without a program folder there is nowhere else to look: the work folder's own, missing.
  const std::string installed = InstalledTemplateFolder(programFolder);
  if (installed.empty()) return {};
  place->templates = installed;
  place->installedTemplates = true;
  return {};
}

std::string DefaultFloorPath(const WorkPlace& place) {
  return paths::ResolveAgainst(place.templates, kDefaultFloorName);
}

TemplateCheck CheckTemplates(FileSystem& fileSystem, const WorkPlace& place) {
  TemplateCheck check;
  // Puts the failure into `check` and returns a copy of it, with `complete` never set.
  auto failed = [&check](const std::string& path, std::error_code error) {
    check.failed = true;
    check.failure = Failure{"examine", path, error.message()};
    check.message = "The template folder could not be checked, so nothing was written: " + Describe(check.failure);
    return check;
  };
  EntryInfo folder;
  if (std::error_code error = fileSystem.Examine(place.templates, &folder)) return failed(place.templates, error);
  if (folder.kind != EntryKind::kDirectory) {
    check.message = "The template folder " + place.templates +
                    " is missing, so no project can be written (start Egressa in the folder that holds " +
                    kTemplateFolder + paths::kSeparator + ", or install it). Nothing was written.";
    return check;
  }
  std::string missing;
  for (const std::string& name : TemplateNames()) {
    const std::string path = paths::ResolveAgainst(place.templates, name);
    EntryInfo file;
    if (std::error_code error = fileSystem.Examine(path, &file)) return failed(path, error);
    // A folder bearing a template's name counts as missing. All names are gathered before
    // reporting, as in "a, b".
    if (file.kind != EntryKind::kRegularFile) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) {
    check.message = "The template folder " + place.templates + " lacks " + missing +
                    ", so no complete project can be written. Nothing was written.";
    return check;
  }
  check.complete = true;
  return check;
}

std::string TemplatesLine(const WorkPlace& place) {
  return "templates: " + place.templates + (place.installedTemplates ? " (installed)" : " (the work folder's)");
}

}  // namespace egressa
