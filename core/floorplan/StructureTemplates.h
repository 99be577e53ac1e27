// Structure templates: the template reading of a dotXSI file, as the structural floor reading needs it. Internal
// to the floor reader (FloorStructure.h).
//
// The reading goes in two steps, so that memory follows the bytes, not the number of templates:
// - The scan (a Parser over the whole file, given Records) keeps, in file order, a small record of every SI_Mesh
//   whose first SI_Shape has a vertex (its name, its innermost model, where its body starts) and of every SI_Model
//   that holds such a mesh or is still open (its name, its parent, where its first SI_Transform's body starts).
//   A name is kept as the place of its word in the bytes, never copied; a model that closes without such a mesh
//   leaves no record. Every other template is skipped whole, braces balanced: SI_ShapeAnimation with the morph
//   shapes in it, and in the scan the polygon lists too. The scan reads every number of the positions and the
//   transforms: the first one out of the float's range is kept, with where it stands, for the caller to refuse the
//   file. It also keeps one mesh in full, the likeliest floor (Records::kept), which then need not be read again.
// - ReadMesh and ReadTransform read one mesh or one transform again, in full, from where its body starts: the
//   POSITION array of its first SI_Shape, its polygon, triangle and triangle-strip lists (each either whole or
//   rejected with the reason), a transform's nine numbers. They meet the same tokens in the same frames as the
//   scan did, so they find what one reading keeping everything would have found.
// The reading rules themselves are listed in FloorStructure.h. Numbers follow the rule of NumberToken.h.
//
// Contract: no file access; nothing thrown but std::bad_alloc. The scan's time is linear in the tokens and its
// memory, beside the bytes, a few bytes for each record and the mesh it keeps; a mesh or a transform read again
// costs the tokens of its body, and its memory follows the vertices and indices it really holds (a count reserves
// no more than the bytes left could spell). Positions are as written in the file (no transform applied); list
// indices are not yet checked against the positions. Records hold places in the bytes: they mean something only
// with the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/StructureTokens.h"

namespace egressa::structure {

// The place of a name that a template does not have.
constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// The word starting at byte `at` of `bytes`, as the lexer cuts it; empty for kNowhere.
std::string_view WordAt(std::string_view bytes, std::size_t at);

struct Model {
  std::size_t name = kNowhere;  // its instance name
  int parent = -1;              // the model around it, -1 at the top level
  int transform = -1;           // its first SI_Transform in Records::transforms, -1 when it has none
};

struct TransformPlace {
  std::size_t name = kNowhere;  // its instance name
  std::size_t body = 0;         // the first byte after its `{`
};

struct MeshPlace {
  std::size_t name = kNowhere;  // its instance name
  std::size_t body = 0;         // the first byte after its `{`
  int model = -1;               // the innermost model around it, -1 at the top level
};

// A model's SI_Transform as read in full.
struct Transform {
  bool good = true;            // exactly 9 numbers (or, where the bytes end inside it, no bad one so far)
  std::size_t values = 0;      // values it held (only 9 numbers make a transform)
  std::array<float, 9> srt{};  // sx, sy, sz, rx, ry, rz, tx, ty, tz
  std::string refused;         // the first of its numbers out of the float's range, quoted; empty when none
};

struct PolygonList {
  std::string name;
  std::vector<std::uint32_t> sizes;    // corners of each polygon
  std::vector<std::uint32_t> corners;  // position indices, polygon after polygon
  std::string rejected;                // why the list is not used; empty when it is
};

// A mesh as read in full (positions, lists or both, as asked).
struct Mesh {
  bool hasShape = false;
  std::size_t vertices = 0;  // complete vertices of its shape's POSITION array, kept or not
  std::vector<FloorVertex> positions;
  std::vector<PolygonList> lists;
};

// What the scan keeps. Deques: they grow block by block, never copying what they hold.
struct Records {
  std::deque<Model> models;
  std::deque<TransformPlace> transforms;
  std::deque<MeshPlace> meshes;  // only meshes with a vertex

  // One mesh read in full (positions and lists) by the scan, so that the likely floor need not be read again: the
  // first mesh with a vertex that the scan's preference takes, else the first mesh with a vertex. -1: none.
  int keptMesh = -1;
  bool keptPreferred = false;
  Mesh kept;
};

// `name` in double quotes, as messages show names (text::Printable: a control character of the file escaped).
std::string Quoted(std::string_view name);

// The parts of a mesh ReadMesh reads.
enum class MeshParts { kPositions, kLists };

// The mesh whose body starts at byte `body`, read to its closing brace (or the end of the bytes); for its positions
// only as far as its first shape.
Mesh ReadMesh(std::string_view bytes, std::size_t body, MeshParts parts);
// The lists of a mesh when `tail` starts inside its shape (after a fixed-layout mesh's vertices): the rest of the
// shape is skipped.
Mesh ReadMeshTail(std::string_view tail);
// The transform whose body starts at byte `body`. `fileEnds`: the bytes end where the file does, so a transform
// still open there is closed as the file's end closes it; otherwise it is taken as far as it goes.
Transform ReadTransform(std::string_view bytes, std::size_t body, bool fileEnds);

class Parser {
 public:
  // What becomes of each mesh's first shape: skipped, its vertices counted (their numbers checked), or its
  // positions kept.
  enum class Shapes { kSkip, kCount, kKeep };

  // Whether the scan prefers to keep a mesh in full, from its name and its innermost model's name.
  using Preference = bool (*)(std::string_view mesh, std::string_view model);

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
