/*
 * Runs the two floor commands, one that makes a floor from a drawing and one that mends an
 * existing floor, and turns every outcome into an exit status. RunFloorCommand parses the
 * arguments into a FloorLine first, so a usage error is reported before the input is read, and
 * then hands that line to Import or Fix. Both read the input, compute the new floor in memory and
 * pass it to WriteOutput, which also picks the stream for the report. Import adds a plan file
 * beside the floor afterwards, and trouble with that is only a warning. The help text is assembled
 * here too, with its defaults filled in from the library's constants.
 */
#include "batch/FloorCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <system_error>

#include "cad/CadImport.h"
#include "cad/DrawingFile.h"
#include "cad/MendedFloor.h"
#include "floorplan/FloorMend.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"
#include "floorplan/PlanFile.h"
#include "platform/MessageText.h"

namespace egressa {

namespace {

constexpr const char* kProgram = "egressa-batch";

// For mistakes in the command line itself, hence the pointer to --help. It returns the status so
// that a caller can print and leave in one statement.
int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help'.\n";
  return 2;
}

// Same status as a usage error, but for input that was named correctly and cannot be used, where
// the help text would not assist.
int BadInput(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return 2;
}

// Appends to `names`, so an option given twice adds up. Empty parts are dropped and blanks are
// kept: "A,,B," adds A and B, while "A, B" adds "A" and " B".
void SplitNames(const std::string& list, std::vector<std::string>& names) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) names.push_back(list.substr(start, comma - start));
    // After the last name this is list.size() + 1, which ends the loop; an empty list passes
    // through once and adds nothing.
    start = comma + 1;
  }
}

// The parsed command line of one floor command.
struct FloorLine {
  // `input` is filled only when the whole line parsed, so it stays empty whenever `error` is set.
  std::string input, output;
  cad::ImportOptions import;
  FloorMends mends;
  std::string error;
};

