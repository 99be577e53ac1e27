// Helpers shared by the egressa-batch tests: temporary directories, work directories with the
// repository's templates, floor fixtures, tree snapshots and a fake simulator launcher.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/SimulatorLauncher.h"

namespace batchtest {

namespace fs = std::filesystem;

inline fs::path SourceDir() {
  const char* dir = std::getenv("EGRESSA_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path(EGRESSA_SOURCE_DIR_FALLBACK);
}

// A fresh directory below the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "egressa-batch-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
    m_path = made ? fs::path(made) : fs::path();
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A work directory: `dir` with a copy of the repository's unchanged/ templates.
inline void MakeWorkDir(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy(SourceDir() / "unchanged", dir / "unchanged", fs::copy_options::recursive);
}

// A floor scene in the layout the floor reader expects: the mesh line at three TABs, four
// lines, the vertex count, one line, then one "x,y,z," line per vertex.
inline std::string FloorText(const std::vector<std::string>& vertexLines) {
  std::string text = "xsi 0300txt 0032\r\n\r\nSI_Scene Fixture {\r\n\t\t\tSI_Mesh MSH-Floor {\r\n";
  text += "\t\t\t\tSI_Shape SHP-Floor-ORG {\r\n\t\t\t\t\t2,\r\n\t\t\t\t\t\"ORDERED\",\r\n\r\n";
  text += "\t\t\t\t\t" + std::to_string(vertexLines.size()) + ",\r\n\t\t\t\t\t\"POSITION\",\r\n";
  for (const std::string& line : vertexLines) text += "\t\t\t\t\t" + line + "\r\n";
  text += "\t\t\t\t}\r\n\t\t\t}\r\n}\r\n";
  return text;
}

// Every file and directory below `root`: relative path -> content ("<dir>" for directories).
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string relative = fs::relative(entry.path(), root).generic_string();
    tree[relative] = entry.is_directory() ? std::string("<dir>") : ReadFile(entry.path());
  }
  return tree;
}

// Lists the first differences between two trees, for failure messages.
inline std::string TreeDifference(const std::map<std::string, std::string>& expected,
                                  const std::map<std::string, std::string>& actual) {
  std::string report;
  for (const auto& [path, content] : expected) {
    auto it = actual.find(path);
    if (it == actual.end()) {
      report += "missing " + path + "\n";
    } else if (it->second != content) {
      report += "differs " + path + "\n";
    }
  }
  for (const auto& [path, content] : actual) {
    if (expected.count(path) == 0) report += "extra " + path + "\n";
  }
  return report;
}

class FakeLauncher : public SimulatorLauncher {
 public:
  LaunchResult result{true, ""};
  std::vector<std::string> calls;
  LaunchResult Start(const std::string& workDir) override {
    calls.push_back(workDir);
    return result;
  }
};

// Restores the current directory when the test ends, whatever the code under test did.
class KeepCurrentDirectory {
 public:
  KeepCurrentDirectory() : m_saved(fs::current_path()) {}
  ~KeepCurrentDirectory() {
    std::error_code ignored;
    fs::current_path(m_saved, ignored);
  }
  KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
  KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

 private:
  fs::path m_saved;
};

}  // namespace batchtest
