// Mesh assembly: the structural reading's choice of the floor mesh, its vertices in world units through the
// models' transforms, and the warnings. The parts it joins: tokens (detail/StructureTokens.h), templates
// (detail/StructureTemplates.h), the outline (detail/StructureOutline.h).
#include "floorplan/FloorStructure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "floorplan/detail/StructureOutline.h"
#include "floorplan/detail/StructureTemplates.h"
#include "floorplan/detail/StructureTokens.h"  // EqualsNoCase
#include "platform/MessageText.h"

namespace egressa {

using structure::kNowhere;
using structure::MeshParts;
using structure::MeshPlace;
using structure::Model;
using structure::Quoted;
using structure::ReadMesh;
using structure::ReadTransform;
using structure::Records;
using structure::Transform;
using structure::WordAt;

namespace {

bool ContainsFloor(std::string_view name) {
  for (std::size_t i = 0; i + 5 <= name.size(); ++i) {
    if (structure::EqualsNoCase(name.substr(i, 5), "FLOOR")) return true;
  }
  return false;
}

// The first choice for the floor: a mesh whose own name or innermost model's name says so.
bool NamesFloor(std::string_view mesh, std::string_view model) { return ContainsFloor(mesh) || ContainsFloor(model); }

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

std::string Number(float v) { return text::MessageNumber(v); }

std::string ModelName(std::string_view name) { return name.empty() ? std::string("a model") : text::Printable(name); }

std::string DescribeTransform(std::string_view name, const std::array<float, 9>& t) {
  return ModelName(name) + " (scale " + Number(t[0]) + " " + Number(t[1]) + " " + Number(t[2]) + ", rotation " +
         Number(t[3]) + " " + Number(t[4]) + " " + Number(t[5]) + ", translation " + Number(t[6]) + " " + Number(t[7]) +
         " " + Number(t[8]) + ")";
}

// Models' transforms to the world: a model's own, then its parents' to the top. They are worked out along the path
// from the top to the model asked for; meshes are asked for in file order, so the path changes little from one to
// the next and a model joins it once in a pass over the meshes. The path is the chain of parents from its deepest
// model, each of its models marked; the transforms of its first 1024 levels are kept, and of every 64th level
// below, so that a model costs one product (deeper than 1024 levels, at most 64, or one beside the model before
// it), and the memory stays about two bytes a level however deep models nest. A model's own transform is read again
// from the bytes when needed.
class WorldTransforms {
 public:
  WorldTransforms(std::string_view bytes, const Records& records)
      : m_bytes(bytes), m_records(records), m_onPath(records.models.size(), false) {}

  Affine Of(int model) {
    if (model < 0) return Affine();
    if (model == m_last) return m_lastWorld;
    // How many levels of `model` are not on the path, up to where it joins the path (-1: above the top).
    std::int64_t fresh = 0;
    int join = model;
    for (; join >= 0 && !m_onPath[Index(join)]; join = Parent(join)) ++fresh;
    // The path leaves the levels below the join, and their transforms.
    for (int m = m_deepest; m != join; m = Parent(m)) m_onPath[Index(m)] = false;
    while (!m_kept.empty() && !m_onPath[Index(m_kept.back().model)]) m_kept.pop_back();
    // The join's depth, counted from the deepest level kept above it (the top level always is).
    std::int64_t joinDepth = -1;
    if (join >= 0) {
      joinDepth = m_kept.back().depth;
      for (int m = join; m != m_kept.back().model; m = Parent(m)) ++joinDepth;
    }
    // The model's levels join the path; those whose transforms are to be kept are noted, deepest first.
    m_marks.clear();
    std::int64_t depth = joinDepth + fresh;
    for (int m = model; depth > joinDepth; m = Parent(m), --depth) {
      m_onPath[Index(m)] = true;
      if (depth < kAll || depth % kEvery == 0) m_marks.push_back({m, depth});
    }
    m_deepest = model;
    // Down from the deepest level kept to the model, at most 64 levels at a time.
    int from = m_kept.empty() ? -1 : m_kept.back().model;
    Affine world = m_kept.empty() ? Affine() : m_kept.back().world;
    for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it) {
      world = Down(world, from, it->model);
      from = it->model;
      m_kept.push_back({it->model, it->depth, world});
    }
    if (from != model) {
      const int parent = Parent(model);
      world = parent >= 0 && parent == m_parent ? Multiply(m_parentWorld, Own(model)) : Down(world, from, model);
    }
    m_last = model;
    m_lastWorld = world;
    return world;
  }

