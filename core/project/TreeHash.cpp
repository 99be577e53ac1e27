// The tree hash over the project's files, read back from disk.
#include "project/TreeHash.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/Paths.h"
#include "project/ProjectLayout.h"
#include "project/Sha256.h"

namespace egressa {

const std::vector<std::string>& TreeHashPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> list;
    for (const ProjectEntry& entry : ProjectLayout()) {
      // The rule hashes files alone, so directories are left out; every other kind of entry
      // counts.
      if (entry.kind != ProjectEntry::Kind::kDirectory) list.emplace_back(entry.destination);
    }
    std::sort(list.begin(), list.end());  // bytewise, as LC_ALL=C sort
    return list;
  }();
  return paths;
}

std::string TreeHashOfLines(const std::vector<std::pair<std::string, std::string>>& files) {
  Sha256 tree;
  for (const auto& [path, sha256] : files) {
    // The pieces make up one line, hash first, and the order of the pairs changes the digest, so
    // callers pass them already sorted.
    tree.Update(sha256);
    tree.Update("  ");
    tree.Update(path);
    tree.Update("\n");
  }
  return tree.HexDigest();
}

TreeHash HashProjectTree(FileSystem& workFolder) {
  TreeHash result;
  std::vector<std::pair<std::string, std::string>> files;
  std::string buffer(64 * 1024, '\0');
  // One state serves all files, because HexDigest starts it afresh after each.
  Sha256 file;
  for (const std::string& path : TreeHashPaths()) {
    const std::string native = paths::Native(path);
    std::unique_ptr<ReadableFile> in;
    if (std::error_code error = workFolder.OpenForReading(native, &in)) {
      // The first file that cannot be opened or read ends the run with ok still false and no
      // partial digest.
      result.failure = OpenFailure(native, error);
      return result;
    }
    // Bounded by the file: each read delivers bytes or ends it.
    for (;;) {
      std::size_t delivered = 0;
      if (std::error_code error = in->Read(buffer.data(), buffer.size(), &delivered)) {
        result.failure = Failure{"read", native, error, {}};
        return result;
      }
      // No bytes and no error means the end, so an empty file gets the digest of no input.
      if (delivered == 0) break;
      file.Update(std::string_view(buffer.data(), delivered));
    }
    // The '/' separated path goes into the line, not the native one, so the separator of the
    // platform does not change the tree hash.
    files.emplace_back(path, file.HexDigest());
  }
  result.sha256 = TreeHashOfLines(files);
  result.ok = true;
  return result;
}

}  // namespace egressa
