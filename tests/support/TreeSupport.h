// Snapshots of directory trees, to compare what a run left on disk with what another run (or
// the same run before) left: every regular file with its bytes, or every entry with directories
// marked, and a short report of where two snapshots differ.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "DiskSupport.h"

namespace testing_support {

namespace fs = std::filesystem;

// Every regular file below `root`, by path relative to it (with '/'), with its bytes; empty when
// `root` does not exist.
inline std::map<std::string, std::string> FileSnapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = ReadFile(entry.path());
  }
  return files;
}

// Every file and directory below `root`: relative path (with '/') -> bytes, "<dir>" for a
// directory; empty when `root` does not exist.
inline std::map<std::string, std::string> TreeSnapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    tree[fs::relative(entry.path(), root).generic_string()] =
        entry.is_directory() ? std::string("<dir>") : ReadFile(entry.path());
  }
  return tree;
}

// The differences between two snapshots, one line each ("missing", "differs", "extra"), for
// failure messages.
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

}  // namespace testing_support
