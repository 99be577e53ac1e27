// The project writer: one run of it over the layout's table, its text stream and its copies.
#include "project/ProjectWriter.h"

#include <algorithm>
#include <utility>

#include "platform/Paths.h"
#include "project/FixedFiles.h"
#include "project/NumberFormat.h"
#include "project/ProjectLayout.h"

namespace egressa {

namespace {

// A '/'-separated path of the layout in the platform's form.
std::string NativePath(std::string_view path) { return paths::Native(std::string(path)); }

// Replaces every @NAME@ of `text` by its value; the markers are listed in FixedFiles.h.
std::string Fill(std::string_view text, std::initializer_list<std::pair<const char*, std::string>> values) {
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = text.find('@', pos);
    if (at == std::string_view::npos) break;
    std::size_t end = text.find('@', at + 1);
    if (end == std::string_view::npos) break;
    std::string_view name = text.substr(at + 1, end - at - 1);
    auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return name == v.first; });
    if (it == values.end()) {  // not a marker: keep the '@' and go on after it
      out.append(text.substr(pos, at + 1 - pos));
      pos = at + 1;
      continue;
    }
    out.append(text.substr(pos, at - pos));
    out += it->second;
    pos = end + 1;
  }
  out.append(text.substr(pos));
  return out;
}

// A copy's permissions: its source's, and always writable by its owner, so the next run can
// replace it whatever mode the source had (a read-only share, a disc, a checkout).
std::uint32_t OwnerWritable(std::uint32_t source) { return source | 0200; }

template <class Point>
std::vector<Point> FirstOf(const std::vector<Point>& points, std::size_t capacity) {
  return std::vector<Point>(points.begin(),
                            points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), capacity)));
}

// One run of the writer: the lock, then the layout's entries in order, each failure recorded.
class ProjectRun {
 public:
  ProjectRun(const ScenarioParams& params, FileSystem& workFolder);
  ~ProjectRun();
  ProjectWritten Result() { return ProjectWritten{std::move(m_failures), m_lockRefused, m_lockLost}; }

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
  // Whether the run still holds its lock; the first time it does not, records why. Asked before
  // each step, and again just before each file is put in place.
  bool LockKept();
  // Puts `file` in place of `path` when the lock is still kept; else drops it (`path` keeps what it held).
  void PutInPlace(std::unique_ptr<WritableFile>& file, const std::string& path);

  void WriteTextFile(const std::string& path, std::string_view text);
  std::string StartupScript() const;

  FileSystem& m_fs;
  std::unique_ptr<RunLock> m_lock;  // held from the start of the run to its end
  bool m_lockRefused = false;
  bool m_lockLost = false;
  std::string m_lockPath;  // absolute, as messages name it
  std::unique_ptr<TextStream> m_out;
  bool m_dumpToXSI = false;
  bool m_dumpToAVI = false;
  std::string m_movieFile;   // what OpenMovie records into
  std::string m_motionFile;  // what SubmitActor records into
  int32_t m_pairs = 0;
  int32_t m_adults = 0;
  int32_t m_children = 0;
  int32_t m_extent = 0;
  std::vector<ExitDoor> m_exits;        // at most kMaxExits
  std::vector<WorldPosition> m_groups;  // at most kMaxGroups
  std::vector<WorldPosition> m_scattered;
  std::string m_templateFolder;
  std::vector<Failure> m_failures;
};

}  // namespace

// Buffers one text file, writing each "\n" as CR LF, and hands blocks to the file system.
// Every Open starts from a clean state, so a failure spoils only its own file.
class ProjectRun::TextStream {
 public:
  explicit TextStream(ProjectRun& owner) : m_owner(owner) {}

  void Open(const std::string& path) {
    m_file.reset();
    m_buffer.clear();
    m_path = path;
    m_failed = false;
    if (std::error_code error = m_owner.m_fs.OpenForWriting(path, kNewFilePermissions, &m_file)) {
      m_owner.Record("create", path, error);
      m_file.reset();
      m_failed = true;
    }
  }

  void Write(std::string_view text) {
    if (m_failed) return;
    for (char c : text) {
      if (c == '\n') m_buffer += '\r';
      m_buffer += c;
    }
    if (m_buffer.size() >= kFlushSize) Flush();
  }

  void Close() {
    if (!m_failed) Flush();
    // A file whose writing failed is dropped (never put in place), so its name keeps what it held.
    if (m_file && !m_failed) m_owner.PutInPlace(m_file, m_path);
    m_file.reset();
    m_buffer.clear();
    m_failed = false;
  }

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  void Flush() {
    if (m_buffer.empty() || !m_file) return;
    if (std::error_code error = m_file->Append(m_buffer.data(), m_buffer.size())) {
      m_owner.Record("write", m_path, error);
      m_failed = true;
    }
    m_buffer.clear();
  }

  ProjectRun& m_owner;
  std::unique_ptr<WritableFile> m_file;
  std::string m_buffer;
  std::string m_path;
  bool m_failed = false;
};

