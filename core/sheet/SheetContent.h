// What a scenario sheet shows: one page to hand to a colleague or an authority, with the floor
// drawn to scale in metres and the facts of the scenario beside it. Plain data; SheetOfScenario
// (ScenarioSheet.h) fills it from a scenario, WriteSheet (SheetFile.h) draws it.
//
// Positions are in world units as the simulator takes them (x to the right, z down the page);
// `unitsPerMetre` turns them into metres for the scale, the grid, the widths and the tables.
// Every text that came from a file or a user (paths, warnings) is shown through
// text::Printable by the drawing, so no byte of it can do more than show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "floorplan/FloorReader.h"
#include "model/ScenarioFacts.h"
#include "scenario/People.h"

namespace egressa::sheet {

enum class Paper { kA4, kLetter };

struct SheetPerson {
  WorldPosition at;
  PersonKind kind = PersonKind::kAdult;
};

struct SheetExit {
  WorldPosition at;        // where it was placed (or the script's default place)
  ExitEnds ends;           // its two ends as the script writes them (ExitEndsOf)
  bool isDefault = false;  // the script's own, not placed by the user
};

// One row of a table: a label and its value.
struct SheetRow {
  std::string label;
  std::string value;
};

// The walking distance map under the plan: square cells over the floor, each the walk in metres
// from its centre to the nearest exit; NaN off the floor, infinity where no exit is reached.
struct SheetMap {
  double originX = 0.0, originZ = 0.0;  // world units: the corner of cell (0, 0), the smallest x and z
  double cell = 0.0;                    // world units
  int columns = 0, rows = 0;
  std::vector<float> metres;  // rows * columns, row by row from the smallest z
};

// An exit's width: the distance between its ends, in world units.
double Width(const SheetExit& exit);

struct SheetContent {
  std::string title;  // the scenario's name, as the heading shows it
  std::string date;   // when the sheet was made, "YYYY-MM-DD HH:MM" (UTC), in the heading and the PDF's data
  double unitsPerMetre = kWorldUnitsPerMetre;

  std::vector<FloorEdge> outline;     // the floor's walls and holes (even-odd region)
  std::vector<SheetExit> exits;       // the two exits the script uses
  std::vector<WorldPosition> groups;  // every placed group's centre, in placing order
  int groupsWithPeople = 0;           // the first ones of `groups` that get a ring of people
  std::vector<SheetPerson> people;    // everyone whose place is known, in the script's order
  // People the simulator scatters itself over the square kScatterMin..kScatterMax: their places
  // are known only at run time, so the square is drawn with their number.
  int64_t squareScattered = 0;

  std::vector<SheetRow> counts;    // head counts, clusters, recording, scatter, seed
  std::vector<SheetRow> exitRows;  // one per exit: where, how wide, placed or default
  std::vector<SheetRow> walkRows;  // the walking analysis: figures over the people, per exit; empty: none
  bool hasMap = false;
  SheetMap map;
  bool hasRemote = false;  // the floor's most remote walkable point, marked on the plan
  WorldPosition remote;
  double remoteMetres = 0.0;
  std::vector<std::string> checks;  // what the checks said; empty: nothing
  std::vector<SheetRow> files;      // scenario file, floor file, their hashes, the tree hash
  std::string program;              // the program and its version, "Egressa 1.0.0": the PDF's creator
  std::string footer;               // program and version, date
};

}  // namespace egressa::sheet