// Options with a value take it as the next argument or after "=".
FloorLine Parse(const std::string& command, const std::vector<std::string>& args) {
  // The first error returns at once with the line half filled, so the caller must look at `error`
  // before anything else.
  FloorLine line;
  std::vector<std::string> files;
  bool outputGiven = false, optionsEnded = false;
  // Decides which options exist. --centre is known to both commands but sets a different field in
  // each: the import options or the mends.
  const bool import = command == "import";
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // A lone "-" and an empty argument count as file names here, as does everything after "--",
    // which lets a file name begin with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // Only long options are split, and only at the first "=": "--floor-layers=A=B" gives the
    // option "--floor-layers" and the value "A=B", while "-o=x" stays whole and ends as an unknown
    // option.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      inlineValue = true;
    }
    auto needValue = [&](const char* what) {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        line.error = arg + " needs " + what;
        return false;
      }
      // Moving `i` on keeps the value from being read again as a file. The next argument is taken
      // whatever it looks like, even if it starts with a dash.
      value = args[++i];
      return true;
    };
    // Reads the `value` that needValue stored, so it must run second; the `||` in the callers
    // ensures that and skips it when the value is missing. On failure the target keeps what it
    // had.
    auto positive = [&](double* target) {
      const std::optional<double> n = cad::PositiveNumber(value);
      if (!n) {
        line.error = arg + ": \"" + value + "\" is not a number above 0";
        return false;
      }
      *target = *n;
      return true;
    };
    // Refuses a value instead of ignoring it, so "--centre=no" is an error and does not switch
    // centring on.
    auto flag = [&]() {
      if (inlineValue) line.error = arg + " takes no value";
      return !inlineValue;
    };
    if (arg == "-o" || arg == "--output") {
      // Only the output is refused when repeated. For the other options with a single value the
      // last one wins, and layer lists accumulate.
      if (outputGiven) {
        line.error = "the output (-o) is given more than once";
        return line;
      }
      if (!needValue("a file name")) return line;
      line.output = value;
      outputGiven = true;
    } else if (import && (arg == "--floor-layers" || arg == "--obstacle-layers" || arg == "--wall-layers" ||
                          arg == "--door-layers" || arg == "--exit-layers")) {
      if (!needValue("a list of layers")) return line;
      // The condition above admits just five names, so what is left at the end of this chain can
      // only be --exit-layers.
      SplitNames(value, arg == "--floor-layers"      ? line.import.floorLayers
                        : arg == "--obstacle-layers" ? line.import.obstacleLayers
                        : arg == "--wall-layers"     ? line.import.wallLayers
                        : arg == "--door-layers"     ? line.import.doorLayers
                                                     : line.import.exitLayers);
    } else if (import && arg == "--unit") {
      if (!needValue("a unit")) return line;
      // Checked while parsing so that an unknown unit is reported as a usage error before the
      // drawing is opened. The unit is kept as text for the importer.
      if (!cad::UnitGiven(value)) {
        line.error = "--unit: unknown unit \"" + value + "\" (the units are " + cad::UnitNames() +
                     ", or a length such as 10m or 2.54cm)";
        return line;
      }
      line.import.unit = value;
    } else if (import && arg == "--wall-thickness") {
      if (!needValue("a length in millimetres") || !positive(&line.import.wallThicknessMillimetres)) return line;
    } else if (import && arg == "--door-width") {
      if (!needValue("a length in millimetres") || !positive(&line.import.doorWidthMillimetres)) return line;
    } else if (import && arg == "--units-per-metre") {
      if (!needValue("a number") || !positive(&line.import.unitsPerMetre)) return line;
    } else if (import && arg == "--chord-tolerance") {
      if (!needValue("a length in millimetres") || !positive(&line.import.chordMillimetres)) return line;
    } else if (import && arg == "--join-tolerance") {
      if (!needValue("a length in millimetres") || !positive(&line.import.joinMillimetres)) return line;
    } else if (import && (arg == "--no-centre" || arg == "--centre")) {
      if (!flag()) return line;
      // One field serves both spellings, so the later of --centre and --no-centre decides.
      line.import.centre = arg == "--centre";
    } else if (!import && arg == "--z-up") {
      if (!flag()) return line;
      line.mends.zUp = true;
    } else if (!import && arg == "--centre") {
      if (!flag()) return line;
      line.mends.centre = true;
    } else if (!import && arg == "--scale") {
      if (!needValue("a factor") || !positive(&line.mends.scale)) return line;
    } else {
      line.error = "unknown option '" + arg + "' for floor " + command;
      return line;
    }
  }
  // Counted after the loop because options and files may come in any order. A layer list written
  // with a blank shows up here: "--floor-layers A B plan.dxf" takes A as the list and reports 2
  // drawings.
  if (files.size() != 1) {
    line.error = "floor " + command + " takes one " + (import ? "drawing" : "floor file") + ", got " +
                 std::to_string(files.size());
  } else if (!outputGiven || line.output.empty()) {
    // Catches a missing -o and also an empty name, as "--output=" gives.
    line.error = "floor " + command + " needs the output file: -o FILE";
  } else {
    line.input = files[0];
  }
  return line;
}

// Writes the output through the seam: a file put in place whole, or, where the user named a device
// or a FIFO (`-o /dev/stdout`), the bytes written straight to it. On failure prints why and
// returns false. `*report` is where the command's report goes: standard output, unless the floor
// went to a stream, which the report must not mix with (it goes to standard error then).
bool WriteOutput(FileSystem& fileSystem, const std::string& path, const std::string& bytes, std::ostream& out,
                 std::ostream& err, std::ostream** report) {
  // Set by WriteOutputFile when the bytes went straight to a device or FIFO. It is read after
  // success and after failure, so it has to outlive the call.
  bool through = false;
  OutputOptions options;
  options.writeThrough = true;
  if (const Failure failed = WriteOutputFile(fileSystem, path, bytes, options, &through)) {
    // The remark about nothing being replaced is left out when the creation itself failed or the
    // bytes were streamed, because bytes already sent to a stream cannot be taken back.
    err << kProgram << ": " << Describe(failed)
        << (failed.operation == "create" || through ? "" : " (nothing was replaced)") << "\n";
    // `*report` is not set on this path; the callers return 1 without using it.
    return false;
  }
  *report = through ? &err : &out;
  return true;
}

