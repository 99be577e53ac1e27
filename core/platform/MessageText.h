// Numbers and text as messages show them to a person, in the terminal, a window or a report.
// Pure; nothing thrown.
//
// MessageNumber is the one form of a number in a message: a coordinate, a distance, a scale, an
// area. Text that came from a file (a layer name, a block name, a text of the drawing) goes
// through Printable before it reaches a message, so no byte of a file can move the cursor, set a
// window's title, clear the screen or start a line of its own.
#pragma once

#include <string>
#include <string_view>

namespace egressa::text {

// `value` for a message. Between 0.001 and 10^12 in size (and 0): at most three decimals, no
// trailing zeros, no "-0" ("12040", "3310.5", "0.001"). Beyond that range: the shortest digits
// that read back as the same double, with a decimal exponent ("1e300", "2.5e-7", "-1.7e308").
// Never more than 24 characters; "inf", "-inf" and "nan" for what is not finite.
std::string MessageNumber(double value);
// A single-precision `value` (a coordinate as a floor or a scenario holds it) in the same form; beyond that range
// the shortest digits that read back as the same float ("1e-5", where the double it widens to would show
// "9.99999974737875e-6").
std::string MessageNumber(float value);

// `bytes` made safe to show: sequences that are not valid UTF-8 become U+FFFD; tab, line feed
// and carriage return are written "\t", "\n", "\r", every other control character (C0, DEL and
// C1) as "\xHH" with its code, and the characters that reorder or break lines of text
// (U+2028, U+2029, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as "\u{HHHH}". Everything
// else, backslashes included, is kept as it is.
std::string Printable(std::string_view bytes);

// A whole message made safe to show, as Printable makes it, but for its own line feeds, which are kept: for the
// last step before a terminal or a window, which catches whatever text from a file did not pass through
// Printable where the message was made. (A line feed inside a value from a file is for Printable to escape, so
// that it cannot start a line of its own.)
std::string PrintableLines(std::string_view bytes);

}  // namespace egressa::text
