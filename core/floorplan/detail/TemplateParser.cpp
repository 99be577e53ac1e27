// Template parser: the frames, the templates they open and close, and the values of shapes, transforms and lists.
#include "floorplan/detail/TemplateParser.h"

#include <algorithm>
#include <utility>

#include "floorplan/HugePages.h"
#include "floorplan/NumberToken.h"

namespace egressa::structure {

// Turns the tokens of a dotXSI text into meshes, transforms and model records with a stack of
// frames. Run drives it: Open chooses the frame for a template, Value hands words and strings to
// the reader of the innermost frame, and Close checks and stores what that frame gathered. Models
// are not on the stack but followed through their records. The mesh, shape, list, strip and
// transform in progress are single members, reset when such a template opens. A caller may enter a
// frame first, then calls Run, and Finish when templates still open at the end are to be closed.
Parser::Parser(std::string_view bytes, Records* records, Shapes shapes, bool lists, Preference prefer)
    : m_bytes(bytes), m_records(records), m_shapes(shapes), m_lists(lists), m_prefer(prefer) {
  m_frames.reserve(4);
}

// An empty stack is the top level only when no model is open.
Parser::FrameKind Parser::Top() const {
  if (!m_frames.empty()) return m_frames.back();
  return m_model >= 0 ? FrameKind::kModel : FrameKind::kTop;
}

// The word must be a view into m_bytes, since its place is a pointer difference.
std::size_t Parser::Place(std::string_view word) const {
  return word.empty() ? kNowhere : static_cast<std::size_t>(word.data() - m_bytes.data());
}

void Parser::Push(FrameKind kind) {
  // One counter is enough: braces inside a skipped template are counted, not pushed, so two skip
  // frames never lie on each other.
  if (kind == FrameKind::kSkip) m_skipDepth = 0;
  m_frames.push_back(kind);
}

// Reads the bytes from `from` to `to`, and stops early once a closing brace brings the depth below
// minDepth; 0 reads to the end.
void Parser::Run(std::size_t from, std::size_t to, std::size_t minDepth) {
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
    // No words are held here, because Open clears them before it pushes a skip frame. Words and
    // strings inside are dropped unread.
    if (!m_frames.empty() && m_frames.back() == FrameKind::kSkip) {
      if (token.kind == TokenKind::kOpen) {
        ++m_skipDepth;
      } else if (token.kind == TokenKind::kClose) {
        if (m_skipDepth > 0) {
          --m_skipDepth;
        } else {
          m_frames.pop_back();
          if (Depth() < minDepth) break;
        }
      }
      continue;
    }
    switch (token.kind) {
      case TokenKind::kWord:
        // A third word proves that the oldest is not part of a template's heading, so it goes out
        // as a value. Values thus arrive in file order, at most two words late.
        if (held == 2) {
          Value(TokenKind::kWord, pending[0]);
          pending[0] = pending[1];
          held = 1;
        }
        pending[held++] = token.text;
        break;
      case TokenKind::kString:
        // The held words must go first: in `8, "POSITION"` the shape reader needs to have seen the
        // 8 before the string.
        flush();
        Value(TokenKind::kString, token.text);
        break;
      case TokenKind::kOpen: {
        std::string_view name, instance;
        // `SI_Mesh Floor {` gives the name SI_Mesh and the instance Floor. In `0.5 SI_Shape {` the
        // first word is no name, and in `abc SI_Shape {` only the second is a template name, so
        // there the first word is a value and the template has no instance.
        if (held == 2 && LooksLikeName(pending[0]) && !(IsTemplateName(pending[1]) && !IsTemplateName(pending[0]))) {
          name = pending[0];
          instance = pending[1];
        } else if (held >= 1) {
          if (held == 2) Value(TokenKind::kWord, pending[0]);
          name = pending[held - 1];
        }
        held = 0;
        // With no word held the name is empty, and Open skips the template. The body starts one
        // byte after the brace.
        Open(name, instance, Place(token.text) + 1);
        break;
      }
      case TokenKind::kClose:
        flush();
        // A closing brace with nothing open is ignored.
        if (Depth() > 1) {
          // Taken before Close, which pops the frame. Two frames with a shape on top are a mesh
          // and its own shape.
          const bool shape = m_frames.size() == 2 && m_frames.back() == FrameKind::kShape;
          Close();
          if (Depth() < minDepth || (shape && m_shapeOnly)) {
            m_lexer = nullptr;
            return;
          }
        }
        break;
      case TokenKind::kEnd:
        break;
    }
  }
  // The bytes may end right after a number, so the last held words still count as values.
  flush();
  m_lexer = nullptr;
}

