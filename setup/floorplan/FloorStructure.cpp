#include "floorplan/FloorStructure.h"

#include "floorplan/HugePages.h"
#include "floorplan/PlainDecimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace egressa {

namespace {

// ---- tokens ----

enum class TokenKind { kEnd, kOpen, kClose, kString, kWord };
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
};

enum : unsigned char { kWordChar = 0, kSeparator = 1, kSpecial = 2 };

const std::array<unsigned char, 256>& CharClasses() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f', ',', ';'}) t[c] = kSeparator;
    for (unsigned char c : {'{', '}', '"'}) t[c] = kSpecial;
    return t;
  }();
  return table;
}

class Lexer {
 public:
  Lexer(const char* p, const char* e) : m_p(p), m_e(e), m_classes(CharClasses()) {}
  std::size_t Remaining() const { return static_cast<std::size_t>(m_e - m_p); }

  Token Next() {
    while (m_p != m_e && m_classes[static_cast<unsigned char>(*m_p)] == kSeparator) ++m_p;
    if (m_p == m_e) return {};
    const char* start = m_p;
    switch (*m_p) {
      case '{':
        ++m_p;
        return {TokenKind::kOpen, std::string_view(start, 1)};
      case '}':
        ++m_p;
        return {TokenKind::kClose, std::string_view(start, 1)};
      case '"': {
        ++start;
        const void* quote = std::memchr(start, '"', static_cast<std::size_t>(m_e - start));
        const char* end = quote != nullptr ? static_cast<const char*>(quote) : m_e;
        m_p = quote != nullptr ? end + 1 : m_e;
        return {TokenKind::kString, std::string_view(start, static_cast<std::size_t>(end - start))};
      }
      default:
        while (m_p != m_e && m_classes[static_cast<unsigned char>(*m_p)] == kWordChar) ++m_p;
        return {TokenKind::kWord, std::string_view(start, static_cast<std::size_t>(m_p - start))};
    }
  }

 private:
  const char* m_p;
  const char* m_e;
  const std::array<unsigned char, 256>& m_classes;
};

// ---- numbers ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with an optional sign, point and exponent. Not numbers: inf, nan, hexadecimal, anything that
// does not fit a float. Values too small for a float read as zero.
bool ParseFloat(std::string_view token, float& value) {
  const char* first = token.data();
  const char* const last = first + token.size();
  if (first != last && *first == '+') ++first;
  const char* mantissa = first != last && *first == '-' ? first + 1 : first;
  if (mantissa == last || !(IsDigit(*mantissa) || *mantissa == '.')) return false;
  float parsed = 0.0f;
  if (ReadPlainDecimal(first, last, parsed) == last) {
    value = parsed;
    return true;
  }
  const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ptr != last) return false;
  if (result.ec == std::errc()) {
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
  }
  if (result.ec != std::errc::result_out_of_range) return false;
  // Out of the float range: too small reads as zero, too large is no number. The exponent's sign tells which.
  const char* e = std::find_if(mantissa, last, [](char c) { return c == 'e' || c == 'E'; });
  double wide = 0.0;
  const auto asDouble = std::from_chars(first, last, wide, std::chars_format::general);
  const bool tiny = asDouble.ec == std::errc() ? std::fabs(wide) < 1.0 : (e != last && e + 1 != last && e[1] == '-');
  if (!tiny) return false;
  value = *first == '-' ? -0.0f : 0.0f;
  return true;
}

