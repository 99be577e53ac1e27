// Floor files laid out the many ways writers lay them out: the structural reading picks the right mesh, puts it in
// world units, draws its true outline and warns where the view will differ from the file. Fixtures are written
// with '~' for a TAB.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "PieceSource.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorSource.h"

using namespace egressa;

namespace {

std::string Tabs(std::string s) {
  std::replace(s.begin(), s.end(), '~', '\t');
  return s;
}

std::string Crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Point(const FloorVertex& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%g,%g,%g)", v.x, v.y, v.z);
  return text;
}

// The outline's lines as sorted text, each line's ends in order, so sets of lines compare whatever their order.
std::vector<std::string> Lines(const FloorRead& read) {
  std::vector<std::string> lines;
  for (const FloorEdge& e : OutlineEdges(read)) {
    std::string a = Point(e.a), b = Point(e.b);
    lines.push_back(a < b ? a + "-" + b : b + "-" + a);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The four sides of the square from (-5, 0, -5) to (5, 0, 5).
const std::vector<std::string> kSquareSides = {"(-5,0,-5)-(-5,0,5)", "(-5,0,-5)-(5,0,-5)", "(-5,0,5)-(5,0,5)",
                                               "(5,0,-5)-(5,0,5)"};

// Pieces of 1 to 5 bytes, to cross every block boundary.
using testing_support::PieceSource;
constexpr std::size_t kLargestPiece = 5;

struct Layout {
  const char* name;
  std::string bytes;
  const char* mesh;  // the chosen mesh's instance name
  std::size_t vertices;
  float extent;
  FloorOutlineKind outline;
  std::size_t edges;
  std::vector<std::string> lines;     // when not empty: the outline's lines exactly
  std::vector<std::string> warnings;  // a part of each warning expected, in order; none when empty
  FloorVertex first = {};             // the first vertex in world units, checked when vertices > 0
};
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

std::vector<Layout> Layouts() {
  return {
      {"flush_left_braces_on_next_line",
       R"(xsi 0300txt 0032

SI_Model MDL-Floor
{
SI_Transform SRT-Floor
{
1.000000,1.000000,1.000000,
0.000000,0.000000,0.000000,
0.000000,0.000000,0.000000,
}
SI_Mesh MSH-Floor
{
SI_Shape SHP-Floor-ORG
{
2,
"ORDERED",

4,
"POSITION",
-5.000000,0.000000,-5.000000,
5.000000,0.000000,-5.000000,
5.000000,0.000000,5.000000,
-5.000000,0.000000,5.000000,

1,
"NORMAL",
0.000000,1.000000,0.000000,
}
SI_PolygonList
{
1,
"NORMAL",
4,
4,
0,1,2,3,
0,0,0,0,
}
}
}
)",
       "MSH-Floor",
       4,
       5.0f,
       FloorOutlineKind::kBoundary,
       4,
       kSquareSides,
       {},
       {-5, 0, -5}},

      {"three_blanks_crlf_header_0350_nameless_triangles",
       Crlf(R"(xsi 0350txt 0032

SI_Model MDL-Root {
   SI_Model MDL-Plan {
      SI_Mesh MSH-Plan {
         SI_Shape SHP-Plan-ORG {
            2,
            "ORDERED",
            4,
            "POSITION",
            -5.0,0.0,-5.0,
            5.0,0.0,-5.0,
            5.0,0.0,5.0,
            -5.0,0.0,5.0,
            1,
            "NORMAL",
            0.0,1.0,0.0,
         }
         SI_TriangleList {
            2,
            "NORMAL",
            0,1,2,
            0,2,3,
            0,0,0,
            0,0,0,
         }
      }
   }
}
)"),
       "MSH-Plan",
       4,
       5.0f,
       FloorOutlineKind::kBoundary,
       4,
       kSquareSides,
       {},
       {-5, 0, -5}},

      {"two_blanks_four_models_deep_translated_header_0360",
       R"(xsi 0360txt 0032

SI_Model MDL-A {
  SI_Transform SRT-A { 1,1,1, 0,0,0, 100,0,0, }
  SI_Model MDL-B {
    SI_Model MDL-C {
      SI_Model MDL-Ground {
        SI_Mesh MSH-Ground {
          SI_Shape SHP-Ground-ORG {
            1,
            "ORDERED",
            3,
            "POSITION",
            0,0,0,
            5,0,0,
            0,0,5, }
          SI_TriangleList Ground {
            1,
            "NORMAL",
            0,1,2, }
        }
      }
    }
  }
}
)",
       "MSH-Ground",
       3,
       105.0f,
       FloorOutlineKind::kBoundary,
       3,
       {},
       {},
       {100, 0, 0}},

      {"compact_semicolons_mesh_at_top_level",
       R"(xsi 0300txt 0032
SI_Mesh MSH-Hall { SI_Shape SHP-Hall-ORG { 2; "ORDERED"; 4; "POSITION"; 0;0;0; 10;0;0; 10;0;8; 0;0;8;; 1; "NORMAL"; 0;1;0;; } SI_TriangleList { 2; "NORMAL"; 0;1;2; 0;2;3; } }
)",
       "MSH-Hall",
       4,
       10.0f,
       FloorOutlineKind::kBoundary,
       4,
       {},
       {},
       {0, 0, 0}},

      {"blanks_after_separators_short_numbers_no_last_comma",
       Tabs(R"(xsi 0300txt 0032
SI_Model MDL-Storey {
~SI_Mesh MSH-Storey {
~~SI_Shape SHP-Storey-ORG {
~~~2, "ORDERED",
~~~3, "POSITION",
~~~-20, 0, -9.6,
~~~12.5, 1e-1, -9.6,
~~~1.25E1, 0, 20
~~~1, "NORMAL", 0, 1, 0
~~}
~}
}
)"),
       "MSH-Storey",
       3,
       20.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {-20, 0, -9.6f}},

      {"walls_before_floor_chosen_by_model_name",
       Tabs(R"(xsi 0300txt 0032
SI_Model MDL-Building {
~SI_Model MDL-Wall {
~~SI_Mesh MSH-1 {
~~~SI_Shape SHP-1-ORG { 1, "ORDERED", 3, "POSITION", 0,0,0, 9,0,0, 9,3,0, }
~~}
~}
~SI_Model MDL-Floor_01 {
~~SI_Mesh MSH-2 {
~~~SI_Shape SHP-2-ORG { 1, "ORDERED", 3, "POSITION", 0,0,0, 8,0,0, 8,0,6, }
~~}
~}
~SI_Model MDL-Table {
~~SI_Mesh MSH-3 {
~~~SI_Shape SHP-3-ORG { 1, "ORDERED", 3, "POSITION", 0,0,0, 1,0,0, 1,0,1, }
~~}
~}
}
)"),
       "MSH-2",
       3,
       8.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {0, 0, 0}},

      {"mesh_name_floor_any_case_without_vertex_passed_over",
       R"(SI_Mesh MSH-FLOORPLATE { SI_Shape S { 1, "ORDERED", 0, "POSITION", } }
SI_Mesh MSH-MainFloor { SI_Shape S { 1, "ORDERED", 3, "POSITION", 0,7,0, 1,7,0, 1,7,1, } }
)",
       "MSH-MainFloor",
       3,
       7.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {0, 7, 0}},

      {"standing_wall_passed_over_for_the_flat_mesh",
       R"(SI_Model MDL-Wall { SI_Mesh MSH-Wall { SI_Shape S { 1, "ORDERED", 3, "POSITION", 0,0,0, 9,0,0, 9,3,0, } } }
SI_Model MDL-Plate { SI_Mesh MSH-Plate { SI_Shape S { 1, "ORDERED", 3, "POSITION", 0,0,0, 6,0.05,0, 6,0,6, } } }
)",
       "MSH-Plate",
       3,
       6.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {0, 0, 0}},

      {"z_up_without_rotation_warned",
       R"(SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, "ORDERED", 4, "POSITION",
  0,0,0, 10,0,0, 10,8,0, 0,8,0, } } }
)",
       "MSH-Level",
       4,
       10.0f,
       FloorOutlineKind::kLoop,
       4,
       {},
       {"does not lie flat"},
       {0, 0, 0}},

      {"z_up_turned_by_the_root_rotation",
       R"(SI_Model MDL-Scene_Root {
SI_Transform SRT-Scene_Root { 1,1,1, -90,0,0, 0,0,0, }
SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, "ORDERED", 4, "POSITION",
  10,8,0, 0,0,0, 10,0,0, 0,8,0, } } } }
)",
       "MSH-Level",
       4,
       10.0f,
       FloorOutlineKind::kLoop,
       4,
       {},
       {},
       {10, 0, -8}},

      {"scaled_rotated_about_y_then_moved",
       R"(SI_Model MDL-Floor { SI_Transform SRT-Floor { 2,2,2, 0,90,0, 0,0,-3, }
SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 3, "POSITION", 1,0,0, 0,0,1, 0,0,0, } } }
)",
       "MSH-Floor",
       3,
       5.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {0, 0, -5}},

      {"indexed_positions_placed_by_index",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 2, "INDEXED", 3, "POSITION", 2, 0,0,6, 0, 0,0,0, 1, 6,0,0,
  1, "NORMAL", 0, 0,1,0, }