// Closes from the inside out, so a shape is finished before its mesh is recorded, and a mesh is
// recorded before its model decides whether to keep its own record.
void Parser::Finish() {
  while (Depth() > 1) {
    if (Top() == FrameKind::kSkip) {
      m_frames.pop_back();
    } else {
      Close();
    }
  }
}

void Parser::EnterMesh(bool inShape) {
  m_mesh = Mesh();
  m_keepPositions = m_shapes == Shapes::kKeep;
  m_keepLists = m_lists;
  Push(FrameKind::kMesh);
  if (inShape) {
    // Marks the shape as seen, so that a later SI_Shape in this mesh is skipped; the skip frame
    // takes the rest of the current one.
    m_mesh.hasShape = true;
    Push(FrameKind::kSkip);
  }
}

void Parser::EnterTransform() {
  m_transform = Transform();
  Push(FrameKind::kTransform);
}

bool Parser::LooksLikeName(std::string_view word) {
  const char c = word.empty() ? '0' : word[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool Parser::IsTemplateName(std::string_view word) { return word.substr(0, 3) == "SI_" || word.substr(0, 4) == "XSI_"; }

void Parser::Refuse(std::string_view token) {
  // Tokens come in file order, so the first refusal is the earliest in the bytes.
  if (m_refusedAt != kNowhere) return;
  m_refusedAt = Place(token);
  m_refusal = OutOfRangeReason(token);
}

// ---- templates ----

void Parser::Open(std::string_view name, std::string_view instance, std::size_t body) {
  const FrameKind top = Top();
  switch (top) {
    case FrameKind::kTop:
    case FrameKind::kModel:
      if (name == "SI_Model" && m_records != nullptr) {
        OpenModel(instance);
        return;
      }
      if (name == "SI_Mesh") {
        m_meshPlace = {Place(instance), body, m_model};
        EnterMesh(false);
        m_preferred = false;
        // The scan normally only counts vertices. It keeps a mesh in full when it is preferred, or
        // as a fallback while none is kept. With meshes A, B and C, all with vertices and only B
        // and C preferred, A is kept, B replaces it and C is just counted.
        if (m_prefer != nullptr && m_shapes == Shapes::kCount && !m_records->keptPreferred) {
          const std::string_view model =
              m_model >= 0 ? WordAt(m_bytes, m_records->models[static_cast<std::size_t>(m_model)].name) : "";
          m_preferred = m_prefer(instance, model);
          m_keepPositions = m_keepLists = m_preferred || m_records->keptMesh < 0;
        }
        return;
      }
      // Only the first SI_Transform directly inside a model counts; later ones are skipped.
      // Records exist here, since a model is opened only with them.
      if (name == "SI_Transform" && top == FrameKind::kModel &&
          m_records->models[static_cast<std::size_t>(m_model)].transform < 0) {
        m_records->transforms.push_back({Place(instance), body});
        m_records->models[static_cast<std::size_t>(m_model)].transform =
            static_cast<int>(m_records->transforms.size() - 1);
        EnterTransform();
        return;
      }
      break;
    case FrameKind::kMesh: {
      if (name == "SI_Shape" && !m_mesh.hasShape) {
        // Set on opening, so even an empty first shape keeps a second one from being read.
        m_mesh.hasShape = true;
        m_shape = ShapeState();
        Push(m_shapes == Shapes::kSkip ? FrameKind::kSkip : FrameKind::kShape);
        return;
      }
      FrameKind kind = FrameKind::kSkip;
      if (name == "SI_PolygonList") kind = FrameKind::kPolygons;
      if (name == "SI_TriangleList") kind = FrameKind::kTriangles;
      if (name == "SI_TriangleStripList") kind = FrameKind::kStrips;
      if (kind != FrameKind::kSkip && m_keepLists) {
        m_mesh.lists.emplace_back();
        m_mesh.lists.back().name = std::string(instance.empty() ? name : instance);
        m_list = ListState();
        Push(kind);
        return;
      }
      break;
    }
    case FrameKind::kStrips:
      if (name == "SI_TriangleStrip") {
        m_strip = ListState();
        Push(FrameKind::kStrip);
        return;
      }
      break;
    default:
      break;
  }
  // Whatever the current frame does not expect is skipped with all it contains, including known
  // templates in the wrong place.
  Push(FrameKind::kSkip);
}

void Parser::OpenModel(std::string_view instance) {
  // The record is made before it is known whether the model holds a mesh; CloseModel takes it back
  // if not. A parent therefore has a lower index than its children.
  m_records->models.push_back({Place(instance), m_model, -1});
  m_model = static_cast<int>(m_records->models.size() - 1);
  ++m_openModels;
}

// A model that holds no recorded mesh leaves no record: nothing can refer to it. Its record is the last one (the
// models opened inside it closed before it, each leaving no record either, or it would hold their mesh), and so is
// its transform's.
void Parser::CloseModel() {
  const int closing = m_model;
  // A copy, because the record may be popped below.
  const Model model = m_records->models[static_cast<std::size_t>(closing)];
  m_model = model.parent;
  --m_openModels;
  // Models opened inside this one have higher indices, and meshes are recorded in file order, so
  // the last mesh decides. If it lies in model 1, closing 1 and then its parent 0 keeps both,
  // while a later model 2 without a mesh is dropped.
  const bool holdsMesh = !m_records->meshes.empty() && m_records->meshes.back().model >= closing;
  if (holdsMesh) return;
  if (model.transform >= 0) m_records->transforms.pop_back();
  m_records->models.pop_back();
}

void Parser::Close() {
  if (m_frames.empty()) {
    CloseModel();
    return;
  }
  const FrameKind kind = m_frames.back();
  m_frames.pop_back();
  switch (kind) {
    case FrameKind::kMesh:
      if (m_records != nullptr && m_mesh.vertices > 0) {
        m_records->meshes.push_back(m_meshPlace);
        if (m_keepPositions) {
          m_records->keptMesh = static_cast<int>(m_records->meshes.size() - 1);
          m_records->keptPreferred = m_preferred;
          // The swap leaves any fallback mesh kept earlier in m_mesh, which is cleared just below.
          std::swap(m_records->kept, m_mesh);
        }
      }
      // Without records the mesh is the result the caller fetches, so it must survive its closing.
      if (m_records != nullptr) m_mesh = Mesh();
      break;
    case FrameKind::kShape:
      FinishShape();
      break;
    case FrameKind::kTransform:
      // Catches too few values; too many were marked bad as they came.
      if (m_transform.values != 9) m_transform.good = false;
      break;
    case FrameKind::kPolygons:
    case FrameKind::kTriangles:
      // A list already rejected keeps its first reason, since Reject ignores later ones.
      if (m_list.phase != kRest) Reject(CurrentList(), Incomplete(kind, m_list));
      break;
    case FrameKind::kStrip:
      FinishStrip();
      break;
    default:
      break;
  }
}

void Parser::Value(TokenKind kind, std::string_view text) {
  // Words directly in a model or at the top level carry nothing that is read.
  if (m_frames.empty()) return;
  switch (m_frames.back()) {
    case FrameKind::kShape:
      ShapeValue(kind, text);
      break;
    case FrameKind::kTransform:
      TransformValue(kind, text);
      break;
    case FrameKind::kPolygons:
      PolygonValue(kind, text);
      break;
    case FrameKind::kTriangles:
      TriangleValue(kind, text);
      break;
    case FrameKind::kStrip:
      StripValue(kind, text);
      break;
    default:
      break;
  }
}

// ---- shape: the POSITION array ----

void Parser::ShapeValue(TokenKind kind, std::string_view text) {
  ShapeState& s = m_shape;
  const bool keep = m_keepPositions;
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
      // The count is the word right before the string, as previousWord is cleared after each
      // string. A missing, bad or zero count leaves the shape without positions, and a second
      // POSITION is not tried.
      if (ParseCount(s.previousWord, count) && count > 0) {
        s.inPositions = true;
        s.remaining = count;
        if (keep) {
          // A capacity only: the count never reserves more than the bytes left could hold.
          const std::size_t shortest = s.indexed ? 8 : 6;
          // The shortest vertex is three digits with a separator each, 6 bytes, or 8 with an
          // index. A count of 1000000 with 600 bytes left reserves 600 / 6 + 1 = 101 vertices.
          m_mesh.positions.reserve(std::min<std::size_t>(count, m_lexer->Remaining() / shortest + 1));
          AdviseHugePages(m_mesh.positions.data(), m_mesh.positions.capacity() * sizeof(FloorVertex));
        }
      }
    }
    s.previousWord = {};
    return;
  }
  s.previousWord = text;
  if (!s.inPositions) return;
  const int group = s.indexed ? 4 : 3;
  FloatToken number;
  if (s.indexed && s.have == 0) {
    number = ParseCount(text, s.index) ? FloatToken::kNumber : FloatToken::kNotANumber;
  } else {
    // In an indexed group the first word is the index, so the coordinates start one place later:
    // with have at 1, the number goes to xyz[0].
    number = ReadFloatToken(text, s.xyz[s.have - (s.indexed ? 1 : 0)]);
  }
  if (number == FloatToken::kOutOfRange) Refuse(text);
  // A bad token ends the array; the complete vertices before it stay and the one in hand is
  // dropped.
  if (number != FloatToken::kNumber) {
    s.inPositions = false;
    s.have = 0;
    return;
  }
  if (++s.have < group) return;
  s.have = 0;
  // Counted even when positions are not kept, because a mesh is recorded only if it has a vertex.
  ++m_mesh.vertices;
  if (keep) {
    m_mesh.positions.push_back({s.xyz[0], s.xyz[1], s.xyz[2]});
    if (s.indexed) s.indices.push_back(s.index);
  }
  if (--s.remaining == 0) s.inPositions = false;
}

