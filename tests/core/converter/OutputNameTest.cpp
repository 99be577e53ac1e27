// The output-name rule, including the names whose derived name would be the input itself.
#include <gtest/gtest.h>

#include <string>

#include "converter/OutputName.h"

namespace strander {
namespace {

struct NameCase {
  std::string input;
  std::string output;
};

TEST(OutputName, FollowsTheRule) {
  const std::string longStem(252, 'n');
  const NameCase cases[] = {
      {"startup.pc", "startup.txt"},  // two after the dot
      {"x.pc", "x.txt"},
      {"a.tx", "a.txt"},
      {"page.html", "page.txtm"},  // four or more after the dot
      {"a.bcdef", "a.txtdf"},
      {".\\x.pc", ".txt.c"},  // only the first dot counts
      {"a.b.cd", "a.txtc"},
      {"dir.d/file.pc", "dir.txtfle.pc"},
      {"notes", "notes.txt"},  // no dot
      {"a.", "a..txt"},        // nothing after the dot
      {"a.c", "a.c.txt"},      // one after the dot
      {"a.cpp", "a.cpp.txt"},  // three after the dot
      {"a.txt", "a.txt.txt"},
      {"a.txtt", "a.txtt.txt"},  // the rule would give the input back
      {"a.txttail", "a.txttail.txt"},
      {"a.txtx", "a.txtt"},
      {longStem + ".pc", longStem + ".txt"},       // dot is the 253rd character
      {longStem + "n.pc", longStem + "n.pc.txt"},  // dot is the 254th: not looked for
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string output = OutputName(c.input);
    EXPECT_EQ(output, c.output);
    EXPECT_NE(output, c.input);
  }
}

}  // namespace
}  // namespace strander
