// The one value a fallible call returns: what was being done, to which file, the code of what
// went wrong, and the words the code alone does not give. Every layer carries failures up as these
// values, codes and all; only the front ends (the dialog, egressa-batch, Strander) word them for a
// person, and they choose their advice by the code, never by the text, which is the system's own
// and differs from one system (and language) to the next.
//
// Contract:
//  - A default Failure is no failure: `if (Failure failed = Call()) ...` reads as it says. A
//    failure always has a code: the system's (std::errc compares against it on every platform:
//    the Windows category maps its codes onto std::errc), the seam's (FileError), or one of
//    FailureCode for what breaks a rule of our own.
//  - Reason() is the detail when there is one, else the code's own message: the system's words.
//  - Describe() is the one sentence of a failure: "cannot create directory bProj/Piccolo:
//    Permission denied".
//  - TooLargeReason() is the one wording of a size limit: "larger than the 1 GiB a floor plan may
//    have"; TooLarge() the failure of a file beyond it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace egressa {

struct Failure {
  std::string operation;  // "create directory", "create", "write", "close", "open", "read", ...
  std::string path;       // the path as it was used (native separators)
  std::error_code code;   // what went wrong; empty: no failure
  std::string detail;     // what the code does not say (a reader's finding, a limit); empty: the code's message

  explicit operator bool() const { return static_cast<bool>(code); }
  // The reason as a person reads it: the detail, else the code's own words.
  std::string Reason() const { return detail.empty() ? code.message() : detail; }
};

// "cannot create directory bProj/Piccolo: Permission denied"; a failure with no operation is a
// fault in what `path` names (a file's content, a field): "plan.json: field \"adults\": ..."; with neither, the
// reason alone (a failure that could not even hold its path: "out of memory").
std::string Describe(const Failure& failure);

// Failures that are no system error: a rule of the program's own refuses.
enum class FailureCode {
  kInvalid = 1,  // a file's content breaks the rules of its format (the detail says where and how)
  kNoFloor,      // a floor plan file holds no floor mesh
  kLockLost,     // the run lock's file was removed or replaced while the project was written
  kNamesTaken,   // every name tried for a new file is taken
  kSameFile,     // the file to write is the file read
  kReadOnly,     // a file its owner made read-only, left as it is
  kNotWritable,  // a value that cannot be written so that it reads back the same
  kUnusable,     // what was read cannot be used as asked (a mend that leaves no area, say)
};
const std::error_category& FailureCategory();
std::error_code make_error_code(FailureCode code);

// The failure of opening `path` for reading with `error`, in the system's words: "open", or
// "read" for a directory on POSIX systems (where opening one succeeds and reading fails); on
// Windows a directory is "Access is denied.", as the system says.
Failure OpenFailure(const std::string& path, std::error_code error);

// "larger than the 1 GiB a floor plan may have": `limit` in the largest binary unit that divides
// it (GiB, MiB, KiB, bytes), then `limitOf` ("a floor plan may have", "strander converts").
std::string TooLargeReason(std::uint64_t limit, std::string_view limitOf);
// A file beyond its reader's limit: {"read", path, FileError::kTooLarge, TooLargeReason(...)}.
Failure TooLarge(const std::string& path, std::uint64_t limit, std::string_view limitOf);

}  // namespace egressa

template <>
struct std::is_error_code_enum<egressa::FailureCode> : std::true_type {};