// A count or an index: decimal digits only, within 0 .. 2^31 - 1.
bool ParseCount(std::string_view token, std::uint32_t& value) {
  std::uint32_t parsed = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
  if (result.ec != std::errc() || result.ptr != token.data() + token.size() || token.empty() || token[0] == '-' ||
      parsed > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  value = parsed;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool ContainsFloor(std::string_view name) {
  for (std::size_t i = 0; i + 5 <= name.size(); ++i) {
    if (EqualsNoCase(name.substr(i, 5), "FLOOR")) return true;
  }
  return false;
}

// ---- what the reading keeps ----

struct Model {
  std::string name;
  int parent = -1;
  enum { kNone, kGood, kBad } transform = kNone;
  std::string transformName;
  std::size_t transformValues = 0;  // numbers the transform held (only 9 make a transform)
  std::array<float, 9> srt{};       // sx, sy, sz, rx, ry, rz, tx, ty, tz
};

struct PolygonList {
  std::string name;
  std::vector<std::uint32_t> sizes;    // corners of each polygon
  std::vector<std::uint32_t> corners;  // position indices, polygon after polygon
  std::string rejected;                // why the list is not used; empty when it is
};

struct Mesh {
  std::string name;
  int model = -1;  // the innermost model around the mesh, -1 at the top level
  bool hasShape = false;
  std::vector<FloorVertex> positions;
  std::vector<PolygonList> lists;
};

enum class FrameKind { kTop, kModel, kMesh, kShape, kTransform, kPolygons, kTriangles, kStrips, kStrip, kSkip };
struct Frame {
  FrameKind kind;
  int index = -1;          // the model, mesh or list the frame fills
  std::size_t depth = 0;   // kSkip: braces opened inside the skipped template
};

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

class Parser {
 public:
  explicit Parser(std::string_view bytes) : m_bytes(bytes) { m_stack.push_back({FrameKind::kTop}); }

  // Reads [from, to) with the frames open now; returns early when a close brings the stack below `minDepth`.
  void Run(std::size_t from, std::size_t to, std::size_t minDepth) {
    Lexer lexer(m_bytes.data() + from, m_bytes.data() + to);
    m_lexer = &lexer;
    std::string_view pending[2];  // the last words, held back: they may name a template whose `{` follows
    int held = 0;
    auto flush = [&]() {
      for (int i = 0; i < held; ++i) Value(TokenKind::kWord, pending[i]);
      held = 0;
    };
    for (;;) {
      const Token token = lexer.Next();
      if (token.kind == TokenKind::kEnd) break;
      Frame& top = m_stack.back();
      if (top.kind == FrameKind::kSkip) {
        if (token.kind == TokenKind::kOpen) {
          ++top.depth;
        } else if (token.kind == TokenKind::kClose) {
          if (top.depth > 0) {
            --top.depth;
          } else {
            m_stack.pop_back();
            if (m_stack.size() < minDepth) break;
          }
        }
        continue;
      }
      switch (token.kind) {
        case TokenKind::kWord:
          if (held == 2) {
            Value(TokenKind::kWord, pending[0]);
            pending[0] = pending[1];
            held = 1;
          }
          pending[held++] = token.text;
          break;
        case TokenKind::kString:
          flush();
          Value(TokenKind::kString, token.text);
          break;
        case TokenKind::kOpen: {
          std::string_view name, instance;
          if (held == 2 && LooksLikeName(pending[0]) && !(IsTemplateName(pending[1]) && !IsTemplateName(pending[0]))) {
            name = pending[0];
            instance = pending[1];
          } else if (held >= 1) {
            if (held == 2) Value(TokenKind::kWord, pending[0]);
            name = pending[held - 1];
          }
          held = 0;
          Open(name, instance);
          break;
        }
        case TokenKind::kClose:
          flush();
          if (m_stack.size() > 1) {
            Close();
            if (m_stack.size() < minDepth) {
              m_lexer = nullptr;
              return;
            }
          }
          break;
        case TokenKind::kEnd:
          break;
      }
    }
    flush();
    m_lexer = nullptr;
  }

  // Closes every frame still open, as if the file ended with its braces.
  void Finish() {
    while (m_stack.size() > 1) {
      if (m_stack.back().kind == FrameKind::kSkip) {
        m_stack.pop_back();
      } else {
        Close();
      }
    }
  }

  // Opens a mesh frame for a mesh read elsewhere, with its shape's rest to be skipped: the tail of a fixed-layout
  // mesh after its vertices.
  void EnterMeshShape() {
    m_meshes.emplace_back();
    m_meshes.back().hasShape = true;
    m_stack.push_back({FrameKind::kMesh, 0});
    m_stack.push_back({FrameKind::kSkip});
  }

  const std::vector<Model>& Models() const { return m_models; }
  std::vector<Mesh>& Meshes() { return m_meshes; }
  const std::vector<Frame>& Stack() const { return m_stack; }

 private:
  static bool LooksLikeName(std::string_view word) {
    const char c = word.empty() ? '0' : word[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool IsTemplateName(std::string_view word) {
    return word.substr(0, 3) == "SI_" || word.substr(0, 4) == "XSI_";
  }

  // ---- templates ----

  void Open(std::string_view name, std::string_view instance) {
    const Frame top = m_stack.back();
    switch (top.kind) {
      case FrameKind::kTop:
      case FrameKind::kModel:
        if (name == "SI_Model") {
          m_models.emplace_back();
          m_models.back().name = std::string(instance);
          m_models.back().parent = top.kind == FrameKind::kModel ? top.index : -1;
          m_stack.push_back({FrameKind::kModel, static_cast<int>(m_models.size() - 1)});
          return;
        }
        if (name == "SI_Mesh") {
          m_meshes.emplace_back();
          m_meshes.back().name = std::string(instance);
          m_meshes.back().model = top.kind == FrameKind::kModel ? top.index : -1;
          m_stack.push_back({FrameKind::kMesh, static_cast<int>(m_meshes.size() - 1)});
          return;
        }
        if (name == "SI_Transform" && top.kind == FrameKind::kModel &&
            m_models[static_cast<std::size_t>(top.index)].transform == Model::kNone) {
          Model& model = m_models[static_cast<std::size_t>(top.index)];
          model.transform = Model::kGood;
          model.transformName = std::string(instance);
          m_stack.push_back({FrameKind::kTransform, top.index});
          return;
        }
        break;
      case FrameKind::kMesh: {
        Mesh& mesh = m_meshes[static_cast<std::size_t>(top.index)];
        if (name == "SI_Shape" && !mesh.hasShape) {
          mesh.hasShape = true;
          m_shape = ShapeState();
          m_stack.push_back({FrameKind::kShape, top.index});
          return;
        }
        FrameKind kind = FrameKind::kSkip;
        if (name == "SI_PolygonList") kind = FrameKind::kPolygons;
        if (name == "SI_TriangleList") kind = FrameKind::kTriangles;
        if (name == "SI_TriangleStripList") kind = FrameKind::kStrips;
        if (kind != FrameKind::kSkip) {
          mesh.lists.emplace_back();
          mesh.lists.back().name = std::string(instance.empty() ? name : instance);
          m_list = ListState();
          m_stack.push_back({kind, top.index});
          return;
        }
        break;
      }
      case FrameKind::kStrips:
        if (name == "SI_TriangleStrip") {
          m_strip = ListState();
          m_stack.push_back({FrameKind::kStrip, top.index});
          return;
        }
        break;
      default:
        break;
    }
    m_stack.push_back({FrameKind::kSkip});
  }

  void Close() {
    const Frame frame = m_stack.back();
    m_stack.pop_back();
    switch (frame.kind) {
      case FrameKind::kShape:
        FinishShape(m_meshes[static_cast<std::size_t>(frame.index)]);
        break;
      case FrameKind::kTransform: {
        Model& model = m_models[static_cast<std::size_t>(frame.index)];
        if (model.transformValues != 9) model.transform = Model::kBad;
        break;
      }
      case FrameKind::kPolygons:
      case FrameKind::kTriangles:
        if (m_list.phase != kRest) Reject(CurrentList(frame), Incomplete(frame.kind, m_list));
        break;
      case FrameKind::kStrip:
        FinishStrip(CurrentList(frame));
        break;
      default:
        break;
    }
  }

  void Value(TokenKind kind, std::string_view text) {
    const Frame& top = m_stack.back();
    switch (top.kind) {
      case FrameKind::kShape:
        ShapeValue(m_meshes[static_cast<std::size_t>(top.index)], kind, text);
        break;
      case FrameKind::kTransform:
        TransformValue(m_models[static_cast<std::size_t>(top.index)], kind, text);
        break;
      case FrameKind::kPolygons:
        PolygonValue(CurrentList(top), kind, text);
        break;
      case FrameKind::kTriangles:
        TriangleValue(CurrentList(top), kind, text);
        break;
      case FrameKind::kStrip:
        StripValue(CurrentList(top), kind, text);
        break;
      default:
        break;
    }
  }

  // ---- shape: the POSITION array ----

  struct ShapeState {
    bool typeSeen = false;
    bool indexed = false;
    bool positionsDone = false;
    bool inPositions = false;
    std::string_view previousWord;  // the last word before a string: the count of the array the string names
    std::uint32_t remaining = 0;
    int have = 0;  // numbers of the vertex in hand
    std::uint32_t index = 0;
    float xyz[3] = {};
    std::vector<std::uint32_t> indices;  // INDEXED: each vertex's index, in file order
  };

  void ShapeValue(Mesh& mesh, TokenKind kind, std::string_view text) {
    ShapeState& s = m_shape;
    if (kind == TokenKind::kString) {
      if (s.inPositions) {
        s.inPositions = false;  // the array ended before its count: the vertex in hand is incomplete
        s.have = 0;
      }
      if (!s.typeSeen && (EqualsNoCase(text, "ORDERED") || EqualsNoCase(text, "INDEXED"))) {
        s.typeSeen = true;
        s.indexed = EqualsNoCase(text, "INDEXED");
      } else if (!s.positionsDone && EqualsNoCase(text, "POSITION")) {
        s.positionsDone = true;
        std::uint32_t count = 0;
        if (ParseCount(s.previousWord, count) && count > 0) {
          s.inPositions = true;
          s.remaining = count;
          // A capacity only: the count never reserves more than the bytes left could hold.
          const std::size_t shortest = s.indexed ? 8 : 6;
          mesh.positions.reserve(std::min<std::size_t>(count, m_lexer->Remaining() / shortest + 1));
          AdviseHugePages(mesh.positions.data(), mesh.positions.capacity() * sizeof(FloorVertex));
        }
      }
      s.previousWord = {};
      return;
    }
    s.previousWord = text;
    if (!s.inPositions) return;
    const int group = s.indexed ? 4 : 3;
    bool number;
    if (s.indexed && s.have == 0) {
      number = ParseCount(text, s.index);
    } else {
      number = ParseFloat(text, s.xyz[s.have - (s.indexed ? 1 : 0)]);
    }
    if (!number) {
      s.inPositions = false;
      s.have = 0;
      return;
    }
    if (++s.have < group) return;
    s.have = 0;
    mesh.positions.push_back({s.xyz[0], s.xyz[1], s.xyz[2]});
    if (s.indexed) s.indices.push_back(s.index);
    if (--s.remaining == 0) s.inPositions = false;
  }

  // INDEXED positions stand at their indices when these number the vertices 0 .. n-1 once each; otherwise, and for
  // ORDERED shapes, in file order.
  void FinishShape(Mesh& mesh) {
    ShapeState& s = m_shape;
    if (!s.indexed || s.indices.size() != mesh.positions.size()) return;
    const std::size_t n = s.indices.size();
    std::vector<char> seen(n, 0);
    for (std::uint32_t i : s.indices) {
      if (i >= n || seen[i]) return;
      seen[i] = 1;
    }
    std::vector<FloorVertex> placed(n);
    for (std::size_t k = 0; k < n; ++k) placed[s.indices[k]] = mesh.positions[k];
    mesh.positions.swap(placed);
  }

  // ---- transform ----

  void TransformValue(Model& model, TokenKind kind, std::string_view text) {
    float v = 0.0f;
    if (kind == TokenKind::kWord && ParseFloat(text, v) && model.transformValues < 9) {
      model.srt[model.transformValues] = v;
    } else {
      model.transform = Model::kBad;
    }
    ++model.transformValues;
  }

  // ---- polygon, triangle and strip lists ----

  enum Phase { kDeclared, kTotal, kSizes, kCorners, kRest };
  struct ListState {
    Phase phase = kDeclared;
    std::uint32_t declared = 0;  // polygons, triangles, or a strip's vertices
    std::uint32_t total = 0;     // corners in all
    std::uint64_t sum = 0;       // corners counted so far
    std::uint32_t read = 0;      // indices read so far
    std::vector<std::uint32_t> strip;
  };

  PolygonList& CurrentList(const Frame& frame) { return m_meshes[static_cast<std::size_t>(frame.index)].lists.back(); }

  static void Reject(PolygonList& list, const std::string& why) {
    if (!list.rejected.empty()) return;
    list.rejected = why;
    std::vector<std::uint32_t>().swap(list.sizes);
    std::vector<std::uint32_t>().swap(list.corners);
  }

  static std::string Incomplete(FrameKind kind, const ListState& s) {
    if (s.phase == kDeclared) return "no count";
    if (kind == FrameKind::kPolygons && s.phase <= kSizes) return "it ends before its corner counts";
    const std::uint64_t wanted = kind == FrameKind::kTriangles ? 3ull * s.declared : s.total;
    return "it ends after " + std::to_string(s.read) + " of its " + std::to_string(wanted) + " position indices";
  }

  void PolygonValue(PolygonList& list, TokenKind kind, std::string_view text) {
    ListState& s = m_list;
    if (!list.rejected.empty() || s.phase == kRest) return;
    if (kind == TokenKind::kString) {
      if (s.phase == kSizes || s.phase == kCorners) Reject(list, "a string among its indices");
      return;  // attribute and material names before the counts
    }
    std::uint32_t n = 0;
    if (!ParseCount(text, n)) {
      Reject(list, "\"" + std::string(text.substr(0, 40)) + "\" where a count or an index belongs");
      return;
    }
    switch (s.phase) {
      case kDeclared:
        s.declared = n;
        s.phase = kTotal;
        break;
      case kTotal:
        s.total = n;
        s.phase = s.declared > 0 ? kSizes : kRest;
        if (s.declared == 0 && s.total != 0) Reject(list, "corners without polygons");
        break;
      case kSizes:
        if (n == 0) {
          Reject(list, "a polygon without corners");
          return;
        }
        list.sizes.push_back(n);
        s.sum += n;
        if (s.sum > s.total) {
          Reject(list, "its corner counts add up to more than the " + std::to_string(s.total) + " corners given");
          return;
        }
        if (list.sizes.size() == s.declared) {
          if (s.sum != s.total) {
            Reject(list, "its corner counts add up to " + std::to_string(s.sum) + ", not " + std::to_string(s.total));
            return;
          }
          s.phase = kCorners;
        }
        break;
      case kCorners:
        list.corners.push_back(n);
        if (++s.read == s.total) s.phase = kRest;
        break;
      case kRest:
        break;
    }
  }

  void TriangleValue(PolygonList& list, TokenKind kind, std::string_view text) {
    ListState& s = m_list;
    if (!list.rejected.empty() || s.phase == kRest) return;
    if (kind == TokenKind::kString) {
      if (s.read > 0) Reject(list, "a string among its indices");
      return;  // attribute and material names before the indices
    }
    std::uint32_t n = 0;
    if (!ParseCount(text, n)) {
      Reject(list, "\"" + std::string(text.substr(0, 40)) + "\" where a count or an index belongs");
      return;
    }
    if (s.phase == kDeclared) {
      s.declared = n;
      s.phase = n > 0 ? kCorners : kRest;
      return;
    }
    list.corners.push_back(n);
    if (list.corners.size() % 3 == 0) list.sizes.push_back(3);
    if (++s.read == 3ull * s.declared) s.phase = kRest;
  }

  void StripValue(PolygonList& list, TokenKind kind, std::string_view text) {
    ListState& s = m_strip;
    if (!list.rejected.empty() || s.phase == kRest || kind == TokenKind::kString) return;
    std::uint32_t n = 0;
    if (!ParseCount(text, n)) {
      Reject(list, "\"" + std::string(text.substr(0, 40)) + "\" where a count or an index belongs");
      return;
    }
    if (s.phase == kDeclared) {
      s.declared = n;
      s.phase = n > 0 ? kCorners : kRest;
      return;
    }
    s.strip.push_back(n);
    if (++s.read == s.declared) s.phase = kRest;
  }

  // A strip of n indices gives the triangles (i, i+1, i+2); those with a repeated index (stitching) are left out.
  void FinishStrip(PolygonList& list) {
    ListState& s = m_strip;
    if (!list.rejected.empty()) return;
    if (s.phase != kRest) {
      Reject(list, s.phase == kDeclared ? std::string("a strip without a count")
                                        : "a strip ends after " + std::to_string(s.read) + " of its " +
                                              std::to_string(s.declared) + " indices");
      return;
    }
    for (std::size_t i = 0; i + 2 < s.strip.size(); ++i) {
      const std::uint32_t a = s.strip[i], b = s.strip[i + 1], c = s.strip[i + 2];
      if (a == b || b == c || a == c) continue;
      list.corners.insert(list.corners.end(), {a, b, c});
      list.sizes.push_back(3);
    }
  }

  std::string_view m_bytes;
  Lexer* m_lexer = nullptr;
  std::vector<Frame> m_stack;
  std::vector<Model> m_models;
  std::vector<Mesh> m_meshes;
  ShapeState m_shape;
  ListState m_list;
  ListState m_strip;
};

// ---- world coordinates ----

struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

Affine Multiply(const Affine& a, const Affine& b) {
  Affine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = j == 3 ? a.m[i][3] : 0.0;
      for (int k = 0; k < 3; ++k) v += a.m[i][k] * b.m[k][j];
      r.m[i][j] = v;
    }
  }
  return r;
}

// Sine and cosine of an angle in degrees, exact at multiples of 90.
void SinCos(double degrees, double& s, double& c) {
  const double turned = std::fmod(degrees, 360.0);
  const double quarter = turned / 90.0;
  if (quarter == std::floor(quarter)) {
    static constexpr double kSin[] = {0, 1, 0, -1}, kCos[] = {1, 0, -1, 0};
    const int q = (static_cast<int>(quarter) % 4 + 4) % 4;
    s = kSin[q];
    c = kCos[q];
    return;
  }
  const double radians = turned * (3.14159265358979323846 / 180.0);
  s = std::sin(radians);
  c = std::cos(radians);
}

// Scale, then rotation about X, then Y, then Z, then translation.
Affine ModelTransform(const std::array<float, 9>& srt) {
  Affine scale;
  for (int i = 0; i < 3; ++i) scale.m[i][i] = srt[static_cast<std::size_t>(i)];
  double s = 0, c = 1;
  Affine rx, ry, rz;
  SinCos(srt[3], s, c);
  rx.m[1][1] = c, rx.m[1][2] = -s, rx.m[2][1] = s, rx.m[2][2] = c;
  SinCos(srt[4], s, c);
  ry.m[0][0] = c, ry.m[0][2] = s, ry.m[2][0] = -s, ry.m[2][2] = c;
  SinCos(srt[5], s, c);
  rz.m[0][0] = c, rz.m[0][1] = -s, rz.m[1][0] = s, rz.m[1][1] = c;
  Affine r = Multiply(rz, Multiply(ry, Multiply(rx, scale)));
  for (int i = 0; i < 3; ++i) r.m[i][3] = srt[static_cast<std::size_t>(6 + i)];
  return r;
}

bool IsIdentity(const std::array<float, 9>& srt) {
  return srt[0] == 1 && srt[1] == 1 && srt[2] == 1 && srt[3] == 0 && srt[4] == 0 && srt[5] == 0 && srt[6] == 0 &&
         srt[7] == 0 && srt[8] == 0;
}

std::string Number(float v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string DescribeTransform(const Model& model) {
  const auto& t = model.srt;
  return (model.name.empty() ? std::string("a model") : model.name) + " (scale " + Number(t[0]) + " " + Number(t[1]) +
         " " + Number(t[2]) + ", rotation " + Number(t[3]) + " " + Number(t[4]) + " " + Number(t[5]) +
         ", translation " + Number(t[6]) + " " + Number(t[7]) + " " + Number(t[8]) + ")";
}

// Every model's transform to the world: its own, then its parents' (parents come before their children).
std::vector<Affine> WorldTransforms(const std::vector<Model>& models) {
  std::vector<Affine> world(models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    const Model& model = models[i];
    const Affine own = model.transform == Model::kGood ? ModelTransform(model.srt) : Affine();
    world[i] = model.parent >= 0 ? Multiply(world[static_cast<std::size_t>(model.parent)], own) : own;
  }
  return world;
}

bool IsIdentity(const Affine& t) {
  const Affine identity;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (t.m[i][j] != identity.m[i][j]) return false;
    }
  }
  return true;
}

// Puts the vertices in world units, in place; false when one leaves the float range.
bool ToWorld(std::vector<FloorVertex>& vertices, const Affine& t) {
  if (IsIdentity(t)) return true;
  for (FloorVertex& v : vertices) {
    float w[3];
    for (int i = 0; i < 3; ++i) {
      const double d = t.m[i][0] * v.x + t.m[i][1] * v.y + t.m[i][2] * v.z + t.m[i][3];
      w[i] = static_cast<float>(d);
      if (!std::isfinite(w[i])) return false;
    }
    v = {w[0], w[1], w[2]};
  }
  return true;
}

struct Ranges {
  float x = 0, y = 0, z = 0;
};
Ranges RangesOf(const std::vector<FloorVertex>& vertices) {
  if (vertices.empty()) return {};
  FloorVertex low = vertices.front(), high = low;
  for (const FloorVertex& v : vertices) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  // Differences of finite floats may overflow a float; in double they do not.
  auto span = [](float a, float b) { return static_cast<float>(std::min(static_cast<double>(b) - a, 3.0e38)); };
  return {span(low.x, high.x), span(low.y, high.y), span(low.z, high.z)};
}

bool LiesFlat(const Ranges& r) { return r.y <= 0.01f * std::max(r.x, r.z); }

std::string NotFlatWarning(const Ranges& r) {
  return "the floor does not lie flat in the simulator's Y-up world (its heights span " + Number(r.y) +
         ", its width " + Number(std::max(r.x, r.z)) +
         "): the simulator will show it standing upright; was it exported with Z up?";
}

// ---- the outline ----

// Checks each list's indices against the positions, rejecting a list whole at the first index outside them.
void CheckIndices(std::vector<PolygonList>& lists, std::size_t positions) {
  for (PolygonList& list : lists) {
    if (!list.rejected.empty()) continue;
    for (std::uint32_t i : list.corners) {
      if (i >= positions) {
        list.rejected = "index " + std::to_string(i) + " is outside the " + std::to_string(positions) + " positions";
        std::vector<std::uint32_t>().swap(list.sizes);
        std::vector<std::uint32_t>().swap(list.corners);
        break;
      }
    }
  }
}

// For each vertex the lowest index of a vertex at exactly the same place: writers that list positions by polygon
// corner repeat each shared point, and the edges between copies must count as one edge.
std::vector<std::uint32_t> SamePlace(const std::vector<FloorVertex>& vertices) {
  std::vector<std::uint32_t> order(vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  auto key = [&vertices](std::uint32_t i) {
    const FloorVertex& v = vertices[i];
    return std::make_tuple(v.x, v.y, v.z, i);
  };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  std::vector<std::uint32_t> canonical(vertices.size());
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k;
    const FloorVertex& v = vertices[order[k]];
    while (end < order.size() && vertices[order[end]].x == v.x && vertices[order[end]].y == v.y &&
           vertices[order[end]].z == v.z) {
      canonical[order[end]] = order[k];
      ++end;
    }
    k = end;
  }
  return canonical;
}

// Edges used by exactly one polygon of the lists not rejected, as vertex index pairs, vertices at the same place
// taken as one. Edges are bucketed by their lower vertex (a counting sort), so the work is linear in the corners
// but for sorting each vertex's few edges.
std::vector<std::uint32_t> BoundaryEdges(const std::vector<PolygonList>& lists, const std::vector<FloorVertex>& vertices) {
  const std::size_t positions = vertices.size();
  const std::vector<std::uint32_t> place = SamePlace(vertices);
  auto forEachEdge = [&lists, &place](auto&& visit) {
    for (const PolygonList& list : lists) {
      if (!list.rejected.empty()) continue;
      std::size_t at = 0;
      for (std::uint32_t k : list.sizes) {
        for (std::uint32_t i = 0; i < k; ++i) {
          const std::uint32_t a = place[list.corners[at + i]], b = place[list.corners[at + (i + 1) % k]];
          if (a != b) visit(std::min(a, b), std::max(a, b));
        }
        at += k;
      }
    }
  };
  std::vector<std::uint32_t> start(positions + 1, 0);
  std::size_t edges = 0;
  forEachEdge([&](std::uint32_t a, std::uint32_t) {
    ++start[a + 1];
    ++edges;
  });
  for (std::size_t v = 0; v < positions; ++v) start[v + 1] += start[v];
  std::vector<std::uint32_t> other(edges);
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  forEachEdge([&](std::uint32_t a, std::uint32_t b) { other[next[a]++] = b; });
  std::vector<std::uint32_t> boundary;
  for (std::size_t v = 0; v < positions; ++v) {
    const auto first = other.begin() + start[v], last = other.begin() + start[v + 1];
    std::sort(first, last);
    for (auto it = first; it != last;) {
      auto run = it;
      while (run != last && *run == *it) ++run;
      if (run - it == 1) {
        boundary.push_back(static_cast<std::uint32_t>(v));
        boundary.push_back(*it);
      }
      it = run;
    }
  }
  return boundary;
}

// Sets the outline from the lists and adds a warning for each rejected list.
void SetOutline(std::vector<PolygonList>& lists, FloorRead& read) {
  CheckIndices(lists, read.vertices.size());
  bool anyValid = false;
  for (const PolygonList& list : lists) anyValid = anyValid || list.rejected.empty();
  for (const PolygonList& list : lists) {
    if (list.rejected.empty()) continue;
    read.warnings.push_back("the polygon list " + Quoted(list.name) + " was rejected (" + list.rejected + "): " +
                            (anyValid ? "the outline comes from the other lists"
                                      : "the vertex loop is drawn instead"));
  }
  if (!anyValid) return;
  std::vector<std::uint32_t> boundary = BoundaryEdges(lists, read.vertices);
  if (boundary.empty()) {
    // No polygons, or a closed surface whose every edge two polygons share.
    read.warnings.push_back("the polygons leave no edge on the outline: the vertex loop is drawn instead");
    return;
  }
  read.outlineKind = FloorOutlineKind::kBoundary;
  read.boundary = std::move(boundary);
}

void Raise(float& extent, const std::vector<FloorVertex>& vertices) {
  for (const FloorVertex& v : vertices) {
    for (float c : {v.x, v.y, v.z}) extent = std::max(extent, std::fabs(c));
  }
}

}  // namespace