SI_TriangleList { 1, "NORMAL", 0,1,2, } }
)",
       "MSH-Floor",
       3,
       6.0f,
       FloorOutlineKind::kBoundary,
       3,
       {},
       {},
       {0, 0, 0}},

      {"morph_shapes_uv_projection_and_wrong_array_count",
       Tabs(R"(SI_Model MDL-Floor {
~SI_Mesh MSH-Floor {
~~SI_ShapeAnimation SHPANIM-1 {
~~~"LINEAR",
~~~SI_Shape SHP-Morph { 1, "ORDERED", 3, "POSITION", 99,99,99, 99,0,0, 0,0,99, }
~~}
~~SI_Shape SHP-Floor-ORG {
~~~3,
~~~"ORDERED",
~~~4,
~~~"TEX_COORD_UV",
~~~"Texture_Projection",
~~~0,0, 1,0, 1,1, 0,1,
~~~4,
~~~"POSITION",
~~~-5,0,-5, 5,0,-5, 5,0,5, -5,0,5,
~~}
~~SI_PolygonList { 1, "NORMAL|TEX_COORD_UV", "Concrete", 4, 4, 0,1,2,3, }
~}
}
)"),
       "MSH-Floor",
       4,
       5.0f,
       FloorOutlineKind::kBoundary,
       4,
       kSquareSides,
       {},
       {-5, 0, -5}},

      {"corner_numbers_for_indices_rejected",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 4, "POSITION", -5,0,-5, 5,0,-5, 5,0,5, -5,0,5, }
