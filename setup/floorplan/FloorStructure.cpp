// Mesh assembly: the structural reading's choice of the floor mesh, its vertices in world units through the
// models' transforms, and the warnings. The parts it joins: tokens (StructureTokens.h), templates
// (StructureTemplates.h), the outline (StructureOutline.h).
#include "floorplan/FloorStructure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "floorplan/StructureOutline.h"
#include "floorplan/StructureTemplates.h"
#include "floorplan/StructureTokens.h"

namespace egressa {

using structure::Mesh;
using structure::Model;
using structure::Parser;
using structure::Quoted;

namespace {

// Compares each five-character window without regard to case, so "Subfloor2" matches at index 3.
// Testing i + 5 against the size, rather than subtracting 5 from it, keeps the unsigned arithmetic
// from wrapping on names shorter than five characters.
bool ContainsFloor(std::string_view name) {
  for (std::size_t i = 0; i + 5 <= name.size(); ++i) {
    if (structure::EqualsNoCase(name.substr(i, 5), "FLOOR")) return true;
  }
  return false;
}

// ---- world coordinates ----

struct Affine {
  // Columns 0 to 2 hold the linear part and column 3 the translation. The default is the identity,
  // which the code below relies on wherever it declares an Affine and fills in only some entries.
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// The product applies b first, then a. The missing fourth row counts as 0 0 0 1, which is why a's
// own translation is added in column 3 alone.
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
  // Keeps quarter between -4 and 4, so the cast to int below is in range however large the angle
  // is.
  const double turned = std::fmod(degrees, 360.0);
  const double quarter = turned / 90.0;
  if (quarter == std::floor(quarter)) {
    static constexpr double kSin[] = {0, 1, 0, -1}, kCos[] = {1, 0, -1, 0};
    // fmod and % keep the sign, so negative turns are shifted up: -90 gives quarter -1, then q =
    // 3, hence sine -1 and cosine 0.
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
  // srt holds the scale in 0 to 2, the rotation in degrees in 3 to 5 and the translation in 6 to
  // 8.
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
  // The rightmost factor acts first. The translation is written in after the product, so the
  // model's own scale and rotation do not alter it.
  Affine r = Multiply(rz, Multiply(ry, Multiply(rx, scale)));
  for (int i = 0; i < 3; ++i) r.m[i][3] = srt[static_cast<std::size_t>(6 + i)];
  return r;
}

// Tests the raw numbers exactly: a rotation of 360 is not an identity here, although its matrix is
// one.
bool IsIdentity(const std::array<float, 9>& srt) {
  return srt[0] == 1 && srt[1] == 1 && srt[2] == 1 && srt[3] == 0 && srt[4] == 0 && srt[5] == 0 && srt[6] == 0 &&
         srt[7] == 0 && srt[8] == 0;
}

// to_chars writes the shortest text that reads back as the same float, whatever the locale. It
// adds no terminating zero, so the string is built from the end pointer.
std::string Number(float v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string ModelName(const Model& model) { return model.name.empty() ? std::string("a model") : model.name; }

std::string DescribeTransform(const Model& model) {
  const auto& t = model.srt;
  return ModelName(model) + " (scale " + Number(t[0]) + " " + Number(t[1]) + " " + Number(t[2]) + ", rotation " +
         Number(t[3]) + " " + Number(t[4]) + " " + Number(t[5]) + ", translation " + Number(t[6]) + " " +
         Number(t[7]) + " " + Number(t[8]) + ")";
}

// Every model's transform to the world: its own, then its parents' (parents come before their children).
std::vector<Affine> WorldTransforms(const std::vector<Model>& models) {
  std::vector<Affine> world(models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    const Model& model = models[i];
    // A model without a good transform counts as the identity, so its children still inherit what
    // its parents do.
    const Affine own = model.transform == Model::kGood ? ModelTransform(model.srt) : Affine();
    world[i] = model.parent >= 0 ? Multiply(world[static_cast<std::size_t>(model.parent)], own) : own;
  }
  return world;
}

// Exact comparison works because SinCos gives exact values at multiples of 90 degrees.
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
  // Skipping the identity leaves the coordinates exactly as they were read.
  if (IsIdentity(t)) return true;
  for (FloorVertex& v : vertices) {
    // All three rows need the old x, y and z, so the results are collected here before v is
    // overwritten.
    float w[3];
    for (int i = 0; i < 3; ++i) {
      const double d = t.m[i][0] * v.x + t.m[i][1] * v.y + t.m[i][2] * v.z + t.m[i][3];
      w[i] = static_cast<float>(d);
      // Vertices before this one are already converted, so after a false return the caller must
      // discard the whole vector.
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
  // No vertices give zero ranges, which LiesFlat accepts.
  if (vertices.empty()) return {};
  FloorVertex low = vertices.front(), high = low;
  for (const FloorVertex& v : vertices) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  // Differences of finite floats may overflow a float; in double they do not.
  auto span = [](float a, float b) { return static_cast<float>(std::min(static_cast<double>(b) - a, 3.0e38)); };
  // A span beyond 3.0e38 is capped there, so the ranges stay finite: -3e38 to 3e38 gives 3e38, not
  // 6e38.
  return {span(low.x, high.x), span(low.y, high.y), span(low.z, high.z)};
}

// The height may be at most one hundredth of the longer horizontal side: a 20 by 10 floor passes
// with heights spanning 0.1 and fails with 0.5. A single point passes, since 0 <= 0.
bool LiesFlat(const Ranges& r) { return r.y <= 0.01f * std::max(r.x, r.z); }

std::string NotFlatWarning(const Ranges& r) {
  return "the floor does not lie flat in the simulator's Y-up world (its heights span " + Number(r.y) +
         ", its width " + Number(std::max(r.x, r.z)) +
         "): the simulator will show it standing upright; was it exported with Z up?";
}

// The 1-based line of byte `offset`.
std::size_t LineOf(std::string_view bytes, std::size_t offset) {
  // Counts the line feeds before the offset, so a line feed at the offset itself still belongs to
  // the line it ends. The offset must not exceed the size.
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// Only ever raises the extent, so the value passed in remains a lower bound.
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
  // A refusal ends the reading before any mesh is considered: ok stays false and the extent is the
  // one passed in.
  if (parser.RefusedAt() != Parser::kNone) {
    read.error = std::string(name) + ": line " + std::to_string(LineOf(bytes, parser.RefusedAt())) + ": " +
                 parser.Refusal();
    return read;
  }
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
      // The swap moves the positions without copying and leaves the mesh's own list empty, so from
      // here on the vertices must be taken from placed.
      placed[i].swap(meshes[i].positions);
      state[i] = ToWorld(placed[i], t) ? 1 : 2;
      if (state[i] == 2) {
        // Swapping with a temporary releases the memory and drops the half-converted vertices. As
        // the state is now 2, later passes neither retry the mesh nor repeat the warning.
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

  // The mesh count stands for "none chosen". Three passes follow, each running only while that
  // holds: a floor name on the mesh or its model, then a flat mesh, then whatever can be placed.
  std::size_t chosen = meshes.size();
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    // place comes last in the condition, so this pass transforms only meshes whose names match.
    if (hasVertex(i) && (ContainsFloor(meshes[i].name) || ContainsFloor(modelName(meshes[i]))) &&
        place(i)) {
      chosen = i;
    }
  }
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    // Flatness is judged after the transforms, so a mesh drawn upright but laid down by its model
    // qualifies.
    if (hasVertex(i) && place(i) && LiesFlat(RangesOf(placed[i]))) chosen = i;
  }
  for (std::size_t i = 0; i < meshes.size() && chosen == meshes.size(); ++i) {
    // Meshes placed by the earlier passes are reused through state, not transformed again.
    if (hasVertex(i) && place(i)) chosen = i;
  }
  // Nothing could be placed: ok stays false and error stays empty, unlike after a refusal.
  if (chosen == meshes.size()) return read;

  Mesh& mesh = meshes[chosen];
  read.ok = true;
  read.mesh = mesh.name;
  read.vertices = std::move(placed[chosen]);
  Raise(read.extent, read.vertices);
  read.warnings = std::move(warnings);
  // Climbs from the chosen mesh's model to the root, so a bad transform elsewhere in the scene
  // brings no warning. The climb ends because a parent's index is lower than its child's.
  for (int m = mesh.model; m >= 0; m = models[static_cast<std::size_t>(m)].parent) {
    const Model& model = models[static_cast<std::size_t>(m)];
    if (model.transform != Model::kBad) continue;
    read.warnings.push_back("the transform " + Quoted(model.transformName) + " of the model " + Quoted(model.name) +
                            " was not applied: it holds " + std::to_string(model.transformValues) +
                            " values where scale, rotation and translation take 9 numbers");
  }
  const Ranges ranges = RangesOf(read.vertices);
  // A mesh chosen by name or in the last pass may stand upright, so it is tested here.
  if (!LiesFlat(ranges)) read.warnings.push_back(NotFlatWarning(ranges));
  structure::SetOutline(mesh.lists, read);
  return read;
}

// Adds warnings and the outline to a floor already read, without changing its vertices. The prefix
// is parsed for the models around the mesh, the tail for the mesh's own lists.
void AddFixedLayoutDetails(std::string_view prefix, std::string_view tail, FloorRead& read) {
  Parser before(prefix);
  before.Run(0, prefix.size(), 0);
  std::vector<std::string> moved;
  // The stack is read straight after Run, while the frames left open by the end of the prefix are
  // still on it. Those enclose the mesh; models already closed do not matter.
  for (const structure::Frame& frame : before.Stack()) {
    if (frame.kind != structure::FrameKind::kModel) continue;
    const Model& model = before.Models()[static_cast<std::size_t>(frame.index)];
    // A refused number is reported by its text, ahead of the test that would describe the
    // transform by its values.
    if (!model.refused.empty()) {
      moved.push_back(ModelName(model) + " (its transform holds " + model.refused +
                      ", outside the single-precision range)");
    } else if (model.transform == Model::kGood && !IsIdentity(model.srt)) {
      moved.push_back(DescribeTransform(model));
    }
  }
  if (!moved.empty()) {
    std::string list;
    for (const std::string& m : moved) list += (list.empty() ? "" : "; ") + m;
    read.warnings.push_back("the models around the mesh carry transforms the view does not apply: " + list);
  }
  const Ranges ranges = RangesOf(read.vertices);
  if (!LiesFlat(ranges)) read.warnings.push_back(NotFlatWarning(ranges));

  Parser after(tail);
  // The tail begins inside the mesh, so the parser has to be put into that state before it runs.
  after.EnterMeshShape();
  after.Run(0, tail.size(), 2);
  after.Finish();
  structure::SetOutline(after.Meshes().front().lists, read);
}

}  // namespace egressa
