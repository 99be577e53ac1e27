// Reading scenario files: the JSON checked whole, every field validated, the floor resolved
// against the file's folder and checked; and the coordinates a person types.
#include "scenario/ScenarioFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "floorplan/FloorReader.h"
#include "floorplan/NumberToken.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "project/Sha256.h"

namespace egressa {

namespace {

using json = nlohmann::json;

// The fields of a scenario file, in the order the help text lists them.
constexpr const char* kFieldNames[] = {"pairs", "adults", "children", "recording", "recording_file", "scatter",
                                       "seed",  "floor",  "max_walk", "exits",     "groups"};

// First pass over the text: finds the top-level keys in file order (the DOM keeps only the
// last of duplicate keys and sorts them) and, for broken text, the byte offset and reason. It
// also follows where in the document the parser is, so that a number too large for a double
// (which the parser refuses outright) can be reported against its field.
class KeyCollector final : public nlohmann::json_sax<json> {
 public:
  std::vector<std::string> topLevelKeys;
  bool failed = false;
  std::size_t errorOffset = 0;
  std::string errorReason;
  std::string errorField;   // set when the error is a number beyond the double range
  std::string errorNumber;  // that number's text

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    m_path.push_back({false, 0, {}});
    return true;
  }
  bool key(string_t& name) override {
    if (m_path.size() == 1) topLevelKeys.push_back(name);
    if (!m_path.empty()) m_path.back().key = name;
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    m_path.push_back({true, 0, {}});
    return true;
  }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) override {
    failed = true;
    // The parser counts the bytes it has read, the offending one included.
    errorOffset = position > 0 ? position - 1 : 0;
    errorReason = ReasonOf(ex.what());
    constexpr int kNumberOverflow = 406;
    if (ex.id == kNumberOverflow && m_path.size() >= 1 && !m_path.front().array) {
      errorField = Field();
      errorNumber = lastToken;
    }
    return false;
  }