 private:
  static constexpr std::int64_t kAll = 1024;
  static constexpr std::int64_t kEvery = 64;

  struct Level {
    int model;
    std::int64_t depth;  // 0 for a model at the top level
  };
  struct Kept {
    int model;
    std::int64_t depth;
    Affine world;
  };

  static std::size_t Index(int model) { return static_cast<std::size_t>(model); }
  int Parent(int model) const { return m_records.models[Index(model)].parent; }

  Affine Own(int model) const {
    const int transform = m_records.models[Index(model)].transform;
    if (transform < 0) return Affine();
    const Transform t = ReadTransform(m_bytes, m_records.transforms[static_cast<std::size_t>(transform)].body, true);
    return t.good ? ModelTransform(t.srt) : Affine();
  }

  // `world`, the transform of `from` (-1: none, above the top), carried down the levels to `to` below it. The
  // transform of `to`'s parent is remembered on the way: the next model asked for is often its sibling.
  Affine Down(Affine world, int from, int to) {
    m_chain.clear();
    for (int m = to; m != from; m = Parent(m)) m_chain.push_back(m);
    for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it) {
      const int parent = Parent(*it);
      if (*it == to) {
        m_parent = parent;
        m_parentWorld = world;
      }
      world = parent >= 0 ? Multiply(world, Own(*it)) : Own(*it);
    }
    return world;
  }

  std::string_view m_bytes;
  const Records& m_records;
  std::vector<bool> m_onPath;  // for each model, whether it is on the path
  int m_deepest = -1;          // the path's deepest model
  std::deque<Kept> m_kept;     // the transforms kept, from the top down
  std::vector<Level> m_marks;  // the levels joining the path whose transforms are to be kept, deepest first
  std::vector<int> m_chain;    // the levels between two kept ones, deepest first
  int m_last = -1;             // the last model asked for, and its transform
  Affine m_lastWorld;
  int m_parent = -1;  // the parent of the last model worked out down to, and its transform
  Affine m_parentWorld;
};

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
  return "the floor does not lie flat in the simulator's Y-up world (its heights span " + Number(r.y) + ", its width " +
         Number(std::max(r.x, r.z)) + "): the simulator will show it standing upright; was it exported with Z up?";
}