// Gives 2 for a drawing that cannot be read or made into a floor, and 1 when memory runs out or
// the floor cannot be written. Once the floor is written the result is 0, whatever happens to the
// plan file.
int Import(const FloorLine& line, std::ostream& out, std::ostream& err, FileSystem& fileSystem) {
  std::string bytes;
  if (const Failure failed = cad::ReadDrawingFile(fileSystem, line.input, &bytes)) {
    return BadInput(err, Describe(failed));
  }
  // A copy, since the parsed line is const and the note and the shapes are settings of this
  // command, not of the user.
  cad::ImportOptions options = line.import;
  options.note = cad::ImportNote(line.input);
  options.shapes = true;  // for the plan file, so that the main view shows the walls and obstacles
  const cad::ImportResult result = cad::ImportDrawing(bytes, options);
  if (result.outOfMemory) {
    // A failure while working, not a fault of the drawing.
    err << kProgram << ": " << line.input << ": " << result.error << "\n";
    return 1;
  }
  // Warnings first: they may tell why there is no floor (a unit read from the drawing's sizes, say).
  for (const std::string& warning : result.warnings) err << kProgram << ": warning: " << warning << "\n";
  // Tested only after the warnings are printed, so they reach the user for a refused drawing as
  // well.
  if (!result.ok) return BadInput(err, line.input + ": " + result.error);
  std::ostream* report = &out;
  // Comes before the report, so "Floor written" is printed only once the write has succeeded.
  if (!WriteOutput(fileSystem, line.output, result.floor, out, err, &report)) return 1;
  *report << "Floor written to " << line.output << "\n" << cad::ReportText(result.report);
  // What the floor knows beyond its mesh goes beside it (not beside a device or pipe the floor went through);
  // without it the floor still works.
  if (report != &out) return 0;
  // Gathered from three places: the scale from the options, the labels and filled shapes from the
  // import result, and the openings from its report.
  PlanFacts facts;
  facts.unitsPerMetre = options.unitsPerMetre;
  facts.labels = result.labels;
  facts.walls = result.fill.walls;
  facts.obstacles = result.fill.obstacles;
  facts.openings = result.report.openings;
  // RunFloorCommand has compared the input with the output only. The plan file's name is derived
  // from the output and could still be the drawing's, which writing it would overwrite.
  if (NamesSameFile(fileSystem, line.input, PlanFilePath(line.output))) {
    err << kProgram << ": warning: " << PlanFilePath(line.output)
        << " is the drawing itself, so the plan file is not written beside the floor\n";
  } else if (const Failure failed = WritePlanFileBeside(fileSystem, line.output, facts)) {
    err << kProgram << ": warning: " << Describe(failed)
        << " (the floor is written; its units per metre, room names, walls, obstacles and exits are not kept beside "
           "it)\n";
  }
  return 0;
}

