// Reading a study file, and its variants one at a time.
#include "study/StudyFile.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "floorplan/FloorReader.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "project/Sha256.h"
#include "scenario/ScenarioFile.h"

namespace egressa::study {

namespace {

using ordered = nlohmann::ordered_json;

// Read refuses a top-level field that is not listed here, and its message prints the list in this
// order. A new field needs an entry here as well as the code that reads it.
constexpr const char* kStudyFields[] = {"base", "set", "axes", "combine", "seeds", "strict", "sheets"};
// The scenario fields a study may set or vary; the seed varies through "seeds".
constexpr const char* kVariedFields[] = {"pairs",   "adults", "children", "recording", "recording_file",
                                         "scatter", "floor",  "exits",    "groups"};

bool Known(const std::string& name, const char* const* begin, const char* const* end) {
  for (const char* const* it = begin; it != end; ++it) {
    if (name == *it) return true;
  }
  return false;
}

std::string List(const char* const* begin, const char* const* end) {
  std::string text;
  for (const char* const* it = begin; it != end; ++it) text += std::string(text.empty() ? "" : ", ") + *it;
  return text;
}

std::string Shown(const ordered& value) {
  // The replacing error handler keeps dump from throwing on bytes that are not valid UTF-8, since
  // this text goes into error messages.
  std::string text = value.dump(-1, ' ', false, ordered::error_handler_t::replace);
  return text.size() <= 40 ? text : text.substr(0, 40) + "...";
}

// Every "{index}" in the strings of `value` replaced by `index`.
void PutIndex(ordered& value, const std::string& index) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // The search goes on behind the inserted text, so what was put in is not searched again. The 7
    // below is the length of "{index}": "run-{index}" with "0012" becomes "run-0012".
    for (std::size_t at = text.find("{index}"); at != std::string::npos; at = text.find("{index}", at + index.size())) {
      text.replace(at, 7, index);
    }
    value = text;
  } else if (value.is_array() || value.is_object()) {
    // For an object this visits the values, so placeholders in its keys stay as they are.
    for (auto& item : value) PutIndex(item, index);
  }
}

// Reads one study in a single pass. The base scenario becomes a JSON object, "set" is laid over
// it, and each axis value is tried on a copy of the result. Then the combinations and seeds are
// counted against kMaxVariants. No variant is built here: the Study keeps the base object and the
// axis values as JSON text, from which VariantAt makes one variant at a time. The first problem
// found ends the reading.
class Reader {
 public:
  Reader(FileSystem& fileSystem, std::string path) : m_fs(fileSystem), m_path(std::move(path)) {}

