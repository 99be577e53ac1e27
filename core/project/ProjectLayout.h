// The project tree the writer produces, as one table: every directory, generated text file,
// template copy and the floor copy of bProj, in the order the writer makes them.
//
// Paths are relative to the work directory and written with '/'; the writer turns them into
// the platform's form. A template's source is its file name inside the template folder
// (kTemplateFolder), copied byte for byte to its destination; the floor's source is the
// scenario's floor path; a text file is generated (fixed text, or the startup script). Tests
// and benchmarks walk the same table (TemplateFiles()) to make templates and to check copies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace egressa {

struct ProjectEntry {
  enum class Kind { kDirectory, kText, kTemplate, kFloor };
  Kind kind;
  std::string_view destination;  // below the work directory, '/' separated
  std::string_view source;       // kTemplate: the file name in kTemplateFolder; otherwise empty
  // kText: the file's fixed text with "\n" line ends, or null for the startup script, which
  // is made from the scenario.
  const std::string_view* text = nullptr;
};

// Every entry of the tree, in the writer's order.
const std::vector<ProjectEntry>& ProjectLayout();

// The template copies of ProjectLayout(), in the same order.
struct TemplateFile {
  std::string source;       // "unchanged/Archer.xsi": below the work directory
  std::string destination;  // "bProj/Content/Actors/Archer/Archer.xsi"
};
const std::vector<TemplateFile>& TemplateFiles();

// The file names of the templates inside the template folder, in the same order.
std::vector<std::string> TemplateNames();

}  // namespace egressa