SI_TriangleList Corners { 2, "NORMAL", 0,1,2, 3,4,5, } }
)",
       "MSH-Floor",
       4,
       5.0f,
       FloorOutlineKind::kLoop,
       4,
       kSquareSides,
       {"\"Corners\" was rejected (index 4 is outside the 4 positions): the vertex loop is drawn instead"},
       {-5, 0, -5}},

      {"triangle_strip",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 4, "POSITION", -5,0,-5, 5,0,-5, 5,0,5, -5,0,5, }
SI_TriangleStripList { 1, "NORMAL", SI_TriangleStrip { 4, 0,1,3,2, 0,0,0,0, } } }
)",
       "MSH-Floor",
       4,
       5.0f,
       FloorOutlineKind::kBoundary,
       4,
       kSquareSides,
       {},
       {-5, 0, -5}},

      // Positions listed per triangle corner repeat the shared points: the diagonal is still inside.
      {"positions_per_triangle_corner",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 6, "POSITION",
  -5,0,-5, 5,0,-5, 5,0,5,   -5,0,-5, 5,0,5, -5,0,5, }
SI_TriangleList { 2, "NORMAL", 0,1,2, 3,4,5, } }
)",
       "MSH-Floor",
       6,
       5.0f,
       FloorOutlineKind::kBoundary,
       4,
       kSquareSides,
       {},
       {-5, 0, -5}},

      // A ring of four quads around a hole: the outer square and the hole's square, eight lines.
      {"hole_shows_as_its_own_loop",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 8, "POSITION",
  -10,0,-10, 10,0,-10, 10,0,10, -10,0,10, -5,0,-5, 5,0,-5, 5,0,5, -5,0,5, }