// INDEXED positions stand at their indices when these number the vertices 0 .. n-1 once each; otherwise, and for
// ORDERED shapes, in file order.
void Parser::FinishShape() {
  std::vector<std::uint32_t> indices;
  indices.swap(m_shape.indices);
  std::vector<FloorVertex>& positions = m_mesh.positions;
  if (!m_keepPositions || !m_shape.indexed || indices.size() != positions.size()) return;
  const std::size_t n = indices.size();
  std::vector<char> seen(n, 0);
  for (std::uint32_t i : indices) {
    // n different indices below n fill every place, so no slot of `placed` stays empty. Indices 2,
    // 0, 1 put the first vertex last; 0, 0, 1 leave the file order.
    if (i >= n || seen[i]) return;
    seen[i] = 1;
  }
  std::vector<FloorVertex> placed(n);
  for (std::size_t k = 0; k < n; ++k) placed[indices[k]] = positions[k];
  positions.swap(placed);
}

// ---- transform ----

void Parser::TransformValue(TokenKind kind, std::string_view text) {
  Transform& t = m_transform;
  float v = 0.0f;
  const FloatToken number = kind == TokenKind::kWord ? ReadFloatToken(text, v) : FloatToken::kNotANumber;
  if (number == FloatToken::kOutOfRange) {
    Refuse(text);
    if (t.refused.empty()) t.refused = QuotedToken(text);
  }
  if (number == FloatToken::kNumber && t.values < 9) {
    t.srt[t.values] = v;
  } else {
    t.good = false;
  }
  // Bad and surplus values count too, so each later number still lands in its own slot.
  ++t.values;
}

