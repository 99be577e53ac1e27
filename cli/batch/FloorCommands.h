// The floor commands of egressa-batch, callable in-process:
//
//   egressa-batch floor import PLAN.dxf -o FLOOR.xsi [--floor-layers A,B] [--wall-layers W] [--door-layers D]
//                 [--obstacle-layers C,D] [--wall-thickness MM] [--door-width MM] [--unit U]
//                 [--units-per-metre N] [--no-centre] [--chord-tolerance MM] [--join-tolerance MM]
//   egressa-batch floor fix FLOOR.xsi -o FIXED.xsi [--z-up] [--scale K] [--centre]
//
// `import` makes a floor from a DXF drawing (cad/CadImport.h) and prints its report; `fix` mends a floor that
// reads but is unusable (floorplan/FloorMend.h) and writes it anew in the fixed layout. Both read their input
// and write their output through the file-system seam: the input is read whole (a drawing of at most
// cad::kMaxDrawingBytes), the output replaces its name only once it is complete, and the output is never the input.
// RunFloorCommand returns the exit status: 0 written, 1 failure while writing (nothing replaced), 2 bad input
// (the command line, an unreadable or invalid input; one message naming the file and what to mend). Messages go
// to `err` (warnings too, each with "warning:"), the report to `out`; nothing is thrown.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace egressa {

// `args`: the arguments after "floor"; `fileSystem` is rooted at the folder the program was
// started in, so relative paths are taken from there.
int RunFloorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, FileSystem& fileSystem);

// The floor commands' part of --help.
const std::string& FloorHelpText();

// `text` with every "{name}" of `values` replaced by its value: how the help texts take their
// numbers and names from the libraries' own constants.
std::string FillPlaceholders(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace egressa
