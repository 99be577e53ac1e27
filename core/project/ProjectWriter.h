// Writes the simulator project tree for one scenario.
//
// CProjectWriter does all of its work in its constructor: below the root of the file system it
// is given (the work folder) it creates bProj and its subdirectories, writes the generated text
// files (project descriptor, workspaces, state-machine events, startup script, type information,
// constants) with CR LF line ends, copies the template assets from the template folder byte for
// byte and writes the floor plan's bytes as Floor.xsi, walking the table of ProjectLayout.h in
// its order. It throws nothing: every step that fails is recorded as a Failure (operation,
// path, system reason) and the remaining steps still run, so one failure spoils only its own
// file. Failures() lists them in order. The process's current directory plays no part.
//
// Only the first kMaxExits exits and kMaxGroups groups of the scenario are written.
//
// Safety: the writer first takes the work folder's run lock (kRunLockName); when another run
// holds it, or it is not this user's to take, that is the one failure recorded and nothing is
// written. Under the lock it sweeps the temporary files of its own names that killed runs left.
// Templates are read following only the user's own (or root's) links, at most kMaxTemplateBytes.
// Every file is written beside its name and put in place whole when complete, so an interrupted
// or failed run leaves each project file as it was or as it should be, never torn; links inside
// bProj are never followed (see platform/FileSystem.h). Copies keep the read permissions of their
// source and are writable by their owner. A lock file removed or replaced during the run is
// reported as a failure at the end (another run may have written meanwhile).
#pragma once

#include <cstdint>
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

// The largest template copied (16 MiB); a longer one is refused, not cut, however large the
// system says it is.
constexpr std::uint64_t kMaxTemplateBytes = std::uint64_t{16} << 20;
constexpr char kTemplateTooLarge[] = "larger than the 16 MiB a template may have";

// What the writer is constructed from.
struct ScenarioParams {
  Scenario scenario;   // counts, recording and placements (world units); the floor path is not read
  FileContent floor;   // the floor plan's bytes and permissions, as read, checked and measured by the caller
  int32_t extent = 0;  // the floor's extent truncated toward zero: places the camera
  // The people no group takes, where they stand when the scenario scatters them on the floor; when
  // empty, the startup script scatters them over its own square.
  std::vector<WorldPosition> scattered;
  std::string templateFolder = kTemplateFolder;  // absolute, or below the work folder
};

class CProjectWriter {
 public:
  // Writes below the root of `workFolder`.
  CProjectWriter(const ScenarioParams& params, FileSystem& workFolder);
  ~CProjectWriter();
  CProjectWriter(const CProjectWriter&) = delete;
  CProjectWriter& operator=(const CProjectWriter&) = delete;

  const std::vector<Failure>& Failures() const;  // every failed step, in order
  bool Succeeded() const;                        // Failures().empty()
  // The run lock could not be taken (another run holds it, or it is not this user's to take):
  // the one failure, and nothing was written.
  bool LockRefused() const;

 private:
  // The text stream every generated file goes through; one file open at a time.
  class TextStream;

  void Build(const FileContent& floor);
  void CreateDir(const std::string& path);
  void OpenTextFile(const std::string& path);
  void CloseTextFile();
  void CopyAsset(const std::string& source, const std::string& destination);
  void WriteContent(const FileContent& content, const std::string& destination);
  void Record(const char* operation, const std::string& path, const std::error_code& error);

  void WriteTextFile(const std::string& path, std::string_view text);
  std::string StartupScript() const;

  FileSystem& m_fs;
  std::unique_ptr<RunLock> m_lock;  // held from the start of the run to the writer's end
  bool m_lockRefused = false;
  std::unique_ptr<TextStream> m_out;
  bool m_dumpToXSI = false;
  bool m_dumpToAVI = false;
  int32_t m_pairs = 0;
  int32_t m_adults = 0;
  int32_t m_children = 0;
  int32_t m_extent = 0;
  std::vector<WorldPosition> m_exits;   // at most kMaxExits
  std::vector<WorldPosition> m_groups;  // at most kMaxGroups
  std::vector<WorldPosition> m_scattered;
  std::string m_templateFolder;
  std::vector<Failure> m_failures;
};

}  // namespace egressa
