// Converts one named file into the statement file named after it, and reads that name from a
// console stream.
//
// Contract: ConvertFile reaches the disk only through the file-system seam
// (platform/FileSystem.h), so the writer's rules hold: the statements go to a temporary file in
// the output's directory that replaces the output in one step once every byte is written and
// the file is closed; on any failure the temporary file is removed and an existing output is
// untouched. The input is only ever opened for reading, and never replaced: an output name that
// is the input file is refused. An existing output that is read-only, or that belongs to
// another user, is refused and left as it is, and so is a symbolic link, a device, a FIFO or a
// socket under the output's name. A new output gets the input's permission bits
// less the file-creation mask; an output of the user's that is replaced keeps its own bits, exactly,
// as far as the input has them (a private output stays private, and an output is never wider than its
// input); never setuid or setgid.
// Nothing is thrown; failures come back as values saying what was done to which file and why.
#ifndef STRANDER_FILE_CONVERSION_H
#define STRANDER_FILE_CONVERSION_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace strander {

// Exit statuses of the program.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;   // something went wrong while working
inline constexpr int kExitBadInput = 2;  // the name or the named file cannot be used

struct ConvertResult {
  std::string outputName;
  egressa::Failure failure;  // none: converted; e.g. {"open", "x.pc", no_such_file_or_directory}
  bool badInput = false;     // on a failure: the user's input is at fault rather than the work
  int ExitStatus() const { return !failure ? kExitSuccess : badInput ? kExitBadInput : kExitFailure; }
};

// Bytes read from the input per step.
inline constexpr std::size_t kBlockSize = 64 * 1024;

// The largest input converted (1 GiB), counted while reading whatever size the system reports: a
// longer input is refused as bad input (egressa::TooLarge with kInputLimitOf), and nothing is written.
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{1} << 30;
inline constexpr char kInputLimitOf[] = "strander converts";

// Converts the file `inputName` (relative to the file system's root, or absolute).
ConvertResult ConvertFile(const std::string& inputName, egressa::FileSystem& fileSystem);

// Longest name taken from the console; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxNameLength = 255;

struct NameRead {
  std::string name;
  egressa::Failure failure;  // none: a name was read; else {"read", "the file name", kInvalid, why}
};

// Reads one line (ended by LF or by the end of the stream; a CR before the LF, as a console on
// Windows sends it, is not part of the name) and keeps its first kMaxNameLength characters. An
// empty name, a stream that ends before any character and a name holding a NUL byte are errors.
NameRead ReadFileName(std::istream& in);

}  // namespace strander

#endif  // STRANDER_FILE_CONVERSION_H
