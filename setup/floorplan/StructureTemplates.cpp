// Structure templates: the parser that keeps the models, meshes, shapes and lists of a dotXSI file.
#include "floorplan/StructureTemplates.h"

#include <algorithm>

#include "floorplan/HugePages.h"
#include "floorplan/NumberToken.h"

namespace egressa::structure {

// Reads tokens into models, meshes and polygon lists by keeping a stack of open frames. Run pulls
// tokens from a byte range and hands them to Open, Close and Value, which act on the top frame;
// closing a frame judges whether its content was whole. The shape, list and strip in hand sit in
// single members that Open resets, which suffices because none of these frames opens inside its
// own kind. Frames name models and meshes by index, since those vectors grow. The stack outlives a
// Run, so ranges can be read one after another before Finish closes what is left.
std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The top-level frame is never popped, so m_stack.back() is valid throughout.
Parser::Parser(std::string_view bytes) : m_bytes(bytes) { m_stack.push_back({FrameKind::kTop}); }

void Parser::Run(std::size_t from, std::size_t to, std::size_t minDepth) {
  Lexer lexer(m_bytes.data() + from, m_bytes.data() + to);
  m_lexer = &lexer;
  // Two words are enough to hold a template name and its instance. For `3 SI_Mesh cube {` the
  // third word pushes 3 out to Value, and the brace then opens SI_Mesh with instance cube.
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
    // Skipped content never reaches Value; only braces count. In `{ a { } }` the inner pair takes
    // depth to 1 and back to 0, so the last brace ends the skipped template itself. No words are
    // held here, because the brace that opened the frame cleared them.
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
        // The first word is the template name unless it cannot be one, or only the second carries
        // a template prefix. `SI_Mesh cube {` gives name and instance, while in `12 SI_Mesh {` and
        // `foo SI_Mesh {` the first word is a value of the enclosing frame.
        if (held == 2 && LooksLikeName(pending[0]) && !(IsTemplateName(pending[1]) && !IsTemplateName(pending[0]))) {
          name = pending[0];
          instance = pending[1];
        } else if (held >= 1) {
          // This value must be delivered before Open pushes a frame, or it would go to the new
          // template.
          if (held == 2) Value(TokenKind::kWord, pending[0]);
          name = pending[held - 1];
        }
        held = 0;
        Open(name, instance);
        break;
      }
      case TokenKind::kClose:
        // The held words belong to the frame about to close, so they go in before Close judges
        // whether it is complete.
        flush();
        // A stray closing brace at the top level is ignored.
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
  // Words left at the end of the range count as values, so a range must not end between a
  // template's name and its brace. The lexer is local to this call, hence the reset of m_lexer.
  flush();
  m_lexer = nullptr;
}

// Frames are closed from the innermost outward through the same Close as real braces, so a list
// cut short is rejected and a transform with fewer than nine values turns bad.
void Parser::Finish() {
  while (m_stack.size() > 1) {
    if (m_stack.back().kind == FrameKind::kSkip) {
      m_stack.pop_back();
    } else {
      Close();
    }
  }
}

// The mesh frame names index 0, so m_meshes must be empty before the call. With hasShape set, a
// later SI_Shape in this mesh is skipped. The skip frame on top stands for the shape already
// begun: the next unmatched closing brace ends it, and the one after ends the mesh.
void Parser::EnterMeshShape() {
  m_meshes.emplace_back();
  m_meshes.back().hasShape = true;
  m_stack.push_back({FrameKind::kMesh, 0});
  m_stack.push_back({FrameKind::kSkip});
}