 private:
  // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." gives
  // "syntax error ..."; the position is computed by the caller from the byte offset.
  static std::string ReasonOf(std::string what) {
    if (!what.empty() && what[0] == '[') {
      std::size_t close = what.find("] ");
      if (close != std::string::npos) what.erase(0, close + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
      std::size_t colon = what.find(": ");
      if (colon != std::string::npos) what.erase(0, colon + 2);
    }
    return what.empty() ? std::string("malformed text") : what;
  }

  // A value is complete: the array holding it moves to its next slot.
  bool Value() {
    if (!m_path.empty() && m_path.back().array) ++m_path.back().index;
    return true;
  }
  bool End() {
    if (!m_path.empty()) m_path.pop_back();
    return Value();
  }
  // The value being read, as messages name fields: "exits"[0][1].
  std::string Field() const {
    std::string field;
    for (std::size_t i = 0; i < m_path.size(); ++i) {
      const Frame& frame = m_path[i];
      if (frame.array) {
        field += "[" + std::to_string(frame.index) + "]";
      } else {
        field += (i == 0 ? "" : ".") + json(frame.key).dump(-1, ' ', false, json::error_handler_t::replace);
      }
    }
    return field;
  }

  struct Frame {
    bool array = false;
    std::size_t index = 0;  // arrays: the slot being read
    std::string key;        // objects: the last key read
  };
  std::vector<Frame> m_path;
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The first `most` bytes of `text`, cut at a character's start so no UTF-8 sequence is broken.
std::string Start(const std::string& text, std::size_t most) {
  std::size_t end = std::min(most, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string Elements(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

// A short rendering of a JSON value for messages: its text when short, else its kind. A number with a fraction or
// an exponent in the one form of numbers in messages (an integer as it is), and every character a terminal or a
// window would act on escaped (the JSON text escapes control characters; Printable the rest).
std::string Shown(const json& value) {
  if (value.is_number_float()) return text::MessageNumber(value.get<double>());
  const std::string text = text::Printable(value.dump(-1, ' ', false, json::error_handler_t::replace));
  constexpr std::size_t kLongest = 40;
  if (text.size() <= kLongest) return text;
  if (value.is_array()) return "an array of " + Elements(value.size());
  if (value.is_object()) return "an object";
  return Start(text, kLongest) + "...";
}

// "a string \"5\"", "true", "an object", "an array [1]", "an array of 3 elements", ...
std::string Kind(const json& value) {
  if (value.is_string()) return "a string " + Shown(value);
  if (value.is_object()) return "an object";
  if (value.is_array()) {
    const std::string shown = Shown(value);
    return shown.rfind("an array", 0) == 0 ? shown : "an array " + shown;
  }
  return Shown(value);
}

class Validator {
 public:
  explicit Validator(std::string_view name) : m_name(name) {}

  bool Fail(const std::string& what, const std::string& why) {
    m_error = m_name + ": " + what + ": " + why;
    return false;
  }
  const std::string& Error() const { return m_error; }

  bool Count(const json& value, const char* field, int32_t* out) {
    const std::string what = "field " + Quoted(field);
    const std::string range = std::to_string(kMinCount) + " to " + std::to_string(kMaxCount);
    if (value.is_number_unsigned()) {
      auto u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(kMaxCount)) return Fail(what, Shown(value) + " is out of range " + range);
      *out = static_cast<int32_t>(u);
      return true;
    }
    if (value.is_number_integer()) {
      auto i = value.get<int64_t>();
      if (i < kMinCount || i > kMaxCount) return Fail(what, Shown(value) + " is out of range " + range);
      *out = static_cast<int32_t>(i);
      return true;
    }
    if (value.is_number_float()) {
      double d = value.get<double>();
      if (!std::isfinite(d) || d != std::trunc(d))
        return Fail(what, Shown(value) + " is not an integer (expected " + range + ")");
      if (d < kMinCount || d > kMaxCount) return Fail(what, Shown(value) + " is out of range " + range);
      *out = static_cast<int32_t>(d);
      return true;
    }
    return Fail(what, "expected an integer " + range + ", got " + Kind(value));
  }

  bool RecordingMode(const json& value, Recording* out) {
    const std::string what = "field \"recording\"";
    const char* choices = "\"none\", \"xsi\" or \"avi\"";
    if (!value.is_string()) return Fail(what, std::string("expected ") + choices + ", got " + Kind(value));
    const std::string& mode = value.get_ref<const std::string&>();
    if (mode == "none") {
      *out = Recording::kNone;
    } else if (mode == "xsi") {
      *out = Recording::kXSI;
    } else if (mode == "avi") {
      *out = Recording::kAVI;
    } else {
      return Fail(what, "unknown recording mode " + Shown(value) + "; use " + choices);
    }
    return true;
  }

  bool RecordingFile(const json& value, std::string* out) {
    const std::string what = "field \"recording_file\"";
    if (!value.is_string()) return Fail(what, "expected a file name string, got " + Kind(value));
    const std::string& name = value.get_ref<const std::string&>();
    if (const std::string reason = RecordingFileReason(name); !reason.empty()) return Fail(what, reason);
    *out = name;
    return true;
  }

  bool ScatterMode(const json& value, Scatter* out) {
    const std::string what = "field \"scatter\"";
    const char* choices = "\"floor\" or \"square\"";
    if (!value.is_string()) return Fail(what, std::string("expected ") + choices + ", got " + Kind(value));
    const std::string& mode = value.get_ref<const std::string&>();
    if (mode == "floor") {
      *out = Scatter::kFloor;
    } else if (mode == "square") {
      *out = Scatter::kSquare;
    } else {
      return Fail(what, "unknown scatter mode " + Shown(value) + "; use " + choices);
    }
    return true;
  }

  bool Seed(const json& value, uint32_t* out) {
    const std::string what = "field \"seed\"";
    const std::string range = "0 to " + std::to_string(UINT32_MAX);
    if (value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX) {
      *out = static_cast<uint32_t>(value.get<uint64_t>());
      return true;
    }
    // "-0" is read as a signed integer: zero all the same.
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= INT64_C(4294967295)) {
      *out = static_cast<uint32_t>(value.get<int64_t>());
      return true;
    }
    if (value.is_number_float()) {
      const double d = value.get<double>();
      if (std::isfinite(d) && d == std::trunc(d) && d >= 0 && d <= UINT32_MAX) {
        *out = static_cast<uint32_t>(d);
        return true;
      }
      if (std::isfinite(d) && d != std::trunc(d))
        return Fail(what, Shown(value) + " is not an integer (expected " + range + ")");
    }
    if (value.is_number()) return Fail(what, Shown(value) + " is out of range " + range);
    return Fail(what, "expected an integer " + range + ", got " + Kind(value));
  }

  bool Floor(const json& value, std::string* out) {
    const std::string what = "field \"floor\"";
    if (!value.is_string()) return Fail(what, "expected a path string, got " + Kind(value));
    const std::string& path = value.get_ref<const std::string&>();
    if (path.empty()) return Fail(what, "the path is empty");
    if (path.find('\0') != std::string::npos) return Fail(what, "the path contains a NUL character");
    // No floor file's name holds one, and in a message it could move the cursor or start a line of its own.
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
      return Fail(what, "the path " + Shown(value) + " holds a control character; name the floor file without it");
    *out = path;
    return true;
  }

  bool WalkLimit(const json& value, double* out) {
    const std::string what = "field \"max_walk\"";
    const std::string range =
        "a walking distance in metres above 0 and at most " + ShortestDoubleText(kLongestWalkLimit);
    if (!value.is_number()) return Fail(what, "expected " + range + ", got " + Kind(value));
    const double d = value.get<double>();
    if (!std::isfinite(d) || d <= 0.0 || d > kLongestWalkLimit)
      return Fail(what, Shown(value) + " is not " + range + " (35 is the limit of many building codes)");
    *out = d;
    return true;
  }

  bool Points(const json& value, const char* field, std::size_t most, const char* noun,
              std::vector<WorldPosition>* out) {
    const std::string what = "field " + Quoted(field);
    if (!value.is_array()) return Fail(what, "expected an array of [x, z] entries, got " + Kind(value));
    if (value.size() > most)
      return Fail(what, std::to_string(value.size()) + " entries; at most " + std::to_string(most) + " " + noun +
                            " are allowed");
    out->clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const json& entry = value[i];
      const std::string where = what + "[" + std::to_string(i) + "]";
      if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() || !entry[1].is_number())
        return Fail(where, "expected two numbers [x, z], got " + Kind(entry));
      WorldPosition point;
      if (!Pair(entry, where, &point)) return false;
      out->push_back(point);
    }
    return true;
  }

  // Exits: each [x, z] (a plain bar, kExitWidth along x) or {"at": [x, z], "width": w, "direction": d}, width and
  // direction optional.
  bool Exits(const json& value, std::vector<ExitDoor>* out) {
    const std::string what = "field \"exits\"";
    const char* shapes = "[x, z] or {\"at\": [x, z], \"width\": w, \"direction\": d}";
    if (!value.is_array())
      return Fail(what, std::string("expected an array of ") + shapes + " entries, got " + Kind(value));
    if (value.size() > static_cast<std::size_t>(kMaxExits))
      return Fail(
          what, std::to_string(value.size()) + " entries; at most " + std::to_string(kMaxExits) + " exits are allowed");
    out->clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const json& entry = value[i];
      const std::string where = what + "[" + std::to_string(i) + "]";
      ExitDoor exit;
      if (entry.is_array()) {
        if (!Pair(entry, where, &exit)) return false;
        out->push_back(exit);
        continue;
      }
      if (!entry.is_object()) return Fail(where, std::string("expected ") + shapes + ", got " + Kind(entry));
      bool haveCentre = false;
      for (const auto& [key, field] : entry.items()) {
        const std::string at = where + "." + Quoted(key);
        if (key == "at") {
          if (!Pair(field, at, &exit)) return false;
          haveCentre = true;
        } else if (key == "width") {
          if (!Bounded(field, at, 0.0, kMaxExitWidth, false, "a door's width in world units above 0", &exit.width))
            return false;
        } else if (key == "direction") {
          if (!Bounded(field, at, -kMaxExitDirection, kMaxExitDirection, true,
                       "a direction in degrees from +x toward +z", &exit.direction))
            return false;
        } else {
          return Fail(where, "unknown field " + Shown(json(key)) + "; an exit has \"at\", \"width\" and \"direction\"");
        }
      }
      if (!haveCentre) return Fail(where, "the exit has no \"at\": give its centre as \"at\": [x, z]");
      out->push_back(exit);
    }
    return true;
  }

