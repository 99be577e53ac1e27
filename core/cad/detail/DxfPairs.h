// DXF pairs (internal to egressa_cad): the lexer of the DXF reader. A drawing's bytes as a sequence of groups
// (a group code and its value), ASCII or binary, with one group of look-ahead put back.
//
// ASCII: a code line and a value line each (LF or CR LF; a UTF-8 byte order mark and blank lines at the end are
// passed over). Binary: the sentinel, then one-byte codes (R12; 255 introduces a two-byte one) or two-byte codes,
// each value in the type its code range gives (strings end with NUL, chunks carry their length).
//
// Contract: pure, over bytes in memory; no exceptions but std::bad_alloc; every step reads at least one byte, so
// reading ends. A malformed group ends the reading with Error() naming the line (ASCII) or byte offset (binary)
// and what was expected; the first error is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace egressa::cad {

// One group: its code and its value, as text (ASCII files, binary strings) or as a number (binary numbers).
struct DxfPair {
  int code = 0;
  std::string_view text;
  double number = 0;
  bool numeric = false;   // the value came as a binary number
  std::size_t where = 0;  // line of the value (ASCII) or byte offset of the group (binary)
};

class DxfPairReader {
 public:
  explicit DxfPairReader(std::string_view bytes);

  bool Binary() const { return m_binary; }
  const std::string& Error() const { return m_error; }
  bool Failed() const { return !m_error.empty(); }

  // The next group; false at the end of the input or on a malformed group (then Error() says why).
  bool Next(DxfPair& pair);
  // The group comes again from the next Next().
  void PutBack(const DxfPair& pair);

  // "line 8" or "byte 120": where a group is, for messages.
  std::string Where(const DxfPair& pair) const;
  // Ends the reading with `what` at the place of `pair` (unless it has ended with an error already).
  void Fail(const DxfPair& pair, const std::string& what);
  // Ends the reading with `message` as it is (unless it has ended with an error already): for a drawing refused
  // for its size rather than its form.
  void Stop(const std::string& message);
  bool Stopped() const { return m_stopped; }

  // The value as a finite number; a value that is not one fails the reading (and gives 0).
  double Number(const DxfPair& pair);
  // The value as a 32-bit integer; a value out of range fails the reading (and gives 0).
  int Integer(const DxfPair& pair);
  // The text value without the blanks around it.
  std::string_view Text(const DxfPair& pair) const;

 private:
  bool Line(std::string_view& line);
  bool NextText(DxfPair& pair);
  bool Take(std::size_t count, std::string_view& out, std::size_t start, int code);
  bool NextBinary(DxfPair& pair);

  std::string_view m_bytes;
  std::size_t m_at = 0;
  std::size_t m_line = 0;
  bool m_binary = false;
  bool m_wide = false;
  DxfPair m_back;
  bool m_hasBack = false;
  bool m_stopped = false;
  std::string m_error;
};

// Whether `pair` is group `code` with the text `text` (blanks around it aside): 0/SECTION.
bool IsPair(const DxfPair& pair, int code, std::string_view text);

// Text from the file for messages: at most 40 bytes, control characters as "?".
std::string ShownText(std::string_view s);

}  // namespace egressa::cad
