// Turns text into stream-output statements that write the text back out, as a streaming state
// machine over blocks of any size.
//
// Contract: Start, then Feed for every block in order, then Finish, each appending to `out`,
// give exactly the same bytes however the input is split into blocks. The output opens with
// TAB `out << "`; a CR closes its piece with `\n"` and CR, the byte after the CR is passed on
// unchanged (a second CR stands in when the input ends first), and TAB TAB `<< "` opens the
// next piece; `"` and `\` are escaped; every other byte is copied. Nothing closes the last
// piece. Memory use is constant: the state is one flag.
#ifndef STRANDER_STATEMENT_CONVERTER_H
#define STRANDER_STATEMENT_CONVERTER_H

#include <cstddef>
#include <string>
#include <string_view>

namespace strander {

inline constexpr std::string_view kOpeningText = "\tout << \"";
inline constexpr std::string_view kNextPieceText = "\t\t<< \"";

class StatementConverter {
 public:
  // Most bytes Feed or Finish writes for `size` bytes of input.
  static constexpr std::size_t MaxOutput(std::size_t size) { return 6 * size + 8; }

  // Appends the opening text.
  void Start(std::string& out);
  // Appends the conversion of the next block of input.
  void Feed(std::string_view block, std::string& out);
  // Appends what a CR at the very end of the input still needs.
  void Finish(std::string& out);

  // The same, writing to `out` and returning the end of what was written. `out` has room for
  // kOpeningText.size() bytes (Start) or MaxOutput(block.size()) bytes (Feed, Finish).
  char* Start(char* out);
  char* Feed(std::string_view block, char* out);
  char* Finish(char* out);

 private:
  bool m_afterCr = false;  // the last byte fed was a CR whose follower is still to come
};

// The whole conversion of one piece of text held in memory.
std::string ConvertText(std::string_view input);

}  // namespace strander

#endif  // STRANDER_STATEMENT_CONVERTER_H
