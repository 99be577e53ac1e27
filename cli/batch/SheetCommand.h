// The sheet command of egressa-batch, callable in-process:
//
//   egressa-batch sheet SCENARIO.json -o SHEET.pdf|.svg|.png [--workdir DIR] [--paper a4|letter]
//
// Reads the scenario file and its floor (or the work directory's default floor) as `generate`
// does, works out what the command procedure would write (the people scattered on the floor, the
// checks), and draws the scenario's sheet (sheet/SheetFile.h) to the output, whose extension
// chooses the format; nothing else is written. The paper is the user's (their locale) unless
// --paper says. Exit status: 0 written, 1 failure while writing (an earlier file of the name is
// left as it was), 2 bad input (one message naming the file and what to mend).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "batch/BatchCommands.h"

namespace egressa {

// `args`: the arguments after "sheet".
int RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const BatchEnvironment& environment);

// The sheet command's part of --help.
const char* SheetHelpText();

// The date and time a sheet names, "YYYY-MM-DD HH:MM" in UTC: the run record's time
// (scenario/RunRecord.h: now, or SOURCE_DATE_EPOCH).
std::string StampNow();

}  // namespace egressa
