// The head counts as typed into the dialog: reading a count from its text, holding it within
// kMinCount..kMaxCount, one step of the up/down arrows, and the note for text that is not a
// plain number. Pure: no windows, nothing thrown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace egressa {

// Reads a count as typed: leading blanks skipped, an optional sign, then decimal digits up to
// the first other character. Text without digits gives 0. A value beyond the 32-bit range is
// held at INT32_MAX (or INT32_MIN when negative) rather than wrapping.
int32_t ReadCount(std::string_view text);

// Holds a count within kMinCount..kMaxCount, the range the dialog keeps in its count edits.
int32_t ClampCount(int32_t value);

// The value an up/down control step gives: the current value minus the notification's delta
// (negative delta = upper arrow), held within kMinCount..kMaxCount. A delta of 0 leaves the
// value unchanged.
int32_t StepCount(int32_t current, int32_t delta);

// A count field's text is a plain number when it is one or more decimal digits and nothing
// else. For any other text, a note on what it counts as, e.g. `pairs "7 people" counts as 7`;
// empty for a plain number.
bool IsPlainCount(std::string_view text);
std::string CountNote(std::string_view field, std::string_view text, int32_t countsAs);

}  // namespace egressa