  // "plan:N" or "plan:N,M": the openings of the floor's plan file by their numbers (from 1), at most kMaxExits.
  bool PlanExits(const std::string& text, std::vector<int>* numbers) {
    const std::string what = "field \"exits\"";
    const std::string mend =
        "give \"plan:N\" or \"plan:N,M\" with the numbers the floor's import lists its exits "
        "by (1 and up), or the exits as [x, z]";
    std::string_view rest(text);
    if (rest.substr(0, 5) != "plan:")
      return Fail(what, Shown(json(text)) + " is not a choice of the plan's exits; " + mend);
    rest.remove_prefix(5);
    numbers->clear();
    while (true) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      std::size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      int n = 0;
      if (digits == 0 || digits > 6 || std::from_chars(rest.data(), rest.data() + digits, n).ec != std::errc() ||
          n < 1) {
        return Fail(what, Shown(json(text)) + " does not give the openings' numbers; " + mend);
      }
      if (static_cast<int>(numbers->size()) >= kMaxExits) {
        return Fail(what, Shown(json(text)) + " names more than " + std::to_string(kMaxExits) +
                              " openings; a scenario has at most " + std::to_string(kMaxExits) + " exits");
      }
      numbers->push_back(n);
      rest.remove_prefix(digits);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (rest.empty()) return true;
      if (rest.front() != ',') return Fail(what, Shown(json(text)) + " does not give the openings' numbers; " + mend);
      rest.remove_prefix(1);
    }
  }

 private:
  // [x, z]: two numbers, each rounded to single precision.
  bool Pair(const json& entry, const std::string& where, WorldPosition* point) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() || !entry[1].is_number())
      return Fail(where, "expected two numbers [x, z], got " + Kind(entry));
    if (!Coordinate(entry[0], where + "[0]", &point->x)) return false;
    return Coordinate(entry[1], where + "[1]", &point->z);
  }

  // A number within `low`..`high` (`low` itself allowed when `withLow`), rounded to single precision.
  bool Bounded(const json& value, const std::string& where, double low, double high, bool withLow, const char* what,
               float* out) {
    const std::string range = std::string(what) +
                              (withLow ? ", from " + text::MessageNumber(low) + " to " : " and at most ") +
                              text::MessageNumber(high);
    if (!value.is_number()) return Fail(where, "expected " + range + ", got " + Kind(value));
    const double d = value.get<double>();
    if (!std::isfinite(d) || d > high || d < low || (!withLow && d == low))
      return Fail(where, Shown(value) + " is not " + range);
    const float rounded = static_cast<float>(d);
    if (!withLow && rounded <= 0.0f) return Fail(where, Shown(value) + " is not " + range);
    *out = rounded;
    return true;
  }

  // A JSON number rounded to single precision, refused when that rounding overflows.
  bool Coordinate(const json& value, const std::string& where, float* out) {
    double d = value.get<double>();
    if (!std::isfinite(d)) return Fail(where, Shown(value) + " is not a finite number");
    // Round-to-nearest gives infinity from 2^128 - 2^103 on; below it, FLT_MAX at most.
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    const double largest = std::numeric_limits<float>::max();
    if (std::fabs(d) >= overflow) return Fail(where, Shown(value) + " is outside the single-precision range");
    if (std::fabs(d) > largest) {
      *out = static_cast<float>(std::copysign(largest, d));
    } else {
      *out = static_cast<float>(d);
    }
    return true;
  }

  std::string m_name;
  std::string m_error;
};