// ---- polygon, triangle and strip lists ----

void Parser::Reject(PolygonList& list, const std::string& why) {
  if (!list.rejected.empty()) return;
  list.rejected = why;
  // Swapping with an empty vector frees the memory, which clear() would not promise.
  std::vector<std::uint32_t>().swap(list.sizes);
  std::vector<std::uint32_t>().swap(list.corners);
}

std::string Parser::Incomplete(FrameKind kind, const ListState& s) {
  if (s.phase == kDeclared) return "no count";
  if (kind == FrameKind::kPolygons && s.phase <= kSizes) return "it ends before its corner counts";
  // The product needs 64 bits: 2147483647 triangles want 6442450941 indices.
  const std::uint64_t wanted = kind == FrameKind::kTriangles ? 3ull * s.declared : s.total;
  return "it ends after " + std::to_string(s.read) + " of its " + std::to_string(wanted) + " position indices";
}

// Reads the polygon count, the corner total, one corner count for each polygon, then the indices:
// `2 7 4 3` is followed by 7 indices, 4 for the first polygon and 3 for the second.
void Parser::PolygonValue(TokenKind kind, std::string_view text) {
  PolygonList& list = CurrentList();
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
      // Checked at each count, so a list with too many polygons fails early: each has at least one
      // corner, and sizes can exceed the total by one entry at most.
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
      // Values after the last position index are ignored, as the phase is then kRest.
      if (++s.read == s.total) s.phase = kRest;
      break;
    case kRest:
      break;
  }
}

