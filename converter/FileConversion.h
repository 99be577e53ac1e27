// Converts one named file into the statement file named after it, and reads that name from a
// console stream.
//
// Contract: ConvertFile never throws and never leaves a partial result under the output name:
// the statements go to a temporary file in the output's directory that replaces the output in
// one step once every byte is written and the file is closed; on any failure the temporary file
// is removed and an existing output is untouched. The input is only ever opened for reading.
// Failures come back as values saying what was done to which file and why.
#ifndef STRANDER_FILE_CONVERSION_H
#define STRANDER_FILE_CONVERSION_H

#include <cstddef>
#include <istream>
#include <string>

#include "FileSystem.h"

namespace strander {

// Exit statuses of the program.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;   // something went wrong while working
inline constexpr int kExitBadInput = 2;  // the name or the named file cannot be used

struct ConvertFailure {
  std::string operation;  // e.g. "open", "read", "write", "create", "replace"
  std::string path;
  std::string reason;
  bool badInput = false;  // the user's input is at fault rather than the work
};

// e.g. "cannot open x.pc: No such file or directory"
std::string Describe(const ConvertFailure& failure);

struct ConvertResult {
  bool ok = false;
  std::string outputName;
  ConvertFailure failure;  // when !ok
  int ExitStatus() const { return ok ? kExitSuccess : failure.badInput ? kExitBadInput : kExitFailure; }
};

// Bytes read from the input per step.
inline constexpr std::size_t kBlockSize = 64 * 1024;

ConvertResult ConvertFile(const std::string& inputName, FileSystem& fileSystem);
ConvertResult ConvertFile(const std::string& inputName);  // the real file system

// Longest name taken from the console; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxNameLength = 255;

struct NameRead {
  bool ok = false;
  std::string name;
  std::string error;  // when !ok
};

// Reads one line (ended by LF or by the end of the stream) and keeps its first kMaxNameLength
// characters. An empty name, a stream that ends before any character and a name holding a NUL
// byte are errors.
NameRead ReadFileName(std::istream& in);

}  // namespace strander

#endif  // STRANDER_FILE_CONVERSION_H
