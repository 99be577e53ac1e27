#include "cad/DxfReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace egressa::cad {

namespace {

constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// One group: its code and its value, as text (ASCII files, binary strings) or as a number (binary numbers).
struct Pair {
  int code = 0;
  std::string_view text;
  double number = 0;
  bool numeric = false;   // the value came as a binary number
  std::size_t where = 0;  // line of the value (ASCII) or byte offset of the group (binary)
};

enum class BinaryType { kString, kDouble, kInt16, kInt32, kInt64, kByte, kChunk };

BinaryType TypeOf(int code) {
  auto in = [code](int low, int high) { return code >= low && code <= high; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return BinaryType::kDouble;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return BinaryType::kInt16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return BinaryType::kInt32;
  if (in(160, 169)) return BinaryType::kInt64;
  if (in(290, 299)) return BinaryType::kByte;
  if (in(310, 319) || code == 1004) return BinaryType::kChunk;
  return BinaryType::kString;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  if (s.size() > 40) out += "...";
  return out;
}

// The groups of a file in order, with one group of look-ahead put back.
class PairReader {
 public:
  explicit PairReader(std::string_view bytes) : m_bytes(bytes) {
    if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
      m_binary = true;
      m_at = kBinarySentinel.size();
      // The first group is 0/SECTION: a second zero byte before the text means two-byte codes.
      m_wide = m_at + 1 < bytes.size() && bytes[m_at] == 0 && bytes[m_at + 1] == 0;
    } else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
               static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
      m_at = 3;  // a UTF-8 byte order mark
    }
  }

  bool Binary() const { return m_binary; }
  const std::string& Error() const { return m_error; }
  bool Failed() const { return !m_error.empty(); }

  void PutBack(const Pair& pair) {
    m_back = pair;
    m_hasBack = true;
  }

  // The next group; false at the end of the input or on a malformed group (then Error() says why).
  bool Next(Pair& pair) {
    if (m_hasBack) {
      pair = m_back;
      m_hasBack = false;
      return true;
    }
    if (!m_error.empty()) return false;
    return m_binary ? NextBinary(pair) : NextText(pair);
  }

  std::string Where(const Pair& pair) const { return (m_binary ? "byte " : "line ") + std::to_string(pair.where); }

  void Fail(const Pair& pair, const std::string& what) {
    if (m_error.empty()) m_error = Where(pair) + ": " + what;
  }

