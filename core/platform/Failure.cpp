// Failures: their one sentence, the program's own codes, the opening failure in the system's
// words, and the wording of a size limit.
#include "platform/Failure.h"

#include "platform/FileSystem.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/Win32Text.h"
#endif

namespace egressa {

namespace {

// Words the program's own failure codes and builds the sentence a person reads. make_error_code
// pairs a FailureCode's number with the one category object, and message() later turns that number
// back into text. Describe takes its reason from Failure::Reason, so a detail, such as the one
// TooLarge sets, stands in place of the code's message.
class FailureCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "egressa"; }
  std::string message(int value) const override {
    switch (static_cast<FailureCode>(value)) {
      case FailureCode::kInvalid:
        return "not valid";
      case FailureCode::kNoFloor:
        return "no floor mesh";
      case FailureCode::kLockLost:
        return "the run lock's file was removed or replaced";
      case FailureCode::kNamesTaken:
        return "every name is taken";
      case FailureCode::kSameFile:
        return "it is the file read";
      case FailureCode::kReadOnly:
        return "the file is read-only";
      case FailureCode::kNotWritable:
        return "cannot be written so that it reads back";
      case FailureCode::kUnusable:
        return "cannot be used";
    }
    // Reached by a number that is no enumerator, 0 included, since an error_code can carry any
    // int.
    return "unknown failure";
  }
};

}  // namespace

std::string Describe(const Failure& failure) {
  if (failure.operation.empty())
    return failure.path.empty() ? failure.Reason() : failure.path + ": " + failure.Reason();
  return "cannot " + failure.operation + " " + failure.path + ": " + failure.Reason();
}

const std::error_category& FailureCategory() {
  // One object for the whole program: std::error_code compares categories by address, so a second
  // instance would make equal codes differ.
  static FailureCategoryImpl category;
  return category;
}

std::error_code make_error_code(FailureCode code) { return {static_cast<int>(code), FailureCategory()}; }

Failure OpenFailure(const std::string& path, std::error_code error) {
  if (error == std::errc::is_a_directory) {
#ifdef _WIN32
    return Failure{"open", path, win32::Win32Error(ERROR_ACCESS_DENIED), {}};
#else
    return Failure{"read", path, error, {}};
#endif
  }
  return Failure{"open", path, error, {}};
}

std::string TooLargeReason(std::uint64_t limit, std::string_view limitOf) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB"};
  std::uint64_t size = limit;
  int unit = 0;
  // Divides only while nothing is lost: 1048576 becomes 1 MiB, but 1536 stays 1536 bytes. The test
  // against 1024 keeps a limit of 0 at "0 bytes", and unit < 3 keeps the index inside `units`.
  while (unit < 3 && size >= 1024 && size % 1024 == 0) {
    size /= 1024;
    ++unit;
  }
  return "larger than the " + std::to_string(size) + " " + units[unit] + " " + std::string(limitOf);
}

Failure TooLarge(const std::string& path, std::uint64_t limit, std::string_view limitOf) {
  // The code is what callers compare; the detail is what Reason() shows.
  return Failure{"read", path, make_error_code(FileError::kTooLarge), TooLargeReason(limit, limitOf)};
}

}  // namespace egressa
