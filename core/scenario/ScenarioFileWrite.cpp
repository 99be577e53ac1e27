// Writing scenario files: the text, every coordinate in its shortest exact form, and the
// floor path relative to the file where it can be; written through the file-system seam.
#include "scenario/ScenarioFile.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/Paths.h"

namespace egressa {

namespace {
using json = nlohmann::json;
}  // namespace

std::string FloorPathForFile(const std::string& floorPath, const std::string& scenarioPath) {
  const std::string floor = paths::Normal(floorPath);
  // Climbing out of the file's folder is fine while the two still meet below the root; a floor
  // elsewhere on the system stays absolute, so moving the scenario file does not lose it.
  const std::optional<std::string> relative = paths::RelativeTo(floor, paths::Parent(scenarioPath));
  return relative ? *relative : floor;
}

std::string ShortestDoubleText(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ShortestFloatText(float value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

constexpr const char* kEol = "\r\n";

// A coordinate as the file holds it. Negative zero is written with a fraction, since JSON readers
// take "-0" for the integer 0 and would lose the sign.
std::string CoordinateText(float value) {
  if (value == 0.0f && std::signbit(value)) return "-0.0";
  return ShortestFloatText(value);
}

std::string PairText(const WorldPosition& p) { return "[" + CoordinateText(p.x) + ", " + CoordinateText(p.z) + "]"; }

// An exit as the file holds it: a plain bar as [x, z], as files always held exits; a door of another width or
// direction as {"at": [x, z], "width": w, "direction": d}.
std::string EntryText(const ExitDoor& exit) {
  if (exit.IsPlainBar()) return PairText(exit);
  return "{\"at\": " + PairText(exit) + ", \"width\": " + ShortestFloatText(exit.width) +
         ", \"direction\": " + (exit.direction == 0.0f ? std::string("0") : ShortestFloatText(exit.direction)) + "}";
}
std::string EntryText(const WorldPosition& point) { return PairText(point); }

bool Finite(const WorldPosition& p) { return std::isfinite(p.x) && std::isfinite(p.z); }
bool Finite(const ExitDoor& e) {
  return std::isfinite(e.x) && std::isfinite(e.z) && std::isfinite(e.width) && std::isfinite(e.direction);
}

// A value that cannot be written so that it reads back.
Failure NotWritable(std::string why) {
  return Failure{"write", "the scenario", make_error_code(FailureCode::kNotWritable), std::move(why)};
}

template <class Entry>
Failure PointsText(const std::vector<Entry>& points, const char* field, std::string* text) {
  std::string list;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!Finite(points[i])) {
      return NotWritable(std::string("field \"") + field + "\"[" + std::to_string(i) + "] is not a finite number");
    }
    // Groups fill many lines; one entry per line keeps them readable and diffable.
    list += std::string(i == 0 ? "" : ",") +
            (points.size() > 2 ? std::string(kEol) + "    " : std::string(i ? " " : "")) + EntryText(points[i]);
  }
  if (points.size() > 2) list += std::string(kEol) + "  ";
  *text += std::string("  \"") + field + "\": [" + list + "]";
  return Failure{};
}

}  // namespace

Failure ScenarioText(const Scenario& s, std::string* text) {
  std::string out = std::string("{") + kEol;
  out += "  \"pairs\": " + std::to_string(s.pairs) + "," + kEol;
  out += "  \"adults\": " + std::to_string(s.adults) + "," + kEol;
  out += "  \"children\": " + std::to_string(s.children) + "," + kEol;
  out += std::string("  \"recording\": \"") + RecordingName(s.recording) + "\"," + kEol;
  if (s.hasRecordingFile) {
    std::string name;
    try {
      name = json(s.recordingFile).dump();
    } catch (const std::exception&) {
      return NotWritable("the recording file " + s.recordingFile +
                         " is not valid UTF-8, which a scenario file cannot hold");
    }
    out += "  \"recording_file\": " + name + "," + kEol;
  }
  out += std::string("  \"scatter\": \"") + ScatterName(s.scatter) + "\"," + kEol;
  out += "  \"seed\": " + std::to_string(s.seed) + "," + kEol;
  if (s.hasFloor) {
    std::string floor;
    try {
      floor = json(s.floor).dump();
    } catch (const std::exception&) {
      return NotWritable("the floor path " + s.floor + " is not valid UTF-8, which a scenario file cannot hold");
    }
    out += "  \"floor\": " + floor + "," + kEol;
  }
  if (s.maxWalk != 0.0) {
    if (!std::isfinite(s.maxWalk) || s.maxWalk < 0.0) {
      return NotWritable("the walking limit " + ShortestDoubleText(s.maxWalk) +
                         " is not a distance a scenario file can hold");
    }
    out += "  \"max_walk\": " + ShortestDoubleText(s.maxWalk) + "," + kEol;
  }
  if (Failure failed = PointsText(s.exits, "exits", &out)) return failed;
  out += std::string(",") + kEol;
  if (Failure failed = PointsText(s.groups, "groups", &out)) return failed;
  out += std::string(kEol) + "}" + kEol;
  *text = std::move(out);
  return Failure{};
}

Failure SaveScenarioFile(FileSystem& fileSystem, const std::string& path, const Scenario& s) {
  auto failure = [&path](std::error_code code, std::string detail) {
    return Failure{"write scenario file", path, code, std::move(detail)};
  };
  Scenario stored = s;
  if (stored.hasFloor) stored.floor = FloorPathForFile(s.floor, paths::Absolute(path, fileSystem.Root()));
  std::string text;
  if (Failure failed = ScenarioText(stored, &text)) return failure(failed.code, failed.detail);
  // A file saved again keeps the permissions its owner gave it (a private scenario stays private);
  // a new one, or one that belongs to someone else, gets those of a new file. The folders above
  // may be reached through the user's own links; a link, a device or a FIFO at the name itself is
  // left as it is.
  std::unique_ptr<WritableFile> file;
  if (std::error_code failed = fileSystem.OpenOutput(path, OutputOptions{}, &file)) return failure(failed, {});
  if (std::error_code failed = file->Append(text.data(), text.size())) return failure(failed, {});
  if (std::error_code failed = file->Close()) return failure(failed, {});
  return Failure{};
}

}  // namespace egressa
