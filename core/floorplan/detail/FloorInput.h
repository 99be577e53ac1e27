// Floor input (internal to the floor reader): the cursor the fixed layout reads with, over one whole buffer or
// over a byte source read in blocks (FloorBlocks.h), with its line count, its failure state and the first number it
// refused.
//
// Contract: no exceptions but std::bad_alloc; no locale; every operation moves forward or fails, so a reading ends.
// Numbers: whole numbers as [sign] digits; coordinates by the rule of NumberToken.h (plain decimals read at once
// by PlainDecimal.h).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "floorplan/FloorSource.h"
#include "floorplan/NumberToken.h"
#include "floorplan/PlainDecimal.h"
#include "floorplan/detail/FloorBlocks.h"

namespace egressa {

namespace floor_input {
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace floor_input

// The floor reader's cursor over its input, with the state rules of classic formatted stream input: once an
// operation fails (no character left where one is needed, or no number where one is expected) every later
// operation fails and changes nothing. A number out of the float's range fails the same way and is kept, with its
// line, as the refusal. The input is either one whole buffer or a byte source read in blocks (FloorBlocks.h), whose
// tape records the bytes passed over for the readings that need them again. The cursor's line is counted as the
// reading operations pass line feeds (TapeToEnd, which only gathers bytes, does not count them).
//
// Inline: the fixed layout calls it several times for every vertex line.
class FloorInput {
 public:
  explicit FloorInput(std::string_view whole)
      : m_begin(whole.data()), m_p(whole.data()), m_e(whole.data() + whole.size()) {}
  FloorInput(FloorByteSource& source, std::size_t blockSize) : m_blocks(std::in_place, source, blockSize) {
    m_p = m_e = m_blocks->Start();
  }

  bool Failed() const { return m_failed; }
  bool ReadFailed() const { return m_blocks && m_blocks->ReadFailed(); }
  // The first number refused as out of range, "line <n>: <reason>"; empty when none was.
  const std::string& Refusal() const { return m_refusal; }
  // What the byte source said when it failed; none when it did not.
  const Failure& ReadFailure() const { return m_blocks ? m_blocks->ReadFailure() : kNone(); }
  bool HasData() { return Ensure(1) > 0; }
  bool Whole() const { return !m_blocks; }

  // Bytes passed over so far.
  std::size_t Consumed() const { return m_blocks ? m_blocks->Consumed(m_p) : static_cast<std::size_t>(m_p - m_begin); }
  // Bytes known to follow the cursor: the rest of the whole input, or what the source's size leaves (0 unknown).
  std::size_t Remaining() const { return m_blocks ? m_blocks->Remaining(m_p) : static_cast<std::size_t>(m_e - m_p); }
  // Where the cursor stands in the input (whole) or on the tape (block input, recording).
  std::size_t Mark() { return m_blocks ? m_blocks->TapePlace(m_p) : Consumed(); }
  // The next `count` bytes (fewer when the input ends sooner), without moving the cursor.
  std::string_view Peek(std::size_t count) { return std::string_view(m_p, std::min(Ensure(count), count)); }
  // The first 256 bytes of the rest of the current line (fewer when it ends sooner), without its line end.
  std::string_view RestOfLine() {
    const std::size_t most = std::min<std::size_t>(Ensure(256), 256);
    const void* lf = std::memchr(m_p, '\n', most);
    return std::string_view(m_p, lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - m_p) : most);
  }

  // Block input: records from the cursor on into the tape, or stops recording (the tape keeps what it has).
  void Record(bool on) {
    if (m_blocks) m_blocks->Record(m_p, on);
  }
  // Block input: the recorded bytes followed by all the rest of the input (read to its end). `whole`: the tape
  // will hold the whole input, so it is sized for it at once when the source knows its size.
  const std::string& TapeToEnd(bool whole) { return m_blocks->TapeToEnd(m_p, m_e, whole); }

  // True when the next line starts with `prefix` (the prefix holds no line feed, so it cannot reach past the line).
  bool LineStartsWith(std::string_view prefix) {
    return Ensure(prefix.size()) >= prefix.size() && std::memcmp(m_p, prefix.data(), prefix.size()) == 0;
  }

  // Passes over everything up to and including the next `delimiter`, or to the end of the input.
  void SkipThrough(char delimiter) {
    if (m_failed) return;
    if (Ensure(1) == 0) {
      m_failed = true;
      return;
    }
    for (;;) {
      const void* hit = std::memchr(m_p, delimiter, static_cast<std::size_t>(m_e - m_p));
      if (hit != nullptr) {
        // Passing a line feed as the delimiter passes the only one on the way.
        if (delimiter == '\n') {
          ++m_line;
          m_p = static_cast<const char*>(hit) + 1;
        } else {
          Advance(static_cast<const char*>(hit) + 1);
        }
        return;
      }
      if (delimiter == '\n') {
        m_p = m_e;
      } else {
        Advance(m_e);
      }
      if (Ensure(1) == 0) return;
    }
  }
  void SkipLine() { SkipThrough('\n'); }

  // Passes over exactly `count` characters, line feeds included.
  void SkipChars(std::size_t count) {
    if (m_failed) return;
    const std::size_t available = Ensure(count);
    if (available < count) {
      Advance(m_e);
      m_failed = true;
      return;
    }
    Advance(m_p + count);
  }