ProjectRun::ProjectRun(const ScenarioParams& params, FileSystem& workFolder)
    : m_fs(workFolder), m_out(std::make_unique<TextStream>(*this)) {
  const Scenario& s = params.scenario;
  m_dumpToXSI = s.recording == Recording::kXSI;
  m_dumpToAVI = s.recording == Recording::kAVI;
  // The scenario's recording file replaces the fixed one of the recording it asks for only.
  m_movieFile = std::string(fixed_files::kDefaultMovieFile);
  m_motionFile = std::string(fixed_files::kDefaultMotionFile);
  if (s.hasRecordingFile && m_dumpToAVI) m_movieFile = s.recordingFile;
  if (s.hasRecordingFile && m_dumpToXSI) m_motionFile = s.recordingFile;
  m_pairs = s.pairs;
  m_adults = s.adults;
  m_children = s.children;
  m_exits = FirstOf(s.exits, kMaxExits);
  m_groups = FirstOf(s.groups, kMaxGroups);
  m_extent = params.extent;
  m_scattered = params.scattered;
  m_templateFolder = params.templateFolder;

  // One run at a time per work folder: two writers interleaving would mix their files.
  m_lockPath = paths::ResolveAgainst(m_fs.Root(), kRunLockName);
  if (std::error_code error = m_fs.LockRun(kRunLockName, &m_lock)) {
    std::string reason;  // the code's own words, unless it names the lock's owner
    if (error == FileError::kNotOwned) {
      EntryInfo lockFile;
      m_fs.Examine(kRunLockName, &lockFile);
      reason = "it belongs to " + (lockFile.owner.empty() ? std::string("another user") : lockFile.owner) +
               ", whose runs it keeps apart: ask them to remove it, or work in a folder of your own";
    }
    m_failures.push_back(Failure{"lock", m_lockPath, error, reason});
    m_lockRefused = true;
    return;
  }
  // What runs killed before their end left behind is swept, under the lock, before anything is
  // written: only this writer's own temporary names, never another file.
  for (const ProjectEntry& entry : ProjectLayout()) {
    if (entry.kind != ProjectEntry::Kind::kDirectory) m_fs.RemoveStaleTemporaries(NativePath(entry.destination));
  }
  auto record = [this](std::vector<Failure> failures) {
    m_failures.insert(m_failures.end(), failures.begin(), failures.end());
  };
  if (params.beforeTree && LockKept()) record(params.beforeTree(m_fs));
  Build(params.floor);
  if (params.afterTree && LockKept()) record(params.afterTree(m_fs, m_failures.empty()));
}

ProjectRun::~ProjectRun() = default;

bool ProjectRun::LockKept() {
  if (m_lockLost) return false;
  if (m_lock->StillHeld()) return true;
  m_lockLost = true;
  m_failures.push_back(Failure{"keep the lock", m_lockPath, make_error_code(FailureCode::kLockLost), kRunLockLost});
  return false;
}

void ProjectRun::PutInPlace(std::unique_ptr<WritableFile>& file, const std::string& path) {
  // Checked as late as can be: between this look and the rename that follows, nothing is done.
  if (!LockKept()) {
    file.reset();  // dropped unclosed: `path` keeps what it held
    return;
  }
  if (std::error_code error = file->Close()) Record("close", path, error);
}

void ProjectRun::Record(const char* operation, const std::string& path, const std::error_code& error) {
  m_failures.push_back(Failure{operation, path, error, {}});
}

void ProjectRun::Build(const FileContent& floor) {
  for (const ProjectEntry& entry : ProjectLayout()) {
    if (!LockKept()) return;
    const std::string destination = NativePath(entry.destination);
    switch (entry.kind) {
      case ProjectEntry::Kind::kDirectory:
        CreateDir(destination);
        break;
      case ProjectEntry::Kind::kText:
        if (entry.text != nullptr) {
          WriteTextFile(destination, *entry.text);
        } else {
          WriteTextFile(destination, StartupScript());
        }
        break;
      case ProjectEntry::Kind::kTemplate:
        CopyAsset(NativePath(paths::ResolveAgainst(m_templateFolder, std::string(entry.source))), destination);
        break;
      case ProjectEntry::Kind::kFloor:
        WriteContent(floor, destination);
        break;
    }
  }
}

void ProjectRun::CreateDir(const std::string& path) {
  if (std::error_code error = m_fs.CreateDirectory(path)) Record("create directory", path, error);
}

void ProjectRun::OpenTextFile(const std::string& path) { m_out->Open(path); }

void ProjectRun::CloseTextFile() { m_out->Close(); }

