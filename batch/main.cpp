// egressa-batch: writes the simulator project from a scenario file, without a window.
#include <iostream>

#include "BatchCommands.h"

int main(int argc, char** argv) {
  int status = egressa::RunBatch(argc, argv, std::cout, std::cerr, egressa::SystemSimulatorLauncher());
  // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
  if (!std::cout.flush()) {
    std::cerr << "egressa-batch: cannot write to standard output\n";
    if (status == 0) status = 1;
  }
  return status;
}