// The 1-based line of byte `offset`.
std::size_t LineOf(std::string_view bytes, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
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
  structure::Scan scan = structure::ScanFile(bytes, NamesFloor);
  if (scan.refusedAt != kNowhere) {
    read.failure = Failure{"", std::string(name), make_error_code(FailureCode::kInvalid),
                           "line " + std::to_string(LineOf(bytes, scan.refusedAt)) + ": " + scan.refusal};
    return read;
  }
  Records& records = scan.records;
  // Every mesh recorded has a vertex. Placing one puts its positions in world units, read again from the bytes
  // unless the scan kept them; only the last mesh placed keeps them. A mesh that leaves the float range is out, with
  // a warning the first time.
  const std::deque<MeshPlace>& meshes = records.meshes;
  const std::deque<Model>& models = records.models;
  WorldTransforms world(bytes, records);
  std::vector<char> state(meshes.size(), 0);  // 0 not yet placed, 1 placed, 2 out of range
  std::vector<std::string> warnings;
  std::vector<FloorVertex> placed;
  bool keptPlaced = false;  // the kept mesh's positions have gone to `placed`
  auto place = [&](std::size_t i) {
    if (state[i] == 2) return false;
    const MeshPlace& mesh = meshes[i];
    if (static_cast<int>(i) == records.keptMesh && !keptPlaced) {
      placed.swap(records.kept.positions);
      keptPlaced = true;
    } else {
      placed = ReadMesh(bytes, mesh.body, MeshParts::kPositions).positions;
    }
    if (ToWorld(placed, world.Of(mesh.model))) {
      state[i] = 1;
      return true;
    }
    std::vector<FloorVertex>().swap(placed);
    state[i] = 2;
    warnings.push_back("the mesh " + Quoted(WordAt(bytes, mesh.name)) +
                       " was passed over: its transforms take it "
                       "beyond the range of numbers the floor can hold");
    return false;
  };
  auto modelName = [&](const MeshPlace& mesh) {
    return mesh.model >= 0 ? WordAt(bytes, models[static_cast<std::size_t>(mesh.model)].name) : std::string_view();
  };

  std::size_t chosen = meshes.size();
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    if (state[i] != 2 && NamesFloor(WordAt(bytes, meshes[i].name), modelName(meshes[i])) && place(i)) {
      chosen = i;
    }
  }
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    if (place(i) && LiesFlat(RangesOf(placed))) chosen = i;
  }
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    if (place(i)) chosen = i;
  }
  if (chosen == meshes.size()) return read;

  const MeshPlace& mesh = meshes[chosen];
  read.mesh = std::string(WordAt(bytes, mesh.name));
  read.vertices = std::move(placed);
  Raise(read.extent, read.vertices);
  read.warnings = std::move(warnings);
  for (int m = mesh.model; m >= 0; m = models[static_cast<std::size_t>(m)].parent) {
    const Model& model = models[static_cast<std::size_t>(m)];
    if (model.transform < 0) continue;
    const structure::TransformPlace& where = records.transforms[static_cast<std::size_t>(model.transform)];
    const Transform transform = ReadTransform(bytes, where.body, true);
    if (transform.good) continue;
    read.warnings.push_back("the transform " + Quoted(WordAt(bytes, where.name)) + " of the model " +
                            Quoted(WordAt(bytes, model.name)) + " was not applied: it holds " +
                            std::to_string(transform.values) +
                            " values where scale, rotation and translation take 9 numbers");
  }
  const Ranges ranges = RangesOf(read.vertices);
  if (!LiesFlat(ranges)) read.warnings.push_back(NotFlatWarning(ranges));
  std::vector<structure::PolygonList> lists = static_cast<int>(chosen) == records.keptMesh
                                                  ? std::move(records.kept.lists)
                                                  : ReadMesh(bytes, mesh.body, MeshParts::kLists).lists;
  structure::SetOutline(lists, read);
  return read;
}

void AddFixedLayoutDetails(std::string_view prefix, std::string_view tail, FloorRead& read) {
  // The models still open where the prefix ends enclose the mesh; the shapes before it play no part.
  const structure::OpenModels open = structure::ModelsOpenAt(prefix);
  const Records& records = open.records;
  std::vector<int> around;
  for (int m = open.innermost; m >= 0; m = records.models[static_cast<std::size_t>(m)].parent) around.push_back(m);
  std::vector<std::string> moved;
  for (auto it = around.rbegin(); it != around.rend(); ++it) {
    const Model& model = records.models[static_cast<std::size_t>(*it)];
    if (model.transform < 0) continue;
    const std::size_t body = records.transforms[static_cast<std::size_t>(model.transform)].body;
    const Transform transform = ReadTransform(prefix, body, false);
    const std::string_view modelName = WordAt(prefix, model.name);
    if (!transform.refused.empty()) {
      moved.push_back(ModelName(modelName) + " (its transform holds " + transform.refused +
                      ", outside the single-precision range)");
    } else if (transform.good && !IsIdentity(transform.srt)) {
      moved.push_back(DescribeTransform(modelName, transform.srt));
    }
  }
  if (!moved.empty()) {
    std::string list;
    for (const std::string& m : moved) list += (list.empty() ? "" : "; ") + m;
    read.warnings.push_back("the models around the mesh carry transforms the view does not apply: " + list);
  }
  const Ranges ranges = RangesOf(read.vertices);
  if (!LiesFlat(ranges)) read.warnings.push_back(NotFlatWarning(ranges));
  structure::Mesh after = structure::ReadMeshTail(tail);
  structure::SetOutline(after.lists, read);
}

}  // namespace egressa
