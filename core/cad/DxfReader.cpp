#include "cad/DxfReader.h"

#include "cad/DrawingText.h"

#include <cmath>
#include <optional>
#include <utility>

#include "cad/detail/Cancel.h"
#include "cad/detail/DxfEntities.h"
#include "cad/detail/DxfPairs.h"
#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

// The section walk: the groups (DxfPairs.h) taken section by section, blocks and entities record by record, each
// entity read by its kind's reader (DxfEntities.h).
class Reader {
 public:
  Reader(std::string_view bytes, const std::atomic<bool>* cancel) : m_in(bytes), m_cancel(cancel) {}

  DxfDrawing Run() {
    m_drawing.binary = m_in.Binary();
    DxfPair pair;
    bool sawEof = false;
    while (Next(pair)) {
      if (IsPair(pair, 0, "EOF")) {
        sawEof = true;
        break;
      }
      if (!IsPair(pair, 0, "SECTION")) {
        if (pair.code == 999) continue;  // a comment
        m_in.Fail(pair, "a SECTION is expected, found group " + std::to_string(pair.code) + " \"" +
                            ShownText(m_in.Text(pair)) + "\"");
        break;
      }
      DxfPair name;
      if (!Next(name)) break;
      if (name.code != 2) {
        m_in.Fail(name, "a section name (group 2) is expected");
        break;
      }
      const std::string_view section = m_in.Text(name);
      if (section == "HEADER") {
        Header();
      } else if (section == "TABLES") {
        Tables();
      } else if (section == "BLOCKS") {
        Blocks();
      } else if (section == "ENTITIES") {
        Entities(nullptr);
      } else {
        SkipSection();
      }
      if (m_in.Failed()) break;
    }
    if (m_in.Failed()) {
      m_drawing.error = m_in.Error();
      m_drawing.limited = m_in.Stopped();
      return std::move(m_drawing);
    }
    (void)sawEof;  // a file cut after its last section is still read
    if (!m_sawSection) {
      m_drawing.error = "this is not a DXF drawing: it holds no SECTION";
      return std::move(m_drawing);
    }
    Decode();
    m_drawing.ok = true;
    return std::move(m_drawing);
  }

 private:
  // The next group (DxfPairs.h); every group read passes here, so a cancelled reading stops at the next one.
  bool Next(DxfPair& pair) {
    CheckCancel(m_cancel);
    return m_in.Next(pair);
  }

