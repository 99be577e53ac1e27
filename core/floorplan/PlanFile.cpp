/*
 * Turns a plan's facts into JSON text and back, and moves that text to and from a path derived
 * from the floor file's path. Writing builds the whole text by hand, field by field, leaning on
 * the JSON library to escape strings. Reading parses the whole document first, then takes the
 * known fields one after another, independently, so a bad field costs a warning and not the rest
 * of the plan. Problems travel back in the result's state and warnings. The reader and the writer
 * share one path function, which keeps them on the same file.
 */
#include "floorplan/PlanFile.h"

#include <charconv>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace egressa {

namespace {

using json = nlohmann::json;

constexpr const char* kEol = "\r\n";

// Callers replace infinities and NaN before calling, since JSON has no spelling for them.
// std::to_chars ignores the locale, so the decimal separator is a point on any machine, and the
// longest shortest-form double (24 characters) fits the buffer, which is why the result's error
// code is not looked at.
std::string NumberText(double value) {
  if (value == 0) return "0";  // never "-0", which JSON readers take for the integer 0
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A float in its shortest exact form: the floats of the view's fill read back as they were.
std::string FloatText(float value) {
  // Zero also covers -0 here, and a corner that is not finite becomes 0 so that the list stays
  // valid JSON and keeps its count of numbers.
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// "name": [ ... ] with one triangle (six numbers) to a line.
std::string TrianglesText(const char* name, const std::vector<float>& corners) {
  std::string out = std::string("\"") + name + "\": [";
  // Rounds down to whole triangles, because the reader refuses a list whose length is no multiple
  // of six: 14 numbers give 14 / 6 * 6 = 12, so two lines are written and the last two numbers are
  // left off.
  const std::size_t whole = corners.size() / 6 * 6;
  for (std::size_t i = 0; i < whole; ++i) {
    // The separator goes before each number: a bare line break for the first, a comma and a line
    // break where a new triangle starts (i = 6, 12, ...), a comma and a space inside a triangle.
    out += i == 0 ? std::string(kEol) + "    " : i % 6 == 0 ? std::string(",") + kEol + "    " : std::string(", ");
    out += FloatText(corners[i]);
  }
  out += whole == 0 ? "]" : std::string(kEol) + "  ]";
  return out;
}

// `text` cut to at most `limit` bytes at the start of a UTF-8 character.
std::string CutAtCharacter(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
  // would split a character, so the end moves back to that character's lead byte. With a limit of
  // 256 and a three-byte character at bytes 255 to 257, byte 256 is a continuation, end becomes
  // 255 and the character goes whole.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// A finite number from a JSON value, or none.
std::optional<double> Finite(const json& value) {
  // Tested before get, which throws for a value that is not a number; strings, booleans and null
  // end here.
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::string PlanFilePath(const std::string& floorPath) {
  const std::string extension = paths::Extension(floorPath);
  // Cuts by the extension's length, so "hall.xsi" gives "hall.plan.json" and a path with no
  // extension just has the ending added.
  return floorPath.substr(0, floorPath.size() - extension.size()) + ".plan.json";
}

std::string PlanFileText(const PlanFacts& facts) {
  std::string out = std::string("{") + kEol;
  bool first = true;
  // Puts the comma before a field rather than after it, so optional fields can be left out without
  // a stray comma before the closing brace.
  auto field = [&](const std::string& text) {
    out += (first ? "" : std::string(",") + kEol) + "  " + text;
    first = false;
  };
  if (facts.unitsPerMetre && std::isfinite(*facts.unitsPerMetre) && *facts.unitsPerMetre > 0) {
    field("\"units_per_metre\": " + NumberText(*facts.unitsPerMetre));
  }
  // Unlike the other fields, the labels are written even when there are none, as an empty list.
  std::string labels = "\"labels\": [";
  for (std::size_t i = 0; i < facts.labels.size(); ++i) {
    const PlanLabel& label = facts.labels[i];
    // Text that is not valid UTF-8 cannot be held by JSON: its bad bytes become U+FFFD.
    const std::string text = text::ValidUtf8(label.text);
    // dump quotes and escapes the text, and it throws on invalid UTF-8, so the cleaning above has
    // to come first. A coordinate that is not finite is written as 0 and its label is kept.
    labels += std::string(i == 0 ? "" : ",") + kEol + "    {\"text\": " + json(text).dump() +
              ", \"x\": " + NumberText(std::isfinite(label.x) ? label.x : 0) +
              ", \"z\": " + NumberText(std::isfinite(label.z) ? label.z : 0) +
              ", \"height\": " + NumberText(std::isfinite(label.height) ? label.height : 0) + "}";
  }
  labels += facts.labels.empty() ? "]" : std::string(kEol) + "  ]";
  field(labels);
  // Fewer than six numbers hold no whole triangle, so the field is left out instead of being
  // written as an empty list.
  if (facts.walls.size() >= 6) field(TrianglesText("walls", facts.walls));
  if (facts.obstacles.size() >= 6) field(TrianglesText("obstacles", facts.obstacles));
  if (!facts.openings.empty()) {
    std::string openings = "\"openings\": [";
    for (std::size_t i = 0; i < facts.openings.size(); ++i) {
      const PlanOpening& o = facts.openings[i];
      auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
      openings += std::string(i == 0 ? "" : ",") + kEol + "    {\"x\": " + NumberText(finite(o.x)) +
                  ", \"z\": " + NumberText(finite(o.z)) + ", \"width\": " + NumberText(finite(o.width)) +
                  ", \"direction\": " + NumberText(finite(o.direction)) +
                  ", \"kind\": " + json(text::ValidUtf8(o.kind)).dump() +
                  ", \"layer\": " + json(text::ValidUtf8(o.layer)).dump() + "}";
    }
    field(openings + std::string(kEol) + "  ]");
  }
  out += std::string(kEol) + "}" + kEol;
  return out;
}

PlanFileRead ParsePlanFile(std::string_view text, const std::string& name) {
  PlanFileRead read;
  // The text is a view, so dropping the three bytes of the byte order mark copies nothing and
  // leaves the caller's bytes as they are.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  json document;
  try {
    document = json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    read.state = PlanFileState::kBad;
    read.warnings.push_back("the plan file " + name + " is not valid JSON (" + text::Printable(e.what()) +
                            "): its room names and units are not used; import the drawing again to write it anew");
    return read;
  }
  if (!document.is_object()) {
    read.state = PlanFileState::kBad;
    read.warnings.push_back("the plan file " + name +
                            " does not hold an object: its room names and units are not used; import the drawing "
                            "again to write it anew");
    return read;
  }
  // From here on the state stays kRead: whatever is wrong with a single field adds a warning and
  // leaves that field's default or the entries that were good.
  read.state = PlanFileState::kRead;
  if (const auto found = document.find("units_per_metre"); found != document.end()) {
    const std::optional<double> value = Finite(*found);
    if (value && *value > 0) {
      read.facts.unitsPerMetre = *value;
    } else {
      read.warnings.push_back("the plan file " + name +
                              " gives \"units_per_metre\" as no number above 0: it is not used");
    }
  }
  if (const auto found = document.find("labels"); found != document.end()) {
    std::size_t dropped = 0, beyond = 0;
    if (!found->is_array()) {
      read.warnings.push_back("the plan file " + name + " gives \"labels\" as no list: no room names are shown");
    } else {
      for (const json& entry : *found) {
        // The cap counts labels kept, not entries seen, so bad entries before it use up no room.
        // Entries after it are counted without being examined and so never add to `dropped`.
        if (read.facts.labels.size() >= kMaxPlanLabels) {
          ++beyond;
          continue;
        }
        if (!entry.is_object()) {
          ++dropped;
          continue;
        }
        const auto textField = entry.find("text");
        const auto x = entry.find("x");
        const auto z = entry.find("z");
        // The order of these tests matters: the iterators are compared with end() before Finite
        // dereferences them, and the two dereferences of Finite's result below rely on this having
        // passed.
        if (textField == entry.end() || !textField->is_string() || x == entry.end() || z == entry.end() ||
            !Finite(*x) || !Finite(*z)) {
          ++dropped;
          continue;
        }
        PlanLabel label;
        label.text = CutAtCharacter(textField->get<std::string>(), kMaxLabelBytes);
        label.x = *Finite(*x);
        label.z = *Finite(*z);
        if (const auto height = entry.find("height"); height != entry.end()) {
          const std::optional<double> h = Finite(*height);
          // A missing, negative or malformed height is no reason to drop the label: it keeps the
          // default 0, which stands for "not given", and no warning is made.
          if (h && *h > 0) label.height = *h;
        }
        read.facts.labels.push_back(std::move(label));
      }
    }
    // One warning with a count stands for all the bad entries, so a file with thousands of them
    // does not flood the list.
    if (dropped > 0) {
      read.warnings.push_back("the plan file " + name + " has " + std::to_string(dropped) +
                              (dropped == 1 ? " label" : " labels") + " without a text or a finite position: left out");
    }
    if (beyond > 0) {
      read.warnings.push_back("the plan file " + name + " has more than " + std::to_string(kMaxPlanLabels) +
                              " labels: the first " + std::to_string(kMaxPlanLabels) + " are used");
    }
  }
  // Both lists follow the same rules, so one loop serves them, pairing the field's name with the
  // vector it fills. The size checks come before the reserve, which keeps the allocation within
  // kMaxPlanShapeNumbers.
  for (const auto& [field, corners] :
       {std::pair<const char*, std::vector<float>*>{"walls", &read.facts.walls},
        std::pair<const char*, std::vector<float>*>{"obstacles", &read.facts.obstacles}}) {
    const auto found = document.find(field);
    if (found == document.end()) continue;
    std::string wrong;
    if (!found->is_array()) {
      wrong = "as no list";
    } else if (found->size() % 6 != 0) {
      wrong = "with " + std::to_string(found->size()) + " numbers, which are no whole triangles";
    } else if (found->size() > kMaxPlanShapeNumbers) {
      wrong = "with more than " + std::to_string(kMaxPlanShapeNumbers) + " numbers";
    } else {
      corners->reserve(found->size());
      for (const json& value : *found) {
        const std::optional<double> v = Finite(value);
        // The bound lies just under the largest float (about 3.4e38), so the narrowing below
        // cannot overflow; 1e39 is a finite double but is refused here.
        if (!v || std::fabs(*v) > 3e38) {
          wrong = "with an entry that is not a finite number";
          break;
        }
        corners->push_back(static_cast<float>(*v));
      }
    }
    if (!wrong.empty()) {
      // A bad entry is found after earlier ones were already stored. Clearing makes the list all
      // or nothing, so the view never fills part of a plan.
      corners->clear();
      read.warnings.push_back("the plan file " + name + " gives \"" + field + "\" " + wrong + ": the view shows no " +
                              field);
    }
  }
  if (const auto found = document.find("openings"); found != document.end()) {
    std::size_t dropped = 0, beyond = 0;
    if (!found->is_array()) {
      read.warnings.push_back("the plan file " + name +
                              " gives \"openings\" as no list: the plan's exits are not used");
    } else {
      for (const json& entry : *found) {
        if (read.facts.openings.size() >= kMaxPlanOpenings) {
          ++beyond;
          continue;
        }
        // Gives none for an entry that is no object as well as for a missing or unusable number,
        // so one test on the results below sorts out every kind of bad entry.
        const auto number = [&](const char* key) -> std::optional<double> {
          if (!entry.is_object()) return std::nullopt;
          const auto at = entry.find(key);
          return at == entry.end() ? std::nullopt : Finite(*at);
        };
        const std::optional<double> x = number("x"), z = number("z"), width = number("width");
        if (!x || !z || !width || !(*width > 0)) {
          ++dropped;
          continue;
        }
        PlanOpening opening;
        opening.x = *x;
        opening.z = *z;
        opening.width = *width;
        // Only the centre and the width are required; an opening with no usable direction is kept
        // and runs along +x.
        opening.direction = number("direction").value_or(0.0);
        // Calls find without checking for an object: this point is reached only once x, z and
        // width were found in the entry. A missing word, or one that is not a string, becomes
        // empty.
        const auto word = [&](const char* key) {
          const auto at = entry.find(key);
          return at != entry.end() && at->is_string() ? CutAtCharacter(at->get<std::string>(), kMaxLabelBytes)
                                                      : std::string();
        };
        opening.kind = word("kind");
        opening.layer = word("layer");
        read.facts.openings.push_back(std::move(opening));
      }
    }
    if (dropped > 0) {
      read.warnings.push_back("the plan file " + name + " has " + std::to_string(dropped) +
                              (dropped == 1 ? " opening" : " openings") +
                              " without a finite centre or a width above 0: left out");
    }
    if (beyond > 0) {
      read.warnings.push_back("the plan file " + name + " has more than " + std::to_string(kMaxPlanOpenings) +
                              " openings: the first " + std::to_string(kMaxPlanOpenings) + " are used");
    }
  }
  return read;
}

// Narrows the plan's doubles to the floats the exit is built from; the kind and the layer are not
// passed on.
ExitDoor ExitOfOpening(const PlanOpening& opening) {
  return ExitDoor(static_cast<float>(opening.x), static_cast<float>(opening.z), static_cast<float>(opening.width),
                  static_cast<float>(opening.direction));
}

PlanFileRead ReadPlanFileBeside(FileSystem& fileSystem, const std::string& floorPath) {
  const std::string path = PlanFilePath(floorPath);
  EntryInfo info;
  // A successful look that finds nothing is the ordinary case of a floor without a plan, and gives
  // kAbsent with no warning. When the look itself fails, the read below is still tried, and its
  // failure supplies the reason shown.
  if (!fileSystem.Examine(path, &info) && info.kind == EntryKind::kNone) return PlanFileRead{};
  FileContent content;
  if (const Failure failed = ReadWholeFile(fileSystem, path, kMaxPlanFileBytes, &content, kPlanFileLimitOf)) {
    PlanFileRead read;
    read.state = PlanFileState::kBad;
    read.warnings.push_back(Describe(failed) + ": its room names and units are not used");
    return read;
  }
  return ParsePlanFile(content.bytes, path);
}

Failure WritePlanFileBeside(FileSystem& fileSystem, const std::string& floorPath, const PlanFacts& facts) {
  return WriteWholeFile(fileSystem, PlanFilePath(floorPath), PlanFileText(facts));
}

}  // namespace egressa