// A text that is no scenario: `message` names it (`name`) first, as every reader's message does.
ScenarioRead Failed(std::string_view name, std::string message) {
  ScenarioRead read;
  const std::string prefix = std::string(name) + ": ";
  if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
  read.failure = Failure{"", std::string(name), make_error_code(FailureCode::kInvalid), std::move(message)};
  return read;
}

// The offset of the first bracket that opens a value nested deeper than kMaxJsonNesting
// levels, or npos. Brackets inside strings are text.
std::size_t TooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

ScenarioRead Validate(std::string_view text, std::string_view name) {
  // Checked before anything is parsed or described: describing a value walks it recursively.
  if (std::size_t at = TooDeep(text); at != std::string_view::npos) {
    TextPosition position = PositionOfOffset(text, at);
    return Failed(name, std::string(name) + ": invalid JSON at line " + std::to_string(position.line) + ", column " +
                            std::to_string(position.column) + ": nested deeper than " +
                            std::to_string(kMaxJsonNesting) + " levels");
  }
  KeyCollector keys;
  json::sax_parse(text, &keys);
  if (keys.failed && !keys.errorField.empty()) {
    return Failed(
        name, std::string(name) + ": field " + keys.errorField + ": " + keys.errorNumber + " is not a finite number");
  }
  if (keys.failed) {
    TextPosition at = PositionOfOffset(text, keys.errorOffset);
    return Failed(name, std::string(name) + ": invalid JSON at line " + std::to_string(at.line) + ", column " +
                            std::to_string(at.column) + ": " + keys.errorReason);
  }
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return Failed(name, std::string(name) + ": invalid JSON");
  if (!document.is_object())
    return Failed(name, std::string(name) + ": a scenario must be a JSON object {...}, got " + Kind(document));

  Validator check(name);
  ScenarioRead read;
  Scenario& s = read.scenario;
  std::vector<std::string> seen;
  for (const std::string& key : keys.topLevelKeys) {
    for (const std::string& earlier : seen) {
      if (earlier == key) {
        check.Fail("field " + Quoted(key), "given more than once");
        return Failed(name, check.Error());
      }
    }
    seen.push_back(key);
    const json& value = document.at(key);
    bool good = true;
    if (key == "pairs") {
      good = check.Count(value, "pairs", &s.pairs);
    } else if (key == "adults") {
      good = check.Count(value, "adults", &s.adults);
    } else if (key == "children") {
      good = check.Count(value, "children", &s.children);
    } else if (key == "recording") {
      good = check.RecordingMode(value, &s.recording);
    } else if (key == "recording_file") {
      good = check.RecordingFile(value, &s.recordingFile);
      s.hasRecordingFile = good;
    } else if (key == "scatter") {
      good = check.ScatterMode(value, &s.scatter);
    } else if (key == "seed") {
      good = check.Seed(value, &s.seed);
    } else if (key == "floor") {
      good = check.Floor(value, &s.floor);
      s.hasFloor = good;
    } else if (key == "max_walk") {
      good = check.WalkLimit(value, &s.maxWalk);
    } else if (key == "exits") {
      good =
          value.is_string() ? check.PlanExits(value.get<std::string>(), &read.planExits) : check.Exits(value, &s.exits);
    } else if (key == "groups") {
      good = check.Points(value, "groups", kMaxGroups, "groups", &s.groups);
    } else {
      std::string known;
      for (const char* field : kFieldNames) known += std::string(known.empty() ? "" : ", ") + field;
      check.Fail("unknown field " + Shown(json(key)), "the fields are " + known);
      good = false;
    }
    if (!good) return Failed(name, check.Error());
  }
  return read;
}

}  // namespace

