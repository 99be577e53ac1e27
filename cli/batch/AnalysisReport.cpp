// The analyse command's output: the summary's lines and the JSON object.
#include "batch/AnalysisReport.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "analysis/ScriptPeople.h"
#include "platform/MessageText.h"
#include "scenario/Metres.h"
#include "scenario/Summary.h"

namespace egressa {

namespace {

using analysis::kUnreachable;
using json = nlohmann::ordered_json;

// `value` to `digits` decimals, as the number those decimals write (9.887, not 9.887000000000001); null when it
// is not finite.
json Decimals(double value, int digits) {
  // JSON has no way to write infinity or NaN, so such a value leaves here as null before any
  // formatting.
  if (!std::isfinite(value)) return nullptr;
  char buffer[64];
  // The rounding is done in text and read back: 9.88749 at 3 digits is written as "9.887" and
  // parsed to the double nearest 9.887, which the dump then prints in that short form. Both
  // conversions ignore the locale.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  double read = value;
  // A number too long for the 64 characters sets ec, and the value then goes out unrounded.
  if (written.ec == std::errc()) std::from_chars(buffer, written.ptr, read);
  // For example -0.0004 at 3 digits is written as "-0.000" and reads back as -0.0, which compares
  // equal to 0.0 and is replaced by it.
  return read == 0.0 ? 0.0 : read;  // never -0
}
json Metres(double metres) { return Decimals(metres, 3); }
json Seconds(double seconds) { return Decimals(seconds, 2); }
// A position as the script holds its numbers: six significant digits.
json Position(double value) { return analysis::AsWritten(static_cast<float>(value)); }

// A place where the script has it (its numbers are the text it is given), in metres as people read places.
std::string Place(const analysis::Point& p, double unitsPerMetre) {
  return MetrePosition(analysis::AsWritten(static_cast<float>(p.x)), analysis::AsWritten(static_cast<float>(p.z)),
                       unitsPerMetre);
}

// Only exactly 1 takes the singular; 0 gives "0 people".
std::string People(int64_t n) { return std::to_string(n) + (n == 1 ? " person" : " people"); }

}  // namespace

// Keys come out in the order they are assigned here, because the ordered JSON type keeps insertion
// order; moving a statement changes the output.
std::string AnalysisJson(const analysis::ScenarioAnalysis& w) {
  json out;
  out["unit"] = "m";
  out["clearance"] = Metres(w.clearance);
  json exits = json::array();
  for (const analysis::ExitLoad& e : w.exits) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // each push adds one object to the array.
    exits.push_back({{"x", Position(e.centre.x)},
                     {"z", Position(e.centre.z)},
                     {"width", Metres(e.width)},
                     {"people", e.people},
                     {"max_walk", Metres(e.maxWalk)},
                     {"estimate_s", Seconds(e.estimate)}});
  }
  out["exits"] = std::move(exits);
  json persons = json::array();
  for (const analysis::PersonWalk& p : w.persons) {
    // Indices count from 0 in the analysis and from 1 in the output: group 0 is written as 1, and
    // a negative group or nearest exit as null. The exit is numbered without that test, so it must
    // be a real index.
    persons.push_back({{"x", Position(p.at.x)},
                       {"z", Position(p.at.z)},
                       {"group", p.group < 0 ? json(nullptr) : json(p.group + 1)},
                       {"exit", p.exit + 1},
                       {"walk", Metres(p.walk)},
                       {"nearest_exit", p.nearestExit < 0 ? json(nullptr) : json(p.nearestExit + 1)},
                       {"nearest_walk", Metres(p.nearestWalk)},
                       {"reachable", p.reachable}});
  }
  out["persons"] = std::move(persons);
  // Null covers both a point that was not asked for and one that was not found; the text output
  // tells the two apart.
  if (w.hasMostRemote && w.mostRemote.found) {
    out["most_remote"] = {
        {"x", Position(w.mostRemote.at.x)}, {"z", Position(w.mostRemote.at.z)}, {"walk", Metres(w.mostRemote.walk)}};
  } else {
    out["most_remote"] = nullptr;
  }
  out["max_walk"] = Metres(w.maxWalk);
  out["mean_walk"] = Metres(w.meanWalk);
  out["unreachable"] = w.unreachable;
  out["estimate_s"] = Seconds(w.estimate);
  // One line without a final newline, non-ASCII characters kept as they are. Invalid UTF-8 is
  // replaced instead of making the dump throw.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string AnalysisText(const analysis::ScenarioAnalysis& w, const std::string& floorName) {
  std::string text = "Walks on " + floorName + " at a clearance of " + text::MessageNumber(w.clearance) +
                     " m from walls and holes (" + text::MessageNumber(w.unitsPerMetre) +
                     " world units to the metre)\n";
  // The text describes exactly two exits, so the analysis must hold at least two; the JSON takes
  // however many there are.
  for (int i = 0; i < 2; ++i) {
    const analysis::ExitLoad& e = w.exits[static_cast<std::size_t>(i)];
    text += "exit " + std::to_string(i + 1) + " at " + Place(e.centre, w.unitsPerMetre) +
            (e.isDefault ? " (the default)" : "") + ", " + OneDecimal(e.width) + " m wide: " + People(e.people);
    // The reason given in brackets is the larger of the two times, with a tie going to the walk.
    // The queue counts only those who reach the exit, which can be fewer than the people named
    // earlier on the line.
    if (e.reaching > 0) {
      text +=
          ", farthest walk " + OneDecimal(e.maxWalk) + " m, estimate " + OneDecimal(e.estimate) + " s (" +
          (e.flowTime > e.walkTime ? "the queue: " + People(e.reaching) + " through " + OneDecimal(e.width) + " m at " +
                                         text::MessageNumber(analysis::kSpecificFlow) + " a second per metre"
                                   : "the walk at " + text::MessageNumber(analysis::kWalkingSpeed) + " m/s") +
          ")";
    }
    // With 12 people sent and 9 reaching, this adds "3 of them cannot reach it".
    if (e.reaching < e.people) text += ", " + std::to_string(e.people - e.reaching) + " of them cannot reach it";
    text += "\n";
  }
  text += "walks: " + People(w.walking) + " reach the exit the script sends them to";
  // Longest, mean and percentile are left out when nobody walks, as there are no walks to sum up.
  if (w.walking > 0) {
    text += "; longest " + OneDecimal(w.maxWalk) + " m, mean " + OneDecimal(w.meanWalk) + " m, 95th percentile " +
            OneDecimal(w.p95Walk) + " m";
  }
  text += "; " + People(w.unreachable) + " can reach no exit\n";
  if (w.hasMostRemote) {
    text += w.mostRemote.found ? "most remote walkable point: " + Place(w.mostRemote.at, w.unitsPerMetre) + ", " +
                                     OneDecimal(w.mostRemote.walk) + " m from the nearest exit\n"
                               : "most remote walkable point: none, no walkable point reaches an exit\n";
  }
  if (w.notPlaced > 0) {
    text += People(w.notPlaced) + " in no group, scattered over the square by the simulator's own script, " +
            (w.notPlaced == 1 ? "is" : "are") + " not in these figures (scatter them on the floor to count them)\n";
  }
  text += WalkLine(w) + "\n";
  return text;
}

}  // namespace egressa
