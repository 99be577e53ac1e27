// strander: asks for the name of a text file in the current directory and writes the
// stream-output statements that reproduce it into a file named after it.
#include <iostream>
#include <memory>
#include <string>

#include "converter/FileConversion.h"
#include "platform/FileSystem.h"
#include "platform/Interrupts.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include "platform/Win32Text.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // A name typed at the console arrives as UTF-8, the form the file system takes; the console's
  // own code pages are put back when the program ends, however it ends.
  win32::UseUtf8Console();
#endif
  // Interrupted, it removes its temporary output and ends as the interruption would.
  egressa::RemoveTemporariesOnInterrupt();
  if (argc > 1) {
    std::cerr << "usage: " << (argv[0] ? argv[0] : "strander")
              << " (no arguments; the file name is read from standard input)\n";
    return strander::kExitBadInput;
  }
  std::cout << "Enter the name of the file to be converted (must be in this directory):" << std::flush;

  const strander::NameRead name = strander::ReadFileName(std::cin);
  if (name.failure) {
    std::cerr << "strander: " << name.failure.Reason() << '\n';
    return strander::kExitBadInput;
  }
  // The name is taken from the folder the program was started in.
  std::string start;
  std::unique_ptr<egressa::FileSystem> folder;
  std::error_code error = egressa::paths::CurrentFolder(&start);
  if (!error) error = egressa::OpenFileSystem(start, &folder);
  if (error) {
    std::cerr << "strander: cannot open the current folder: " << error.message() << '\n';
    return strander::kExitFailure;
  }
  const strander::ConvertResult result = strander::ConvertFile(name.name, *folder);
  if (result.failure) {
    std::cerr << "strander: " << egressa::Describe(result.failure) << '\n';
    if (!result.badInput) std::cerr << "strander: nothing was written to " << result.outputName << '\n';
  }
  return result.ExitStatus();
}