SI_PolygonList { 4, "NORMAL", 16, 4,4,4,4, 0,1,5,4, 1,2,6,5, 2,3,7,6, 3,0,4,7, } }
)",
       "MSH-Floor",
       8,
       10.0f,
       FloorOutlineKind::kBoundary,
       8,
       {},
       {},
       {-10, 0, -10}},

      // Both sides of a sheet: every edge is shared, so there is no boundary to draw.
      {"closed_surface_falls_back_to_the_loop",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 3, "POSITION", 0,0,0, 4,0,0, 4,0,4, }
SI_TriangleList { 2, "NORMAL", 0,1,2, 0,2,1, } }
)",
       "MSH-Floor",
       3,
       4.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {"leave no edge on the outline"},
       {0, 0, 0}},

      {"millimetres",
       R"(SI_Mesh MSH-Hall { SI_Shape S { 1, "ORDERED", 3, "POSITION", -20000,0,-10000, 20000,0,-10000, 0,0,10000, } }
)",
       "MSH-Hall",
       3,
       20000.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {-20000, 0, -10000}},

      {"other_blocks_skipped_whole",
       Tabs(R"(SI_MaterialLibrary {
~1,
~SI_Material Mat { 0.7,0.7,0.7,1.0, 50.0, 1,1,1, 0,0,0, 2, 0.2,0.2,0.2,
~~SI_Texture2D { "floor {tiles}.pic", }
~}
}
xsi 0300txt 0032
SI_FileInfo { "Plan", "", "", "", }
SI_Scene Scene { "FRAMES", "0", "100", 30.0, }
SI_CoordinateSystem coord { 1; 0; 1; 0; 2; 5;; }
SI_Camera Camera1 { 0.0; 5.0; 10.0;; 0.0; 0.0; 0.0;; 0.0; 45.0; 0.1; 1000.0;; }
SI_Modle MDL-Typo { SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 1, "POSITION", 50,0,50, } } }
~~
SI_Model MDL-Deck {
~SI_Null Helper { }
~SI_Mesh MSH-Deck { SI_Shape S { 1, "ORDERED", 3, "POSITION", 1,0,1, 4,0,1, 4,0,3, } }
}
)"),
       "MSH-Deck",
       3,
       4.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {},
       {1, 0, 1}},

      {"count_claims_more_than_follows",
       R"(SI_Mesh MSH-Floor { SI_Shape S { 2, "ORDERED", 2000000000, "POSITION", 1,0,1, 2,0,2, 1, "NORMAL", 0,1,0, }
SI_PolygonList { 2000000000, "NORMAL", 2000000000, 3, } }
)",
       "MSH-Floor",
       2,
       2.0f,
       FloorOutlineKind::kLoop,
       2,
       {},
       {"ends before its corner counts"},
       {1, 0, 1}},

      {"bad_transform_not_applied",
       R"(SI_Model MDL-Floor { SI_Transform SRT-Floor { 1,1,1, 0,0,0, 5,5, }
SI_Mesh MSH-Floor { SI_Shape S { 1, "ORDERED", 3, "POSITION", 0,0,0, 2,0,0, 2,0,2, } } }
)",
       "MSH-Floor",
       3,
       2.0f,
       FloorOutlineKind::kLoop,
       3,
       {},
       {"\"SRT-Floor\" of the model \"MDL-Floor\" was not applied"},
       {0, 0, 0}},
  };
}

class FloorLayouts : public testing::TestWithParam<Layout> {};

