// Head counts as typed: reading, holding in range, stepping, and the note for odd text.
#include "editing/Counts.h"

#include <algorithm>
#include <limits>

#include "model/ScenarioFacts.h"

namespace egressa {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int32_t ReadCount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so INT32_MIN itself is reachable; stop growing once
  // the magnitude has left the range, but keep the loop bounded by the text.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (negative) return static_cast<int32_t>(-std::min(magnitude, kLimit));
  return static_cast<int32_t>(std::min<int64_t>(magnitude, kLimit - 1));
}

int32_t ClampCount(int32_t value) { return std::clamp<int32_t>(value, kMinCount, kMaxCount); }

int32_t StepCount(int32_t current, int32_t delta) {
  if (delta == 0) return current;
  const int64_t next = static_cast<int64_t>(current) - delta;
  return static_cast<int32_t>(std::clamp<int64_t>(next, kMinCount, kMaxCount));
}

bool IsPlainCount(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CountNote(std::string_view field, std::string_view text, int32_t countsAs) {
  if (IsPlainCount(text)) return std::string();
  return std::string(field) + " \"" + std::string(text) + "\" counts as " + std::to_string(countsAs);
}

}  // namespace egressa
