// The work place a program starts with: the start folder when it has templates of its own or can
// be written, else a folder in the user's documents, made when missing.
#include "scenario/WorkPlace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../support/DiskSupport.h"
#include "../support/ForwardingFileSystem.h"
#include "platform/Paths.h"

namespace egressa {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A file system in which nothing can be made: what a folder the user may not write gives.
class ReadOnlyFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::error_code CreateDirectory(const std::string&) override { return Denied(); }
  std::error_code OpenForWriting(const std::string&, std::uint32_t, std::unique_ptr<WritableFile>* file) override {
    file->reset();
    return Denied();
  }

 private:
  static std::error_code Denied() { return std::make_error_code(std::errc::permission_denied); }
};

// Opens the real file system, read-only in the folders named.
FileSystemOpener ReadOnlyIn(std::set<std::string> folders) {
  return WrappingOpener([folders](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
    if (folders.count(real->Root()) == 0) return real;
    return std::make_unique<ReadOnlyFileSystem>(std::move(real));
  });
}

struct StartCase {
  const char* name;
  bool ownTemplates;  // the start folder holds unchanged/
  bool startWritable;
  bool documentsExist;
  bool documentsWritable;      // where the documents folder (or, when missing, its parent) can be written
  const char* expected;        // "start" or "documents"
  const char* note;            // a piece of the note; "" for none
  bool programFolder = false;  // the start folder is the program's own (a Windows menu entry starts it there)
};

class StartWorkPlaceTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartWorkPlaceTest, TakesTheStartFolderWhenItCanAndSaysWhyWhenNot) {
  const StartCase& c = GetParam();
  TempDir temp;
  const std::string home = paths::Absolute("home", temp.str());
  const std::string start = paths::Absolute("start", temp.str());
  const std::string documents = paths::Absolute("Documents", home);
  fs::create_directories(start);
  fs::create_directories(home);
  if (c.ownTemplates) fs::create_directories(paths::Absolute("unchanged", start));
  if (c.documentsExist) fs::create_directories(documents);
  std::set<std::string> readOnly;
  if (!c.startWritable) readOnly.insert(start);
  if (!c.documentsWritable) readOnly.insert(c.documentsExist ? documents : home);

  const WorkPlace place = StartWorkPlace(start, documents, c.programFolder ? start : paths::Absolute("bin", temp.str()),
                                         ReadOnlyIn(readOnly));

  const std::string expected = std::string(c.expected) == "start" ? start : paths::Absolute("Egressa", documents);
  EXPECT_EQ(place.folder, expected) << c.name;
  EXPECT_EQ(fs::is_directory(paths::Absolute("Egressa", documents)), std::string(c.expected) == "documents") << c.name;
  if (*c.note == '\0') {
    EXPECT_EQ(place.note, "") << c.name;
  } else {
    EXPECT_NE(place.note.find(c.note), std::string::npos) << c.name << ": " << place.note;
    EXPECT_NE(place.note.find(start), std::string::npos) << c.name << ": " << place.note;
  }
  // Finding out whether the start folder can be written leaves nothing there.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(start)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, c.ownTemplates ? std::set<std::string>{"unchanged"} : std::set<std::string>{}) << c.name;
}

const StartCase kStartCases[] = {
    {"a folder set up by hand, even read-only", true, false, true, true, "start", ""},
    {"a writable folder with the installed templates", false, true, true, true, "start", ""},
    {"a read-only folder: the documents' Egressa", false, false, true, true, "documents", "cannot be written"},
    {"a read-only folder and no documents folder yet", false, false, false, true, "documents", "cannot be written"},
    {"a read-only folder and documents that cannot be written", false, false, true, false, "start",
     "could not be made"},
    {"the program's own folder, writable, with its templates", true, true, true, true, "documents", "program folder",
     true},
};
INSTANTIATE_TEST_SUITE_P(Cases, StartWorkPlaceTest, ::testing::ValuesIn(kStartCases));

}  // namespace
}  // namespace egressa
