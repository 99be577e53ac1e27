// Unit check: the drawing's unit weighed against the sizes of what it shows.
//
// A header's $INSUNITS is often wrong (a 40 m hall drawn in metres in a file that says millimetres), and a unitless
// drawing still shows its unit in its sizes: door swings are 0.6 to 1.3 m, lift cars 1 to 3.5 m, furniture 0.3 to
// 3 m, rooms 4 to 400 m2, a building some metres to a few kilometres across. CheckUnit() measures each kind of
// evidence given (the median of its samples, when there are enough of them) against its range for each known unit
// (mm, cm, dm, m, in, ft, and units of 10 m), as the number of decades it falls outside, weighted by how much the
// kind tells (door swings most, then rooms, lifts and the extent; furniture and circles least), and gives:
// - the unit that fits best (ties go to the more common unit: metric first);
// - how badly the given unit fits, as kAgrees (within half a decade's weight), kDoubtful (more, but not beyond
//   doubt: a warning) or kContradicted (at least a decade's weight off, and the best unit fits or misfits by at
//   most a tenth as much: the drawing is read in the best unit, with a warning);
// - the evidence in words for the messages ("its door swings are 0.9 units wide, it is 487 units across").
//
// Contract: pure, no exceptions; samples that are not finite or not above 0 are passed over.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace egressa::cad {

// Samples in drawing units. The one gathering them leaves out what would mislead: circles smaller than a
// five-thousandth of the extent (screws, hatch dots), room outlines shorter than a hundredth of it (fixtures).
struct UnitEvidence {
  std::vector<double> doorSwings;  // radii of door swings (arcs of about a quarter turn)
  std::vector<double> lifts;       // the longer side of lift cars and shafts
  std::vector<double> furniture;   // the longer side of furniture, columns, fixtures
  std::vector<double> circles;     // radii of circles (columns, basins, round tables)
  std::vector<double> rooms;       // areas of room outlines, square drawing units
  double extent = 0;               // how far the plan reaches across (0: unknown)
};

enum class UnitFit { kNoEvidence, kAgrees, kDoubtful, kContradicted };

struct UnitCandidate {
  std::string name;   // for --unit and messages: "mm", "10m"
  std::string words;  // "millimetres", "units of 10 m"
  double metres = 0;  // one unit in metres
};

struct UnitVerdict {
  UnitFit fit = UnitFit::kNoEvidence;
  std::optional<UnitCandidate> likely;  // the best unit, when the evidence points to one
  std::string evidence;                 // "its door swings are 0.9 units wide and it is 487 units across"
  double givenMisfit = 0;               // the given unit's weighted decades outside the ranges
  double likelyMisfit = 0;
};

// The units the check weighs, most common first.
std::vector<UnitCandidate> CheckedUnits();

// `givenMetres`: one unit of the drawing in metres as its header (or the user) gives it; none for a unitless
// drawing, whose verdict then only names the likely unit.
UnitVerdict CheckUnit(const UnitEvidence& evidence, std::optional<double> givenMetres);

}  // namespace egressa::cad