FloorRead ReadStructuralFloor(std::string_view bytes, float extent, std::string_view name) {
  FloorRead read;
  read.extent = extent;
  read.layout = FloorLayout::kStructural;
  Parser parser(bytes);
  parser.Run(0, bytes.size(), 0);
  parser.Finish();
  std::vector<Mesh>& meshes = parser.Meshes();
  const std::vector<Model>& models = parser.Models();
  const std::vector<Affine> world = WorldTransforms(models);

  // World positions, worked out once per mesh as the choice needs them; a mesh that leaves the float range is out.
  std::vector<std::vector<FloorVertex>> placed(meshes.size());
  std::vector<char> state(meshes.size(), 0);  // 0 not yet placed, 1 placed, 2 out of range
  std::vector<std::string> warnings;
  auto place = [&](std::size_t i) {
    if (state[i] == 0) {
      const Mesh& mesh = meshes[i];
      const Affine t = mesh.model >= 0 ? world[static_cast<std::size_t>(mesh.model)] : Affine();
      placed[i].swap(meshes[i].positions);
      state[i] = ToWorld(placed[i], t) ? 1 : 2;
      if (state[i] == 2) {
        std::vector<FloorVertex>().swap(placed[i]);
        warnings.push_back("the mesh " + Quoted(mesh.name) + " was passed over: its transforms take it beyond the "
                           "range of numbers the floor can hold");
      }
    }
    return state[i] == 1;
  };
  auto modelName = [&](const Mesh& mesh) {
    return mesh.model >= 0 ? std::string_view(models[static_cast<std::size_t>(mesh.model)].name) : std::string_view();
  };

  // Placing moves a mesh's positions into `placed`.
  auto hasVertex = [&](std::size_t i) { return state[i] == 0 ? !meshes[i].positions.empty() : state[i] == 1; };

  std::size_t chosen = meshes.size();
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    if (hasVertex(i) && (ContainsFloor(meshes[i].name) || ContainsFloor(modelName(meshes[i]))) &&
        place(i)) {
      chosen = i;
    }
  }
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    if (hasVertex(i) && place(i) && LiesFlat(RangesOf(placed[i]))) chosen = i;
  }
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    if (hasVertex(i) && place(i)) chosen = i;
  }
  if (chosen == meshes.size()) {
    read.layout = FloorLayout::kFixed;
    read.error = std::string(name) + ": no mesh with a vertex";
    return read;
  }

  Mesh& mesh = meshes[chosen];
  read.ok = true;
  read.mesh = mesh.name;
  read.vertices = std::move(placed[chosen]);
  Raise(read.extent, read.vertices);
  read.warnings = std::move(warnings);
  for (int m = mesh.model; m >= 0; m = models[static_cast<std::size_t>(m)].parent) {
    const Model& model = models[static_cast<std::size_t>(m)];
    if (model.transform != Model::kBad) continue;
    read.warnings.push_back("the transform " + Quoted(model.transformName) + " of the model " + Quoted(model.name) +
                            " was not applied: it holds " + std::to_string(model.transformValues) +
                            " values where scale, rotation and translation take 9 numbers");
  }
  const Ranges ranges = RangesOf(read.vertices);
  if (!LiesFlat(ranges)) read.warnings.push_back(NotFlatWarning(ranges));
  SetOutline(mesh.lists, read);
  return read;
}

void AddFixedLayoutDetails(std::string_view prefix, std::string_view tail, FloorRead& read) {
  Parser before(prefix);
  before.Run(0, prefix.size(), 0);
  std::vector<std::string> moved;
  for (const Frame& frame : before.Stack()) {
    if (frame.kind != FrameKind::kModel) continue;
    const Model& model = before.Models()[static_cast<std::size_t>(frame.index)];
    if (model.transform == Model::kGood && !IsIdentity(model.srt)) moved.push_back(DescribeTransform(model));
  }
  if (!moved.empty()) {
    std::string list;
    for (const std::string& m : moved) list += (list.empty() ? "" : "; ") + m;
    read.warnings.push_back("the models around the mesh carry transforms the view does not apply: " + list);
  }
  const Ranges ranges = RangesOf(read.vertices);
  if (!LiesFlat(ranges)) read.warnings.push_back(NotFlatWarning(ranges));

  Parser after(tail);
  after.EnterMeshShape();
  after.Run(0, tail.size(), 2);
  after.Finish();
  SetOutline(after.Meshes().front().lists, read);
}

}  // namespace egressa