TextPosition PositionOfOffset(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  TextPosition at;
  std::size_t lineStart = 0;
  // A line ends with LF, CR LF or a CR alone (as old Mac editors save it).
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++at.line;
      lineStart = i + 1;
    }
  }
  // Columns count characters as an editor shows them: UTF-8 continuation bytes and a leading
  // byte-order mark take no column of their own.
  if (lineStart == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") lineStart = offset < 3 ? offset : 3;
  for (std::size_t i = lineStart; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++at.column;
  }
  return at;
}

ScenarioRead ParseScenario(std::string_view text, std::string_view name) {
  try {
    // Files saved as "Unicode" by Windows tools are UTF-16 with a byte-order mark: read as the
    // same text in UTF-8.
    std::string converted;
    const text::Encoding encoding = text::EncodingOf(text);
    if (encoding != text::Encoding::kUtf8) {
      std::size_t bad = 0;
      if (!text::Utf16ToUtf8(text, &converted, &bad)) {
        return Failed(name, std::string(name) + ": " + text::EncodingName(encoding) +
                                " text that breaks off or holds a " + "lone surrogate at byte " + std::to_string(bad) +
                                " (save it again as UTF-8)");
      }
      text = converted;
    }
    // A NUL byte is no JSON text: a reader that stopped there would take the rest for nothing.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
      const TextPosition at = PositionOfOffset(text, nul);
      const std::string where = " (line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
                                "): not a text file, or a damaged one";
      if (encoding == text::Encoding::kUtf8) {
        return Failed(name, std::string(name) + ": a NUL byte at offset " + std::to_string(nul) + where);
      }
      // Named by its place in the file: after the byte-order mark, two bytes for each UTF-16 code unit before
      // it (two units for a character beyond U+FFFF, four bytes of UTF-8).
      std::size_t units = 0;
      for (std::size_t i = 0; i < nul; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
      }
      return Failed(name, std::string(name) + ": a NUL character (two zero bytes) at byte " +
                              std::to_string(2 + 2 * units) + " of the " + text::EncodingName(encoding) + " text" +
                              where);
    }
    return Validate(text, name);
  } catch (const std::exception& e) {  // out of memory, or a library fault: still a message
    return Failed(name, std::string(name) + ": cannot read the scenario: " + e.what());
  }
}

