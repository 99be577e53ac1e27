// egressa-batch: writes the simulator project from a scenario file, without a window.
#include <iostream>

#include "BatchCommands.h"

int main(int argc, char** argv) {
  return RunBatch(argc, argv, std::cout, std::cerr, SystemSimulatorLauncher());
}
