// The study file: a base scenario and the ways it varies, for egressa-batch sweep.
//
// A study file is a JSON object (UTF-8, or UTF-16 with its byte-order mark, as scenario files) with
// the fields, each optional but at least one way to vary:
//   "base"     the scenario file every variant starts from (relative to the study file's folder);
//              none: the empty scenario (nobody, no exits, the default floor)
//   "set"      scenario fields every variant takes instead of the base's: {"recording": "avi", ...}
//   "axes"     scenario fields with a list of values each: {"adults": [10, 20], "exits": [[[0, 65]], ...]}
//              (pairs, adults, children, recording, recording_file, scatter, floor, exits, groups)
//   "combine"  "cross" (every combination, the first axis changing slowest) or "zip" (the n-th value of
//              every axis together; all axes as long); default "cross"
//   "seeds"    {"from": N, "count": M} or a list of seeds: every combination once with each seed, the
//              seeds changing fastest; none: the base's seed alone
//   "strict"   true: a variant whose checks speak is refused (reported in the manifest, nothing written
//              for it), as generate --strict; default false
//   "sheets"   true: a sheet beside each variant's project and a summary page; default false
// Floors named in "set" and "axes" are relative to the study file's folder. In any text value
// "{index}" becomes the variant's number as its folder is named ("0007"), so each variant can record
// into a file of its own ("recording_file": "runs\\office-{index}.avi").
//
// Reading checks the whole file before anything is written: every field, every axis value (each
// checked as a scenario field of the base, with the scenario file's own messages), the lengths of
// zipped axes, the number of variants (at most kMaxVariants), and that the base and every floor named
// can be read. Variants are made one at a time from their number (VariantAt), so nothing grows with
// their count. Pure but for the reading; nothing thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Scenario.h"
#include "platform/FileSystem.h"

namespace egressa::study {

constexpr std::size_t kMaxStudyFileBytes = std::size_t{16} << 20;
constexpr int64_t kMaxVariants = 1000000;

enum class Combine { kCross, kZip };

struct Axis {
  std::string field;                // a scenario field's name
  std::vector<std::string> values;  // each value's JSON text, as the study file gives it
};

struct Study {
  std::string path;        // the study file, absolute
  std::string sha256;      // of its bytes
  std::string base;        // the base scenario file, absolute; empty: none
  std::string baseObject;  // the base scenario with "set" applied, as JSON text (floor absolute)
  std::vector<Axis> axes;  // in the file's order
  Combine combine = Combine::kCross;
  bool hasSeeds = false;
  std::vector<uint32_t> seeds;  // a list, when hasSeeds and the file gives one
  bool seedRange = false;       // {"from", "count"}
  uint32_t seedFrom = 0;
  int64_t seedCount = 0;
  bool strict = false;
  bool sheets = false;
  int64_t combinations = 1;  // of the axes
  int64_t variants = 1;      // combinations times seeds
};

struct StudyRead {
  bool ok = false;
  Study study;
  std::string error;  // when !ok: names the file, the field and the reason, and what to change
};

// Reads and checks the study file at `path` (relative paths below the root of `fileSystem`).
StudyRead ReadStudyFile(FileSystem& fileSystem, const std::string& path);

// The number of digits of a variant's number: as many as the largest needs, at least 4.
int IndexWidth(const Study& study);

// "0007" for variant 7 (numbers start at 1).
std::string IndexText(const Study& study, int64_t index);

struct Variant {
  int64_t index = 0;  // from 1
  Scenario scenario;  // floor absolute when named
  uint32_t seed = 0;
  std::vector<std::string> values;  // each axis's value for this variant, as JSON text
  std::string error;                // a variant that cannot be made (only when a check above missed it)
};

// Variant `index` (1 to study.variants).
Variant VariantAt(const Study& study, int64_t index);

// The floors the variants name, each once, absolute: the base's (with "set"), or each of the floor
// axis's values; an empty path stands for the template folder's default floor.
std::vector<std::string> FloorsOf(const Study& study);

// The program's version, "1.0.0".
const char* ProgramVersion();

}  // namespace egressa::study
