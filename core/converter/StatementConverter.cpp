/*
 * Works through the input byte by byte and writes into room the caller has provided, without
 * checking how much is left. The pointer versions do the conversion; the string versions grow
 * their string, call them and cut off the excess. Between blocks only the flag for a CR still
 * waiting for its follower is carried: Start clears it, and the next byte fed or Finish settles
 * it.
 */
#include "converter/StatementConverter.h"

#include <array>
#include <cstring>

namespace strander {
namespace {

constexpr unsigned char kCr = '\r';

char* Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Bytes that are not copied as they are.
constexpr std::array<bool, 256> MakeSpecialTable() {
  std::array<bool, 256> table{};
  table[kCr] = true;
  table[static_cast<unsigned char>('"')] = true;
  table[static_cast<unsigned char>('\\')] = true;
  return table;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecialTable();

}  // namespace

void StatementConverter::Start(std::string& out) {
  m_afterCr = false;
  out.append(kOpeningText);
}

char* StatementConverter::Start(char* out) {
  m_afterCr = false;
  return Append(out, kOpeningText);
}

char* StatementConverter::Feed(std::string_view block, char* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(block.data());
  const unsigned char* const end = p + block.size();
  // An empty block has no follower to read, so a pending CR stays pending.
  if (p == end) return out;
  if (m_afterCr) {
    // The byte after a CR goes out unchanged, whatever it is.
    *out++ = static_cast<char>(*p++);
    out = Append(out, kNextPieceText);
    m_afterCr = false;
  }
  while (p < end) {
    const unsigned char c = *p++;
    if (!kSpecial[c]) {
      *out++ = static_cast<char>(c);
    } else if (c == kCr) {
      // The follower is consumed here without the table, so CR CR makes one break, not two, and a
      // quote after a CR is not escaped.
      out = Append(out, "\\n\"\r");
      if (p == end) {
        m_afterCr = true;
        break;
      }
      *out++ = static_cast<char>(*p++);
      out = Append(out, kNextPieceText);
    } else {
      *out++ = '\\';
      *out++ = static_cast<char>(c);
    }
  }
  return out;
}

char* StatementConverter::Finish(char* out) {
  if (m_afterCr) {
    *out++ = static_cast<char>(kCr);
    out = Append(out, kNextPieceText);
    m_afterCr = false;
  }
  return out;
}

void StatementConverter::Feed(std::string_view block, std::string& out) {
  const std::size_t used = out.size();
  // Sized for the worst case, then cut to what was written: one plain byte gets room for 14 and
  // keeps 1. `block` must not view `out`, whose storage may move here.
  out.resize(used + MaxOutput(block.size()));
  out.resize(static_cast<std::size_t>(Feed(block, out.data() + used) - out.data()));
}

void StatementConverter::Finish(std::string& out) {
  const std::size_t used = out.size();
  out.resize(used + MaxOutput(0));
  out.resize(static_cast<std::size_t>(Finish(out.data() + used) - out.data()));
}

std::string ConvertText(std::string_view input) {
  std::string out;
  out.reserve(input.size() + input.size() / 4 + kOpeningText.size());
  StatementConverter converter;
  converter.Start(out);
  converter.Feed(input, out);
  converter.Finish(out);
  return out;
}

}  // namespace strander