ScenarioRead ReadScenarioFile(FileSystem& fileSystem, const std::string& path) {
  FileContent content;
  if (Failure failed = ReadWholeFile(fileSystem, path, kMaxScenarioFileBytes, &content, kScenarioLimitOf)) {
    ScenarioRead read;
    read.failure = Failure{"read scenario file", path, failed.code, failed.detail};
    return read;
  }
  ScenarioRead read = ParseScenario(content.bytes, path);
  if (!read.failure) read.sha256 = Sha256Hex(content.bytes);
  return read;
}

std::string ResolveFloorPath(const std::string& floor, const std::string& scenarioPath) {
  return paths::Absolute(floor, paths::Parent(scenarioPath));
}

OpenedScenario OpenScenarioFile(FileSystem& fileSystem, const std::string& path, FloorBytes floorBytes) {
  OpenedScenario opened;
  ScenarioRead read = ReadScenarioFile(fileSystem, path);
  if (read.failure) {
    opened.failure = std::move(read.failure);
    return opened;
  }
  opened.scenario = std::move(read.scenario);
  opened.sha256 = std::move(read.sha256);
  if (opened.scenario.hasFloor) {
    opened.scenario.floor = ResolveFloorPath(opened.scenario.floor, paths::Absolute(path, fileSystem.Root()));
    opened.floor = LoadFloorFile(fileSystem, opened.scenario.floor, floorBytes);
    if (!opened.floor.read.ok()) {
      const std::error_code code =
          opened.floor.failure ? opened.floor.failure.code : make_error_code(FailureCode::kNoFloor);
      opened.failure = Failure{"", "floor plan", code, Describe(opened.floor.read.failure)};
      return opened;
    }
    opened.plan = ReadPlanFileBeside(fileSystem, opened.scenario.floor);
  }
  // Exits taken from the plan by their numbers.
  if (!read.planExits.empty()) {
    const auto refuse = [&](const std::string& why) {
      opened.failure = Failure{"", path, make_error_code(FailureCode::kInvalid), "field \"exits\": " + why};
      return opened;
    };
    if (!opened.scenario.hasFloor) {
      return refuse(
          "the plan's exits need the floor they belong to: give \"floor\" (a floor imported from a "
          "drawing, with its plan file beside it), or the exits as [x, z]");
    }
    const std::string planPath = PlanFilePath(opened.scenario.floor);
    if (opened.plan.state != PlanFileState::kRead) {
      return refuse("the plan's exits are in " + planPath + ", which " +
                    (opened.plan.state == PlanFileState::kAbsent
                         ? std::string("is not there")
                         : "cannot be used (" + opened.plan.warnings.front() + ")") +
                    ": import the floor from its drawing again (egressa-batch floor import), or give the exits as "
                    "[x, z]");
    }
    const std::vector<PlanOpening>& openings = opened.plan.facts.openings;
    opened.scenario.exits.clear();
    for (const int n : read.planExits) {
      if (n > static_cast<int>(openings.size())) {
        return refuse("opening " + std::to_string(n) + " is not in " + planPath + ", which lists " +
                      std::to_string(openings.size()) + (openings.size() == 1 ? " opening" : " openings") +
                      ": choose among the numbers the floor's import printed");
      }
      const ExitDoor exit = ExitOfOpening(openings[static_cast<std::size_t>(n - 1)]);
      if (!std::isfinite(exit.x) || !std::isfinite(exit.z) || !(exit.width <= kMaxExitWidth)) {
        return refuse("opening " + std::to_string(n) + " in " + planPath +
                      " lies beyond the world's numbers or is wider than " + text::MessageNumber(kMaxExitWidth) +
                      ": import the floor from its drawing again, or give the exits as [x, z]");
      }
      opened.scenario.exits.push_back(exit);
    }
  }
  return opened;
}

