// egressa-batch: writes the simulator project from a scenario file, without a window.
#include <iostream>
#include <string>
#include <vector>

#include "BatchCommands.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include "platform/Win32Text.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
#ifdef _WIN32
  // Paths stay UTF-8 inside the program: take the arguments from the wide command line, and
  // print the same bytes as elsewhere.
  win32::UseBinaryStandardStreams();
  arguments = win32::Utf8Arguments();
  if (!arguments.empty()) arguments.erase(arguments.begin());
#else
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
#endif
  (void)argc;
  (void)argv;
  // The start folder is asked for once, here: every relative path of the command line is taken
  // from it, and nothing below looks at the current directory again.
  egressa::BatchEnvironment environment;
  if (std::error_code error = egressa::paths::CurrentFolder(&environment.startFolder)) {
    std::cerr << "egressa-batch: cannot tell the folder it was started in: " << error.message() << "\n";
    return 1;
  }
  egressa::paths::ProgramFolder(&environment.programFolder);
  int status = egressa::RunBatch(arguments, std::cout, std::cerr, environment);
  // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
  if (!std::cout.flush()) {
    std::cerr << "egressa-batch: cannot write to standard output\n";
    if (status == 0) status = 1;
  }
  return status;
}
