// Structure templates: the template reading of a dotXSI file, as the structural floor reading needs it. Internal
// to the floor reader (FloorStructure.h); every step is a run of the one template parser (TemplateParser.h).
//
// The reading goes in two steps, so that memory follows the bytes, not the number of templates:
// - The scan (ScanFile, or ModelsOpenAt over the part of a file before a mesh) keeps, in file order, a small record of
// every SI_Mesh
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

// The scan's preference for the mesh it keeps in full, from the mesh's name and its innermost model's name.
using Preference = bool (*)(std::string_view mesh, std::string_view model);

// The scan of a whole file (see above): the records, the mesh `prefer` takes kept in full (none: the first mesh
// with a vertex), and the first number out of the float's range, with where its token starts in the bytes.
struct Scan {
  Records records;
  std::size_t refusedAt = kNowhere;  // kNowhere: no number was refused
  std::string refusal;               // why it was refused: "\"<token>\" is outside the single-precision range"
};
Scan ScanFile(std::string_view bytes, Preference prefer);

// The models still open where `prefix` ends, as the scan records them (shapes and lists skipped), and the innermost
// of them (-1: none), for the mesh that follows the prefix.
struct OpenModels {
  Records records;
  int innermost = -1;
};
OpenModels ModelsOpenAt(std::string_view prefix);

}  // namespace egressa::structure
