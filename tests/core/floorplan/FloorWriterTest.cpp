// The floor writer: the default floor's layout (read back in the fixed layout with the same vertices and its
// boundary as outline), "%f" numbers whatever the locale, CR LF.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"

namespace egressa {
namespace {

// A 4 x 4 square with a 2 x 2 hole, in eight triangles.
FloorMesh SquareWithHole() {
  FloorMesh mesh;
  mesh.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}, {-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  mesh.triangles = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7, 3, 7, 0, 0, 7, 4};
  return mesh;
}

std::string WithoutCr(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

TEST(FloorWriter, ReadsBackInTheFixedLayoutWithItsBoundary) {
  const FloorMesh mesh = SquareWithHole();
  const std::string bytes = WriteFloorScene(mesh, "a \"square\"\r\nwith a hole");
  const FloorRead read = ReadFloor(bytes);
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.layout, FloorLayout::kFixed);
  EXPECT_TRUE(read.warnings.empty());
  ASSERT_EQ(read.vertices.size(), mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    EXPECT_EQ(read.vertices[i].x, mesh.vertices[i].x);
    EXPECT_EQ(read.vertices[i].z, mesh.vertices[i].z);
  }
  EXPECT_EQ(read.outlineKind, FloorOutlineKind::kBoundary);
  EXPECT_EQ(OutlineEdgeCount(read), 8u);  // four outer edges, four of the hole
  EXPECT_FLOAT_EQ(read.extent, 2);
  EXPECT_EQ(WithoutCr(bytes).size() + std::count(bytes.begin(), bytes.end(), '\n'), bytes.size());
  EXPECT_NE(bytes.find("\t\"a  square   with a hole\",\r\n"), std::string::npos);
}

TEST(FloorWriter, KeepsTheDefaultFloorsLayout) {
  // Up to the vertex count and from the normals to the polygon list, line for line the default floor's, but for
  // the originator.
  const std::string written =
      WithoutCr(WriteFloorScene(SquareWithHole(), "hand-written default floor: a hall with two wings"));
  const std::string original = testing_support::ReadFile(testing_support::SourceDir() / "unchanged" / "floor.xsi");
  const std::string count = "\t\t\t\t\t8,\n\t\t\t\t\t\"POSITION\",";
  const std::size_t at = written.find(count);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(written.substr(0, at), original.substr(0, at));
  const std::string normals =
      "\n\t\t\t\t\t1,\n\t\t\t\t\t\"NORMAL\",\n\t\t\t\t\t0.000000,1.000000,0.000000,\n\t\t\t\t}\n"
      "\t\t\t\tSI_PolygonList Floor {\n";
  EXPECT_NE(written.find(normals), std::string::npos);
  EXPECT_NE(original.find(normals), std::string::npos);
}

TEST(FloorWriter, WritesNumbersAsPrintfInTheCLocale) {
  EXPECT_EQ(FixedDecimal(12.5), "12.500000");
  EXPECT_EQ(FixedDecimal(-0.0), "0.000000");
  EXPECT_EQ(FixedDecimal(-1e-9), "0.000000");
  EXPECT_EQ(FixedDecimal(-3.25), "-3.250000");
  EXPECT_EQ(FixedDecimal(1234567.0), "1234567.000000");
  // The same digits as the C library's "%f", rounding included.
  for (double v : {0.0000005, 0.0000015, 2.5e-7, 123.4567895, -98765.4321, 1e20, 0.1f + 0.0}) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", v);
    EXPECT_EQ(FixedDecimal(v), text) << v;
  }
  // A locale with a decimal comma changes nothing (when the machine has one).
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  EXPECT_EQ(FixedDecimal(12.5), "12.500000");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Vertices are written through their own conversion for floats; it must give "%f"'s digits for every float:
// random bit patterns, the values halfway between two millionths (odd multiples of 1/128, rounded to even),
// the smallest and largest, and those beyond the range the conversion takes itself.
TEST(FloorWriter, WritesEveryFloatAsPrintfDoes) {
  std::vector<float> values;
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  while (values.size() < 200000) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto bits = static_cast<std::uint32_t>(state >> 32);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (int j = -2001; j <= 2001; j += 2) values.push_back(static_cast<float>(j) / 128.0f);
  for (float f : {0.0f, -0.0f, 1e-45f, -1e-45f, 4.9e-7f, 5e-7f, -5e-7f, 1.1754944e-38f, 3.4028235e38f, -3.4028235e38f,
                  1099511627776.0f, 1099511562240.0f, 0.0078125f, 0.0234375f, 8388607.5f}) {
    values.push_back(f);
  }
  FloorMesh mesh;
  for (std::size_t i = 0; i + 2 < values.size(); i += 3)
    mesh.vertices.push_back({values[i], values[i + 1], values[i + 2]});
  const std::string bytes = WriteFloorScene(mesh, "numbers");
  std::size_t at = bytes.find("\"POSITION\",\r\n");
  ASSERT_NE(at, std::string::npos);
  at += 13;
  for (const FloorVertex& v : mesh.vertices) {
    const std::size_t end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string expected =
        "\t\t\t\t\t" + FixedDecimal(v.x) + "," + FixedDecimal(v.y) + "," + FixedDecimal(v.z) + ",";
    ASSERT_EQ(bytes.substr(at, end - at), expected) << v.x << " " << v.y << " " << v.z;
    at = end + 2;
  }
}

}  // namespace
}  // namespace egressa
