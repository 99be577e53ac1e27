// egressa-batch: writes the simulator project from a scenario file, without a window.
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchCommands.h"
#include "platform/Interrupts.h"
#include "platform/Paths.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/Win32Text.h"
#else
#include <unistd.h>
#endif

namespace {

// A long command's progress as one line that rewrites itself, when standard error is a terminal
// (a console on Windows); nothing when it goes to a file or a pipe.
std::function<void(const std::string&, bool)> ProgressOnTerminal() {
#ifdef _WIN32
  void* handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return [handle](const std::string& line, bool last) {
    win32::WriteText(handle, "\r" + line + "   " + (last ? "\n" : ""));
  };
#else
  if (isatty(STDERR_FILENO) == 0) return nullptr;
  return [](const std::string& line, bool last) {
    // Carriage return, the line, and the rest of the old one cleared.
    std::cerr << "\r" << line << "\x1b[K" << (last ? "\n" : "") << std::flush;
  };
#endif
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // The start folder is asked for once, here: every relative path of the command line is taken
  // from it, and nothing below looks at the current directory again.
  egressa::BatchEnvironment environment;
  if (std::error_code error = egressa::paths::CurrentFolder(&environment.startFolder)) {
    err << "egressa-batch: cannot tell the folder it was started in: " << error.message() << "\n";
    return 1;
  }
  egressa::paths::ProgramFolder(&environment.programFolder);
  environment.progress = ProgressOnTerminal();
  try {
    return egressa::RunBatch(arguments, out, err, environment);
  } catch (const std::bad_alloc&) {
    err << "egressa-batch: not enough memory to go on; the project was not written completely\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Interrupted, it removes the temporary files it is writing and ends as the interruption would.
  egressa::RemoveTemporariesOnInterrupt();
#ifdef _WIN32
  // Paths stay UTF-8 inside the program: the arguments come from the wide command line, and
  // what it prints goes to a console as wide text, elsewhere as the same bytes as on Linux.
  (void)argc;
  (void)argv;
  std::vector<std::string> arguments = win32::Utf8Arguments();
  if (!arguments.empty()) arguments.erase(arguments.begin());
  std::ostringstream out, err;
  int status = Run(arguments, out, err);
  win32::WriteText(GetStdHandle(STD_OUTPUT_HANDLE), out.str());
  win32::WriteText(GetStdHandle(STD_ERROR_HANDLE), err.str());
  return status;
#else
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  int status = Run(arguments, std::cout, std::cerr);
  // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
  if (!std::cout.flush()) {
    std::cerr << "egressa-batch: cannot write to standard output\n";
    if (status == 0) status = 1;
  }
  return status;
#endif
}