// Every failure to read or mend gives 2 with advice on what to change, and only a failed write
// gives 1. The notes at the end do not alter the status.
int Fix(const FloorLine& line, std::ostream& out, std::ostream& err, FileSystem& fileSystem) {
  const FloorRead read = ReadFloorFile(fileSystem, line.input, 0.0f);
  if (!read.ok()) return BadInput(err, "floor plan: " + Describe(read.failure));
  const cad::MendedFloor mended = cad::MendFloorScene(read, line.mends, "mended by egressa-batch floor fix");
  // Each failure returns from inside the switch, so the code after it can rely on a mended scene
  // and mesh.
  switch (mended.failure) {
    case cad::MendFailure::kNone:
      break;
    case cad::MendFailure::kTooLarge:
      return BadInput(err, line.input + ": --scale " + text::MessageNumber(line.mends.scale) +
                               " makes coordinates too large for the floor's numbers: choose a smaller scale");
    case cad::MendFailure::kTooSmall: {
      // Shared by both messages below, which differ in their advice: with a scale other than 1 the
      // user's own factor is to blame, with scale 1 the floor was that small already.
      const std::string size = text::MessageNumber(mended.extent) +
                               " world units across, too small for the floor's numbers (they keep steps of " +
                               text::MessageNumber(cad::SnapGrid(0)) + ")";
      return BadInput(err, line.input + ": " +
                               (line.mends.scale != 1 ? "--scale " + text::MessageNumber(line.mends.scale) +
                                                            " makes the floor " + size + ": choose a larger scale"
                                                      : "the floor is " + size + ": scale it up with --scale"));
    }
    case cad::MendFailure::kNoArea:
      // An upright floor has no area seen from above, so the advice depends on the diagnosis: lay
      // it flat, or else look at the outline.
      return BadInput(err, line.input + ": " + mended.error + " seen from above" +
                               (mended.diagnosis.standsUpright
                                    ? std::string(": the floor stands upright; lay it flat with --z-up (or leave it "
                                                  "out if the floor was flat)")
                                    : std::string(": its outline must enclose its area")));
  }
  std::ostream* report = &out;
  if (!WriteOutput(fileSystem, line.output, mended.scene, out, err, &report)) return 1;
  std::ostream& told = *report;
  const FloorMesh& mesh = mended.mesh;
  // The largest distance of a coordinate from zero on one axis, not the floor's width: x running
  // from 90 to 100 with smaller y and z gives 100. Without vertices it stays 0.
  float extent = 0;
  for (const FloorVertex& v : mesh.vertices)
    extent = std::max({extent, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  // The triangle list has three entries for each triangle, so 12 entries are reported as 4
  // triangles.
  told << "Floor written to " << line.output << ": " << mesh.vertices.size() << " vertices, "
       << mesh.triangles.size() / 3 << " triangles, extent " << text::MessageNumber(extent) << "\n";
  // Diagnoses the mended mesh, not the input, so the notes name only what remains after the mends
  // that were asked for. They go to the same stream as the report.
  const FloorDiagnosis still = DiagnoseFloor(mesh.vertices);
  if (still.standsUpright) told << "note: the floor still stands upright (mend with --z-up)\n";
  // Holds a value only when the sizes suggest another unit, so it must be tested before its unit
  // and factor are read.
  if (still.smallerUnit) {
    told << "note: the floor still looks like " << still.smallerUnit->unit << " (mend with --scale "
         << text::MessageNumber(still.smallerUnit->factor) << ")\n";
  }
  if (still.offOrigin) told << "note: the floor still lies off the origin (mend with --centre)\n";
  return 0;
}

}  // namespace

// Checks run from cheap to costly: the command's name, its options, then whether input and output
// are one file. Nothing is written until all three have passed.
int RunFloorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    FileSystem& fileSystem) {
  if (args.empty()) return UsageError(err, "floor needs a command (import or fix)");
  const std::string& command = args[0];
  if (command != "import" && command != "fix") {
    return UsageError(err, "unknown floor command '" + command + "' (the floor commands are import and fix)");
  }
  // Skips the command's own name; the test for empty arguments above makes begin() + 1 valid.
  const FloorLine line = Parse(command, std::vector<std::string>(args.begin() + 1, args.end()));
  if (!line.error.empty()) return UsageError(err, line.error);
  // Must follow the error test, since both names are filled only on a line that parsed, and must
  // precede the command, which would otherwise replace its own input.
  if (NamesSameFile(fileSystem, line.input, line.output)) {
    return BadInput(err, "cannot write " + line.output + ": it is the input file " + line.input +
                             " (write the result to another file)");
  }
  return command == "import" ? Import(line, out, err, fileSystem) : Fix(line, out, err, fileSystem);
}

