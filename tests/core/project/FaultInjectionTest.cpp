// Every single file-system operation of a project run made to fail in turn: the failure is
// recorded with its operation and path, and every other file of the tree is as in a clean run.
#include <gtest/gtest.h>

#include <map>

#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "ProjectFixtures.h"
#include "TreeSupport.h"
#include "platform/Paths.h"
#include "project/ProjectWriter.h"

using namespace egressa;

namespace {

using namespace testing_support;

const std::map<std::string, std::string> kRecordedAs = {{"lock", "lock"},         {"mkdir", "create directory"},
                                                        {"open-write", "create"}, {"open-read", "open"},
                                                        {"append", "write"},      {"close", "close"},
                                                        {"read", "read"}};

struct Outcome {
  std::string workDir;
  std::vector<Failure> failures;
  std::vector<FaultyFileSystem::Operation> log;
  std::map<std::string, std::string> tree;  // below bProj
};

Outcome RunWithFault(int failAt) {
  TempDir dir;
  MakeTemplates(dir.path());
  ScenarioParams params = HallParams();
  params.scenario.pairs = 12;
  FaultyFileSystem faulty(dir.str(), failAt);
  Outcome outcome;
  outcome.workDir = dir.str();
  outcome.failures = Generate(faulty, params);
  outcome.log = faulty.Log();
  outcome.tree = FileSnapshot(dir.path() / "bProj");
  // Paths with '/' throughout, whatever separator the platform's writer uses.
  for (Failure& f : outcome.failures) f.path = fs::path(f.path).generic_string();
  for (FaultyFileSystem::Operation& op : outcome.log) op.path = fs::path(op.path).generic_string();
  return outcome;
}

std::string BelowProject(const std::string& path) { return path.rfind("bProj/", 0) == 0 ? path.substr(6) : path; }

TEST(FaultInjection, EachFailedOperationIsRecordedAndSpoilsNothingElse) {
  const Outcome clean = RunWithFault(0);
  ASSERT_TRUE(clean.failures.empty()) << Listed(clean.failures);
  ASSERT_GT(clean.log.size(), 100u);
  std::map<std::string, int> kindsSeen;

  for (std::size_t n = 1; n <= clean.log.size(); ++n) {
    const FaultyFileSystem::Operation& op = clean.log[n - 1];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + op.kind + " " + op.path);
    ++kindsSeen[op.kind];
    const Outcome faulty = RunWithFault(static_cast<int>(n));
    ASSERT_FALSE(faulty.failures.empty());
    const Failure& first = faulty.failures.front();
    EXPECT_EQ(first.operation, kRecordedAs.at(op.kind));
    EXPECT_EQ(first.code, std::errc::io_error);
    EXPECT_EQ(first.Reason(), std::error_code(EIO, std::generic_category()).message());

    if (op.kind == "lock") {
      // The lock file is named in full: the message says which work folder is taken.
      EXPECT_EQ(first.path, fs::path(paths::ResolveAgainst(faulty.workDir, kRunLockName)).generic_string());
      EXPECT_EQ(faulty.failures.size(), 1u);
      EXPECT_TRUE(faulty.tree.empty());
      continue;
    }
    EXPECT_EQ(first.path, op.path);
    if (op.kind == "mkdir") {
      // What belongs inside the directory fails with it; everything else is complete.
      const std::string inside = BelowProject(op.path) + "/";
      for (const Failure& f : faulty.failures) {
        EXPECT_TRUE(f.path == op.path || f.path.rfind(op.path + "/", 0) == 0) << Describe(f);
      }
      auto expected = clean.tree;
      for (auto it = expected.begin(); it != expected.end();) {
        it = (op.path == "bProj" || it->first.rfind(inside, 0) == 0) ? expected.erase(it) : std::next(it);
      }
      auto actual = faulty.tree;
      for (auto it = actual.begin(); it != actual.end();) {
        it = it->first.rfind(inside, 0) == 0 ? actual.erase(it) : std::next(it);
      }
      EXPECT_EQ(actual, expected);
      continue;
    }

    EXPECT_EQ(faulty.failures.size(), 1u) << Listed(faulty.failures);
    // The one file the failed operation was producing: a failed source open or read belongs
    // to the copy's destination, every other operation to its own file.
    std::string affected = op.path;
    if (op.kind == "open-read") {
      affected = clean.log[n].path;
    } else if (op.kind == "read") {
      for (std::size_t k = n - 1; k-- > 0;) {
        if (clean.log[k].kind == "open-write") {
          affected = clean.log[k].path;
          break;
        }
      }
    }
    auto expected = clean.tree;
    auto actual = faulty.tree;
    expected.erase(BelowProject(affected));
    const bool present = actual.erase(BelowProject(affected)) == 1;
    EXPECT_EQ(actual, expected);
    if (op.kind == "open-read" || op.kind == "open-write") {
      EXPECT_FALSE(present) << "a failed open created " << affected;
    }
  }
  for (const char* kind : {"lock", "mkdir", "open-write", "open-read", "append", "close", "read"}) {
    EXPECT_GT(kindsSeen[kind], 0) << kind;
  }
}

// A disk that fills up in the middle of the run: every write from then on fails, and each
// affected file is named once.
TEST(FaultInjection, EveryWriteFailingNamesEachFileOnce) {
  TempDir dir;
  MakeTemplates(dir.path());
  struct NoSpace : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::error_code OpenForWriting(const std::string&, std::uint32_t, std::unique_ptr<WritableFile>* f) override {
      struct Full : WritableFile {
        std::error_code Append(const char*, std::size_t) override {
          return std::make_error_code(std::errc::no_space_on_device);
        }
        std::error_code Close() override { return {}; }
      };
      *f = std::make_unique<Full>();
      return {};
    }
  } noSpace(RealFileSystemAt(dir.str()));
  std::map<std::string, int> perFile;
  for (const Failure& f : Generate(noSpace, HallParams())) {
    EXPECT_EQ(f.operation, "write");
    EXPECT_EQ(f.code, std::errc::no_space_on_device);
    ++perFile[f.path];
  }
  EXPECT_EQ(perFile.size(), 7u + 17u + 1u);  // seven generated text files, seventeen copies and the floor
  for (const auto& [path, count] : perFile) EXPECT_EQ(count, 1) << path;
}

}  // namespace
