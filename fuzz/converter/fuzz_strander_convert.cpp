// Fuzzes the conversion. Properties: the output read back with the inverse rule gives the
// input; converting in two chunks, split where the fuzzer says, gives the same bytes as
// converting at once; the writes stay inside the room MaxOutput promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/StatementConverter.h"

namespace {

using strander::kNextPieceText;
using strander::kOpeningText;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The inverse rule: undoes the escapes and turns `\n"` CR x TAB TAB `<< "` back into CR x.
// Fails on anything the conversion never writes.
std::optional<std::string> Decode(std::string_view out) {
  if (out.substr(0, kOpeningText.size()) != kOpeningText) return std::nullopt;
  std::string text;
  size_t i = kOpeningText.size();
  while (i < out.size()) {
    const char c = out[i++];
    if (c == '"' || c == '\r') return std::nullopt;  // never unescaped inside a piece
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    if (i == out.size()) return std::nullopt;
    const char escaped = out[i++];
    if (escaped == '"' || escaped == '\\') {
      text.push_back(escaped);
    } else if (escaped == 'n') {
      if (out.substr(i, 2) != "\"\r" || i + 2 >= out.size()) return std::nullopt;
      text.push_back('\r');
      text.push_back(out[i + 2]);
      i += 3;
      if (out.substr(i, kNextPieceText.size()) != kNextPieceText) return std::nullopt;
      i += kNextPieceText.size();
    } else {
      return std::nullopt;
    }
  }
  return text;
}

// True when the input ends with a CR that has no byte after it to pass on: the output then
// ends as if a second CR had followed, which the inverse rule cannot tell apart.
bool EndsWithLoneCr(std::string_view input) {
  size_t i = 0;
  while (i < input.size()) {
    if (input[i] == '\r') {
      if (i + 1 == input.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

std::string ConvertInChunks(std::string_view input, size_t cut) {
  using strander::StatementConverter;
  const std::string_view first = input.substr(0, cut);
  const std::string_view second = input.substr(cut);
  // Exactly the room promised, so that AddressSanitizer catches any write beyond it.
  std::vector<char> a(kOpeningText.size()), b(StatementConverter::MaxOutput(first.size())),
      c(StatementConverter::MaxOutput(second.size())), d(StatementConverter::MaxOutput(0));
  StatementConverter converter;
  std::string out(a.data(), converter.Start(a.data()));
  out.append(b.data(), converter.Feed(first, b.data()));
  out.append(c.data(), converter.Feed(second, c.data()));
  out.append(d.data(), converter.Finish(d.data()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t cut = 0;
  if (size >= 2) {
    cut = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  cut %= size + 1;

  const std::string whole = strander::ConvertText(input);
  const std::optional<std::string> decoded = Decode(whole);
  Check(decoded.has_value(), "the output has the form the conversion writes");
  std::string expected(input);
  if (EndsWithLoneCr(input)) expected.push_back('\r');
  Check(*decoded == expected, "the inverse rule gives the input back");
  Check(ConvertInChunks(input, cut) == whole, "two chunks give the same bytes as one");
  return 0;
}
