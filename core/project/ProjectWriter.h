// Writes the simulator project tree for one scenario.
//
// WriteProject is a function of the scenario's parameters and the work folder's file system:
// below its root it creates bProj and its subdirectories, writes the generated text files
// (project descriptor, workspaces, state-machine events, startup script, type information,
// constants) with CR LF line ends, copies the template assets from the template folder byte for
// byte and writes the floor plan's bytes as Floor.xsi, walking the table of ProjectLayout.h in
// its order. It throws nothing: every step that fails is recorded as a Failure (operation,
// path, system reason) and the remaining steps still run, so one failure spoils only its own
// file; the result lists them in order. The process's current directory plays no part.
// CProjectWriter is the same as an object, for callers that keep the result.
//
// Only the first kMaxExits exits and kMaxGroups groups of the scenario are written.
//
// Safety: the writer first takes the work folder's run lock (kRunLockName); when another run
// holds it, or it is not this user's to take, that is the one failure recorded and nothing is
// written. Under the lock it sweeps the temporary files of its own names that killed runs left.
// Templates are read following only the user's own (or root's) links, at most kMaxTemplateBytes.
// Every file is written beside its name and put in place whole when complete, so an interrupted
// or failed run leaves each project file as it was or as it should be, never torn; links inside
// bProj are never followed (see platform/FileSystem.h). Copies (the floor's included) keep the
// read permissions of their source and are always writable by their owner.
// Before each file is put in place the writer checks that the lock file's name still names the
// file it locked: once it was removed or replaced (a clean-up script, `git clean`), another run may
// be writing the same project, so the writer stops there, puts nothing more in place and records
// that as its last failure (LockLost): the project holds the files of one run or the other, never
// a file of this run after one of the next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Scenario.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

// The lock file in the work folder that keeps two runs from writing one project at once.
constexpr char kRunLockName[] = ".egressa.lock";
// Why a run stopped when its lock file was removed or replaced while it wrote.
constexpr char kRunLockLost[] =
    "it was removed or replaced while the project was written, so another run may be writing there at the same "
    "time: this run stopped before putting the rest of the project in place; run the command again once no other "
    "run writes in this work folder";

// The largest template copied (16 MiB); a longer one is refused, not cut, however large the
// system says it is.
constexpr std::uint64_t kMaxTemplateBytes = std::uint64_t{16} << 20;
constexpr char kTemplateLimitOf[] = "a template may have";

// What the writer writes a project from.
struct ScenarioParams {
  Scenario scenario;   // counts, recording and placements (world units); the floor path is not read
  FileContent floor;   // the floor plan's bytes and permissions, as read, checked and measured by the caller
  int32_t extent = 0;  // the floor's extent truncated toward zero: places the camera
  // The people no group takes, where they stand when the scenario scatters them on the floor; when
  // empty, the startup script scatters them over its own square.
  std::vector<WorldPosition> scattered;
  std::string templateFolder = kTemplateFolder;  // absolute, or below the work folder
  // The caller's own steps under the writer's run lock: `beforeTree` before the first entry of the
  // tree is made, `afterTree` after the last, told whether every step so far succeeded. The
  // failures they return are recorded with the writer's own. Either may be empty.
  std::function<std::vector<Failure>(FileSystem&)> beforeTree;
  std::function<std::vector<Failure>(FileSystem&, bool treeWritten)> afterTree;
};

// What a run of the writer did.
struct ProjectWritten {
  std::vector<Failure> failures;  // every failed step, in order
  // The run lock could not be taken (another run holds it, or it is not this user's to take):
  // the one failure, and nothing was written.
  bool lockRefused = false;
  // The lock file was removed or replaced during the run: the writer stopped before putting the
  // rest of the project in place (the last failure says so).
  bool lockLost = false;
  bool Succeeded() const { return failures.empty(); }
};

// Writes the project for `params` below the root of `workFolder`.
ProjectWritten WriteProject(const ScenarioParams& params, FileSystem& workFolder);

// WriteProject as an object: the project is written when it is constructed.
class CProjectWriter {
 public:
  // Writes below the root of `workFolder`.
  CProjectWriter(const ScenarioParams& params, FileSystem& workFolder) : m_written(WriteProject(params, workFolder)) {}

  const std::vector<Failure>& Failures() const { return m_written.failures; }  // every failed step, in order
  bool Succeeded() const { return m_written.Succeeded(); }
  bool LockRefused() const { return m_written.lockRefused; }
  bool LockLost() const { return m_written.lockLost; }
  const ProjectWritten& Written() const { return m_written; }

 private:
  ProjectWritten m_written;
};

}  // namespace egressa
