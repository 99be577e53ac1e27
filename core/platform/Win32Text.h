// Windows helpers shared by the Win32 implementations of the platform seams (file systems,
// simulator start, program entry): the program keeps UTF-8 strings everywhere and converts to
// UTF-16 only at the Win32 API, in the forms the wide-character calls want.
//
// Contract: nothing here throws. A conversion of text that is not valid UTF-8 (or UTF-16)
// replaces the bad sequence with U+FFFD. The error category turns a GetLastError() code into
// the system's own message (FormatMessageW, UTF-8, no trailing line end) and maps the common
// codes onto std::errc, so callers compare against std::errc as they do elsewhere.
#pragma once

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The absolute path as the wide-character calls take it: '/' turned into '\', and given the
// \\?\ prefix when it is longer than MAX_PATH allows ("." and ".." taken out first, which the
// prefix would not do; UNC paths become \\?\UNC\...). Short paths stay as they were, apart
// from the separators.
std::wstring ApiPath(const std::string& utf8);

// The system's message for a GetLastError() code, e.g. "Access is denied."; the code in hex
// when the system has none.
std::string SystemReason(unsigned long code);

const std::error_category& Win32Category();
inline std::error_code Win32Error(unsigned long code) {
  return std::error_code(static_cast<int>(code), Win32Category());
}
std::error_code LastError();  // GetLastError() as an error_code

// The program's arguments as UTF-8, from the wide command line (argv of main() is in the ANSI
// code page and loses what it cannot show).
std::vector<std::string> Utf8Arguments();

// Standard input, output and error in binary mode, so what the program prints is the same
// bytes as on other systems (no LF -> CR LF translation).
void UseBinaryStandardStreams();

// Console input and output in UTF-8 when the program runs in a console (no effect otherwise);
// the console's own code pages come back when the program ends, or is interrupted.
void UseUtf8Console();

// Writes UTF-8 text to the standard handle `handle`: as wide characters to a console (which
// shows them whatever its code page), as the bytes themselves to a pipe or a file.
void WriteText(void* handle, const std::string& utf8);

}  // namespace win32
