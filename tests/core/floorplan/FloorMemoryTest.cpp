// The floor reader out of memory: every allocation of a reading is made to fail in turn, and each time the reader
// returns the error naming the file and its size (once the size is known) instead of letting std::bad_alloc out;
// once no allocation fails, the reading is the one made without failures. The program replaces operator new to
// fail the n-th allocation asked while armed (its own executable, so no other suite runs with the replacement).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "PieceSource.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorSource.h"

namespace {

// Armed: the allocations still to go before the one that fails (that one included); 0: none fails.
long g_untilFailure = 0;
bool g_failed = false;

void* Allocate(std::size_t size) {
  if (g_untilFailure > 0 && --g_untilFailure == 0) {
    g_failed = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace egressa;
using testing_support::PieceSource;

// A fixed-layout floor inside a turned model (the structure before and after the mesh is read too), and a
// structural scene of several models and meshes with transforms, lists and a shape animation.
const std::string kFixed =
    "xsi 0300txt 0032\n\nSI_Model MDL-Root {\n\tSI_Transform SRT-Root {\n\t\t1.0,1.0,1.0,\n\t\t0.0,90.0,0.0,\n"
    "\t\t0.0,0.0,0.0,\n\t}\n\tSI_Model MDL-Hall {\n\t\tSI_Model MDL-Floor {\n\t\t\tSI_Mesh MSH-Floor {\n"
    "\t\t\t\tSI_Shape SHP-Floor-ORG {\n\t\t\t\t\t1,\n\t\t\t\t\t\"ORDERED\",\n\n\t\t\t\t\t4,\n\t\t\t\t\t\"POSITION\",\n"
    "\t\t\t\t\t-5.0,0.0,-5.0,\n\t\t\t\t\t5.0,0.0,-5.0,\n\t\t\t\t\t5.0,0.0,5.0,\n\t\t\t\t\t-5.0,0.0,5.0,\n\t\t\t\t}\n"
    "\t\t\t\tSI_PolygonList {\n\t\t\t\t\t1,\n\t\t\t\t\t\"NORMAL\",\n\t\t\t\t\t4,\n\t\t\t\t\t4,\n"
    "\t\t\t\t\t0,1,2,3,\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
const std::string kStructural =
    "xsi 0350txt 0032\r\nSI_Model MDL-Wall { SI_Transform SRT-Wall { 1,1,1, 0,0,0, 3,0,0, }\r\n"
    "  SI_Mesh MSH-Wall { SI_Shape S { 1, \"ORDERED\", 3, \"POSITION\", 0,0,0, 1,0,0, 0,4,0, }\r\n"
    "    SI_TriangleList { 1, \"NORMAL\", 0,1,2, } } }\r\n"
    "SI_Model MDL-Scene { SI_Transform SRT-Scene { 2,2,2, 0,45,0, 0,0,1, }\r\n"
    "  SI_Visibility { 1, }\r\n"
    "  SI_Model MDL-Ground { SI_Transform T { 1,1, }\r\n"
    "    SI_Mesh MSH-Ground { SI_ShapeAnimation { SI_Shape M { 1, \"ORDERED\", 1, \"POSITION\", 9,9,9, } }\r\n"
    "      SI_Shape S { 1, \"INDEXED\", 4, \"POSITION\", 3, -5,0,5, 0, -5,0,-5, 1, 5,0,-5, 2, 5,0,5, }\r\n"
    "      SI_PolygonList P { 2, \"NORMAL\", 6, 3, 3, 0,1,2, 0,2,3, }\r\n"
    "      SI_TriangleStripList { 1, SI_TriangleStrip { 4, 0,1,3,2, } } } } }\r\n";

enum class Way { kWhole, kPieces, kFile };
struct Case {
  const char* name;
  const std::string* bytes;
  Way way;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FloorReaderOutOfMemory : public testing::TestWithParam<Case> {
 protected:
  FloorRead Read() {
    const Case& c = GetParam();
    switch (c.way) {
      case Way::kWhole:
        return ReadFloor(*c.bytes, 1.5f, "plan.xsi");
      case Way::kPieces: {
        PieceSource source(*c.bytes, 7, PieceSource::Pieces::kChanging, PieceSource::Hint::kGiven);
        return ReadFloorFrom(source, 1.5f, "plan.xsi", 16);
      }
      case Way::kFile:
        break;
    }
    return ReadFloorFile(*m_fileSystem, "plan.xsi", 1.5f);
  }
  void SetUp() override { testing_support::WriteFile(m_temp.path() / "plan.xsi", *GetParam().bytes); }

  testing_support::TempDir m_temp{"floor-memory"};
  std::unique_ptr<FileSystem> m_fileSystem = RealFileSystemAt(m_temp.str());
};

TEST_P(FloorReaderOutOfMemory, EveryFailedAllocationGivesTheErrorNamingTheFile) {
  const FloorRead expected = Read();
  ASSERT_TRUE(expected.ok()) << Describe(expected.failure);
  const std::string sizeUnknown = "cannot read plan.xsi: not enough memory for this floor";
  const std::string message = sizeUnknown + " (" + std::to_string(GetParam().bytes->size()) + " bytes)";
  long failures = 0;
  for (long n = 1; n < 1000000; ++n) {
    g_failed = false;
    g_untilFailure = n;
    FloorRead read;
    bool thrown = false;
    try {
      read = Read();
    } catch (...) {
      thrown = true;
    }
    const bool failed = g_failed;
    g_untilFailure = 0;
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_FALSE(thrown);
    if (!failed) {
      // No allocation failed: the whole reading, as without the hook.
      EXPECT_TRUE(read.ok());
      EXPECT_EQ(read.mesh, expected.mesh);
      EXPECT_EQ(read.vertices.size(), expected.vertices.size());
      EXPECT_EQ(read.boundary, expected.boundary);
      EXPECT_EQ(read.warnings, expected.warnings);
      break;
    }
    ASSERT_FALSE(read.ok());
    if (GetParam().way == Way::kFile && Describe(read.failure) == sizeUnknown) {
      // Before the file is open its size is not known.
      EXPECT_EQ(failures, 0) << "the size was known before";
    } else {
      ASSERT_EQ(Describe(read.failure), message);
      ++failures;
    }
    EXPECT_TRUE(read.vertices.empty());
    EXPECT_TRUE(read.boundary.empty());
    EXPECT_TRUE(read.warnings.empty());
    EXPECT_EQ(read.extent, 1.5f);
  }
  EXPECT_GT(failures, 10);  // the reading allocates: the hook reached it, and the error gave the size
}

INSTANTIATE_TEST_SUITE_P(Floors, FloorReaderOutOfMemory,
                         testing::Values(Case{"fixed_whole", &kFixed, Way::kWhole},
                                         Case{"fixed_in_pieces", &kFixed, Way::kPieces},
                                         Case{"fixed_file", &kFixed, Way::kFile},
                                         Case{"structural_whole", &kStructural, Way::kWhole},
                                         Case{"structural_in_pieces", &kStructural, Way::kPieces},
                                         Case{"structural_file", &kStructural, Way::kFile}),
                         testing_support::CaseName());

}  // namespace
