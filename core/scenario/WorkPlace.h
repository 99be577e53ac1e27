// Where a command works: the work folder, below which the project (bProj) is written and in
// which the simulator starts, and the template folder, which holds the template files and the
// default floor.
//
// The template folder is unchanged/ in the work folder when that is a folder, as in a work
// folder set up by hand or a source checkout; otherwise the installed one, found beside the
// program: ../share/egressa/unchanged relative to the program's folder on Linux, the folder
// unchanged beside egressa.exe on Windows. Both programs use this one rule (FindWorkPlace). Looks at the
// disk only through the file-system seam; nothing thrown.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

struct WorkPlace {
  std::string folder;               // absolute
  std::string templates;            // absolute
  bool installedTemplates = false;  // the templates are the installed ones, not the work folder's
  std::string note;                 // why this folder and not the one the program started in; empty when it is
  bool givenTemplates = false;      // the templates were named by the user (egressa-batch --templates)
};

// The installed template folder for a program in `programFolder` ("" for an empty one).
std::string InstalledTemplateFolder(const std::string& programFolder);

// The work place for the work folder `workFolder` (the root of the file system): its own
// template folder when it has one, else the installed one (which may be missing: see
// CheckTemplates). A failure ({"examine", the template folder, code}) when the work folder cannot
// be looked into; `place` then names the work folder's own template folder.
Failure FindWorkPlace(FileSystem& workFolder, const std::string& programFolder, WorkPlace* place);

// Whether a file can be made in the root of `fileSystem`: a temporary file is started there and
// dropped at once (nothing is left behind).
bool CanWriteIn(FileSystem& fileSystem);

// The work place a program starts with when the user has not chosen one: the folder `start` it
// was started in when that folder has templates of its own or can be written (so a folder set up
// by hand works as it always has) and is not the program's own folder; otherwise the folder "Egressa" in the user's
// documents folder `documents`, made here when missing (the documents folder too), with `note` saying why. When that
// folder cannot be made either, the start folder with a note that says so.
WorkPlace StartWorkPlace(const std::string& start, const std::string& documents, const std::string& programFolder,
                         const FileSystemOpener& open);

// The default floor of a work place: floor.xsi in its template folder.
std::string DefaultFloorPath(const WorkPlace& place);

// Whether a complete project can be written from the template folder: every template file the
// project copies is there. When not, `message` is one sentence naming the missing folder or each
// missing file, ending "Nothing was written." (for a command refused), and `note` the same
// sentence without that ending (for a note shown before any command); when the folder could not
// even be looked into, `failure` says which path and why, and both say so.
struct TemplateCheck {
  bool complete = false;
  std::string message;
  std::string note;
  bool folderMissing = false;  // the template folder itself is not there (or is no folder)
  Failure failure;             // a look into the folder failed
};
TemplateCheck CheckTemplates(FileSystem& fileSystem, const WorkPlace& place);

// The one line that says which templates are used: "templates: /w/unchanged (the work
// folder's)" or "templates: /usr/share/egressa/unchanged (installed)".
std::string TemplatesLine(const WorkPlace& place);

}  // namespace egressa
