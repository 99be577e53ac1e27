/*
 * Cuts a drawing's bytes into groups and turns their values into numbers or trimmed text on
 * request. The constructor settles from the first bytes whether the input is binary and how wide
 * its codes are, and Next() then passes each call to the lexer for that form. Both lexers move one
 * shared position, m_at, forward and give out text as views into the input, so the bytes must
 * outlive the reader and its pairs. Lexing faults and failed conversions land in the same m_error,
 * which stops further lexing.
 */
#include "cad/detail/DxfPairs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace egressa::cad {

namespace {

// The length is given because the sentinel ends in a NUL of its own, which a plain C string would
// lose: 18 letters and blanks, CR, LF, 0x1A and NUL make 22.
constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

enum class BinaryType { kString, kDouble, kInt16, kInt32, kInt64, kByte, kChunk };

// The type decides how many bytes a binary value takes, so a code put in the wrong range would
// shift every group after it. Codes in no range listed are read as NUL-ended strings.
BinaryType TypeOf(int code) {
  auto in = [code](int low, int high) { return code >= low && code <= high; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return BinaryType::kDouble;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return BinaryType::kInt16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return BinaryType::kInt32;
  if (in(160, 169)) return BinaryType::kInt64;
  if (in(290, 299)) return BinaryType::kByte;
  if (in(310, 319) || code == 1004) return BinaryType::kChunk;
  return BinaryType::kString;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ShownText(std::string_view s) {
  std::string out;
  // The cast keeps bytes of 128 and up, as in UTF-8 text, from counting as control characters
  // where char is signed.
  for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  if (s.size() > 40) out += "...";
  return out;
}

bool IsPair(const DxfPair& pair, int code, std::string_view text) {
  return pair.code == code && Trim(pair.text) == text;
}

DxfPairReader::DxfPairReader(std::string_view bytes) : m_bytes(bytes) {
  if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
    m_binary = true;
    m_at = kBinarySentinel.size();
    // The first group is 0/SECTION: a second zero byte before the text means two-byte codes.
    m_wide = m_at + 1 < bytes.size() && bytes[m_at] == 0 && bytes[m_at + 1] == 0;
  } else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
             static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    m_at = 3;  // a UTF-8 byte order mark
  }
}

void DxfPairReader::PutBack(const DxfPair& pair) {
  m_back = pair;
  m_hasBack = true;
}

// A group put back is served before the error is looked at, so it still comes out after a failure.
// There is one slot: a second PutBack() before Next() replaces the first group.
bool DxfPairReader::Next(DxfPair& pair) {
  if (m_hasBack) {
    pair = m_back;
    m_hasBack = false;
    return true;
  }
  if (!m_error.empty()) return false;
  return m_binary ? NextBinary(pair) : NextText(pair);
}

std::string DxfPairReader::Where(const DxfPair& pair) const {
  return (m_binary ? "byte " : "line ") + std::to_string(pair.where);
}

void DxfPairReader::Fail(const DxfPair& pair, const std::string& what) {
  if (m_error.empty()) m_error = Where(pair) + ": " + what;
}

void DxfPairReader::Stop(const std::string& message) {
  if (!m_error.empty()) return;
  m_error = message;
  m_stopped = true;
}

double DxfPairReader::Number(const DxfPair& pair) {
  // Binary numbers need no check here: NextBinary() has already refused those that are not finite.
  if (pair.numeric) return pair.number;
  const std::string_view t = Trim(pair.text);
  double value = 0;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // std::from_chars takes no leading plus sign, so "+2.5" is read from the 2 on.
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  // The whole text must be used up, so "12abc" fails. The finite test is needed because
  // std::from_chars also reads "inf" and "nan".
  if (t.empty() || result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
    Fail(pair, "group " + std::to_string(pair.code) + ": \"" + ShownText(t) + "\" is not a number");
    return 0;
  }
  return value;
}

// Goes through Number(), so a fraction is accepted and cut toward zero: "3.7" gives 3.
int DxfPairReader::Integer(const DxfPair& pair) {
  const double value = Number(pair);
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
    Fail(pair, "group " + std::to_string(pair.code) + ": the integer is out of range");
    return 0;
  }
  return static_cast<int>(value);
}

std::string_view DxfPairReader::Text(const DxfPair& pair) const { return Trim(pair.text); }