std::string RecordingFileReason(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxRecordingFileName)
    return "the name has " + std::to_string(name.size()) + " characters; Windows takes at most " +
           std::to_string(kMaxRecordingFileName) + " in a path";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) {
      return "the name holds a character beyond ASCII at byte " + std::to_string(i) +
             ", which the simulator's script cannot carry (it reads the script in Windows' code page); name "
             "the file with ASCII letters, digits and punctuation";
    }
    if (c < 0x20 || c == 0x7F) {
      return "the name holds a control character (code " + std::to_string(c) + ") at byte " + std::to_string(i) +
             ", which no file name may hold";
    }
    const bool driveColon = c == ':' && i == 1 && std::isalpha(static_cast<unsigned char>(name[0]));
    if (std::string_view("<>\"|?*:").find(static_cast<char>(c)) != std::string_view::npos && !driveColon) {
      return std::string("the name holds '") + static_cast<char>(c) + "' at byte " + std::to_string(i) +
             ", which Windows does not allow in a file name (':' only after a drive letter, as in C:\\runs\\a.avi)";
    }
  }
  const char last = name.back();
  if (last == '\\' || last == '/') return "the name ends with a separator: it names a folder, not a file";
  if (last == ' ' || last == '.') return "the name ends with a blank or a point, which Windows drops from a file name";
  return {};
}

bool ParseCoordinate(std::string_view text, float* value, std::string* reason) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // The floor reader's rule for a number token, so that a typed coordinate reads as one in a floor file does.
  float parsed = 0.0f;
  switch (ReadFloatToken(text, parsed)) {
    case FloatToken::kNumber:
      *value = parsed;
      return true;
    case FloatToken::kOutOfRange:
      *reason = OutOfRangeReason(text);
      return false;
    case FloatToken::kNotANumber:
      break;
  }
  *reason = QuotedToken(text) + " is not a number";
  return false;
}
}  // namespace egressa
