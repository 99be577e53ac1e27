// Structure tokens: how the structural floor reading cuts a dotXSI file into tokens, and the counts among them.
// Internal to the floor reader (FloorStructure.h).
//
// Tokens are separated by blanks, TABs, line ends, commas or semicolons; `{` and `}` stand alone as tokens wherever
// they are; a double quote starts a string that runs to the next double quote (or to the end of the input). Every
// other run of characters is a word: a template or instance name, a count, a number.
//
// Contract: pure, no allocation, no locale; a token is a view into the bytes lexed, valid as long as they are.
// Inline, for the lexer runs once for every word of a file.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace egressa::structure {

enum class TokenKind { kEnd, kOpen, kClose, kString, kWord };
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;  // a string without its quotes
};

enum : unsigned char { kWordChar = 0, kSeparator = 1, kSpecial = 2 };

inline const std::array<unsigned char, 256>& CharClasses() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f', ',', ';'}) t[c] = kSeparator;
    for (unsigned char c : {'{', '}', '"'}) t[c] = kSpecial;
    return t;
  }();
  return table;
}

class Lexer {
 public:
  Lexer(const char* p, const char* e) : m_p(p), m_e(e), m_classes(CharClasses()) {}
  std::size_t Remaining() const { return static_cast<std::size_t>(m_e - m_p); }

  Token Next() {
    while (m_p != m_e && m_classes[static_cast<unsigned char>(*m_p)] == kSeparator) ++m_p;
    if (m_p == m_e) return {};
    const char* start = m_p;
    switch (*m_p) {
      case '{':
        ++m_p;
        return {TokenKind::kOpen, std::string_view(start, 1)};
      case '}':
        ++m_p;
        return {TokenKind::kClose, std::string_view(start, 1)};
      case '"': {
        ++start;
        const void* quote = std::memchr(start, '"', static_cast<std::size_t>(m_e - start));
        const char* end = quote != nullptr ? static_cast<const char*>(quote) : m_e;
        m_p = quote != nullptr ? end + 1 : m_e;
        return {TokenKind::kString, std::string_view(start, static_cast<std::size_t>(end - start))};
      }
      default:
        while (m_p != m_e && m_classes[static_cast<unsigned char>(*m_p)] == kWordChar) ++m_p;
        return {TokenKind::kWord, std::string_view(start, static_cast<std::size_t>(m_p - start))};
    }
  }

 private:
  const char* m_p;
  const char* m_e;
  const std::array<unsigned char, 256>& m_classes;
};

// A count or an index: decimal digits only, within 0 .. 2^31 - 1.
inline bool ParseCount(std::string_view token, std::uint32_t& value) {
  std::uint32_t parsed = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
  if (result.ec != std::errc() || result.ptr != token.data() + token.size() || token.empty() || token[0] == '-' ||
      parsed > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  value = parsed;
  return true;
}

// ASCII letters compared without regard to case.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace egressa::structure
