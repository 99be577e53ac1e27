// egressa-batch's floor commands in-process: `floor fix` on a floor exported with Z up, one in millimetres and one
// off the origin; the command line; the output never the input; failures to read and to write.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "DiskSupport.h"
#include "FaultyFileSystem.h"
#include "FloorMeasure.h"
#include "NamedCases.h"
#include "batch/FloorCommands.h"
#include "floorplan/FloorMend.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"
#include "platform/Paths.h"

namespace egressa {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome Floor(const std::vector<std::string>& args, FileSystem& fileSystem) {
  std::ostringstream out, err;
  Outcome run;
  run.status = RunFloorCommand(args, out, err, fileSystem);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The same in the folder the tests run in (the paths they give are absolute).
Outcome Floor(const std::vector<std::string>& args) {
  std::string here;
  EXPECT_FALSE(paths::CurrentFolder(&here));
  return Floor(args, *RealFileSystemAt(here));
}

// A floor of two rooms side by side (a 160 x 80 hall with a 40 x 40 room on its east side) with a 16 x 16 hole,
// in the x-z plane, centred on the origin: the good floor that each case damages.
FloorMesh Rooms() {
  FloorMesh mesh;
  const float points[][2] = {{0, 0},  {40, 0}, {50, 0}, {50, 10}, {40, 10}, {40, 20},
                             {0, 20}, {10, 8}, {14, 8}, {14, 12}, {10, 12}};
  for (const auto& p : points) mesh.vertices.push_back({4 * p[0] - 100, 0, 4 * p[1] - 40});
  // Triangles of the hall around the hole, and of the room.
  mesh.triangles = {0, 7,  1, 1, 7,  8, 1, 8, 4,  8, 9, 4, 9, 5, 4, 9, 10,
                    5, 10, 6, 5, 10, 0, 6, 0, 10, 7, 1, 4, 2, 2, 4, 3};
  return mesh;
}
constexpr double kRoomsArea = 16 * (40 * 20 + 10 * 10 - 4 * 4);
constexpr double kRoomsOutline = 4 * (140 + 16);  // the outer loop and the hole's

struct FixCase {
  const char* name;
  FloorMends damage;  // applied to the good floor to make the case's input (z-up: the reverse turn)
  std::vector<std::string> options;
};
void PrintTo(const FixCase& c, std::ostream* os) { *os << c.name; }

class FloorFix : public testing::TestWithParam<FixCase> {};

TEST_P(FloorFix, MendsWhatTheFloorNeeds) {
  const FixCase& c = GetParam();
  TempDir dir("floor-fix");
  FloorMesh input = Rooms();
  if (c.damage.zUp) {
    // Exported with Z up: (x, y, z) written as (x, -z, y).
    for (FloorVertex& v : input.vertices) v = {v.x, -v.z, v.y};
  }
  // Off the origin: a corner at the origin, as drawn from a corner of the building.
  const float shift[2] = {c.damage.centre ? 100.0f : 0.0f, c.damage.centre ? 40.0f : 0.0f};
  for (FloorVertex& v : input.vertices) {
    const float x = v.x + shift[0], y = v.y, z = v.z + (c.damage.zUp ? 0 : shift[1]);
    v = {static_cast<float>(x * c.damage.scale), static_cast<float>((c.damage.zUp ? y - shift[1] : y) * c.damage.scale),
         static_cast<float>(z * c.damage.scale)};
  }
  const fs::path in = dir.path() / "in.xsi";
  const fs::path out = dir.path() / "out.xsi";
  WriteFile(in, WriteFloorScene(input, "test"));
  const FloorRead before = ReadFloor(ReadFile(in));
  ASSERT_TRUE(before.ok());
  const FloorDiagnosis diagnosis = DiagnoseFloor(before.vertices);
  EXPECT_EQ(diagnosis.standsUpright, c.damage.zUp);
  EXPECT_EQ(diagnosis.smallerUnit.has_value(), c.damage.scale > 10);
  EXPECT_EQ(diagnosis.offOrigin, c.damage.centre);

  std::vector<std::string> args = {"fix", in.string(), "-o", out.string()};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Outcome run = Floor(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("note:"), std::string::npos) << run.out;
  const FloorRead after = ReadFloor(ReadFile(out));
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after.layout, FloorLayout::kFixed);
  EXPECT_TRUE(after.warnings.empty()) << after.warnings.front();
  const FloorDiagnosis mended = DiagnoseFloor(after.vertices);
  EXPECT_FALSE(mended.standsUpright || mended.smallerUnit || mended.offOrigin);
  // The same floor: its area, and an outline of two loops (the rooms, the hole) as long as before.
  const std::string bytes = ReadFile(out);
  double area = 0;
  for (const Triangle& t : TrianglesOf(bytes, after)) area += UpwardArea(t);
  EXPECT_NEAR(area, kRoomsArea, 1e-2);
  EXPECT_EQ(Loops(after), 2u);
  double length = 0;
  for (const FloorEdge& e : OutlineEdges(after)) length += std::hypot(e.b.x - e.a.x, e.b.z - e.a.z);
  EXPECT_NEAR(length, kRoomsOutline, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Floors, FloorFix,
                         testing::Values(FixCase{"z_up", {true, 1.0, false}, {"--z-up"}},
                                         FixCase{"millimetres", {false, 100.0, false}, {"--scale", "0.01"}},
                                         FixCase{"off_origin", {false, 1.0, true}, {"--centre"}},
                                         FixCase{
                                             "all_three", {true, 100.0, true}, {"--z-up", "--scale=0.01", "--centre"}}),
                         testing_support::CaseName());

struct LineCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class FloorCommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(FloorCommandLine, RefusesWithUsage) {
  const Outcome run = Floor(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("egressa-batch: ") + GetParam().message + "\nTry 'egressa-batch --help'.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FloorCommandLine,
    testing::Values(
        LineCase{"no_command", {}, "floor needs a command (import or fix)"},
        LineCase{"unknown_command", {"make"}, "unknown floor command 'make' (the floor commands are import and fix)"},
        LineCase{"no_output", {"fix", "a.xsi"}, "floor fix needs the output file: -o FILE"},
        LineCase{"two_inputs", {"import", "a.dxf", "b.dxf", "-o", "c"}, "floor import takes one drawing, got 2"},
        LineCase{"bad_scale", {"fix", "a", "-o", "b", "--scale", "0"}, "--scale: \"0\" is not a number above 0"},
        LineCase{"bad_unit",
                 {"import", "a", "-o", "b", "--unit", "furlong"},
                 "--unit: unknown unit \"furlong\" (the units are mm, cm, dm, m, km, in, ft, yd, mi, us-ft, or a "
                 "length such as "
                 "10m or 2.54cm)"},
        LineCase{
            "fix_option_on_import", {"import", "a", "-o", "b", "--z-up"}, "unknown option '--z-up' for floor import"},
        LineCase{"value_on_flag", {"fix", "a", "-o", "b", "--centre=yes"}, "--centre takes no value"},
        LineCase{
            "missing_value", {"import", "a", "-o", "b", "--floor-layers"}, "--floor-layers needs a list of layers"}),
    testing_support::CaseName());

TEST(FloorCommands, NeverWriteOverTheInput) {
  TempDir dir("floor-fix");
  const fs::path in = dir.path() / "in.xsi";
  WriteFile(in, WriteFloorScene(Rooms(), "test"));
  const std::string before = ReadFile(in);
  const Outcome same = Floor({"fix", in.string(), "-o", (dir.path() / "." / "in.xsi").string()});
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("it is the input file"), std::string::npos) << same.err;
  fs::create_hard_link(in, dir.path() / "link.xsi");
  const Outcome linked = Floor({"fix", in.string(), "-o", (dir.path() / "link.xsi").string()});
  EXPECT_EQ(linked.status, 2);
  EXPECT_EQ(ReadFile(in), before);
}

TEST(FloorCommands, UnreadableInputIsBadInputAndAFailedWriteKeepsTheOldOutput) {
  TempDir dir("floor-fix");
  const fs::path in = dir.path() / "in.xsi";
  const fs::path out = dir.path() / "out.xsi";
  const Outcome missing = Floor({"import", (dir.path() / "none.dxf").string(), "-o", out.string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot open " + (dir.path() / "none.dxf").string()), std::string::npos) << missing.err;

  WriteFile(in, WriteFloorScene(Rooms(), "test"));
  WriteFile(out, "old");
  // Operations: open-read, read..., then open-write, append, close: fail each writing step in turn.
  for (const char* step : {"open-write", "append", "close"}) {
    FaultyFileSystem probe(dir.str());
    ASSERT_EQ(Floor({"fix", in.string(), "-o", out.string()}, probe).status, 0);
    int at = 0;
    for (std::size_t i = 0; i < probe.Log().size(); ++i) {
      if (probe.Log()[i].kind == step) at = static_cast<int>(i) + 1;
    }
    ASSERT_GT(at, 0) << step;
    WriteFile(out, "old");
    FaultyFileSystem faulty(dir.str(), at);
    const Outcome run = Floor({"fix", in.string(), "-o", out.string()}, faulty);
    EXPECT_EQ(run.status, 1) << step;
    EXPECT_NE(run.err.find(out.string()), std::string::npos) << run.err;
    // (The fake's failed Close has already put the file in place; the real one's removes it.)
    if (std::string(step) != "close") {
      EXPECT_EQ(ReadFile(out), "old") << step;
    }
  }
}

#ifndef _WIN32
// Where `-o` names something that is not a regular file, it is never replaced: a device or a FIFO
// that is read gets the floor straight (the report then goes to standard error, apart from the
// floor's bytes), a FIFO nobody reads and a link are refused with the reason; folders above the
// file may be reached through the user's own links, however the path names them.
TEST(FloorCommands, TheOutputIsWrittenAsTheUserNamedIt) {
  TempDir dir("floor-fix");
  const fs::path in = dir.path() / "in.xsi";
  WriteFile(in, WriteFloorScene(Rooms(), "test"));
  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  WriteFile(dir.path() / "target.xsi", "mine");
  fs::create_symlink(dir.path() / "target.xsi", dir.path() / "mine.xsi");
  std::string device = "/dev/null";
  if (::geteuid() == 0) {  // root could replace /dev/null: a device of the test's own, the same kind
    device = (dir.path() / "null").string();
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  const struct {
    const char* name;
    std::string output;
    int status;
    std::string said;  // on stderr, or the report's first line on stdout when `lands` is given
    fs::path lands;    // where the floor is, when it went to a file
  } cases[] = {
      {"below the user's link", "link/a.xsi", 0, "Floor written to link/a.xsi: ", "real/a.xsi"},
      {"below the user's link, after a dot", "./link/b.xsi", 0, "Floor written to ./link/b.xsi: ", "real/b.xsi"},
      {"below the user's link, absolute", (dir.path() / "link/c.xsi").string(), 0,
       "Floor written to " + (dir.path() / "link/c.xsi").string() + ": ", "real/c.xsi"},
      {"a device", device, 0, "Floor written to " + device + ": ", {}},
      {"a FIFO nobody reads",
       "fifo",
       1,
       "egressa-batch: cannot create fifo: " + make_error_code(FileError::kNoReader).message() + "\n",
       {}},
      {"a link of the user's",
       "mine.xsi",
       1,
       "egressa-batch: cannot create mine.xsi: " + make_error_code(FileError::kLinkNotReplaced).message() + "\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Floor({"fix", in.string(), "-o", c.output}, *RealFileSystemAt(dir.str()));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.lands.empty()) {
      EXPECT_EQ(run.out.rfind(c.said, 0), 0u) << run.out;
      EXPECT_TRUE(ReadFloor(ReadFile(dir.path() / c.lands)).ok());
    } else if (c.status == 0) {
      EXPECT_EQ(run.out, "") << "nothing mixes with a floor written through";
      EXPECT_EQ(run.err.rfind(c.said, 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, c.said);
    }
  }
  struct stat st {};
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still a device";
  EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "mine.xsi"));
  EXPECT_EQ(ReadFile(dir.path() / "target.xsi"), "mine");
}
#endif

TEST(FloorCommands, ZUpOnAFlatFloorSaysItWouldStandUpright) {
  TempDir dir("floor-fix");
  const fs::path in = dir.path() / "flat.xsi";
  WriteFile(in, WriteFloorScene(Rooms(), "test"));
  const Outcome run = Floor({"fix", in.string(), "-o", (dir.path() / "out.xsi").string(), "--z-up"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the floor stands upright; lay it flat with --z-up (or leave it out if the floor was flat)"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out.xsi"));
}

// A scale that makes the floor too large or too small for its numbers says so with the scale in a readable form.
TEST(FloorCommands, AScaleBeyondTheFloorsNumbersIsNamedReadably) {
  TempDir dir("floor-fix");
  const fs::path in = dir.path() / "rooms.xsi";
  WriteFile(in, WriteFloorScene(Rooms(), "test"));
  const struct {
    const char* scale;
    const char* said;
  } cases[] = {
      {"1e300", "--scale 1e300 makes coordinates too large for the floor's numbers: choose a smaller scale"},
      {"1e-300", "--scale 1e-300 makes the floor 0 world units across, too small for the floor's numbers"},
      {"1e-6", "--scale 1e-6 makes the floor 2e-4 world units across"},
  };
  for (const auto& c : cases) {
    const Outcome run = Floor({"fix", in.string(), "-o", (dir.path() / "out.xsi").string(), "--scale", c.scale});
    EXPECT_EQ(run.status, 2) << c.scale;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.xsi"));
  }
}

TEST(FloorMends, TurnScaleAndCentreInThatOrder) {
  std::vector<FloorVertex> v = {{0, 0, 0}, {10, 20, 0}, {30, 40, 0}};
  ASSERT_TRUE(MendFloor(v, {true, 2.0, true}));
  // Z up: (x, y, 0) -> (x, 0, -y); times 2: x 0..60, z -80..0; centred: x -30..30, z -40..40.
  EXPECT_FLOAT_EQ(v[0].x, -30);
  EXPECT_FLOAT_EQ(v[0].z, 40);
  EXPECT_FLOAT_EQ(v[2].x, 30);
  EXPECT_FLOAT_EQ(v[2].z, -40);
  EXPECT_FLOAT_EQ(v[1].y, 0);
  std::vector<FloorVertex> big = {{1e30f, 0, 0}};
  EXPECT_FALSE(MendFloor(big, {false, 1e10, false}));
  EXPECT_FLOAT_EQ(big[0].x, 1e30f);
}

}  // namespace
}  // namespace egressa
