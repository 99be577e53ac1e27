// Template parser: the one reader of a dotXSI file's templates, behind the scan and the readings again of
// StructureTemplates.h (internal to them).
//
// One pass over the tokens of a byte range (StructureTokens.h) with a stack of frames: the models (counted and
// chained through their records, never pushed), then a mesh, its shape and lists, or a transform, and a template
// skipped whole, braces balanced, on top. Its modes are what the callers ask of it: whether records are kept (the
// scan) and the mesh the scan's preference takes read in full, what becomes of each mesh's first shape, whether
// polygon lists are read; a reading again enters a mesh or a transform and runs from its body.
//
// Contract: as StructureTemplates.h: nothing thrown but std::bad_alloc; time linear in the tokens read; memory the
// records kept and the vertices and indices of the mesh being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "floorplan/detail/StructureTemplates.h"
#include "floorplan/detail/StructureTokens.h"

namespace egressa::structure {

class Parser {
 public:
  // What becomes of each mesh's first shape: skipped, its vertices counted (their numbers checked), or its
  // positions kept.
  enum class Shapes { kSkip, kCount, kKeep };

  // `records`: where the scan keeps its records (none when a mesh or a transform is read again). `lists`: whether
  // the polygon lists are read or skipped. `prefer`: the scan's preference for the mesh it keeps in full
  // (Records::kept; none: it keeps none; only with `shapes` kCount).
  Parser(std::string_view bytes, Records* records, Shapes shapes, bool lists, Preference prefer = nullptr);

  // Reads [from, to) of the bytes with the frames open now; returns early when a close brings the frames below
  // `minDepth` (the top level counts as one).
  void Run(std::size_t from, std::size_t to, std::size_t minDepth);
  // Closes every frame still open, as if the file ended with its braces.
  void Finish();
  // Opens a mesh frame for a mesh whose body is read from here on; `inShape`: the reading starts inside its shape,
  // whose rest is skipped.
  void EnterMesh(bool inShape);
  // Opens a transform frame for a transform whose body is read from here on.
  void EnterTransform();
  // Makes Run end when the mesh entered closes its first shape: the positions are complete then.
  void EndWithTheShape() { m_shapeOnly = true; }

  // The innermost model open now, -1 at the top level.
  int OpenModel() const { return m_model; }
  Mesh& CurrentMesh() { return m_mesh; }
  const Transform& CurrentTransform() const { return m_transform; }

  // The first number read (a position or a transform's) that is out of the float's range: where its token starts
  // in the bytes, and why it is refused. The reading goes on past it as past any word that is not a number.
  std::size_t RefusedAt() const { return m_refusedAt; }
  const std::string& Refusal() const { return m_refusal; }

 private:
  // Where the reading stands: at the top level or in a model (neither is pushed: the open models are counted and
  // chained through their records), then in a mesh and what it holds, or in a transform, and a skipped template on
  // top.
  enum class FrameKind : std::uint8_t {
    kTop,
    kModel,
    kMesh,
    kShape,
    kTransform,
    kPolygons,
    kTriangles,
    kStrips,
    kStrip,
    kSkip
  };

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

  FrameKind Top() const;
  std::size_t Depth() const { return 1 + m_openModels + m_frames.size(); }
  std::size_t Place(std::string_view word) const;
  void Push(FrameKind kind);
  void Refuse(std::string_view token);
  void Open(std::string_view name, std::string_view instance, std::size_t body);
  void OpenModel(std::string_view instance);
  void CloseModel();
  void Close();
  void Value(TokenKind kind, std::string_view text);

  void ShapeValue(TokenKind kind, std::string_view text);
  void FinishShape();
  void TransformValue(TokenKind kind, std::string_view text);

  PolygonList& CurrentList() { return m_mesh.lists.back(); }
  static void Reject(PolygonList& list, const std::string& why);
  static std::string Incomplete(FrameKind kind, const ListState& s);
  void PolygonValue(TokenKind kind, std::string_view text);
  void TriangleValue(TokenKind kind, std::string_view text);
  void StripValue(TokenKind kind, std::string_view text);
  void FinishStrip();

  std::string_view m_bytes;
  Records* m_records;
  Shapes m_shapes;
  bool m_lists;
  Preference m_prefer;
  Lexer* m_lexer = nullptr;

  int m_model = -1;                 // the innermost open model (scan only)
  std::size_t m_openModels = 0;     // models open now
  std::vector<FrameKind> m_frames;  // the frames above the models, a few at most
  std::size_t m_skipDepth = 0;      // braces opened inside the skipped template on top

  MeshPlace m_meshPlace;         // the mesh being scanned
  Mesh m_mesh;                   // the mesh being read
  bool m_keepPositions = false;  // whether the mesh being read keeps its positions
  bool m_keepLists = false;      // whether the mesh being read reads its lists
  bool m_shapeOnly = false;      // the reading ends when the mesh's first shape closes
  bool m_preferred = false;      // whether the scan's preference takes the mesh being scanned
  Transform m_transform;         // the transform being read
  ShapeState m_shape;
  ListState m_list;
  ListState m_strip;
  std::size_t m_refusedAt = kNowhere;
  std::string m_refusal;
};

}  // namespace egressa::structure
