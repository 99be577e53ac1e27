// The tree hash: one SHA-256 for the whole project tree, by a rule a shell can check.
//
// The rule: take every file of the tree with its path relative to the work folder, '/' separated
// ("bProj/Piccolo/startup.pc"); sort the paths by their bytes; for each write the line
// "<SHA-256 of its bytes in hexadecimal>  <path>\n" (two blanks, as sha256sum prints it); the tree
// hash is the SHA-256 of those lines one after another. So, in the work folder,
//
//     find bProj -type f | LC_ALL=C sort | xargs sha256sum | sha256sum
//
// prints the same digest while bProj holds exactly the files Egressa wrote (the layout's: an
// extra file put there by hand changes what find lists, and so the digest, as it should).
//
// HashProjectTree reads the layout's files back through the work folder's file system, in blocks,
// so the digest is of the bytes on disk, not of what was meant to be written. Nothing thrown.
#pragma once

#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

// The tree's files, '/' separated below the work folder, in the rule's order.
const std::vector<std::string>& TreeHashPaths();

struct TreeHash {
  bool ok = false;
  std::string sha256;  // when ok
  Failure failure;     // when !ok: the file that could not be read, and why
};

TreeHash HashProjectTree(FileSystem& workFolder);

// The digest of the rule's lines for files given as (path, SHA-256) pairs already in the rule's
// order: what HashProjectTree computes once it has read the files.
std::string TreeHashOfLines(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace egressa
