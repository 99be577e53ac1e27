// Structure templates: the template reading of a dotXSI file, as the structural floor reading needs it. Internal
// to the floor reader (FloorStructure.h).
//
// The parser takes the tokens of StructureTokens.h and keeps, in file order, every SI_Model (its name, its parent
// and its SI_Transform's nine numbers) and every SI_Mesh (its name, its innermost model, the POSITION array of its
// first SI_Shape and its polygon, triangle and triangle-strip lists, each list either whole or rejected with the
// reason). Every other template, SI_ShapeAnimation with the morph shapes in it included, is skipped whole, braces
// balanced. The reading rules themselves are listed in FloorStructure.h. Numbers follow the rule of NumberToken.h;
// the first one out of the float's range is kept, with where it stands, for the caller to refuse the file.
//
// Contract: no file access, no exceptions; time linear in the tokens read; memory follows the vertices and indices
// the bytes really hold (a count reserves no more than the bytes left could spell). Positions are as written in
// the file (no transform applied); list indices are not yet checked against the positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/StructureTokens.h"

namespace egressa::structure {

struct Model {
  std::string name;
  int parent = -1;
  enum { kNone, kGood, kBad } transform = kNone;
  std::string transformName;
  std::size_t transformValues = 0;  // numbers the transform held (only 9 make a transform)
  std::array<float, 9> srt{};       // sx, sy, sz, rx, ry, rz, tx, ty, tz
  std::string refused;              // the first of its numbers out of the float's range, quoted; empty when none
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

// `name` in double quotes, as messages show names.
std::string Quoted(std::string_view name);

class Parser {
 public:
  explicit Parser(std::string_view bytes);

  // Reads [from, to) of the bytes with the frames open now; returns early when a close brings the stack below
  // `minDepth`.
  void Run(std::size_t from, std::size_t to, std::size_t minDepth);
  // Closes every frame still open, as if the file ended with its braces.
  void Finish();
  // Opens a mesh frame for a mesh read elsewhere, with its shape's rest to be skipped: the tail of a fixed-layout
  // mesh after its vertices.
  void EnterMeshShape();

  const std::vector<Model>& Models() const { return m_models; }
  std::vector<Mesh>& Meshes() { return m_meshes; }
  // The frames open now, the top-level frame first.
  const std::vector<Frame>& Stack() const { return m_stack; }

  // The first number read (a position or a transform's) that is out of the float's range: where its token starts
  // in the bytes, and why it is refused. The reading goes on past it as past any word that is not a number.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t RefusedAt() const { return m_refusedAt; }
  const std::string& Refusal() const { return m_refusal; }

 private:
  // What the shape being read has seen of its arrays.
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

  // Where a list being read stands.
  enum Phase { kDeclared, kTotal, kSizes, kCorners, kRest };
  struct ListState {
    Phase phase = kDeclared;
    std::uint32_t declared = 0;  // polygons, triangles, or a strip's vertices
    std::uint32_t total = 0;     // corners in all
    std::uint64_t sum = 0;       // corners counted so far
    std::uint32_t read = 0;      // indices read so far
    std::vector<std::uint32_t> strip;
  };

  static bool LooksLikeName(std::string_view word);
  static bool IsTemplateName(std::string_view word);

  void Refuse(std::string_view token);
  void Open(std::string_view name, std::string_view instance);
  void Close();
  void Value(TokenKind kind, std::string_view text);

  void ShapeValue(Mesh& mesh, TokenKind kind, std::string_view text);
  void FinishShape(Mesh& mesh);
  void TransformValue(Model& model, TokenKind kind, std::string_view text);

  PolygonList& CurrentList(const Frame& frame);
  static void Reject(PolygonList& list, const std::string& why);
  static std::string Incomplete(FrameKind kind, const ListState& s);
  void PolygonValue(PolygonList& list, TokenKind kind, std::string_view text);
  void TriangleValue(PolygonList& list, TokenKind kind, std::string_view text);
  void StripValue(PolygonList& list, TokenKind kind, std::string_view text);
  void FinishStrip(PolygonList& list);

  std::string_view m_bytes;
  Lexer* m_lexer = nullptr;
  std::vector<Frame> m_stack;
  std::vector<Model> m_models;
  std::vector<Mesh> m_meshes;
  ShapeState m_shape;
  ListState m_list;
  ListState m_strip;
  std::size_t m_refusedAt = kNone;
  std::string m_refusal;
};

}  // namespace egressa::structure