bool Parser::LooksLikeName(std::string_view word) {
  // An empty word is treated like a digit, so it is not a name.
  const char c = word.empty() ? '0' : word[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool Parser::IsTemplateName(std::string_view word) {
  return word.substr(0, 3) == "SI_" || word.substr(0, 4) == "XSI_";
}

// The token must be a view into m_bytes, not a copy, because its offset comes from pointer
// subtraction. Later refusals leave the first one in place.
void Parser::Refuse(std::string_view token) {
  if (m_refusedAt != kNone) return;
  m_refusedAt = static_cast<std::size_t>(token.data() - m_bytes.data());
  m_refusal = OutOfRangeReason(token);
}

// ---- templates ----

void Parser::Open(std::string_view name, std::string_view instance) {
  const Frame top = m_stack.back();
  switch (top.kind) {
    case FrameKind::kTop:
    case FrameKind::kModel:
      if (name == "SI_Model") {
        // A parent is stored before its children, so a model's parent index is always lower than
        // its own.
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
      // Only a model's first transform is read; a second falls through to the skip frame. It
      // starts as good, and TransformValue or Close may turn it bad.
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
      // Only the first shape supplies positions. Another one matches no list name below either,
      // and is skipped.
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
        // A list without an instance name goes by its template name. All strips of one
        // SI_TriangleStripList add their triangles to this single list.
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

void Parser::Close() {
  // Copied, because the pop destroys the original.
  const Frame frame = m_stack.back();
  m_stack.pop_back();
  switch (frame.kind) {
    case FrameKind::kShape:
      FinishShape(m_meshes[static_cast<std::size_t>(frame.index)]);
      break;
    case FrameKind::kTransform: {
      Model& model = m_models[static_cast<std::size_t>(frame.index)];
      // Words that are not numbers were counted too, so this catches a transform that ended early,
      // an empty one included.
      if (model.transformValues != 9) model.transform = Model::kBad;
      break;
    }
    case FrameKind::kPolygons:
    case FrameKind::kTriangles:
      // If the list was rejected while being read, Reject keeps that earlier reason.
      if (m_list.phase != kRest) Reject(CurrentList(frame), Incomplete(frame.kind, m_list));
      break;
    case FrameKind::kStrip:
      FinishStrip(CurrentList(frame));
      break;
    default:
      break;
  }
}

// Values directly inside the top level, a model, a mesh or a strip list are dropped.
void Parser::Value(TokenKind kind, std::string_view text) {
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

void Parser::ShapeValue(Mesh& mesh, TokenKind kind, std::string_view text) {
  // An array's count stands just before its name, as in `8 "POSITION"`, so each word is remembered
  // until a string shows whether it was a count. Each string clears it, so a name with no word
  // since the previous string has no count.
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
      // Set even when the count is unusable, so a later POSITION array is not taken instead.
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
  FloatToken number;
  // An INDEXED vertex is its index followed by x, y and z, so `5 1.0 2.0 3.0` sets index 5 and
  // then xyz[0] to xyz[2]; the coordinate slot is therefore have - 1.
  if (s.indexed && s.have == 0) {
    number = ParseCount(text, s.index) ? FloatToken::kNumber : FloatToken::kNotANumber;
  } else {
    number = ReadFloatToken(text, s.xyz[s.have - (s.indexed ? 1 : 0)]);
  }
  if (number == FloatToken::kOutOfRange) Refuse(text);
  // A bad word ends the array and drops the vertex in hand; the whole vertices before it stay.
  if (number != FloatToken::kNumber) {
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
void Parser::FinishShape(Mesh& mesh) {
  ShapeState& s = m_shape;
  // All checks come before any move, so a failed one leaves file order intact. With n values below
  // n and no repeats, every slot is filled: 2, 0, 1 is accepted, while 0, 0, 2 and 0, 1, 3 are
  // not.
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

void Parser::TransformValue(Model& model, TokenKind kind, std::string_view text) {
  float v = 0.0f;
  const FloatToken number = kind == TokenKind::kWord ? ReadFloatToken(text, v) : FloatToken::kNotANumber;
  if (number == FloatToken::kOutOfRange) {
    Refuse(text);
    if (model.refused.empty()) model.refused = QuotedToken(text);
  }
  // The bound keeps a tenth number out of srt and marks the transform bad. A string or any other
  // non-number does the same, and is counted as well.
  if (number == FloatToken::kNumber && model.transformValues < 9) {
    model.srt[model.transformValues] = v;
  } else {
    model.transform = Model::kBad;
  }
  ++model.transformValues;
}

// ---- polygon, triangle and strip lists ----

PolygonList& Parser::CurrentList(const Frame& frame) {
  // The open list is the mesh's last one, because no list can be added while a list frame is above
  // the mesh.
  return m_meshes[static_cast<std::size_t>(frame.index)].lists.back();
}

void Parser::Reject(PolygonList& list, const std::string& why) {
  // The first reason stands. It must not be empty, since an empty text means the list is used.
  if (!list.rejected.empty()) return;
  list.rejected = why;
  // Swapping with an empty vector releases the memory, which clear() would keep.
  std::vector<std::uint32_t>().swap(list.sizes);
  std::vector<std::uint32_t>().swap(list.corners);
}

std::string Parser::Incomplete(FrameKind kind, const ListState& s) {
  if (s.phase == kDeclared) return "no count";
  // Relies on the order of the Phase values.
  if (kind == FrameKind::kPolygons && s.phase <= kSizes) return "it ends before its corner counts";
  // Widened before multiplying, as three times a 32-bit count can overflow 32 bits. With 4
  // triangles declared and 7 indices read, the text says 7 of 12.
  const std::uint64_t wanted = kind == FrameKind::kTriangles ? 3ull * s.declared : s.total;
  return "it ends after " + std::to_string(s.read) + " of its " + std::to_string(wanted) + " position indices";
}

void Parser::PolygonValue(PolygonList& list, TokenKind kind, std::string_view text) {
  // The order is polygon count, corner total, a size for each polygon, then the indices. `2 7 4 3`
  // followed by seven indices gives polygons of 4 and 3 corners. After that the phase is kRest and
  // further values are ignored.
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
      // Checked at each size, so an overrun is caught at once; the sum is 64-bit and cannot wrap
      // first.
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

void Parser::TriangleValue(PolygonList& list, TokenKind kind, std::string_view text) {
  // No corner total is given here: the count is followed by three indices per triangle, and
  // strings are accepted until the first index.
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
  // A size is added only when a third index completes a triangle.
  if (list.corners.size() % 3 == 0) list.sizes.push_back(3);
  if (++s.read == 3ull * s.declared) s.phase = kRest;
}

void Parser::StripValue(PolygonList& list, TokenKind kind, std::string_view text) {
  ListState& s = m_strip;
  // Strings are passed over anywhere in a strip. Once one strip has rejected the list, its
  // remaining strips are ignored.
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
void Parser::FinishStrip(PolygonList& list) {
  ListState& s = m_strip;
  if (!list.rejected.empty()) return;
  if (s.phase != kRest) {
    Reject(list, s.phase == kDeclared ? std::string("a strip without a count")
                                      : "a strip ends after " + std::to_string(s.read) + " of its " +
                                            std::to_string(s.declared) + " indices");
    return;
  }
  // The strip 0 1 2 2 3 4 gives (0,1,2) and (2,3,4); the two windows between them repeat index 2
  // and are dropped. Writing i + 2 on the left avoids unsigned underflow for strips shorter than
  // two.
  for (std::size_t i = 0; i + 2 < s.strip.size(); ++i) {
    const std::uint32_t a = s.strip[i], b = s.strip[i + 1], c = s.strip[i + 2];
    if (a == b || b == c || a == c) continue;
    list.corners.insert(list.corners.end(), {a, b, c});
    list.sizes.push_back(3);
  }
}

}  // namespace egressa::structure