  // The value as a number; a value that is not one fails the reading.
  double Number(const Pair& pair) {
    if (pair.numeric) return pair.number;
    const std::string_view t = Trim(pair.text);
    double value = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    if (t.empty() || result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
      Fail(pair, "group " + std::to_string(pair.code) + ": \"" + Printable(t) + "\" is not a number");
      return 0;
    }
    return value;
  }
  int Integer(const Pair& pair) {
    const double value = Number(pair);
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
      Fail(pair, "group " + std::to_string(pair.code) + ": the integer is out of range");
      return 0;
    }
    return static_cast<int>(value);
  }
  std::string_view Text(const Pair& pair) const { return Trim(pair.text); }

 private:
  bool Line(std::string_view& line) {
    if (m_at >= m_bytes.size()) return false;
    const std::size_t lf = m_bytes.find('\n', m_at);
    const std::size_t end = lf == std::string_view::npos ? m_bytes.size() : lf;
    line = m_bytes.substr(m_at, end - m_at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_at = lf == std::string_view::npos ? m_bytes.size() : lf + 1;
    ++m_line;
    return true;
  }

  bool NextText(Pair& pair) {
    std::string_view codeLine;
    if (!Line(codeLine)) return false;
    const std::string_view t = Trim(codeLine);
    // Blank lines at the end of the file are passed over.
    if (t.empty() && m_bytes.find_first_not_of(" \t\r\n", m_at) == std::string_view::npos) return false;
    int code = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), code);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || code < 0 || code > 1071) {
      m_error = "line " + std::to_string(m_line) + ": a group code is expected, found \"" + Printable(t) + "\"";
      return false;
    }
    std::string_view value;
    if (!Line(value)) {
      m_error = "line " + std::to_string(m_line) + ": the file ends after group code " + std::to_string(code);
      return false;
    }
    pair = Pair{};
    pair.code = code;
    pair.text = value;
    pair.where = m_line;
    return true;
  }

  bool Take(std::size_t count, std::string_view& out, std::size_t start, int code) {
    if (m_bytes.size() - m_at < count) {
      m_error = "byte " + std::to_string(start) + ": the file ends inside the value of group " + std::to_string(code);
      return false;
    }
    out = m_bytes.substr(m_at, count);
    m_at += count;
    return true;
  }

  bool NextBinary(Pair& pair) {
    if (m_at >= m_bytes.size()) return false;
    const std::size_t start = m_at;
    std::string_view raw;
    int code = 0;
    if (m_wide) {
      if (!Take(2, raw, start, -1)) return false;
      code = static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8);
    } else {
      if (!Take(1, raw, start, -1)) return false;
      code = static_cast<unsigned char>(raw[0]);
      if (code == 255) {
        if (!Take(2, raw, start, -1)) return false;
        code = static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8);
      }
    }
    pair = Pair{};
    pair.code = code;
    pair.where = start;
    auto little = [](std::string_view b) {
      std::uint64_t v = 0;
      for (std::size_t i = b.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[i]);
      return v;
    };
    switch (TypeOf(code)) {
      case BinaryType::kString: {
        const std::size_t nul = m_bytes.find('\0', m_at);
        if (nul == std::string_view::npos) {
          m_error = "byte " + std::to_string(start) + ": the text of group " + std::to_string(code) + " does not end";
          return false;
        }
        pair.text = m_bytes.substr(m_at, nul - m_at);
        m_at = nul + 1;
        return true;
      }
      case BinaryType::kChunk: {
        if (!Take(1, raw, start, code)) return false;
        return Take(static_cast<unsigned char>(raw[0]), pair.text, start, code);
      }
      case BinaryType::kDouble: {
        if (!Take(8, raw, start, code)) return false;
        const std::uint64_t bits = little(raw);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
          m_error = "byte " + std::to_string(start) + ": group " + std::to_string(code) + " is not a finite number";
          return false;
        }
        pair.number = value;
        break;
      }
      case BinaryType::kInt16:
        if (!Take(2, raw, start, code)) return false;
        pair.number = static_cast<std::int16_t>(little(raw));
        break;
      case BinaryType::kInt32:
        if (!Take(4, raw, start, code)) return false;
        pair.number = static_cast<std::int32_t>(little(raw));
        break;
      case BinaryType::kInt64:
        if (!Take(8, raw, start, code)) return false;
        pair.number = static_cast<double>(static_cast<std::int64_t>(little(raw)));
        break;
      case BinaryType::kByte:
        if (!Take(1, raw, start, code)) return false;
        pair.number = static_cast<unsigned char>(raw[0]);
        break;
    }
    pair.numeric = true;
    return true;
  }

  std::string_view m_bytes;
  std::size_t m_at = 0;
  std::size_t m_line = 0;
  bool m_binary = false;
  bool m_wide = false;
  Pair m_back;
  bool m_hasBack = false;
  std::string m_error;
};

bool Is(const Pair& pair, int code, std::string_view text) { return pair.code == code && Trim(pair.text) == text; }

