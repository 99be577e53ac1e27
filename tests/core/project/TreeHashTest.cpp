// SHA-256 against the standard's own examples, in pieces and whole; the tree hash of a written
// project against the shell line the documentation gives (sha256sum over the sorted files), and a
// tree that cannot be read back named by its file.
#include "project/TreeHash.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "ProjectFixtures.h"
#include "project/Sha256.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct DigestCase {
  const char* name;
  std::string bytes;
  const char* sha256;
};
void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }
class Sha256Test : public testing::TestWithParam<DigestCase> {};

TEST_P(Sha256Test, GivesTheStandardsDigestWholeAndInPieces) {
  const DigestCase& c = GetParam();
  EXPECT_EQ(Sha256Hex(c.bytes), c.sha256);
  Sha256 pieces;
  for (std::size_t at = 0, size = 1; at < c.bytes.size(); at += size, size = size * 3 + 1) {
    pieces.Update(std::string_view(c.bytes).substr(at, size));
  }
  EXPECT_EQ(pieces.HexDigest(), c.sha256);
  // The state starts afresh after a digest.
  pieces.Update(c.bytes);
  EXPECT_EQ(pieces.HexDigest(), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(
    Digests, Sha256Test,
    testing::Values(DigestCase{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                    DigestCase{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                    DigestCase{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
                    DigestCase{"a_million_a", std::string(1000000, 'a'),
                               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
                    DigestCase{"nul_and_high_bytes", std::string("\0\xff\r\n", 4),
                               "e9489f37fb3051e9efa1dc916004d7274e7b63975e3209708947267f2393a9be"}),
    testing_support::CaseName());

// What the shell line of the documentation prints in `workDir`, or nothing where it cannot run.
std::string ShellTreeHash(const fs::path& workDir) {
#ifdef _WIN32
  (void)workDir;
  return {};
#else
  const std::string command =
      "cd '" + workDir.string() + "' && find bProj -type f | LC_ALL=C sort | xargs sha256sum | sha256sum";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[128] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? std::string(line).substr(0, 64) : std::string();
#endif
}

TEST(ProjectTreeHash, IsWhatTheShellLineOfTheDocumentationPrints) {
  TempDir dir;
  testing_support::MakeTemplates(dir.path());
  ASSERT_TRUE(testing_support::Generate(dir.path(), testing_support::HallParams()).empty());
  const auto work = RealFileSystemAt(dir.str());
  const TreeHash tree = HashProjectTree(*work);
  ASSERT_TRUE(tree.ok) << Describe(tree.failure);
  EXPECT_EQ(tree.sha256.size(), 64u);
  // Every file of bProj is one the rule lists, in the rule's order.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "bProj")) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(dir.path()).generic_string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, TreeHashPaths());
  // The same digest from the lines computed here, one file at a time.
  std::vector<std::pair<std::string, std::string>> lines;
  for (const std::string& path : files)
    lines.emplace_back(path, Sha256Hex(testing_support::ReadFile(dir.path() / path)));
  EXPECT_EQ(TreeHashOfLines(lines), tree.sha256);
  const std::string shell = ShellTreeHash(dir.path());
  if (!shell.empty()) {
    EXPECT_EQ(shell, tree.sha256);
  }

  // One byte more in one file is another tree.
  testing_support::WriteFile(dir.path() / "bProj" / "Piccolo" / "rtk.pc",
                             testing_support::ReadFile(dir.path() / "bProj" / "Piccolo" / "rtk.pc") + " ");
  EXPECT_NE(HashProjectTree(*work).sha256, tree.sha256);
}

TEST(ProjectTreeHash, AFileThatCannotBeReadIsNamed) {
  TempDir dir;
  testing_support::MakeTemplates(dir.path());
  ASSERT_TRUE(testing_support::Generate(dir.path(), testing_support::HallParams()).empty());
  fs::remove(dir.path() / "bProj" / "StateMachines" / "events.evt");
  const TreeHash tree = HashProjectTree(*RealFileSystemAt(dir.str()));
  EXPECT_FALSE(tree.ok);
  EXPECT_EQ(tree.failure.operation, "open");
  EXPECT_EQ(tree.failure.path, paths::Native("bProj/StateMachines/events.evt"));
  EXPECT_EQ(tree.failure.Reason(), testing_support::MissingFileReason());
}

}  // namespace