  StudyRead Read() {
    StudyRead read;
    Study& s = read.study;
    // The absolute path is what the base file and the floors are resolved against, here and later
    // in VariantAt and FloorsOf. Messages keep the path as the caller gave it.
    s.path = paths::Absolute(m_path, m_fs.Root());
    FileContent content;
    if (const Failure failed = ReadWholeFile(m_fs, m_path, kMaxStudyFileBytes, &content, "a study file may have")) {
      read.error = "cannot read study file " + m_path + ": " + failed.Reason() +
                   (failed.code == FileError::kTooLarge ? " (not a study file?)" : "");
      return read;
    }
    // The hash is taken over the file's bytes as they are stored, before the conversion to UTF-8
    // and the removal of a byte order mark.
    s.sha256 = Sha256Hex(content.bytes);
    std::string text = content.bytes;
    if (text::EncodingOf(text) != text::Encoding::kUtf8) {
      std::string converted;
      std::size_t bad = 0;
      if (!text::Utf16ToUtf8(text, &converted, &bad)) {
        read.error =
            m_path + ": UTF-16 text that breaks off at byte " + std::to_string(bad) + " (save it again as UTF-8)";
        return read;
      }
      text = converted;
    }
    // The mark goes before parsing, so that the offsets of parse errors count from the first real
    // character.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    ordered file;
    try {
      file = ordered::parse(text);
    } catch (const ordered::parse_error& e) {
      // The parser counts bytes from 1 and PositionOfOffset takes an offset from 0. A count of 0
      // stays 0, as subtracting would wrap around.
      const TextPosition at = PositionOfOffset(text, e.byte > 0 ? e.byte - 1 : 0);
      std::string reason = e.what();
      // The library's message starts with its own error name and position, which the message below
      // gives in its own form. Cutting through the first ": " leaves "syntax error while parsing
      // ...". If something else stands there, one more such prefix is cut.
      if (const std::size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
      if (const std::size_t colon = reason.find(": ");
          reason.rfind("syntax error", 0) != 0 && colon != std::string::npos)
        reason.erase(0, colon + 2);
      read.error = m_path + ": invalid JSON at line " + std::to_string(at.line) + ", column " +
                   std::to_string(at.column) + ": " + reason;
      return read;
    } catch (const std::exception& e) {
      read.error = m_path + ": cannot read the study: " + e.what();
      return read;
    }
    if (!file.is_object()) return Fail(read, "a study must be a JSON object {...}, got " + Shown(file));
    // Unknown names are refused and not skipped, so a misspelt field cannot quietly leave a study
    // with its default.
    for (const auto& [key, value] : file.items()) {
      (void)value;
      if (!Known(key, std::begin(kStudyFields), std::end(kStudyFields))) {
        return Fail(read, "unknown field " + Shown(ordered(key)) + "; the fields are " +
                              List(std::begin(kStudyFields), std::end(kStudyFields)));
      }
    }

    // The base scenario, with "set" over it.
    Scenario base;
    if (const auto it = file.find("base"); it != file.end()) {
      if (!it->is_string() || it->get<std::string>().empty())
        return Fail(read, "field \"base\": expected the path of a scenario file, got " + Shown(*it));
      // The base is looked up from the study file's folder, not from the root of the file system.
      // Without "base" the study starts from a default Scenario.
      s.base = paths::Absolute(it->get<std::string>(), paths::Parent(s.path));
      const OpenedScenario opened = OpenScenarioFile(m_fs, s.base);
      if (opened.failure) return Fail(read, "field \"base\": " + Describe(opened.failure));
      base = opened.scenario;
    }
    std::string baseText;
    if (const Failure unwritten = ScenarioText(base, &baseText))
      return Fail(read, "field \"base\": " + unwritten.Reason());
    // Writing the scenario out and parsing it again gives an object whose fields "set" and the
    // axes can replace by name.
    ordered object = ordered::parse(baseText);
    if (const auto it = file.find("set"); it != file.end()) {
      if (!it->is_object())
        return Fail(read, "field \"set\": expected an object of scenario fields, got " + Shown(*it));
      for (const auto& [key, value] : it->items()) {
        // A fixed seed may stand in "set", but not among the axes, where "seeds" does that work.
        if (!Known(key, std::begin(kVariedFields), std::end(kVariedFields)) && key != "seed") {
          return Fail(read, "field \"set\": unknown scenario field " + Shown(ordered(key)) + "; the fields are " +
                                List(std::begin(kVariedFields), std::end(kVariedFields)) + ", seed");
        }
        // The floor's path is resolved before it is stored, so the base object carries it in
        // resolved form. Axis values are treated differently, see below.
        object[key] = Resolved(key, value);
      }
      if (!Check(object, "field \"set\"", &read)) return read;
    }
    s.baseObject = object.dump();

    // The axes, each value checked as a field of the base.
    if (const auto it = file.find("axes"); it != file.end()) {
      if (!it->is_object())
        return Fail(read, "field \"axes\": expected an object of fields with lists, got " + Shown(*it));
      for (const auto& [key, value] : it->items()) {
        const std::string where = "axis " + Shown(ordered(key));
        if (!Known(key, std::begin(kVariedFields), std::end(kVariedFields))) {
          return Fail(read, where + ": not a field a study varies; the fields are " +
                                List(std::begin(kVariedFields), std::end(kVariedFields)) +
                                " (seeds vary through \"seeds\")");
        }
        if (!value.is_array() || value.empty())
          return Fail(read, where + ": expected a list of one value or more, got " + Shown(value));
        Axis axis;
        axis.field = key;
        for (std::size_t i = 0; i < value.size(); ++i) {
          // Each value is tried on a fresh copy of the base, so values of other axes have no part
          // in this check. A combination that fails only as a whole shows up in VariantAt.
          ordered trial = object;
          trial[key] = Resolved(key, value[i]);
          // The real index is not known yet, so "1" stands in for it and a text with "{index}" can
          // be checked in filled form.
          PutIndex(trial, "1");
          if (!Check(trial, where + " value " + std::to_string(i + 1), &read)) return read;
          // The value is kept as the study wrote it, with a relative floor and any "{index}" still
          // in place. VariantAt resolves and fills them, and can report the value in its original
          // form.
          axis.values.push_back(value[i].dump(-1, ' ', false, ordered::error_handler_t::replace));
        }
        s.axes.push_back(std::move(axis));
      }
    }
    if (const auto it = file.find("combine"); it != file.end()) {
      if (*it == "cross") {
        s.combine = Combine::kCross;
      } else if (*it == "zip") {
        s.combine = Combine::kZip;
      } else {
        return Fail(read, "field \"combine\": expected \"cross\" or \"zip\", got " + Shown(*it));
      }
    }
    // A study without axes has one combination, the base itself.
    s.combinations = 1;
    for (const Axis& axis : s.axes) {
      const int64_t n = static_cast<int64_t>(axis.values.size());
      if (s.combine == Combine::kZip) {
        if (s.combinations != 1 && n != s.combinations) {
          return Fail(read, "field \"combine\": \"zip\" takes axes of one length, but axis \"" + axis.field +
                                "\" has " + std::to_string(n) + " values and the one before " +
                                std::to_string(s.combinations) + "; give them as many values, or cross them");
        }
        s.combinations = n;
      } else {
        // Dividing the limit avoids a product that could overflow. Were the limit 100, then 30
        // combinations and 4 more values would compare 30 with 100 / 4 = 25 and be refused, as 120
        // is too many. n is at least 1 because empty lists were refused above.
        if (s.combinations > kMaxVariants / n) return TooMany(read);
        s.combinations *= n;
      }
    }

    // The seeds.
    int64_t seeds = 1;
    if (const auto it = file.find("seeds"); it != file.end()) {
      s.hasSeeds = true;
      if (it->is_object()) {
        const auto from = it->find("from");
        const auto count = it->find("count");
        // Two members with both names found leaves no room for a third, unknown one. The unsigned
        // test turns away negative numbers and fractions, 3.0 included.
        if (it->size() != 2 || from == it->end() || count == it->end() || !from->is_number_unsigned() ||
            !count->is_number_unsigned()) {
          return Fail(read,
                      "field \"seeds\": expected {\"from\": N, \"count\": M} with whole numbers, got " + Shown(*it));
        }
        const uint64_t first = from->get<uint64_t>(), n = count->get<uint64_t>();
        if (first > UINT32_MAX) return Fail(read, "field \"seeds\": \"from\" is beyond 4294967295");
        if (n < 1 || n > static_cast<uint64_t>(kMaxVariants)) return TooMany(read);
        // The sum is made in 64 bits from two numbers already limited above, so it cannot wrap.
        // From 4294967290 a count of 6 ends exactly at 4294967295 and passes; 7 is refused.
        if (first + n - 1 > UINT32_MAX) return Fail(read, "field \"seeds\": the last seed is beyond 4294967295");
        // A range is kept as its start and count and is not spelled out into `seeds`; VariantAt
        // looks at this flag to choose between them.
        s.seedRange = true;
        s.seedFrom = static_cast<uint32_t>(first);
        s.seedCount = static_cast<int64_t>(n);
        seeds = s.seedCount;
      } else if (it->is_array() && !it->empty()) {
        if (it->size() > static_cast<std::size_t>(kMaxVariants)) return TooMany(read);
        for (std::size_t i = 0; i < it->size(); ++i) {
          const ordered& seed = (*it)[i];
          // The type is tested first, so the number is read only from an unsigned value. Repeated
          // seeds are accepted and each makes its own variant.
          if (!seed.is_number_unsigned() || seed.get<uint64_t>() > UINT32_MAX) {
            return Fail(read, "field \"seeds\"[" + std::to_string(i) + "]: expected a seed 0 to 4294967295, got " +
                                  Shown(seed));
          }
          s.seeds.push_back(static_cast<uint32_t>(seed.get<uint64_t>()));
        }
        seeds = static_cast<int64_t>(s.seeds.size());
      } else {
        return Fail(read,
                    "field \"seeds\": expected {\"from\": N, \"count\": M} or a list of seeds, got " + Shown(*it));
      }
    }
    // `seeds` is at least 1 on every way here: 1 by default, and neither a count of 0 nor an empty
    // list gets past the checks above.
    if (s.combinations > kMaxVariants / seeds) return TooMany(read);
    s.variants = s.combinations * seeds;

    for (const char* flag : {"strict", "sheets"}) {
      // A flag that is absent keeps the value Study starts with.
      if (const auto it = file.find(flag); it != file.end()) {
        if (!it->is_boolean())
          return Fail(read, std::string("field \"") + flag + "\": expected true or false, got " + Shown(*it));
        (std::string(flag) == "strict" ? s.strict : s.sheets) = it->get<bool>();
      }
    }
    read.ok = true;
    return read;
  }

 private:
  // Returns the object it was given, so that Read can record the message and leave in one
  // statement.
  StudyRead& Fail(StudyRead& read, const std::string& message) {
    read.ok = false;
    read.error = m_path + ": " + message;
    return read;
  }
  StudyRead& TooMany(StudyRead& read) {
    return Fail(read, "the study makes more than " + std::to_string(kMaxVariants) +
                          " variants; split it into studies of fewer values or seeds");
  }

  // A floor named in the study is relative to the study file's folder.
  ordered Resolved(const std::string& field, const ordered& value) const {
    // Other fields pass unchanged, and so does a floor that is not a string, which is left for
    // ParseScenario to judge.
    if (field != "floor" || !value.is_string()) return value;
    return ResolveFloorPath(value.get<std::string>(), paths::Absolute(m_path, m_fs.Root()));
  }

  // Whether `object` reads as a scenario, and its floor (read once per file) holds a floor.
  bool Check(const ordered& object, const std::string& where, StudyRead* read) {
    // The object goes through the same parser that VariantAt uses, so both judge a field by the
    // same rules. The place in the study is put in the source name to appear in the message.
    const ScenarioRead scenario = ParseScenario(object.dump(), m_path + ": " + where);
    if (scenario.failure) {
      read->ok = false;
      read->error = Describe(scenario.failure);
      return false;
    }
    if (scenario.scenario.hasFloor) {
      const std::string& floor = scenario.scenario.floor;
      // Failures are remembered as well as successes. With 50 values of another axis over one
      // floor, the plan is read once and not 50 times.
      auto known = m_floors.find(floor);
      if (known == m_floors.end()) {
        const FloorRead loaded = ReadFloorFile(m_fs, floor, 0.0f);
        known = m_floors.emplace(floor, loaded.ok() ? std::string() : Describe(loaded.failure)).first;
      }
      if (!known->second.empty()) {
        Fail(*read, where + ": floor plan: " + known->second);
        return false;
      }
    }
    return true;
  }

  FileSystem& m_fs;
  std::string m_path;
  std::map<std::string, std::string> m_floors;  // floor path -> why it cannot be read ("" when it can)
};

}  // namespace

