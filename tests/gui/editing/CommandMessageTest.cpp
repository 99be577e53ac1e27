// What the dialog tells the user after a command, by the failures' codes: the advice follows the
// code, whatever words the system has for it. The codes here are the system's own (Windows' under
// wine, where the words are Windows' too: "Access is denied."), carried from the file-system seam
// through the command to the message.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/Win32Text.h"
#endif

#include "DiskSupport.h"
#include "Fixtures.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "editing/ScenarioDocument.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

// The system's own codes for a refused write, a full disk and a damaged medium.
std::error_code SystemCode(const char* what) {
  const std::string w = what;
#ifdef _WIN32
  if (w == "denied") return win32::Win32Error(ERROR_ACCESS_DENIED);
  if (w == "full") return win32::Win32Error(ERROR_DISK_FULL);
  return win32::Win32Error(ERROR_CRC);
#else
  if (w == "denied") return std::error_code(EACCES, std::system_category());
  if (w == "full") return std::error_code(ENOSPC, std::system_category());
  return std::error_code(EIO, std::system_category());
#endif
}

// The real file system, except that every directory and file it would create below bProj fails
// with `code`.
class FailingBelowProject : public ForwardingFileSystem {
 public:
  FailingBelowProject(std::unique_ptr<FileSystem> inner, std::error_code code)
      : ForwardingFileSystem(std::move(inner)), m_code(code) {}
  std::error_code CreateDirectory(const std::string& path) override {
    return Below(path) ? m_code : ForwardingFileSystem::CreateDirectory(path);
  }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<WritableFile>* file) override {
    return Below(path) ? m_code : ForwardingFileSystem::OpenForWriting(path, permissions, file);
  }

 private:
  static bool Below(const std::string& path) { return path.find(kProjectFolder) != std::string::npos; }
  std::error_code m_code;
};

struct AdviceCase {
  const char* name;
  std::error_code code;
  const char* advice;
};
void PrintTo(const AdviceCase& c, std::ostream* os) { *os << c.name; }

class AdviceByCode : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceByCode, FollowsTheCodeOfTheFailedSteps) {
  testing_support::TempDir temp{"egressa-advice"};
  testing_support::MakeWorkDir(temp.path());
  const WorkPlace place{temp.str(), (temp.path() / "unchanged").string(), false, ""};
  RecordingLauncher launcher;
  const std::error_code code = GetParam().code;
  ScenarioDocument document(place,
                            WrappingOpener([code](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
                              return std::make_unique<FailingBelowProject>(std::move(real), code);
                            }),
                            launcher);
  const CommandOutcome outcome = document.Run(Recording::kNone);
  ASSERT_EQ(outcome.status, CommandStatus::kWriteFailed);
  for (const Failure& failure : outcome.failures) EXPECT_EQ(failure.code, code) << Describe(failure);
  const UserMessage message = document.Explain(outcome);
  // The system's own words for the cause, then the advice for its code.
  EXPECT_NE(message.text.find("failed with \"" + code.message() + "\"."), std::string::npos) << message.text;
  EXPECT_NE(message.text.find(GetParam().advice), std::string::npos) << message.text;
  EXPECT_TRUE(launcher.starts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, AdviceByCode,
    ::testing::Values(AdviceCase{"permission", SystemCode("denied"), "Check that you may write to"},
                      AdviceCase{"disk_full", SystemCode("full"),
                                 "Free some space on the disk, then press the command"},
                      AdviceCase{"link", make_error_code(FileError::kLinkRefused), "A symbolic link stands where"},
                      AdviceCase{"other", SystemCode("damaged"), "Mend the cause, then press the command again."}),
    testing_support::CaseName());

}  // namespace
