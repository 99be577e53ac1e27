// strander: asks for the name of a text file in the current directory and writes the
// stream-output statements that reproduce it into a file named after it.
#include <cstdio>
#include <iostream>

#include "FileConversion.h"

#ifdef _WIN32
#include "win32/Win32Text.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // A name typed at the console arrives as UTF-8, the form the file system takes.
  win32::UseUtf8Console();
#endif
  if (argc > 1) {
    std::cerr << "usage: " << (argv[0] ? argv[0] : "strander")
              << " (no arguments; the file name is read from standard input)\n";
    return strander::kExitBadInput;
  }
  std::cout << "Enter the name of the file to be converted (must be in this directory):" << std::flush;

  const strander::NameRead name = strander::ReadFileName(std::cin);
  if (!name.ok) {
    std::cerr << "strander: " << name.error << '\n';
    return strander::kExitBadInput;
  }
  const strander::ConvertResult result = strander::ConvertFile(name.name);
  if (!result.ok) {
    std::cerr << "strander: " << strander::Describe(result.failure) << '\n';
    if (!result.failure.badInput) std::cerr << "strander: nothing was written to " << result.outputName << '\n';
  }
  return result.ExitStatus();
}