StudyRead ReadStudyFile(FileSystem& fileSystem, const std::string& path) { return Reader(fileSystem, path).Read(); }

int IndexWidth(const Study& study) {
  int digits = 1;
  // Counts the decimal digits of the number of variants, with at least four: 120 variants give 4
  // and 12345 give 5.
  for (int64_t n = study.variants; n >= 10; n /= 10) ++digits;
  return digits < 4 ? 4 : digits;
}

std::string IndexText(const Study& study, int64_t index) {
  std::string text = std::to_string(index);
  const std::size_t width = static_cast<std::size_t>(IndexWidth(study));
  // Padding to one width makes the texts sort in the order of the variants: 7 of 120 becomes
  // "0007".
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Takes the index apart like a number with mixed digits: seeds change fastest, then the last axis,
// and the first axis slowest. With axes of 2 and 3 values and 2 seeds there are 12 variants. Index
// 8 gives n = 7, so combination 7 / 2 = 3 and seed position 1. The last axis takes 3 % 3 = 0 and
// leaves 1 for the first: its second value, with the second seed. The index counts from 1 to
// `variants` and is not checked here.
Variant VariantAt(const Study& study, int64_t index) {
  Variant variant;
  variant.index = index;
  // Read set `variants` to combinations times seeds, so this division gives back the number of
  // seeds exactly.
  const int64_t seeds = study.variants / (study.combinations > 0 ? study.combinations : 1);
  const int64_t n = index - 1;
  int64_t combination = n / seeds;
  const int64_t seedAt = n % seeds;
  ordered object = ordered::parse(study.baseObject);
  variant.values.resize(study.axes.size());
  for (std::size_t k = study.axes.size(); k-- > 0;) {
    const Axis& axis = study.axes[k];
    const int64_t count = static_cast<int64_t>(axis.values.size());
    // Zipped axes all use the combination as their position. Crossed axes take the remainder and
    // pass the quotient on to the axis before.
    const int64_t at = study.combine == Combine::kZip ? combination : combination % count;
    if (study.combine == Combine::kCross) combination /= count;
    const std::string& value = axis.values[static_cast<std::size_t>(at)];
    variant.values[k] = value;
    ordered parsed = ordered::parse(value);
    if (axis.field == "floor" && parsed.is_string()) {
      parsed = ResolveFloorPath(parsed.get<std::string>(), study.path);
    }
    object[axis.field] = parsed;
  }
  if (study.hasSeeds) {
    // Read has made sure that the last seed of a range fits in 32 bits, so the sum does not wrap.
    // Without "seeds" the base object's own seed stays.
    object["seed"] = study.seedRange ? study.seedFrom + static_cast<uint32_t>(seedAt)
                                     : study.seeds[static_cast<std::size_t>(seedAt)];
  }
  // This has to follow the axes, so that placeholders in their values are filled too.
  // `variant.values` was set earlier and still shows them unfilled.
  PutIndex(object, IndexText(study, index));
  const ScenarioRead read = ParseScenario(object.dump(), study.path);
  if (read.failure) {
    // The variant returned still has its index and axis values, which tell the caller which one
    // failed.
    variant.error = Describe(read.failure);
    return variant;
  }
  variant.scenario = read.scenario;
  variant.seed = read.scenario.seed;
  return variant;
}

std::vector<std::string> FloorsOf(const Study& study) {
  std::vector<std::string> floors;
  auto add = [&floors](const std::string& floor) {
    // Repeated floors are dropped, and the rest stay in the order in which they first appear.
    if (std::find(floors.begin(), floors.end(), floor) == floors.end()) floors.push_back(floor);
  };
  for (const Axis& axis : study.axes) {
    if (axis.field != "floor") continue;
    for (const std::string& value : axis.values) {
      const ordered parsed = ordered::parse(value);
      if (parsed.is_string()) add(ResolveFloorPath(parsed.get<std::string>(), study.path));
    }
    // A floor axis replaces the base's floor in every variant, so the base's own is not listed.
    return floors;
  }
  const ordered base = ordered::parse(study.baseObject);
  const auto floor = base.find("floor");
  // The base's path is taken as it stands, as Read resolved one given in "set". A base without a
  // floor gives a single empty entry, not an empty list.
  add(floor != base.end() && floor->is_string() ? floor->get<std::string>() : std::string());
  return floors;
}

#ifndef EGRESSA_VERSION
// Used when the build defines no version of its own.
#define EGRESSA_VERSION "0.0.0"
#endif

const char* ProgramVersion() { return EGRESSA_VERSION; }

}  // namespace egressa::study