// Reads drawings: the sections, then each entity from its groups.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_in(bytes) {}

  DxfDrawing Run() {
    m_drawing.binary = m_in.Binary();
    Pair pair;
    bool sawEof = false;
    while (m_in.Next(pair)) {
      if (Is(pair, 0, "EOF")) {
        sawEof = true;
        break;
      }
      if (!Is(pair, 0, "SECTION")) {
        if (pair.code == 999) continue;  // a comment
        m_in.Fail(pair, "a SECTION is expected, found group " + std::to_string(pair.code) + " \"" +
                            Printable(m_in.Text(pair)) + "\"");
        break;
      }
      Pair name;
      if (!m_in.Next(name)) break;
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
      return std::move(m_drawing);
    }
    (void)sawEof;  // a file cut after its last section is still read
    if (!m_sawSection) {
      m_drawing.error = "this is not a DXF drawing: it holds no SECTION";
      return std::move(m_drawing);
    }
    m_drawing.ok = true;
    return std::move(m_drawing);
  }

 private:
  // Passes over groups up to and including 0/ENDSEC; false when the file ends first.
  void SkipSection() {
    m_sawSection = true;
    Pair pair;
    while (m_in.Next(pair)) {
      if (Is(pair, 0, "ENDSEC")) return;
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the section does not end (no ENDSEC)");
  }

  void Header() {
    m_sawSection = true;
    Pair pair;
    std::string variable;
    while (m_in.Next(pair)) {
      if (Is(pair, 0, "ENDSEC")) return;
      if (pair.code == 9) {
        variable = std::string(m_in.Text(pair));
      } else if (variable == "$INSUNITS" && pair.code == 70) {
        m_drawing.insunits = m_in.Integer(pair);
      } else if (variable == "$ACADVER" && pair.code == 1) {
        m_drawing.version = std::string(m_in.Text(pair));
      }
      if (m_in.Failed()) return;
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the HEADER section does not end (no ENDSEC)");
  }

  void Tables() {
    m_sawSection = true;
    Pair pair;
    std::string record;
    while (m_in.Next(pair)) {
      if (Is(pair, 0, "ENDSEC")) return;
      if (pair.code == 0) {
        record = std::string(m_in.Text(pair));
      } else if (record == "LAYER" && pair.code == 2) {
        if (m_drawing.layerTable.size() < 100000) m_drawing.layerTable.emplace_back(m_in.Text(pair));
      }
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the TABLES section does not end (no ENDSEC)");
  }

  void Blocks() {
    m_sawSection = true;
    Pair pair;
    while (m_in.Next(pair)) {
      if (Is(pair, 0, "ENDSEC")) return;
      if (!Is(pair, 0, "BLOCK")) continue;  // stray groups between blocks are passed over
      DxfBlock block;
      bool paper = false;
      while (m_in.Next(pair) && pair.code != 0) {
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
      if (!layout) m_drawing.blocks[upper] = std::move(block);
    }
    if (!m_in.Failed()) m_in.Fail(pair, "the BLOCKS section does not end (no ENDSEC)");
  }

  // The entities up to ENDSEC (model space) or ENDBLK (a block, whose ENDBLK record is passed over too).
  void Entities(DxfBlock* block) {
    if (block == nullptr) m_sawSection = true;
    std::vector<DxfEntity>& out = block == nullptr ? m_drawing.entities : block->entities;
    Pair pair;
    DxfEntity* polyline = nullptr;  // the POLYLINE whose VERTEX records follow
    bool polylineKept = false;
    bool inAttributes = false;  // ATTRIB records after an INSERT, up to SEQEND
    while (m_in.Next(pair)) {
      if (pair.code != 0) continue;  // groups outside any record
      const std::string kind(m_in.Text(pair));
      if (block == nullptr && kind == "ENDSEC") return;
      if (block != nullptr && (kind == "ENDBLK" || kind == "ENDSEC")) {
        if (kind == "ENDSEC") {
          m_in.Fail(pair, "block " + block->name + " does not end (no ENDBLK)");
          return;
        }
        Collect();  // ENDBLK's own groups
        return;
      }
      Collect();
      if (m_in.Failed()) return;
      const bool paper = m_paperBlock || PaperSpace();
      if (kind == "VERTEX" && polyline != nullptr) {
        if (polylineKept) AddVertex(*polyline);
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
      DxfEntity entity;
      bool keep = true;
      if (kind == "LINE") {
        entity.kind = DxfKind::kLine;
      } else if (kind == "ARC") {
        entity.kind = DxfKind::kArc;
      } else if (kind == "CIRCLE") {
        entity.kind = DxfKind::kCircle;
      } else if (kind == "ELLIPSE") {
        entity.kind = DxfKind::kEllipse;
      } else if (kind == "LWPOLYLINE") {
        entity.kind = DxfKind::kLwPolyline;
      } else if (kind == "POLYLINE") {
        entity.kind = DxfKind::kPolyline;
      } else if (kind == "SPLINE") {
        entity.kind = DxfKind::kSpline;
      } else if (kind == "HATCH") {
        entity.kind = DxfKind::kHatch;
      } else if (kind == "INSERT") {
        entity.kind = DxfKind::kInsert;
      } else {
        keep = false;
      }
      if (!keep) {
        Skip(kind);
        continue;
      }
      Fill(entity);
      if (m_in.Failed()) return;
      if (entity.kind == DxfKind::kPolyline) {
        // 3D meshes and polyface meshes are surfaces, not outlines: their vertices are passed over.
        polylineKept = !m_meshPolyline;
        if (!polylineKept) {
          Skip("POLYLINE (3D mesh)");
          polyline = &m_scratch;
          continue;
        }
      }
      out.push_back(std::move(entity));
      if (out.back().kind == DxfKind::kPolyline) polyline = &out.back();
      if (out.back().kind == DxfKind::kInsert && m_attributesFollow) inAttributes = true;
    }
    if (!m_in.Failed()) {
      m_in.Fail(pair, block == nullptr ? std::string("the ENTITIES section does not end (no ENDSEC)")
                                       : "block " + block->name + " does not end (no ENDBLK)");
    }
  }

  void Skip(const std::string& kind) { ++m_drawing.skipped[kind]; }

  // The groups of the current record, up to the next 0 group (put back).
  void Collect() {
    m_pairs.clear();
    Pair pair;
    while (m_in.Next(pair)) {
      if (pair.code == 0) {
        m_in.PutBack(pair);
        return;
      }
      m_pairs.push_back(pair);
    }
  }

  bool PaperSpace() {
    for (const Pair& p : m_pairs) {
      if (p.code == 67) return m_in.Integer(p) == 1;
    }
    return false;
  }

  bool Budget(std::size_t values) {
    m_kept += values;
    if (m_kept > kMaxKeptValues) {
      if (!m_in.Failed() && !m_pairs.empty()) {
        m_in.Fail(m_pairs.front(), "the drawing holds more than " + std::to_string(kMaxKeptValues) +
                                       " coordinates, more than a floor plan is read with");
      }
      return false;
    }
    return true;
  }

  // Sets a coordinate of the last point of `points`, starting a new point on an x.
  bool Coordinate(std::vector<DxfPoint>& points, const Pair& p, int xCode) {
    const int axis = (p.code - xCode) / 10;
    const double value = m_in.Number(p);
    if (axis == 0) {
      if (!Budget(3)) return false;
      points.push_back({value, 0, 0});
    } else if (!points.empty()) {
      (axis == 1 ? points.back().y : points.back().z) = value;
    }
    return true;
  }

  void Fill(DxfEntity& e) {
    m_meshPolyline = false;
    m_attributesFollow = false;
    if (e.kind == DxfKind::kHatch) {
      FillHatch(e);
      return;
    }
    std::vector<DxfPoint> control;
    std::vector<DxfPoint> fit;
    int flags = 0;
    for (const Pair& p : m_pairs) {
      if (m_in.Failed()) return;
      switch (p.code) {
        case 8:
          e.layer = std::string(m_in.Text(p));
          continue;
        case 5:
          e.handle = std::string(m_in.Text(p));
          continue;
        case 210:
          e.extrusion.x = m_in.Number(p);
          continue;
        case 220:
          e.extrusion.y = m_in.Number(p);
          continue;
        case 230:
          e.extrusion.z = m_in.Number(p);
          continue;
        default:
          break;
      }
      switch (e.kind) {
        case DxfKind::kLine:
        case DxfKind::kArc:
        case DxfKind::kCircle:
        case DxfKind::kEllipse:
          if (p.code == 10)
            e.p0.x = m_in.Number(p);
          else if (p.code == 20)
            e.p0.y = m_in.Number(p);
          else if (p.code == 30)
            e.p0.z = m_in.Number(p);
          else if (p.code == 11)
            e.p1.x = m_in.Number(p);
          else if (p.code == 21)
            e.p1.y = m_in.Number(p);
          else if (p.code == 31)
            e.p1.z = m_in.Number(p);
          else if (p.code == 40)
            (e.kind == DxfKind::kEllipse ? e.ratio : e.radius) = m_in.Number(p);
          else if (p.code == 50 || (p.code == 41 && e.kind == DxfKind::kEllipse))
            e.start = m_in.Number(p);
          else if (p.code == 51 || (p.code == 42 && e.kind == DxfKind::kEllipse))
            e.end = m_in.Number(p);
          break;
        case DxfKind::kLwPolyline:
          if (p.code == 10) {
            if (!Budget(3)) return;
            e.corners.push_back({m_in.Number(p), 0, 0});
          } else if (p.code == 20 && !e.corners.empty()) {
            e.corners.back().y = m_in.Number(p);
          } else if (p.code == 42 && !e.corners.empty()) {
            e.corners.back().bulge = m_in.Number(p);
          } else if (p.code == 70) {
            flags = m_in.Integer(p);
          } else if (p.code == 38) {
            e.elevation = m_in.Number(p);
          }
          break;
        case DxfKind::kPolyline:
          if (p.code == 70)
            flags = m_in.Integer(p);
          else if (p.code == 30)
            e.elevation = m_in.Number(p);
          break;
        case DxfKind::kSpline:
          if (p.code == 10 || p.code == 20 || p.code == 30) {
            if (!Coordinate(control, p, 10)) return;
          } else if (p.code == 11 || p.code == 21 || p.code == 31) {
            if (!Coordinate(fit, p, 11)) return;
          } else if (p.code == 40) {
            if (!Budget(1)) return;
            e.spline.knots.push_back(m_in.Number(p));
          } else if (p.code == 41) {
            if (!Budget(1)) return;
            e.spline.weights.push_back(m_in.Number(p));
          } else if (p.code == 70) {
            flags = m_in.Integer(p);
          } else if (p.code == 71) {
            e.spline.degree = m_in.Integer(p);
          }
          break;
        case DxfKind::kInsert:
          if (p.code == 2)
            e.block = std::string(m_in.Text(p));
          else if (p.code == 10)
            e.p0.x = m_in.Number(p);
          else if (p.code == 20)
            e.p0.y = m_in.Number(p);
          else if (p.code == 30)
            e.p0.z = m_in.Number(p);
          else if (p.code == 41)
            e.xscale = m_in.Number(p);
          else if (p.code == 42)
            e.yscale = m_in.Number(p);
          else if (p.code == 43)
            e.zscale = m_in.Number(p);
          else if (p.code == 50)
            e.rotation = m_in.Number(p);
          else if (p.code == 70)
            e.columns = m_in.Integer(p);
          else if (p.code == 71)
            e.rows = m_in.Integer(p);
          else if (p.code == 44)
            e.columnSpacing = m_in.Number(p);
          else if (p.code == 45)
            e.rowSpacing = m_in.Number(p);
          else if (p.code == 66)
            m_attributesFollow = m_in.Integer(p) != 0;
          break;
        case DxfKind::kHatch:
          break;
      }
    }
    if (e.kind == DxfKind::kLwPolyline || e.kind == DxfKind::kPolyline) {
      e.closed = (flags & 1) != 0;
      m_meshPolyline = e.kind == DxfKind::kPolyline && (flags & (16 | 64)) != 0;
    }
    if (e.kind == DxfKind::kSpline) {
      e.spline.closed = (flags & 1) != 0;
      e.spline.control = std::move(control);
      e.spline.fit = std::move(fit);
    }
  }

  // A VERTEX record of the current POLYLINE: its place and bulge. Frame points of a spline-fit polyline (flag 16)
  // are not on the curve and are passed over.
  void AddVertex(DxfEntity& polyline) {
    DxfCorner corner;
    int flags = 0;
    for (const Pair& p : m_pairs) {
      if (p.code == 10)
        corner.x = m_in.Number(p);
      else if (p.code == 20)
        corner.y = m_in.Number(p);
      else if (p.code == 42)
        corner.bulge = m_in.Number(p);
      else if (p.code == 70)
        flags = m_in.Integer(p);
    }
    if (m_in.Failed() || (flags & 16) != 0) return;
    if (!Budget(3)) return;
    polyline.corners.push_back(corner);
  }

  // HATCH: the elevation point, the extrusion and the boundary paths; the pattern after them is not read.
  void FillHatch(DxfEntity& e) {
    std::size_t i = 0;
    const std::size_t n = m_pairs.size();
    bool sawPoint = false;
    for (; i < n && m_pairs[i].code != 91; ++i) {
      const Pair& p = m_pairs[i];
      if (p.code == 8)
        e.layer = std::string(m_in.Text(p));
      else if (p.code == 5)
        e.handle = std::string(m_in.Text(p));
      else if (p.code == 10 && !sawPoint)
        e.p0.x = m_in.Number(p);
      else if (p.code == 20 && !sawPoint)
        e.p0.y = m_in.Number(p);
      else if (p.code == 30 && !sawPoint) {
        e.p0.z = m_in.Number(p);
        sawPoint = true;
      } else if (p.code == 210)
        e.extrusion.x = m_in.Number(p);
      else if (p.code == 220)
        e.extrusion.y = m_in.Number(p);
      else if (p.code == 230)
        e.extrusion.z = m_in.Number(p);
    }
    ++i;  // the path count: the paths are read as far as they go
    while (i < n && m_pairs[i].code == 92 && !m_in.Failed()) {
      DxfHatchPath path;
      path.polyline = (m_in.Integer(m_pairs[i]) & 2) != 0;
      ++i;
      if (path.polyline) {
        for (; i < n; ++i) {
          const Pair& p = m_pairs[i];
          if (p.code == 10) {
            if (!Budget(3)) return;
            path.corners.push_back({m_in.Number(p), 0, 0});
          } else if (p.code == 20 && !path.corners.empty()) {
            path.corners.back().y = m_in.Number(p);
          } else if (p.code == 42 && !path.corners.empty()) {
            path.corners.back().bulge = m_in.Number(p);
          } else if (p.code != 72 && p.code != 73 && p.code != 93) {
            break;
          }
        }
      } else {
        if (i < n && m_pairs[i].code == 93) ++i;
        while (i < n && m_pairs[i].code == 72 && !m_in.Failed()) {
          DxfHatchEdge edge;
          const int type = m_in.Integer(m_pairs[i]);
          ++i;
          if (type < 1 || type > 4) {
            m_in.Fail(m_pairs[i - 1], "HATCH " + e.handle + ": unknown boundary edge type " + std::to_string(type));
            return;
          }
          edge.type = static_cast<DxfHatchEdge::Type>(type);
          if (!Budget(8)) return;
          i = HatchEdge(edge, i);
          path.edges.push_back(std::move(edge));
        }
      }
      // The source objects of the path.
      if (i < n && m_pairs[i].code == 97) {
        ++i;
        while (i < n && m_pairs[i].code == 330) ++i;
      }
      if (!path.corners.empty() || !path.edges.empty()) e.paths.push_back(std::move(path));
    }
  }

  std::size_t HatchEdge(DxfHatchEdge& edge, std::size_t i) {
    const std::size_t n = m_pairs.size();
    std::vector<DxfPoint> control, fit;
    bool fitCount = false;
    for (; i < n && !m_in.Failed(); ++i) {
      const Pair& p = m_pairs[i];
      const int c = p.code;
      if (edge.type == DxfHatchEdge::kSpline) {
        if (c == 94)
          edge.spline.degree = m_in.Integer(p);
        else if (c == 73 || c == 74 || c == 95 || c == 96 || (c >= 12 && c <= 23 && c != 20 && c != 21))
          continue;
        else if (c == 40) {
          if (!Budget(1)) break;
          edge.spline.knots.push_back(m_in.Number(p));
        } else if (c == 42) {
          if (!Budget(1)) break;
          edge.spline.weights.push_back(m_in.Number(p));
        } else if (c == 10 || c == 20) {
          if (!Coordinate(control, p, 10)) break;
        } else if (c == 11 || c == 21) {
          if (!Coordinate(fit, p, 11)) break;
        } else if (c == 97 && !fitCount) {
          fitCount = true;
        } else {
          break;
        }
        continue;
      }
      if (c == 10)
        edge.a.x = m_in.Number(p);
      else if (c == 20)
        edge.a.y = m_in.Number(p);
      else if (c == 11)
        edge.b.x = m_in.Number(p);
      else if (c == 21)
        edge.b.y = m_in.Number(p);
      else if (c == 40 && edge.type != DxfHatchEdge::kLine)
        (edge.type == DxfHatchEdge::kArc ? edge.radius : edge.ratio) = m_in.Number(p);
      else if (c == 50 && edge.type != DxfHatchEdge::kLine)
        edge.start = m_in.Number(p);
      else if (c == 51 && edge.type != DxfHatchEdge::kLine)
        edge.end = m_in.Number(p);
      else if (c == 73 && edge.type != DxfHatchEdge::kLine)
        edge.ccw = m_in.Integer(p) != 0;
      else
        break;
    }
    edge.spline.control = std::move(control);
    edge.spline.fit = std::move(fit);
    return i;
  }

  PairReader m_in;
  DxfDrawing m_drawing;
  std::vector<Pair> m_pairs;
  DxfEntity m_scratch;
  std::size_t m_kept = 0;
  bool m_sawSection = false;
  bool m_paperBlock = false;
  bool m_meshPolyline = false;
  bool m_attributesFollow = false;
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
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

DxfDrawing ReadDxf(std::string_view bytes) {
  Reader reader(bytes);
  return reader.Run();
}

}  // namespace egressa::cad
