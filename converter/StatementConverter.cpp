/*
 * Rewrites text as pieces of quoted literals: ordinary runs are copied whole, quotes and
 * backslashes gain a backslash, and a CR ends the current piece. Start comes first, then Feed for
 * each block in order, then Finish; m_afterCr carries a CR that ended one block over to the next.
 */
#include "StatementConverter.h"

#include <array>

namespace strander {
namespace {

constexpr char kCr = '\r';

// Bytes that are not copied as they are.
constexpr std::array<bool, 256> MakeSpecialTable() {
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>(kCr)] = true;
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

void StatementConverter::Feed(std::string_view block, std::string& out) {
  const char* p = block.data();
  const char* const end = p + block.size();
  if (p == end) return;
  if (m_afterCr) {
    // The byte after a CR goes out unchanged, whatever it is.
    out.push_back(*p++);
    out.append(kNextPieceText);
    m_afterCr = false;
  }
  while (p < end) {
    const char* run = p;
    while (p < end && !kSpecial[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    const char c = *p++;
    if (c == kCr) {
      // Closes the piece with an escaped newline and a quote, then the CR itself. For CR LF the LF
      // follows unchanged, and the next piece opens after it.
      out.append("\\n\"\r", 4);
      if (p == end) {
        m_afterCr = true;
        break;
      }
      out.push_back(*p++);
      out.append(kNextPieceText);
    } else {
      out.push_back('\\');
      out.push_back(c);
    }
  }
}

void StatementConverter::Finish(std::string& out) {
  // The input ended on a CR, so a second CR stands where the following byte would go.
  if (m_afterCr) {
    out.push_back(kCr);
    out.append(kNextPieceText);
    m_afterCr = false;
  }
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
