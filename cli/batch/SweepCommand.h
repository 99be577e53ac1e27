// The sweep command of egressa-batch, callable in-process:
//
//   egressa-batch sweep STUDY.json --out DIR [--jobs N] [--list] [--strict] [--sheets] [--templates T]
//
// Reads and checks the study file (study/StudyFile.h) whole before anything is written, then writes
// every variant into DIR/0001, DIR/0002, ... with its scenario file, project and run record, and
// DIR/manifest.json and DIR/manifest.csv (study/Sweep.h); variants finished by an earlier run are
// recognised by their records and kept. --list writes the scenario files only and prints one
// generate command line per variant on stdout, for GNU parallel, xargs -P or a cluster's job array;
// a sweep run after them writes the manifests. The templates are T, else the study file's folder's
// unchanged/, else the installed ones; they are used where they are, not copied. --jobs defaults to
// the processors the process may use. Progress goes to BatchEnvironment::progress (a terminal's
// line). Exit status: 0 every variant written; 1 a variant could not be written (the manifest says
// which and why; the others were), or the manifests could not be; 2 bad input (command line, study
// file, templates; nothing written), or under --strict a variant the checks refused (the others
// were written; the manifest says which).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "batch/BatchCommands.h"

namespace egressa {

int RunSweepCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const BatchEnvironment& environment);

// The sweep command's part of --help.
const char* SweepHelpText();

}  // namespace egressa