void Parser::TriangleValue(TokenKind kind, std::string_view text) {
  PolygonList& list = CurrentList();
  ListState& s = m_list;
  if (!list.rejected.empty() || s.phase == kRest) return;
  if (kind == TokenKind::kString) {
    // Strings may still stand between the count and the first index.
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

void Parser::StripValue(TokenKind kind, std::string_view text) {
  PolygonList& list = CurrentList();
  ListState& s = m_strip;
  // Unlike the other lists, a strip ignores strings anywhere.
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
void Parser::FinishStrip() {
  PolygonList& list = CurrentList();
  ListState& s = m_strip;
  if (!list.rejected.empty()) return;
  if (s.phase != kRest) {
    // One bad strip rejects the whole list, including the triangles of strips before it.
    Reject(list, s.phase == kDeclared ? std::string("a strip without a count")
                                      : "a strip ends after " + std::to_string(s.read) + " of its " +
                                            std::to_string(s.declared) + " indices");
    return;
  }
  // Written as i + 2 < size so that a strip of fewer than three indices gives nothing instead of
  // wrapping below zero. The strip 0 1 2 3 3 4 gives (0, 1, 2) and (1, 2, 3); (2, 3, 3) and (3, 3,
  // 4) are left out.
  for (std::size_t i = 0; i + 2 < s.strip.size(); ++i) {
    const std::uint32_t a = s.strip[i], b = s.strip[i + 1], c = s.strip[i + 2];
    if (a == b || b == c || a == c) continue;
    list.corners.insert(list.corners.end(), {a, b, c});
    list.sizes.push_back(3);
  }
}

}  // namespace egressa::structure
