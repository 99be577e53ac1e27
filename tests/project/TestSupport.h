// Helpers for the project-writer tests: temporary directories, the current directory
// restored after each writer run, whole-file reads and writes, and a template directory
// built by the test itself.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "project/ProjectWriter.h"

namespace testing_support {

namespace fs = std::filesystem;

// Sets or clears the immutable attribute (which stops even root from writing); false when the
// file system does not support it.
inline bool SetImmutable(const fs::path& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Takes away write permission from a file or directory: by mode bits for an ordinary user,
// by the immutable attribute for root (whom mode bits do not stop). False when impossible.
inline bool MakeUnwritable(const fs::path& path) {
  if (::geteuid() != 0) return ::chmod(path.c_str(), fs::is_directory(path) ? 0555 : 0444) == 0;
  return SetImmutable(path, true);
}

inline void MakeWritable(const fs::path& path) {
  if (::geteuid() == 0) SetImmutable(path, false);
  ::chmod(path.c_str(), fs::is_directory(path) ? 0755 : 0644);
}

// A fresh directory below the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "egressa-project-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) std::abort();
    m_path = buffer.data();
  }
  ~TempDir() {
    std::error_code ignored;
    // Give back write permission a test may have taken away, so everything can go.
    MakeWritable(m_path);
    for (auto it = fs::recursive_directory_iterator(m_path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      MakeWritable(it->path());
    }
    fs::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }
  std::string str() const { return m_path.string(); }

 private:
  fs::path m_path;
};

// The writer makes its work directory current; every test puts the old one back.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard() : m_saved(fs::current_path()) {}
  ~CurrentDirectoryGuard() {
    std::error_code ignored;
    fs::current_path(m_saved, ignored);
  }

 private:
  fs::path m_saved;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seventeen templates the writer copies from "unchanged" (the floor comes from floorPath).
inline const std::vector<std::string>& TemplateNames() {
  static const std::vector<std::string> names = {
      "Archer.xsi", "Proxy.xsi",    "Wall.xsi",  "world.xsi",   "handler.hfsm",       "handler.chfsm",
      "cluster.hfsm", "cluster.chfsm", "rtk.pc", "piccolo.pti", "mocap.pc",           "imgcap.pc",
      "helper.pc",  "flock.pc",     "drive_typeinfo.pti", "drive_constants.pcs", "crowd.pc"};
  return names;
}

// Where each template lands in the project, relative to the work directory.
inline std::string DestinationOf(const std::string& name) {
  if (name == "Archer.xsi" || name == "Proxy.xsi" || name == "Wall.xsi")
    return "bProj/Content/Actors/" + name.substr(0, name.size() - 4) + "/" + name;
  if (name == "world.xsi") return "bProj/Content/Worlds/world.xsi";
  if (name.find("hfsm") != std::string::npos) return "bProj/StateMachines/" + name;
  return "bProj/Piccolo/" + name;
}

// Writes "unchanged/<name>" for every template (each with its own content) and a floor file
// "floor-plans/hall.xsi" into `workDir`; returns the floor path to pass in ScenarioParams.
inline std::string MakeTemplates(const fs::path& workDir) {
  for (const std::string& name : TemplateNames()) {
    WriteFile(workDir / "unchanged" / name, "template " + name + "\r\nsecond line\n");
  }
  WriteFile(workDir / "floor-plans" / "hall.xsi", "xsi 0300txt 0032\r\n\r\nfloor bytes\r\n");
  return "floor-plans/hall.xsi";
}

// Every regular file below `root`, by path relative to it (with '/'), with its bytes.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = ReadFile(entry.path());
  }
  return files;
}

inline std::vector<std::string> Describe(const std::vector<WriteFailure>& failures) {
  std::vector<std::string> lines;
  for (const WriteFailure& failure : failures) lines.push_back(::Describe(failure));
  return lines;
}

}  // namespace testing_support
