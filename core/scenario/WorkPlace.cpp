// The work place: the work folder and the template folder it uses.
#include "scenario/WorkPlace.h"

#include <cctype>

#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "project/ProjectLayout.h"

namespace egressa {

namespace {
// The folder made in the user's documents folder when the start folder cannot be written.
constexpr char kDocumentsWorkFolder[] = "Egressa";
}  // namespace

std::string InstalledTemplateFolder(const std::string& programFolder) {
  if (programFolder.empty()) return std::string();
#ifdef _WIN32
  return paths::Absolute(kTemplateFolder, programFolder);
#else
  return paths::Absolute(std::string("../share/egressa/") + kTemplateFolder, programFolder);
#endif
}

Failure FindWorkPlace(FileSystem& workFolder, const std::string& programFolder, WorkPlace* place) {
  *place = WorkPlace{};
  place->folder = workFolder.Root();
  place->templates = paths::Absolute(kTemplateFolder, place->folder);
  EntryInfo own;
  if (std::error_code error = workFolder.Examine(kTemplateFolder, &own)) {
    return Failure{"examine", place->templates, error, {}};
  }
  if (own.kind == EntryKind::kDirectory) return Failure{};
  // Without a program folder there is nowhere else to look: the work folder's own, missing.
  const std::string installed = InstalledTemplateFolder(programFolder);
  if (installed.empty()) return Failure{};
  place->templates = installed;
  place->installedTemplates = true;
  return Failure{};
}

bool CanWriteIn(FileSystem& fileSystem) {
  std::unique_ptr<WritableFile> probe;
  // Dropped without Close: the temporary file goes and nothing takes the name.
  return !fileSystem.OpenForWriting(".egressa-write-check", kNewFilePermissions, &probe);
}

namespace {

// The work place of `folder` (its own templates or the installed ones); an error when it cannot
// be opened or looked into.
std::error_code PlaceOf(const std::string& folder, const std::string& programFolder, const FileSystemOpener& open,
                        WorkPlace* place, std::unique_ptr<FileSystem>* fileSystem) {
  if (std::error_code error = open(folder, fileSystem)) return error;
  return FindWorkPlace(**fileSystem, programFolder, place).code;
}

// Whether two absolute paths name the same folder by their text (letter case aside on Windows).
bool SameFolder(const std::string& a, const std::string& b) {
  std::string x = paths::Normal(a), y = paths::Normal(b);
#ifdef _WIN32
  for (std::string* text : {&x, &y}) {
    for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
#endif
  return !x.empty() && x == y;
}

// Makes the folder `path` (and its parent when that is missing too); no error when it is there.
std::error_code MakeFolder(const std::string& path, const FileSystemOpener& open, int levels = 2) {
  const std::string parent = paths::Parent(path);
  std::unique_ptr<FileSystem> fileSystem;
  std::error_code error = open(parent, &fileSystem);
  if (error && levels > 1 && parent != path) {
    if (std::error_code made = MakeFolder(parent, open, levels - 1)) return made;
    error = open(parent, &fileSystem);
  }
  if (error) return error;
  return fileSystem->CreateDirectory(paths::FileName(path));
}

}  // namespace

WorkPlace StartWorkPlace(const std::string& start, const std::string& documents, const std::string& programFolder,
                         const FileSystemOpener& open) {
  WorkPlace place;
  place.folder = start;
  place.templates = paths::ResolveAgainst(start, kTemplateFolder);
  std::unique_ptr<FileSystem> startFolder;
  // A folder that cannot be looked into keeps its own (missing) templates: the dialog reports them.
  if (PlaceOf(start, programFolder, open, &place, &startFolder)) return place;
  // The program's own folder (a menu entry on Windows starts it there, where its templates are) is
  // no place for the user's projects even when it can be written.
  const bool programs = SameFolder(start, programFolder);
  if (!programs && (!place.installedTemplates || CanWriteIn(*startFolder))) return place;
  if (documents.empty()) return place;
  const std::string own = paths::ResolveAgainst(documents, kDocumentsWorkFolder);
  const std::string why = programs ? "Egressa was started in its program folder, " + start
                                   : "The folder Egressa was started in, " + start + ", cannot be written";
  WorkPlace chosen;
  std::unique_ptr<FileSystem> ownFolder;
  std::error_code error = MakeFolder(own, open);
  if (!error) error = PlaceOf(own, programFolder, open, &chosen, &ownFolder);
  if (error) {
    place.note = why + ", and " + own + " could not be made: " + error.message() + ". Choose a work folder.";
    return place;
  }
  chosen.note = why + ": working in " + own + " instead (Choose... beside it picks another).";
  return chosen;
}

std::string DefaultFloorPath(const WorkPlace& place) {
  return paths::ResolveAgainst(place.templates, kDefaultFloorName);
}

TemplateCheck CheckTemplates(FileSystem& fileSystem, const WorkPlace& place) {
  TemplateCheck check;
  auto failed = [&check](const std::string& path, std::error_code error) {
    check.failure = Failure{"examine", path, error, {}};
    check.message = "The template folder could not be checked, so nothing was written: " + Describe(check.failure);
    check.note = check.message;
    return check;
  };
  auto refused = [&check](std::string note) {
    check.note = std::move(note);
    check.message = check.note + " Nothing was written.";
    return check;
  };
  EntryInfo folder;
  if (std::error_code error = fileSystem.Examine(place.templates, &folder)) return failed(place.templates, error);
  if (folder.kind != EntryKind::kDirectory) {
    check.folderMissing = true;
    return refused("The template folder " + place.templates +
                   " is missing, so no project can be written (start Egressa in the folder that holds " +
                   kTemplateFolder + paths::kSeparator + ", or install it).");
  }
  std::string missing;
  for (const std::string& name : TemplateNames()) {
    const std::string path = paths::ResolveAgainst(place.templates, name);
    EntryInfo file;
    if (std::error_code error = fileSystem.Examine(path, &file)) return failed(path, error);
    if (file.kind != EntryKind::kRegularFile) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) {
    return refused("The template folder " + place.templates + " lacks " + missing +
                   ", so no complete project can be written.");
  }
  check.complete = true;
  return check;
}

std::string TemplatesLine(const WorkPlace& place) {
  return "templates: " + place.templates +
         (place.givenTemplates       ? " (given)"
          : place.installedTemplates ? " (installed)"
                                     : " (the work folder's)");
}

}  // namespace egressa
