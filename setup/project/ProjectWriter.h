// Writes the simulator project tree for one scenario.
//
// CProjectWriter does all of its work in its constructor: it makes the work directory the
// process's current directory, creates bProj and its subdirectories, writes the generated
// text files (project descriptor, workspaces, state-machine events, startup script, type
// information, constants) with CR LF line ends, and copies the template assets from the
// template folder plus the chosen floor plan byte for byte, walking the table of
// ProjectLayout.h in its order. It throws nothing: every step that
// fails is recorded as a WriteFailure (operation, path, system reason) and the remaining
// steps still run, so one failure spoils only its own file. Failures() lists them in order.
//
// Counts outside the capacities (kMaxExits, kMaxGroups) are clamped into 0..capacity; a null
// array is treated as empty. An empty workDir means "stay in the current directory"; a
// workDir that cannot be made current is recorded and nothing else is written, since every
// path below is relative to it. The change of current directory is process-wide and stays.
//
// Safety: the writer first takes the work directory's run lock (kRunLockName); when another
// run holds it, that is the one failure recorded and nothing is written. Every file is
// written beside its name and put in place whole when complete, so an interrupted or failed
// run leaves each project file as it was or as it should be, never torn; links inside bProj
// are never followed (see FileSystem.h). Copies keep the permission bits of their source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/FileSystem.h"
#include "scenario/ScenarioLimits.h"

namespace egressa {

// The lock file in the work directory that keeps two runs from writing one project at once.
constexpr char kRunLockName[] = ".egressa.lock";

struct ScenarioParams {
  int32_t pairs = 0;
  int32_t adults = 0;
  int32_t children = 0;
  bool dumpToXSI = false;
  bool dumpToAVI = false;
  int32_t groupCount = 0;
  int32_t exitCount = 0;
  const WorldPosition* exits = nullptr;   // at least exitCount entries
  const WorldPosition* groups = nullptr;  // at least groupCount entries
  std::string floorPath;                  // copied to bProj/Content/Actors/Floor/Floor.xsi
  // When set, these bytes (already read, checked and measured by the caller) are written as
  // Floor.xsi and floorPath is not opened again: the floor copied is the floor measured.
  std::shared_ptr<const FileContent> floor;
  std::string workDir;                    // any length; made the current directory
  int32_t extent = 0;                     // floor extent truncated toward zero
};

struct WriteFailure {
  std::string operation;  // "create directory", "create", "write", "close", "open", "read", ...
  std::string path;       // the path as the writer used it (native separators)
  std::string reason;     // the system's message
};

// "cannot create directory bProj/Piccolo: Permission denied"
std::string Describe(const WriteFailure& failure);

class CProjectWriter {
 public:
  explicit CProjectWriter(ScenarioParams params);                 // the real file system
  CProjectWriter(ScenarioParams params, FileSystem& fileSystem);  // seam for tests
  ~CProjectWriter();
  CProjectWriter(const CProjectWriter&) = delete;
  CProjectWriter& operator=(const CProjectWriter&) = delete;

  const std::vector<WriteFailure>& Failures() const;  // every failed step, in order
  bool Succeeded() const;                             // Failures().empty()

 private:
  // The text stream every generated file goes through; one file open at a time.
  class TextStream;

  void Build();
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
  std::unique_ptr<TextStream> m_out;
  bool m_dumpToXSI = false;
  bool m_dumpToAVI = false;
  int32_t m_pairs = 0;
  int32_t m_adults = 0;
  int32_t m_children = 0;
  int32_t m_groupCount = 0;
  int32_t m_exitCount = 0;
  int32_t m_extent = 0;
  WorldPosition m_exits[kMaxExits];
  WorldPosition m_groups[kMaxGroups];
  std::string m_floorPath;
  std::shared_ptr<const FileContent> m_floor;
  std::string m_workDir;
  std::vector<WriteFailure> m_failures;
};

}  // namespace egressa
