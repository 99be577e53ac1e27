// The scenario field "recording_file": read, refused with the reason and the mend, written back
// only when set, and carried into the startup script for "xsi" and "avi" in place of the fixed
// names; without it the script keeps its bytes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "ProjectFixtures.h"
#include "project/ProjectWriter.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;

namespace {

struct NameCase {
  const char* name;
  // Spliced into the document as it stands, so a string case brings its own JSON quotes and
  // escapes, while the bare 7 arrives as a number.
  const char* json;     // the field's value as the file holds it
  const char* refusal;  // a part of the message; empty: taken
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
class RecordingFileReadTest : public testing::TestWithParam<NameCase> {};
// 260 letters between JSON quotes. It lives at namespace scope because the too_long case keeps
// only its c_str() pointer, which has to stay valid while the tests run.
const std::string kTooLong = "\"" + std::string(260, 'a') + "\"";

TEST_P(RecordingFileReadTest, IsTakenOrRefusedWithTheReason) {
  const NameCase& c = GetParam();
  const ScenarioRead read =
      ParseScenario(std::string(R"({"recording": "avi", "recording_file": )") + c.json + "}", "s.json");
  if (*c.refusal == '\0') {
    ASSERT_FALSE(read.failure) << Describe(read.failure);
    EXPECT_TRUE(read.scenario.hasRecordingFile);
    std::string text;
    const Failure unwritten = ScenarioText(read.scenario, &text);
    ASSERT_FALSE(unwritten) << Describe(unwritten);
    // Parses the written text, not the original JSON, so a backslash the writer left unescaped
    // would show as a failure or a changed name.
    const ScenarioRead again = ParseScenario(text);
    ASSERT_FALSE(again.failure) << Describe(again.failure);
    EXPECT_EQ(again.scenario.recordingFile, read.scenario.recordingFile);
  } else {
    const std::string error = Describe(read.failure);
    EXPECT_TRUE(read.failure);
    // The s.json handed to ParseScenario must come back in the message, next to the field. The
    // case's own part is looked for separately, so a case need not repeat this prefix.
    EXPECT_NE(error.find("s.json: field \"recording_file\": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
  }
}

// Byte positions count from 0 in the decoded name, not in the JSON: "a\"b.avi" decodes to a"b.avi,
// with the quote at byte 1. The colon at byte 1 of C:\runs\0001.avi is taken, while the one at
// byte 4 of runs:a.avi is refused.
INSTANTIATE_TEST_SUITE_P(Names, RecordingFileReadTest,
                         testing::Values(NameCase{"drive_path", R"("C:\\runs\\0001.avi")", ""},
                                         NameCase{"share", R"("\\\\server\\runs\\a.xsi")", ""},
                                         NameCase{"relative", R"("recordings\\office-{index}.xsi")", ""},
                                         NameCase{"forward_slashes", R"("recordings/a.avi")", ""},
                                         NameCase{"not_a_string", "7", "expected a file name string, got 7"},
                                         NameCase{"empty", R"("")", "the name is empty"},
                                         NameCase{"beyond_ascii", R"("J\u00fcrgen.avi")", "beyond ASCII at byte 1"},
                                         NameCase{"quote", R"("a\"b.avi")", "holds '\"' at byte 1"},
                                         NameCase{"control", R"("a\tb.avi")", "control character (code 9) at byte 1"},
                                         NameCase{"colon_inside", R"("runs:a.avi")", "holds ':' at byte 4"},
                                         NameCase{"a_folder", R"("C:\\runs\\")", "ends with a separator"},
                                         NameCase{"trailing_point", R"("a.avi.")", "ends with a blank or a point"},
                                         NameCase{"too_long", kTooLong.c_str(), "260 characters"}),
                         testing_support::CaseName());

TEST(RecordingFileWrite, AbsentLeavesTheFileAsItWas) {
  Scenario s;
  std::string text;
  ASSERT_FALSE(ScenarioText(s, &text));
  EXPECT_EQ(text.find("recording_file"), std::string::npos);
  s.hasRecordingFile = true;
  s.recordingFile = "C:\\runs\\a.avi";
  ASSERT_FALSE(ScenarioText(s, &text));
  // Pins the field between recording and scatter, with the two-space indent and CR LF ends. Each
  // backslash of the name is doubled in the file, hence four in this literal.
  EXPECT_NE(text.find("  \"recording\": \"none\",\r\n  \"recording_file\": \"C:\\\\runs\\\\a.avi\",\r\n  \"scatter\""),
            std::string::npos)
      << text;
}

// The startup script's recording lines for a recording and a recording file.
struct ScriptCase {
  const char* name;
  Recording recording;
  const char* file;  // empty: none set
  const char *movie, *motion;
};
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }
class RecordingFileScriptTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(RecordingFileScriptTest, ReplacesTheFixedNameOfItsRecordingOnly) {
  const ScriptCase& c = GetParam();
  testing_support::TempDir dir;
  testing_support::MakeTemplates(dir.path());
  ScenarioParams params = testing_support::HallParams();
  params.scenario.recording = c.recording;
  // The flag follows the name, so none_set runs with the field absent rather than set to an empty
  // name.
  params.scenario.hasRecordingFile = *c.file != '\0';
  params.scenario.recordingFile = c.file;
  ASSERT_TRUE(testing_support::Generate(dir.path(), params).empty());
  const std::string script = testing_support::ReadFile(dir.path() / "bProj" / "Piccolo" / "startup.pc");
  // The tabs, the blank after the semicolon and the CR LF are part of the match, so only the name
  // may differ. Backslashes stand single in the script, unlike in the scenario file.
  EXPECT_NE(script.find(std::string("\t\tOpenMovie(\"") + c.movie + "\", 24); \r\n"), std::string::npos) << script;
  EXPECT_NE(script.find(std::string("\t\t\tSubmitActor(\"") + c.motion + "\", actor); \r\n"), std::string::npos)
      << script;
}

// Both lines are expected in each case, whatever the recording: kAVI changes only the OpenMovie
// name, kXSI only the SubmitActor name, and kNone keeps both fixed names though a file is set.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RecordingFileScriptTest,
    testing::Values(ScriptCase{"none_set", Recording::kAVI, "", "test.avi", "h:\\mocap.xsi"},
                    ScriptCase{"movie", Recording::kAVI, "C:\\runs\\0001.avi", "C:\\runs\\0001.avi", "h:\\mocap.xsi"},
                    ScriptCase{"motion", Recording::kXSI, "runs\\0001.xsi", "test.avi", "runs\\0001.xsi"},
                    ScriptCase{"no_recording", Recording::kNone, "runs\\0001.xsi", "test.avi", "h:\\mocap.xsi"}),
    testing_support::CaseName());

}  // namespace
