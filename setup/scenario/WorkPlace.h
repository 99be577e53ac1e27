// Where a command works: the work folder, below which the project (bProj) is written and in
// which the simulator starts, and the template folder, which holds the template files and the
// default floor.
//
// The template folder is unchanged/ in the work folder when that is a folder, as in a work
// folder set up by hand or a source checkout; otherwise the installed one, found beside the
// program: ../share/egressa/unchanged relative to the program's folder on Linux, unchanged\
// beside egressa.exe on Windows. Both programs use this one rule (FindTemplates). Looks at the
// disk only through the file-system seam; nothing thrown.
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace egressa {

struct WorkPlace {
  std::string folder;               // absolute
  std::string templates;            // absolute
  bool installedTemplates = false;  // the templates are the installed ones, not the work folder's
};

// The installed template folder for a program in `programFolder`.
std::string InstalledTemplateFolder(const std::string& programFolder);

// The work place for the work folder `workFolder` (the root of the file system): its own
// template folder when it has one, else the installed one (which may be missing: see
// MissingTemplates).
WorkPlace FindWorkPlace(FileSystem& workFolder, const std::string& programFolder);

// The default floor of a work place: floor.xsi in its template folder.
std::string DefaultFloorPath(const WorkPlace& place);

// What keeps a complete project from being written: empty when the template folder and every
// template file the project copies are there, otherwise one sentence naming the folder or each
// missing file, ending "Nothing was written."
std::string MissingTemplates(FileSystem& fileSystem, const WorkPlace& place);

// The one line that says which templates are used: "templates: /w/unchanged (the work
// folder's)" or "templates: /usr/share/egressa/unchanged (installed)".
std::string TemplatesLine(const WorkPlace& place);

}  // namespace egressa
