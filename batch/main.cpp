// egressa-batch: writes the simulator project from a scenario file, without a window.
#include <iostream>
#include <string>
#include <vector>

#include "BatchCommands.h"

#ifdef _WIN32
#include "win32/Win32Text.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Paths stay UTF-8 inside the program: take the arguments from the wide command line, and
  // print the same bytes as elsewhere.
  win32::UseBinaryStandardStreams();
  std::vector<std::string> arguments = win32::Utf8Arguments();
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  if (!arguments.empty()) {
    argc = static_cast<int>(arguments.size());
    argv = pointers.data();
  }
#endif
  int status = egressa::RunBatch(argc, argv, std::cout, std::cerr, egressa::SystemSimulatorLauncher());
  // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
  if (!std::cout.flush()) {
    std::cerr << "egressa-batch: cannot write to standard output\n";
    if (status == 0) status = 1;
  }
  return status;
}