void ProjectRun::CopyAsset(const std::string& source, const std::string& destination) {
  // The source is opened first: when it is missing, no destination is created and a good
  // copy from an earlier run stays as it is.
  // A link in the template folder is followed only when it is the user's own or root's: one
  // planted by someone else could make this run copy a file that is private to the user into the
  // project.
  std::unique_ptr<ReadableFile> in;
  if (std::error_code error = m_fs.OpenForReading(source, &in, LinkPolicy::kOwnOrRoot)) {
    Record("open", source, error);
    return;
  }
  // The copy keeps the source's read permissions, so a private template stays private.
  std::unique_ptr<WritableFile> out;
  if (std::error_code error = m_fs.OpenForWriting(destination, OwnerWritable(in->Permissions()), &out)) {
    Record("create", destination, error);
    return;
  }
  TransferSide side = TransferSide::kNone;
  if (std::error_code error = m_fs.Transfer(*in, *out, kMaxTemplateBytes, &side)) {
    // Dropping `out` unclosed leaves the destination as it was.
    if (error == FileError::kTooLarge) {
      m_failures.push_back(TooLarge(source, kMaxTemplateBytes, kTemplateLimitOf));
      return;
    }
    Record(side == TransferSide::kSource ? "read" : "write", side == TransferSide::kSource ? source : destination,
           error);
    return;
  }
  PutInPlace(out, destination);
}

void ProjectRun::WriteContent(const FileContent& content, const std::string& destination) {
  // Like the templates' copies, the floor's keeps its source's read permissions and is writable by
  // its owner: a read-only default floor must not make Floor.xsi a file the next run cannot replace.
  std::unique_ptr<WritableFile> out;
  if (std::error_code error = m_fs.OpenForWriting(destination, OwnerWritable(content.permissions), &out)) {
    Record("create", destination, error);
    return;
  }
  if (std::error_code error = out->Append(content.bytes.data(), content.bytes.size())) {
    Record("write", destination, error);  // dropping `out` unclosed leaves the destination as it was
    return;
  }
  PutInPlace(out, destination);
}

void ProjectRun::WriteTextFile(const std::string& path, std::string_view text) {
  OpenTextFile(path);
  m_out->Write(text);
  CloseTextFile();
}

std::string ProjectRun::StartupScript() const {
  // The sum is kept to 32 bits as the script's integers are.
  const int32_t totalPeople = static_cast<int32_t>(TotalPeople(m_pairs, m_adults, m_children));
  const PeopleSplit split = SplitPeople(totalPeople, static_cast<int64_t>(m_groups.size()));
  const int32_t clusterCount = static_cast<int32_t>(split.clusters);
  const int64_t nonClustered = split.nonClustered;

  const ExitsUsed exits = ExitsTheScriptUses(m_exits);
  const ExitEnds first = ExitEndsOf(exits.first);
  const ExitEnds second = ExitEndsOf(exits.second);
  const CameraPosition camera = CameraFromExtent(m_extent);

  // People scattered on the floor are stood one by one where Egressa put them; otherwise the
  // script loads them itself and scatters them over its square.
  const bool onFloor = !m_scattered.empty();
  std::string text = Fill(fixed_files::kStartupHead, {{"TOTAL", FormatInteger(totalPeople)},
                                                      {"XSI", FormatInteger(m_dumpToXSI ? 1 : 0)},
                                                      {"AVI", FormatInteger(m_dumpToAVI ? 1 : 0)},
                                                      {"X1P", FormatCoordinate(first.a.x)},
                                                      {"X1M", FormatCoordinate(first.b.x)},
                                                      {"Z1P", FormatCoordinate(first.a.z)},
                                                      {"Z1M", FormatCoordinate(first.b.z)},
                                                      {"X2P", FormatCoordinate(second.a.x)},
                                                      {"X2M", FormatCoordinate(second.b.x)},
                                                      {"Z2P", FormatCoordinate(second.a.z)},
                                                      {"Z2M", FormatCoordinate(second.b.z)},
                                                      {"NONCLUSTERED", FormatInteger(onFloor ? 0 : nonClustered)}});
  for (const WorldPosition& person : m_scattered) {
    text += Fill(fixed_files::kStartupPerson, {{"PX", FormatCoordinate(person.x)}, {"PZ", FormatCoordinate(person.z)}});
  }
  for (int32_t i = 0; i < clusterCount; ++i) {
    text += Fill(fixed_files::kStartupCluster,
                 {{"GX", FormatCoordinate(m_groups[i].x)}, {"GZ", FormatCoordinate(m_groups[i].z)}});
  }
  // The actors are given their kinds in the order they were loaded: the first 2 x pairs are the
  // children and parents of the pairs, the next ones the adults, the rest children.
  text += Fill(fixed_files::kStartupTail, {{"PAIRACTORS", FormatInteger(2 * static_cast<int64_t>(m_pairs))},
                                           {"ADULTS", FormatInteger(m_adults)},
                                           {"CAMX", FormatCoordinate(camera.x)},
                                           {"CAMY", FormatCoordinate(camera.y)},
                                           {"CAMZ", FormatCoordinate(camera.z)},
                                           {"MOVIE", m_movieFile},
                                           {"MOCAP", m_motionFile}});
  if (onFloor) text += fixed_files::kStartupPersonFunction;
  return text;
}

ProjectWritten WriteProject(const ScenarioParams& params, FileSystem& workFolder) {
  ProjectRun run(params, workFolder);
  return run.Result();
}

}  // namespace egressa