TEST_P(FloorLayouts, ReadsTheRightMeshWholeAndInPieces) {
  const Layout& c = GetParam();
  const FloorRead whole = ReadFloor(c.bytes, 0.0f, "plan.xsi");
  PieceSource source(c.bytes, kLargestPiece);
  const FloorRead pieces = ReadFloorFrom(source, 0.0f, "plan.xsi", 16);
  for (const FloorRead* read : {&whole, &pieces}) {
    SCOPED_TRACE(read == &whole ? "whole" : "in pieces");
    ASSERT_TRUE(read->ok()) << Describe(read->failure);
    EXPECT_EQ(read->layout, FloorLayout::kStructural);
    EXPECT_EQ(read->mesh, c.mesh);
    ASSERT_EQ(read->vertices.size(), c.vertices);
    EXPECT_EQ(Point(read->vertices.front()), Point(c.first));
    EXPECT_EQ(read->extent, c.extent);
    EXPECT_EQ(read->outlineKind, c.outline);
    EXPECT_EQ(OutlineEdgeCount(*read), c.edges);
    EXPECT_EQ(OutlineEdges(*read).size(), c.edges);
    if (!c.lines.empty()) {
      EXPECT_EQ(Lines(*read), c.lines);
    }
    ASSERT_EQ(read->warnings.size(), c.warnings.size()) << (read->warnings.empty() ? "" : read->warnings[0]);
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_NE(read->warnings[i].find(c.warnings[i]), std::string::npos) << read->warnings[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, FloorLayouts, testing::ValuesIn(Layouts()), testing_support::CaseName());

// Files without a usable mesh keep the fixed reading's error, naming the file.
TEST(FloorStructure, NoMeshWithAVertexKeepsTheError) {
  for (const char* bytes :
       {"", "xsi 0300txt 0032\nSI_Model MDL-A { SI_Transform SRT-A { 1,1,1, 0,0,0, 0,0,0, } }\n",
        "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 0, \"POSITION\", } }",
        "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", -3, \"POSITION\", 1,2,3, } }",
        "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 2, \"POSITION\", 1,2 } }", "}}}{{{ \"unclosed"}) {
    SCOPED_TRACE(bytes);
    const FloorRead read = ReadFloor(bytes, 1.5f, "plan.xsi");
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(Describe(read.failure).rfind("plan.xsi: no floor mesh", 0), 0u) << Describe(read.failure);
    EXPECT_TRUE(read.vertices.empty());
    EXPECT_EQ(read.extent, 1.5f);
  }
}

// Models nested far deeper than writers nest them: every level's transform is applied on the way down to a mesh,
// and meshes met one after another in different branches each get their own chain. A trunk of models, each moving
// what it holds 1 along X, its 7th also turning it 90 degrees about X (which keeps X as it is); a branch leaving the
// trunk and going further, its 10th level turning again; at the branch's end three leaf models, the first turning
// once more, the second moving its mesh 7 along Z, the third scaling its mesh, named as the floor, out of the
// float's range. That one is tried first and passed over, then the meshes in file order again: the squares at the
// trunk's end and where the branch leaves it stand upright (one turn), so does the first leaf's (three); the second
// leaf's lies flat (two turns) and is the floor, as far along X as it is deep, and turned over. Once as deep as the
// reader keeps every level's transform, once far deeper.
TEST(FloorStructure, DeepModelsApplyEveryLevelOnTheWay) {
  struct Case {
    const char* name;
    int trunk, branchFrom, branch;  // the trunk's depth, the level the branch leaves it at, the branch's length
  };
  auto level = [](const std::string& name, const char* turn, const char* move) {
    return "SI_Model MDL-" + name + " { SI_Transform SRT-" + name + " { 1,1,1, " + turn + ",0,0, " + move + ", }\n";
  };
  const std::string square = "{ SI_Shape S { 1, \"ORDERED\", 4, \"POSITION\", -5,0,-5, 5,0,-5, 5,0,5, -5,0,5, } }\n";
  for (const Case& c : {Case{"shallow", 40, 20, 25}, Case{"deeper_than_every_level_is_kept", 1200, 1100, 90}}) {
    SCOPED_TRACE(c.name);
    std::string bytes = "xsi 0300txt 0032\n";
    for (int n = 1; n <= c.trunk; ++n) bytes += level(std::to_string(n), n == 7 ? "90" : "0", "1,0,0");
    bytes += "SI_Mesh MSH-TrunkEnd " + square + std::string(static_cast<std::size_t>(c.trunk - c.branchFrom), '}') +
             "\nSI_Mesh MSH-BranchFrom " + square;
    for (int n = 1; n <= c.branch; ++n) bytes += level("B" + std::to_string(n), n == 10 ? "90" : "0", "1,0,0");
    bytes += level("LeafA", "90", "0,0,0") + "SI_Mesh MSH-LeafA " + square + "}\n";
    bytes += level("LeafB", "0", "0,0,7") + "SI_Mesh MSH-LeafB " + square + "}\n";
    bytes += "SI_Model MDL-Far { SI_Transform SRT-Far { 1e38,1e38,1e38, 0,0,0, 0,0,0, }\nSI_Mesh MSH-FarFloor " +
             square + "}\n";
    bytes += std::string(static_cast<std::size_t>(c.branchFrom + c.branch), '}') + "\n";
    const float depth = static_cast<float>(c.branchFrom + c.branch);

    const FloorRead whole = ReadFloor(bytes, 0.0f, "plan.xsi");
    PieceSource source(bytes, kLargestPiece);
    const FloorRead pieces = ReadFloorFrom(source, 0.0f, "plan.xsi", 16);
    for (const FloorRead* read : {&whole, &pieces}) {
      SCOPED_TRACE(read == &whole ? "whole" : "in pieces");
      ASSERT_TRUE(read->ok()) << Describe(read->failure);
      EXPECT_EQ(read->mesh, "MSH-LeafB");
      ASSERT_EQ(read->vertices.size(), 4u);
      EXPECT_EQ(read->vertices[0].x, depth - 5);
      EXPECT_EQ(read->vertices[0].y, 0.0f);
      EXPECT_EQ(read->vertices[0].z, -2.0f);
      EXPECT_EQ(read->vertices[2].x, depth + 5);
      EXPECT_EQ(read->vertices[2].z, -12.0f);
      EXPECT_EQ(read->extent, depth + 5);
      ASSERT_EQ(read->warnings.size(), 1u);
      EXPECT_NE(read->warnings[0].find("\"MSH-FarFloor\" was passed over"), std::string::npos) << read->warnings[0];
    }
  }
}

// A number too large for a float, in any mesh's positions or any model's transform, refuses the file with its line:
// it is never read as another number, and never ends an array as a word would.
TEST(FloorStructure, ANumberTooLargeForAFloatRefusesTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"position",
       "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 3, \"POSITION\",\n 0,0,0, 4,0,0,\n 4,0,1e39, } }\n",
       "plan.xsi: line 3: \"1e39\" is outside the single-precision range"},
      {"indexed_position_crlf",
       Crlf("SI_Mesh MSH-Floor {\nSI_Shape S { 1, \"INDEXED\", 2, \"POSITION\",\n0, 0,0,0,\n1, -5E+40,0,0, } }\n"),
       "plan.xsi: line 4: \"-5E+40\" is outside the single-precision range"},
      {"transform",
       "SI_Model MDL-Floor {\nSI_Transform SRT-Floor { 1,1,1, 0,0,0, 0,0,340282356779733661637539395458142568448, }\n"
       "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 1, \"POSITION\", 1,0,1, } } }\n",
       "plan.xsi: line 2: \"340282356779733661637539395458142568448\" is outside the single-precision range"},
      {"in_a_mesh_that_is_not_the_floor",
       "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 1, \"POSITION\", 1,0,1, } }\n\n"
       "SI_Mesh MSH-Wall { SI_Shape S { 1, \"ORDERED\", 1, \"POSITION\", 1,1e300,1, } }\n",
       "plan.xsi: line 3: \"1e300\" is outside the single-precision range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloorRead whole = ReadFloor(c.bytes, 1.5f, "plan.xsi");
    PieceSource source(c.bytes, kLargestPiece);
    const FloorRead pieces = ReadFloorFrom(source, 1.5f, "plan.xsi", 16);
    for (const FloorRead* read : {&whole, &pieces}) {
      SCOPED_TRACE(read == &whole ? "whole" : "in pieces");
      EXPECT_FALSE(read->ok());
      EXPECT_EQ(Describe(read->failure), c.error);
      EXPECT_TRUE(read->vertices.empty());
      EXPECT_TRUE(read->warnings.empty());
      EXPECT_EQ(read->extent, 1.5f);
    }
  }
}

// A fixed-layout floor keeps its vertices; what the structure adds is the outline and the warnings.
std::string FixedFloor(const std::string& rootTransform, const std::string& vertices, const std::string& list) {
  return Tabs("xsi 0300txt 0032\n\nSI_Model MDL-Scene_Root {\n" + rootTransform +
              "~SI_Model MDL-Floor0 {\n~~SI_Model MDL-Floor {\n~~~SI_Mesh MSH-Floor {\n~~~~SI_Shape SHP-Floor-ORG {\n"
              "~~~~~2,\n~~~~~\"ORDERED\",\n\n~~~~~4,\n~~~~~\"POSITION\",\n" +
              vertices + "\n~~~~~1,\n~~~~~\"NORMAL\",\n~~~~~0.000000,1.000000,0.000000,\n~~~~}\n" + list +
              "~~~}\n~~}\n~}\n}\n");
}
const std::string kFlatSquare =
    "~~~~~-5.000000,0.000000,-5.000000,\n~~~~~5.000000,0.000000,-5.000000,\n~~~~~5.000000,0.000000,5.000000,\n"
    "~~~~~-5.000000,0.000000,5.000000,\n";
const std::string kTwoTriangles =
    "~~~~SI_TriangleList Floor {\n~~~~~2,\n~~~~~\"NORMAL\",\n~~~~~0,1,2,\n~~~~~0,2,3,\n~~~~}\n";

TEST(FloorFixedLayout, BoundaryFromItsPolygonList) {
  const FloorRead read = ReadFloor(FixedFloor("", kFlatSquare, kTwoTriangles));
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.layout, FloorLayout::kFixed);
  EXPECT_EQ(read.mesh, "MSH-Floor");
  EXPECT_EQ(read.vertices.size(), 4u);
  EXPECT_EQ(read.outlineKind, FloorOutlineKind::kBoundary);
  EXPECT_EQ(Lines(read), kSquareSides);
  EXPECT_TRUE(read.warnings.empty()) << (read.warnings.empty() ? "" : read.warnings[0]);
}

