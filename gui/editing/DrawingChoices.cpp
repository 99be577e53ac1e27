/*
 * Turns the import options of recent drawings into JSON entries in one settings file, and back.
 * Loading and saving both read the file through Entries(), so they agree on which entries are
 * usable; saving then puts the new entry first and writes the whole text again. The field names
 * set in Entry() must match those read in RememberedChoices(), since a name that differs is passed
 * over and leaves the default. Nothing is cached between calls.
 */
#include "editing/DrawingChoices.h"

#include <cmath>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

namespace egressa::cad {

namespace {

using json = nlohmann::json;

constexpr char kChoicesFile[] = "drawing-choices.json";
constexpr std::size_t kMaxChoicesBytes = std::size_t{4} << 20;

json Entry(const std::string& drawing, const ImportOptions& o) {
  json entry = json::object();
  entry["drawing"] = drawing;
  entry["floor"] = o.floorLayers;
  entry["walls"] = o.wallLayers;
  entry["doors"] = o.doorLayers;
  entry["obstacles"] = o.obstacleLayers;
  entry["unit"] = o.unit;
  entry["units_per_metre"] = o.unitsPerMetre;
  entry["join"] = o.joinMillimetres;
  entry["wall_thickness"] = o.wallThicknessMillimetres;
  entry["door_width"] = o.doorWidthMillimetres;
  entry["centre"] = o.centre;
  return entry;
}

std::vector<json> Entries(FileSystem& settings) {
  std::vector<json> entries;
  FileContent content;
  // A Failure tests true when the step failed, so a file that cannot be read gives an empty list.
  if (ReadWholeFile(settings, kChoicesFile, kMaxChoicesBytes, &content)) return entries;
  try {
    const json document = json::parse(content.bytes);
    // contains() comes before [] because the document is const, and nlohmann's const operator[]
    // must not be given a missing key.
    if (!document.is_object() || !document.contains("drawings") || !document["drawings"].is_array()) return entries;
    for (const json& entry : document["drawings"]) {
      // Only the drawing's name is checked here, which lets both callers read it as a string
      // untested; the other fields are checked as they are read.
      if (entry.is_object() && entry.contains("drawing") && entry["drawing"].is_string()) entries.push_back(entry);
      if (entries.size() >= kMaxRememberedDrawings) break;
    }
  } catch (const std::exception&) {
    entries.clear();
  }
  return entries;
}

void Names(const json& entry, const char* field, std::vector<std::string>* names) {
  if (!entry.contains(field) || !entry[field].is_array()) return;
  for (const json& name : entry[field]) {
    if (name.is_string()) names->push_back(name.get<std::string>());
  }
}

void Number(const json& entry, const char* field, double* value) {
  if (!entry.contains(field) || !entry[field].is_number()) return;
  const double v = entry[field].get<double>();
  // Zero, a negative number or one that is not finite leaves the caller's default in place.
  if (std::isfinite(v) && v > 0) *value = v;
}

}  // namespace

std::optional<ImportOptions> RememberedChoices(FileSystem& settings, const std::string& drawing) {
  for (const json& entry : Entries(settings)) {
    if (entry["drawing"].get<std::string>() != drawing) continue;
    ImportOptions o;
    Names(entry, "floor", &o.floorLayers);
    Names(entry, "walls", &o.wallLayers);
    Names(entry, "doors", &o.doorLayers);
    Names(entry, "obstacles", &o.obstacleLayers);
    // An empty unit is a choice too (the drawing's own), so it is taken without asking
    // UnitGiven().
    if (entry.contains("unit") && entry["unit"].is_string() &&
        (entry["unit"].get<std::string>().empty() || UnitGiven(entry["unit"].get<std::string>()))) {
      o.unit = entry["unit"].get<std::string>();
    }
    Number(entry, "units_per_metre", &o.unitsPerMetre);
    Number(entry, "join", &o.joinMillimetres);
    Number(entry, "wall_thickness", &o.wallThicknessMillimetres);
    Number(entry, "door_width", &o.doorWidthMillimetres);
    if (entry.contains("centre") && entry["centre"].is_boolean()) o.centre = entry["centre"].get<bool>();
    return o;
  }
  return std::nullopt;
}

Failure RememberChoices(FileSystem& settings, const std::string& drawing, const ImportOptions& choices) {
  std::vector<json> entries = Entries(settings);
  json list = json::array();
  try {
    list.push_back(Entry(drawing, choices));
    for (const json& entry : entries) {
      // The new entry already counts: with 40 stored for other drawings, the first 39 are kept and
      // the last is dropped.
      if (list.size() >= kMaxRememberedDrawings) break;
      // The drawing's older entry is left out, so the new one replaces it.
      if (entry["drawing"].get<std::string>() != drawing) list.push_back(entry);
    }
  } catch (const std::exception&) {
    // A name that is not valid UTF-8 cannot be held: nothing is remembered for it.
    return Failure{"remember the choices for", drawing, make_error_code(FailureCode::kNotWritable), {}};
  }
  std::string text = "{\r\n  \"drawings\": [";
  for (std::size_t i = 0; i < list.size(); ++i) text += std::string(i == 0 ? "" : ",") + "\r\n    " + list[i].dump();
  text += list.empty() ? "]\r\n}\r\n" : "\r\n  ]\r\n}\r\n";
  return WriteWholeFile(settings, kChoicesFile, text);
}

}  // namespace egressa::cad