bool DxfPairReader::Line(std::string_view& line) {
  if (m_at >= m_bytes.size()) return false;
  const std::size_t lf = m_bytes.find('\n', m_at);
  const std::size_t end = lf == std::string_view::npos ? m_bytes.size() : lf;
  line = m_bytes.substr(m_at, end - m_at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A last line without LF still counts as a line; the position then rests at the end and the next
  // call returns false.
  m_at = lf == std::string_view::npos ? m_bytes.size() : lf + 1;
  ++m_line;
  return true;
}

bool DxfPairReader::NextText(DxfPair& pair) {
  std::string_view codeLine;
  if (!Line(codeLine)) return false;
  const std::string_view t = Trim(codeLine);
  // Blank lines at the end of the file are passed over.
  if (t.empty() && m_bytes.find_first_not_of(" \t\r\n", m_at) == std::string_view::npos) return false;
  int code = 0;
  const auto result = std::from_chars(t.data(), t.data() + t.size(), code);
  // A blank line with more text after it ends up here as an error, since skipping it would swap
  // codes and values from there on.
  if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || code < 0 || code > 1071) {
    m_error = "line " + std::to_string(m_line) + ": a group code is expected, found \"" + ShownText(t) + "\"";
    return false;
  }
  std::string_view value;
  if (!Line(value)) {
    m_error = "line " + std::to_string(m_line) + ": the file ends after group code " + std::to_string(code);
    return false;
  }
  pair = DxfPair{};
  pair.code = code;
  pair.text = value;
  pair.where = m_line;
  return true;
}

bool DxfPairReader::Take(std::size_t count, std::string_view& out, std::size_t start, int code) {
  // Compares with what is left rather than adding to m_at, which never passes the end, so the
  // subtraction cannot wrap. On failure the position stays put.
  if (m_bytes.size() - m_at < count) {
    m_error = "byte " + std::to_string(start) + ": the file ends inside the value of group " + std::to_string(code);
    return false;
  }
  out = m_bytes.substr(m_at, count);
  m_at += count;
  return true;
}

bool DxfPairReader::NextBinary(DxfPair& pair) {
  if (m_at >= m_bytes.size()) return false;
  const std::size_t start = m_at;
  std::string_view raw;
  int code = 0;
  if (m_wide) {
    if (!Take(2, raw, start, -1)) return false;
    code = static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8);
  } else {
    if (!Take(1, raw, start, -1)) return false;
    code = static_cast<unsigned char>(raw[0]);
    if (code == 255) {
      if (!Take(2, raw, start, -1)) return false;
      // Low byte first: after the 255, the bytes E8 03 give 0x03E8, code 1000.
      code = static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8);
    }
  }
  pair = DxfPair{};
  pair.code = code;
  pair.where = start;
  auto little = [](std::string_view b) {
    std::uint64_t v = 0;
    // Runs from the last byte to the first, so the result does not depend on the machine's byte
    // order: 2C 01 gives 1, then 1 * 256 + 44 = 300.
    for (std::size_t i = b.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
  };
  switch (TypeOf(code)) {
    case BinaryType::kString: {
      const std::size_t nul = m_bytes.find('\0', m_at);
      if (nul == std::string_view::npos) {
        m_error = "byte " + std::to_string(start) + ": the text of group " + std::to_string(code) + " does not end";
        return false;
      }
      // Strings and chunks return from their cases, leaving `numeric` false; the number cases
      // break out to the line that sets it.
      pair.text = m_bytes.substr(m_at, nul - m_at);
      m_at = nul + 1;
      return true;
    }
    case BinaryType::kChunk: {
      if (!Take(1, raw, start, code)) return false;
      return Take(static_cast<unsigned char>(raw[0]), pair.text, start, code);
    }
    case BinaryType::kDouble: {
      if (!Take(8, raw, start, code)) return false;
      const std::uint64_t bits = little(raw);
      double value = 0;
      // The bits are copied, not converted: the integer holds the pattern of an IEEE double.
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) {
        m_error = "byte " + std::to_string(start) + ": group " + std::to_string(code) + " is not a finite number";
        return false;
      }
      pair.number = value;
      break;
    }
    case BinaryType::kInt16:
      if (!Take(2, raw, start, code)) return false;
      // The narrowing cast brings back the sign: FF FF is 65535 as read and -1 as a 16-bit
      // integer.
      pair.number = static_cast<std::int16_t>(little(raw));
      break;
    case BinaryType::kInt32:
      if (!Take(4, raw, start, code)) return false;
      pair.number = static_cast<std::int32_t>(little(raw));
      break;
    case BinaryType::kInt64:
      if (!Take(8, raw, start, code)) return false;
      // A double holds integers exactly up to 2^53; larger values are rounded.
      pair.number = static_cast<double>(static_cast<std::int64_t>(little(raw)));
      break;
    case BinaryType::kByte:
      if (!Take(1, raw, start, code)) return false;
      pair.number = static_cast<unsigned char>(raw[0]);
      break;
  }
  pair.numeric = true;
  return true;
}

}  // namespace egressa::cad