TEST(FloorFixedLayout, WarnsOfWhatTheViewShowsDifferently) {
  const std::string turned = "~SI_Transform SRT-Scene_Root {\n~~1.0,1.0,1.0,\n~~-90.0,0.0,0.0,\n~~0.0,0.0,0.0,\n~}\n";
  const std::string upright =
      "~~~~~-5.000000,-5.000000,0.000000,\n~~~~~5.000000,-5.000000,0.000000,\n~~~~~5.000000,5.000000,0.000000,\n"
      "~~~~~-5.000000,5.000000,0.000000,\n";
  const std::string corners = "~~~~SI_TriangleList {\n~~~~~2,\n~~~~~\"NORMAL\",\n~~~~~0,1,2,\n~~~~~3,4,5,\n~~~~}\n";
  const FloorRead read = ReadFloor(FixedFloor(turned, upright, corners));
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.layout, FloorLayout::kFixed);
  EXPECT_EQ(read.vertices[2].y, 5.0f);  // the file's numbers, untransformed
  EXPECT_EQ(read.extent, 5.0f);
  EXPECT_EQ(read.outlineKind, FloorOutlineKind::kLoop);
  ASSERT_EQ(read.warnings.size(), 3u);
  EXPECT_NE(read.warnings[0].find("transforms the view does not apply: MDL-Scene_Root (scale 1 1 1, rotation -90 0 0"),
            std::string::npos)
      << read.warnings[0];
  EXPECT_NE(read.warnings[1].find("does not lie flat"), std::string::npos) << read.warnings[1];
  EXPECT_NE(read.warnings[2].find("the vertex loop is drawn instead"), std::string::npos) << read.warnings[2];
}

// The fixed layout applies no transform, but names one it could not read a number of.
TEST(FloorFixedLayout, NamesATransformHoldingANumberTooLargeForAFloat) {
  const std::string huge = "~SI_Transform SRT-Scene_Root {\n~~1.0,1.0,1.0,\n~~0.0,0.0,0.0,\n~~1e50,0.0,0.0,\n~}\n";
  const FloorRead read = ReadFloor(FixedFloor(huge, kFlatSquare, kTwoTriangles));
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.layout, FloorLayout::kFixed);
  EXPECT_EQ(read.vertices.size(), 4u);
  EXPECT_EQ(read.extent, 5.0f);
  ASSERT_EQ(read.warnings.size(), 1u);
  EXPECT_EQ(read.warnings[0],
            "the models around the mesh carry transforms the view does not apply: MDL-Scene_Root "
            "(its transform holds \"1e50\", outside the single-precision range)");
}

}  // namespace
