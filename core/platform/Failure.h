// The one shape of a failure that reaches a person: what was done, to which file, and the
// system's (or the reader's) reason. Every layer carries failures up as these values; the
// front ends decide how to show them.
#pragma once

#include <string>
#include <system_error>

namespace egressa {

struct Failure {
  std::string operation;  // "create directory", "create", "write", "close", "open", "read", ...
  std::string path;       // the path as it was used (native separators)
  std::string reason;     // the system's message, or the reader's
};

// "cannot create directory bProj/Piccolo: Permission denied"
inline std::string Describe(const Failure& failure) {
  return "cannot " + failure.operation + " " + failure.path + ": " + failure.reason;
}

// The failure of opening `path` for reading with `error`, in the system's words: "open", or
// "read" for a directory on POSIX systems (where opening one succeeds and reading fails); on
// Windows a directory is "Access is denied.", as the system says.
Failure OpenFailure(const std::string& path, std::error_code error);

}  // namespace egressa