  // Leading whitespace, an optional sign, decimal digits. Out of range counts as a failure.
  void ExtractInt(int& value) {
    std::string_view token;
    if (!ScanNumber(false, token)) return;
    int parsed = 0;
    if (!ParseWhole(token, parsed)) {
      m_failed = true;
      return;
    }
    value = parsed;
  }

  // Leading whitespace, then the characters of a number (an optional sign, digits, a point and an exponent) read
  // by the rule of NumberToken.h. A value too large for a float is a failure and the refusal; one too small for
  // it rounds to a subnormal or zero.
  void ExtractFloat(float& value) {
    if (FastFloat(value)) return;
    std::string_view token;
    if (!ScanNumber(true, token)) return;
    float parsed = 0.0f;
    switch (ReadFloatToken(token, parsed)) {
      case FloatToken::kNumber:
        value = parsed;
        return;
      case FloatToken::kOutOfRange:
        if (m_refusal.empty()) m_refusal = "line " + std::to_string(m_line) + ": " + OutOfRangeReason(token);
        break;
      case FloatToken::kNotANumber:
        break;
    }
    m_failed = true;
  }

 private:
  // A whole token of [sign] digits as an int; out of range is no number.
  static bool ParseWhole(std::string_view token, int& value) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (first != last && *first == '+') ++first;  // from_chars takes '-' only
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
  }

  // The common case in one pass: a plain decimal (see PlainDecimal.h) that ends, without an exponent, inside the
  // bytes in hand. Returns false, having consumed nothing but whitespace, for anything else.
  bool FastFloat(float& value) {
    if (m_failed) return false;
    SkipSpace();
    float parsed = 0.0f;
    const char* end = ReadPlainDecimal(m_p, m_e, parsed);
    if (end == nullptr || end == m_e || *end == 'e' || *end == 'E') return false;
    value = parsed;
    m_p = end;
    return true;
  }

  // Skips whitespace, then takes the characters a classic number extraction would take and makes them
  // contiguous. Fails (and marks the input failed) when no digit was found.
  bool ScanNumber(bool isFloat, std::string_view& token) {
    if (m_failed) return false;
    for (;;) {
      if (Ensure(1) == 0) {
        m_failed = true;
        return false;
      }
      SkipSpace();
      if (m_p != m_e) break;
    }
    // A token that reaches the end of the bytes in hand may go on in the next block: fetch more and scan again.
    NumberScan scan = Scan(m_p, m_e, isFloat);
    while (scan.open && Ensure(static_cast<std::size_t>(m_e - m_p) + 1) > scan.length) {
      scan = Scan(m_p, m_e, isFloat);
    }
    token = std::string_view(m_p, scan.length);
    m_p += scan.length;
    if (scan.digits == 0) {
      m_failed = true;
      return false;
    }
    return true;
  }

  struct NumberScan {
    std::size_t length = 0;  // characters of the token
    std::size_t digits = 0;  // mantissa digits among them
    bool open = false;       // the token ran into the end of the bytes
  };

  // The characters of [sign] digits [. digits] [e [sign] digits] (the last two parts for floats only, the exponent
  // only after a mantissa digit) at the start of [p, e).
  static NumberScan Scan(const char* p, const char* e, bool isFloat) {
    NumberScan scan;
    const char* q = p;
    auto digits = [&]() {
      const char* start = q;
      while (q != e && floor_input::IsDigit(*q)) ++q;
      return static_cast<std::size_t>(q - start);
    };
    if (q != e && (*q == '+' || *q == '-')) ++q;
    scan.digits = digits();
    if (isFloat) {
      if (q != e && *q == '.') {
        ++q;
        scan.digits += digits();
      }
      if (scan.digits > 0 && q != e && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q != e && (*q == '+' || *q == '-')) ++q;
        digits();
      }
    }
    scan.length = static_cast<std::size_t>(q - p);
    scan.open = q == e;
    return scan;
  }

  // Passes the whitespace in hand, counting its line feeds.
  void SkipSpace() {
    for (; m_p != m_e && floor_input::IsSpace(*m_p); ++m_p) {
      if (*m_p == '\n') ++m_line;
    }
  }

  // Moves the cursor forward to `to` (within the bytes in hand), counting the line feeds passed: a few bytes as a
  // rule (an indentation, the rest of a number before its comma).
  void Advance(const char* to) {
    for (; m_p != to; ++m_p) m_line += *m_p == '\n' ? 1 : 0;
  }

  // Makes at least `count` bytes available at m_p unless the input ends first; returns how many are.
  std::size_t Ensure(std::size_t count) {
    const std::size_t available = static_cast<std::size_t>(m_e - m_p);
    return available >= count ? available : EnsureMore(count);
  }
  std::size_t EnsureMore(std::size_t count) {
    while (static_cast<std::size_t>(m_e - m_p) < count && m_blocks && m_blocks->Refill(m_p, m_e)) {
    }
    return static_cast<std::size_t>(m_e - m_p);
  }

  static const Failure& kNone() {
    static const Failure none;
    return none;
  }

  std::optional<FloorBlocks> m_blocks;  // block input; none: one whole buffer from m_begin
  const char* m_begin = nullptr;
  const char* m_p = nullptr;  // the cursor
  const char* m_e = nullptr;  // the end of the bytes in hand
  bool m_failed = false;
  std::size_t m_line = 1;  // the 1-based line of the cursor
  std::string m_refusal;
};

}  // namespace egressa