const std::string& FloorHelpText() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and the placeholders are filled just once.
  static const std::string text = [] {
    return FillPlaceholders(R"(Floor commands:
  floor import PLAN.dxf -o FLOOR.xsi [options]
             Makes a floor from a DXF drawing (ASCII or binary, R12 to 2018). Each layer
             is floor, walls, obstacles, doors or ignored: as given, else as its name
             suggests (Walls, A-WALL, MUR: walls; Doors, Tueren: doors; furniture,
             columns, stairs, lifts, voids: obstacles). The floor's outlines and lines
             make faces (rooms closed by door lines too); without floor layers the floor
             is what the walls enclose. Walls and obstacles are cut out, and the area is
             written as a triangle mesh in the layout of the default floor. Prints what
             was read, skipped and made, and warns of what may make it not the floor
             meant.
             --floor-layers A,B     layers of the walkable area
             --wall-layers W,X      layers of the walls (outlines, face lines, single
                                    lines, wide polylines, hatches)
             --door-layers D,E      door lines and blocks: they close the openings they
                                    sit in, and are never walls
             --exit-layers X,Y      lines that mark the plan's exits (each from its first
                                    point to its last), beside the openings found in
                                    the outline and the walls that lead out
             --obstacle-layers C,D  layers whose closed outlines are holes (columns, shafts)
             --wall-thickness MM    walls drawn as one line without a width (default
                                    {wall})
             --door-width MM        the widest opening bridged when the building's outline
                                    is made from its walls (default {door})
             --unit U               the drawing's unit ({units}), or a length
                                    such as 10m; default: the drawing's $INSUNITS (a
                                    unitless drawing needs it), checked against its sizes
             --units-per-metre N    world units per metre (default {per_metre}: an exit bar of
                                    10 units is 1 m wide)
             --no-centre            keep the drawing's origin (default: centre the floor
                                    on the origin, where the default exits, the scatter
                                    square and the camera are)
             --chord-tolerance MM   arcs, circles, ellipses, splines and bulges become
                                    chords at most MM millimetres off (default {chord})
             --join-tolerance MM    outline pieces whose ends are at most MM millimetres
                                    apart are joined (default {join})
  floor fix FLOOR.xsi -o FIXED.xsi [--z-up] [--scale K] [--centre]
             Writes a mended copy of a floor: --z-up lays a floor exported with Z up flat,
             --scale K multiplies every coordinate (0.01 for millimetres), --centre
             moves it onto the origin; applied in that order.
  Both refuse to write over their input; exit status 2 names what to mend. -o /dev/stdout
  puts the floor on standard output (the report then goes to standard error).
)",
                            {
                                {"{units}", cad::UnitNames()},
                                {"{per_metre}", text::MessageNumber(cad::kDefaultUnitsPerMetre)},
                                {"{chord}", text::MessageNumber(cad::kDefaultChordMillimetres)},
                                {"{join}", text::MessageNumber(cad::kDefaultJoinMillimetres)},
                                {"{wall}", text::MessageNumber(cad::kDefaultWallThicknessMillimetres)},
                                {"{door}", text::MessageNumber(cad::kDefaultDoorWidthMillimetres)},
                            });
  }();
  return text;
}

// Works on its own copy of the text. The pairs are applied in order, so a value that contains the
// name of a later pair is replaced in turn.
std::string FillPlaceholders(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  for (const auto& [name, value] : values) {
    // The search resumes behind the inserted value: a name at 10 replaced by 3 characters
    // continues at 13. A value that contains its own name therefore cannot loop forever.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

}  // namespace egressa