  // Passes over groups up to and including 0/ENDSEC; false when the file ends first.
  void SkipSection() {
    m_sawSection = true;
    DxfPair pair;
    while (Next(pair)) {
      if (IsPair(pair, 0, "ENDSEC")) return;
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the section does not end (no ENDSEC)");
  }

  void Header() {
    m_sawSection = true;
    DxfPair pair;
    std::string variable;
    while (Next(pair)) {
      if (IsPair(pair, 0, "ENDSEC")) return;
      if (pair.code == 9) {
        variable = std::string(m_in.Text(pair));
      } else if (variable == "$INSUNITS" && pair.code == 70) {
        // Kept as written too, so that a value that is no unit code (-5, 3.5) is named as it stands.
        const double value = m_in.Number(pair);
        m_drawing.insunitsGiven = pair.numeric ? text::MessageNumber(value) : std::string(m_in.Text(pair));
        m_drawing.insunits = value >= 0 && value <= 1000 && value == std::floor(value) ? static_cast<int>(value) : -1;
      } else if (variable == "$ACADVER" && pair.code == 1) {
        m_drawing.version = std::string(m_in.Text(pair));
      } else if (variable == "$DWGCODEPAGE" && pair.code == 3) {
        m_drawing.codePage = std::string(m_in.Text(pair));
      }
      if (m_in.Failed()) return;
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the HEADER section does not end (no ENDSEC)");
  }

  void Tables() {
    m_sawSection = true;
    DxfPair pair;
    std::string record;
    DxfLayerState* layer = nullptr;  // the state of the layer whose record is being read
    while (Next(pair)) {
      if (IsPair(pair, 0, "ENDSEC")) return;
      if (pair.code == 0) {
        record = std::string(m_in.Text(pair));
        layer = nullptr;
      } else if (record == "LAYER" && pair.code == 2) {
        layer = nullptr;
        if (m_drawing.layerTable.size() < 100000) {
          m_budget.Begin(pair);
          if (!m_budget.Take(sizeof(std::string) / sizeof(double) + m_in.Text(pair).size() / sizeof(double), m_in))
            return;
          m_drawing.layerTable.emplace_back(m_in.Text(pair));
          layer = &m_drawing.layerStates[UpperName(m_drawing.layerTable.back())];
        }
      } else if (record == "LAYER" && layer != nullptr && pair.code == 70) {
        layer->frozen = (m_in.Integer(pair) & 1) != 0;
      } else if (record == "LAYER" && layer != nullptr && pair.code == 62) {
        layer->off = m_in.Integer(pair) < 0;
      }
      if (m_in.Failed()) return;
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the TABLES section does not end (no ENDSEC)");
  }

  void Blocks() {
    m_sawSection = true;
    DxfPair pair;
    while (Next(pair)) {
      if (IsPair(pair, 0, "ENDSEC")) return;
      if (!IsPair(pair, 0, "BLOCK")) continue;  // stray groups between blocks are passed over
      DxfBlock block;
      bool paper = false;
      while (Next(pair) && pair.code != 0) {
        if (pair.code == 2)
          block.name = std::string(m_in.Text(pair));
        else if (pair.code == 10)
          block.base.x = m_in.Number(pair);
        else if (pair.code == 20)
          block.base.y = m_in.Number(pair);
        else if (pair.code == 30)
          block.base.z = m_in.Number(pair);
        else if (pair.code == 67)
          paper = m_in.Integer(pair) == 1;
        if (m_in.Failed()) return;
      }
      if (m_in.Failed()) return;
      m_in.PutBack(pair);
      const std::string upper = UpperName(block.name);
      // The layouts' own blocks: model space lives in ENTITIES, paper space is not part of the plan.
      const bool layout = upper.rfind("*MODEL_SPACE", 0) == 0 || upper.rfind("*PAPER_SPACE", 0) == 0;
      m_paperBlock = paper || upper.rfind("*PAPER_SPACE", 0) == 0;
      Entities(&block);
      m_paperBlock = false;
      if (m_in.Failed()) return;
      if (layout) continue;
      m_budget.Begin(pair);
      if (!m_budget.Take((sizeof(DxfBlock) + 2 * upper.size()) / sizeof(double) + 8, m_in)) return;
      m_drawing.blocks[upper] = std::move(block);
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the BLOCKS section does not end (no ENDSEC)");
  }

  // The entities up to ENDSEC (model space) or ENDBLK (a block, whose ENDBLK record is passed over too).
  void Entities(DxfBlock* block) {
    if (block == nullptr) m_sawSection = true;
    std::vector<DxfEntity>& out = block == nullptr ? m_drawing.entities : block->entities;
    DxfPair pair;
    DxfPolyline* polyline = nullptr;  // the POLYLINE whose VERTEX records follow
    bool polylineKept = false;
    bool inAttributes = false;  // ATTRIB records after an INSERT, up to SEQEND
    while (Next(pair)) {
      if (pair.code != 0) continue;  // groups outside any record
      const std::string kind(m_in.Text(pair));
      if (block == nullptr && kind == "ENDSEC") return;
      if (block != nullptr && (kind == "ENDBLK" || kind == "ENDSEC")) {
        if (kind == "ENDSEC") {
          m_in.Fail(pair, "block " + text::Printable(block->name) + " does not end (no ENDBLK)");
          return;
        }
        PassRecord();  // ENDBLK's own groups
        return;
      }
      m_budget.Begin(pair);
      // Only the records read further keep their groups; the others (text, dimensions, ...) are passed over.
      const std::optional<DxfKind> kept = KeptKind(kind);
      const bool text = block == nullptr && (kind == "TEXT" || kind == "MTEXT") && m_drawing.texts.size() < kMaxTexts;
      const bool keepGroups = kept.has_value() || text || (kind == "VERTEX" && polyline != nullptr && polylineKept);
      bool paper = m_paperBlock;
      if (keepGroups) {
        Collect(kind);
        if (m_in.Failed()) return;
        paper = paper || PaperSpace();
      } else {
        paper = PassRecord() || paper;
      }
      if (m_in.Failed()) return;
      if (kind == "VERTEX" && polyline != nullptr) {
        if (polylineKept) ReadVertex(m_pairs, m_in, m_budget, *polyline);
        continue;
      }
      if (kind == "SEQEND") {
        if (polyline != nullptr && polylineKept && polyline->corners.empty()) out.pop_back();
        polyline = nullptr;
        inAttributes = false;
        continue;
      }
      if ((kind == "ATTRIB" && inAttributes) || kind == "VERTEX") {
        Skip(kind);
        continue;
      }
      polyline = nullptr;
      inAttributes = false;
      if (paper) {
        Skip("paper space");
        if (kind == "POLYLINE") {
          polyline = &m_scratch;  // its vertices follow and are not kept
          polylineKept = false;
        }
        continue;
      }
      if (!kept) {
        if (text) {
          m_drawing.texts.push_back(ReadText(kind == "MTEXT"));
          if (m_in.Failed()) return;
          // Kept texts count against the budget as entities do.
          if (!m_budget.Take((sizeof(DxfText) + m_drawing.texts.back().text.size()) / sizeof(double) + 1, m_in)) return;
        }
        Skip(kind);
        continue;
      }
      DxfRecordNotes notes;
      DxfEntity entity = ReadEntity(*kept, m_pairs, m_in, m_budget, &notes);
      if (m_in.Failed()) return;
      // The entity itself counts too, so that a drawing of empty records cannot fill the memory either.
      if (!m_budget.Take(KeptValues(entity), m_in)) return;
      if (*kept == DxfKind::kPolyline) {
        // 3D meshes and polyface meshes are surfaces, not outlines: their vertices are passed over.
        polylineKept = !notes.mesh;
        if (!polylineKept) {
          Skip("POLYLINE (3D mesh)");
          polyline = &m_scratch;
          continue;
        }
      }
      out.push_back(std::move(entity));
      if (*kept == DxfKind::kPolyline) polyline = &std::get<DxfPolyline>(out.back().shape);
      if (*kept == DxfKind::kInsert && notes.attributesFollow) inAttributes = true;
    }
    if (!m_in.Failed()) {
      m_in.Fail(pair, block == nullptr ? std::string("the ENTITIES section does not end (no ENDSEC)")
                                       : "block " + text::Printable(block->name) + " does not end (no ENDBLK)");
    }
  }

  void Skip(const std::string& kind) { ++m_drawing.skipped[kind]; }

  // A TEXT or MTEXT from its groups (an MTEXT's text is its 3 groups, then its 1 group).
  DxfText ReadText(bool mtext) {
    DxfText text;
    text.mtext = mtext;
    DxfPoint aligned;
    bool alignedGiven = false, justified = false;
    std::string chunks, last;
    for (const DxfPair& p : m_pairs) {
      switch (p.code) {
        case 8:
          text.layer = std::string(m_in.Text(p));
          break;
        case 5:
          text.handle = std::string(m_in.Text(p));
          break;
        case 1:
          last = std::string(p.text);
          break;
        case 3:
          if (chunks.size() < 65536) chunks += std::string(p.text);
          break;
        case 10:
          text.at.x = m_in.Number(p);
          break;
        case 20:
          text.at.y = m_in.Number(p);
          break;
        case 30:
          text.at.z = m_in.Number(p);
          break;
        case 11:
          aligned.x = m_in.Number(p);
          alignedGiven = true;
          break;
        case 21:
          aligned.y = m_in.Number(p);
          break;
        case 31:
          aligned.z = m_in.Number(p);
          break;
        case 40:
          text.height = m_in.Number(p);
          break;
        case 72:
        case 73:
          justified = justified || m_in.Integer(p) != 0;
          break;
        case 210:
          text.extrusion.x = m_in.Number(p);
          break;
        case 220:
          text.extrusion.y = m_in.Number(p);
          break;
        case 230:
          text.extrusion.z = m_in.Number(p);
          break;
        default:
          break;
      }
      if (m_in.Failed()) return text;
    }
    // A justified TEXT stands at its alignment point (MTEXT's 11 is its direction, not a place).
    if (!mtext && justified && alignedGiven) text.at = aligned;
    text.text = chunks + last;
    return text;
  }

  // Names and texts as UTF-8, once the header has said the code page.
  void Decode() {
    const DrawingTextDecoder decoder(m_drawing.codePage, m_drawing.version);
    for (std::string& name : m_drawing.layerTable) name = decoder.Decode(name);
    std::map<std::string, DxfLayerState> states;
    for (auto& [key, state] : m_drawing.layerStates) states[UpperName(decoder.Decode(key))] = state;
    m_drawing.layerStates = std::move(states);
    auto entities = [&](std::vector<DxfEntity>& list) {
      for (DxfEntity& e : list) {
        e.layer = decoder.Decode(e.layer);
        if (auto* insert = std::get_if<DxfInsert>(&e.shape)) insert->block = decoder.Decode(insert->block);
      }
    };
    entities(m_drawing.entities);
    std::map<std::string, DxfBlock> blocks;
    for (auto& [key, block] : m_drawing.blocks) {
      block.name = decoder.Decode(block.name);
      entities(block.entities);
      blocks[UpperName(block.name)] = std::move(block);
    }
    m_drawing.blocks = std::move(blocks);
    for (DxfText& text : m_drawing.texts) {
      text.layer = decoder.Decode(text.layer);
      text.text = decoder.Decode(text.text);
    }
  }

  // The groups of the current record (of kind `kind`), up to the next 0 group (put back); a record of more than
  // kMaxRecordGroups groups fails the reading.
  void Collect(const std::string& kind) {
    m_pairs.clear();
    DxfPair pair;
    while (Next(pair)) {
      if (pair.code == 0) {
        m_in.PutBack(pair);
        return;
      }
      if (m_pairs.size() == kMaxRecordGroups) {
        m_in.Stop("the " + ShownText(kind) + " record at " + m_in.Where(m_pairs.front()) + " holds more than " +
                  std::to_string(kMaxRecordGroups) +
                  " groups, more than a floor plan is read with: save a copy without it (or with it split), and "
                  "import that");
        return;
      }
      m_pairs.push_back(pair);
    }
  }

  // Passes over the groups of the current record, up to the next 0 group (put back): true when it lies in paper
  // space (its first group 67 is 1).
  bool PassRecord() {
    DxfPair pair;
    bool sawSpace = false, paper = false;
    while (Next(pair)) {
      if (pair.code == 0) {
        m_in.PutBack(pair);
        break;
      }
      if (pair.code == 67 && !sawSpace) {
        sawSpace = true;
        paper = m_in.Integer(pair) == 1;
      }
    }
    return paper;
  }

  bool PaperSpace() {
    for (const DxfPair& p : m_pairs) {
      if (p.code == 67) return m_in.Integer(p) == 1;
    }
    return false;
  }

  DxfPairReader m_in;
  const std::atomic<bool>* m_cancel;
  DxfDrawing m_drawing;
  std::vector<DxfPair> m_pairs;  // the groups of the current record
  DxfPolyline m_scratch;         // the vertices of a POLYLINE not kept go here
  DxfValueBudget m_budget;
  bool m_sawSection = false;
  bool m_paperBlock = false;
};

}  // namespace

std::string_view KindName(DxfKind kind) {
  switch (kind) {
    case DxfKind::kLine:
      return "LINE";
    case DxfKind::kArc:
      return "ARC";
    case DxfKind::kCircle:
      return "CIRCLE";
    case DxfKind::kEllipse:
      return "ELLIPSE";
    case DxfKind::kLwPolyline:
      return "LWPOLYLINE";
    case DxfKind::kPolyline:
      return "POLYLINE";
    case DxfKind::kSpline:
      return "SPLINE";
    case DxfKind::kHatch:
      return "HATCH";
    case DxfKind::kInsert:
      return "INSERT";
  }
  return "?";
}

std::string UpperName(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return FoldedName(name);
  }
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

DxfDrawing ReadDxf(std::string_view bytes, const std::atomic<bool>* cancel) {
  try {
    Reader reader(bytes, cancel);
    return reader.Run();
  } catch (const Cancelled& cancelled) {
    DxfDrawing stopped;
    stopped.error = cancelled.what();
    return stopped;
  }
}

}  // namespace egressa::cad
