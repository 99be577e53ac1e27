// The conversion, byte for byte, on small inputs held in memory.
#include <gtest/gtest.h>

#include <string>

#include "converter/StatementConverter.h"

namespace strander {
namespace {

using namespace std::string_literals;

// Checks the conversion against one shared table of exact input and output bytes. One test
// converts each input whole; the other drives the converter by hand, Start, then Feed per block,
// then Finish, gathering the output in one string.
struct Case {
  const char* what;
  std::string input;
  std::string output;
};

// The byte after a CR is copied unescaped: in "\r\"x" the quote lands bare before the tabs, and in
// "\r\rz" the second CR ends no further line.
const Case kCases[] = {
    {"two CR LF lines, one with quotes", "one\r\nsay \"hi\"\r\n",
     "\tout << \"one\\n\"\r\n\t\t<< \"say \\\"hi\\\"\\n\"\r\n\t\t<< \""},
    {"empty input", "", "\tout << \""},
    {"no line break at the end", "abc", "\tout << \"abc"},
    {"lone CR at the end", "a\r", "\tout << \"a\\n\"\r\r\t\t<< \""},
    {"CR followed by a quote", "\r\"x", "\tout << \"\\n\"\r\"\t\t<< \"x"},
    {"CR followed by a backslash", "\r\\x", "\tout << \"\\n\"\r\\\t\t<< \"x"},
    {"CR followed by CR", "\r\rz", "\tout << \"\\n\"\r\r\t\t<< \"z"},
    {"LF line ends pass unchanged", "a\nb\n", "\tout << \"a\nb\n"},
    {"backslashes", "C:\\dir\\", "\tout << \"C:\\\\dir\\\\"},
    {"TAB, NUL, control and high bytes copied", "\t\0\x01\x7f\x80\xff"s, "\tout << \"\t\0\x01\x7f\x80\xff"s},
};

TEST(StatementConverter, ConvertsEachCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConvertText(c.input), c.output);
  }
}

// Every split of the input into two blocks, and one byte per block, give the same bytes.
TEST(StatementConverter, OutputDoesNotDependOnBlockBoundaries) {
  for (const Case& c : kCases) {
    // The cut at the full size is included, so either block may be empty; a cut between CR and LF
    // makes the converter carry the CR into the next Feed.
    for (size_t cut = 0; cut <= c.input.size(); ++cut) {
      SCOPED_TRACE(std::string(c.what) + ", cut at " + std::to_string(cut));
      std::string out;
      StatementConverter converter;
      converter.Start(out);
      converter.Feed(std::string_view(c.input).substr(0, cut), out);
      converter.Feed(std::string_view(c.input).substr(cut), out);
      converter.Finish(out);
      EXPECT_EQ(out, c.output);
    }
    SCOPED_TRACE(std::string(c.what) + ", one byte per block");
    std::string out;
    StatementConverter converter;
    converter.Start(out);
    // The view covers the loop's own copy of the byte, valid only during this pass.
    for (char byte : c.input) converter.Feed(std::string_view(&byte, 1), out);
    converter.Finish(out);
    EXPECT_EQ(out, c.output);
  }
}

}  // namespace
}  // namespace strander
