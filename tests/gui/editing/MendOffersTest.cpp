// The dialog's mend offers without a window: which offers a floor gets, the names of the copy, and the copy
// written beside the original (never over it) for a floor exported with Z up, one in millimetres, one off the
// origin and one with all three, under a name nothing else has, not even while it is written; failures to read
// and to write come back as values.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "DiskSupport.h"
#include "FaultyFileSystem.h"
#include "FloorMeasure.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#ifndef _WIN32
#include "SecondUser.h"
#endif
#include "editing/MendOffers.h"
#include "floorplan/FloorMend.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"
#include "platform/Paths.h"

namespace egressa::cad {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// ---- which offers ----

struct OfferCase {
  const char* name;
  FloorDiagnosis diagnosis;
  std::vector<std::string> questions;  // in order
  std::string allSuffix;               // the last offer's, when it does all
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

FloorDiagnosis Diagnosis(bool upright, double across, bool off) {
  FloorDiagnosis d;
  d.standsUpright = upright;
  d.across = across;
  d.smallerUnit = GuessSmallerUnit(across);
  d.offOrigin = off;
  return d;
}

class Offers : public testing::TestWithParam<OfferCase> {};

TEST_P(Offers, AskWhatTheDiagnosisFound) {
  const OfferCase& c = GetParam();
  const std::vector<MendOffer> offers = MendOffers(c.diagnosis);
  std::vector<std::string> questions;
  for (const MendOffer& o : offers) questions.push_back(o.question);
  EXPECT_EQ(questions, c.questions);
  if (!c.allSuffix.empty()) {
    ASSERT_FALSE(offers.empty());
    const MendOffer& all = offers.back();
    EXPECT_EQ(all.kind, MendKind::kAll);
    EXPECT_EQ(all.suffix, c.allSuffix);
    EXPECT_EQ(all.mends.zUp, c.diagnosis.standsUpright);
    EXPECT_DOUBLE_EQ(all.mends.scale, c.diagnosis.smallerUnit ? c.diagnosis.smallerUnit->factor : 1.0);
    EXPECT_EQ(all.mends.centre, c.diagnosis.offOrigin);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Diagnoses, Offers,
    testing::Values(
        OfferCase{"usable", Diagnosis(false, 130, false), {}, ""},
        OfferCase{"upright", Diagnosis(true, 130, false), {"This floor stands upright: lay it flat?"}, ""},
        OfferCase{
            "millimetres", Diagnosis(false, 40000, false), {"This floor looks like millimetres: scale by 0.01?"}, ""},
        OfferCase{
            "centimetres", Diagnosis(false, 4000, false), {"This floor looks like centimetres: scale by 0.1?"}, ""},
        OfferCase{"off_origin", Diagnosis(false, 130, true), {"The floor is off the origin: centre it?"}, ""},
        OfferCase{"millimetres_off_origin",
                  Diagnosis(false, 40000, true),
                  {"This floor looks like millimetres: scale by 0.01?", "The floor is off the origin: centre it?",
                   "Or scale by 0.01 and centre it in one copy?"},
                  "-scaled-centred"},
        // Standing, its size and middle are judged as it would lie: alone, a scale or a centring would not help.
        OfferCase{
            "upright_millimetres_off_origin",
            Diagnosis(true, 40000, true),
            {"This floor stands upright: lay it flat?", "Or lay it flat, scale by 0.01 and centre it in one copy?"},
            "-flat-scaled-centred"}),
    testing_support::CaseName());

// ---- the copy's name ----

struct NameCase {
  const char* name;
  const char* original;
  int n;  // the try
  const char* copy;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class CopyNames : public testing::TestWithParam<NameCase> {};

TEST_P(CopyNames, AreBesideTheOriginalWithTheSuffixBeforeTheExtension) {
  const NameCase& c = GetParam();
  const std::string folder = paths::Native("/plans/level 2");
  EXPECT_EQ(CopyName(paths::ResolveAgainst(folder, c.original), "-flat", c.n), paths::ResolveAgainst(folder, c.copy));
}

INSTANTIATE_TEST_SUITE_P(Names, CopyNames,
                         testing::Values(NameCase{"first", "hall.xsi", 1, "hall-flat.xsi"},
                                         NameCase{"second", "hall.xsi", 2, "hall-flat-2.xsi"},
                                         NameCase{"last", "hall.xsi", kCopyNameTries, "hall-flat-99.xsi"},
                                         NameCase{"extension_kept", "HALL.XSI", 1, "HALL-flat.XSI"},
                                         NameCase{"no_extension", "hall", 1, "hall-flat"},
                                         NameCase{"dots_in_the_name", "hall.v2.xsi", 1, "hall.v2-flat.xsi"}),
                         testing_support::CaseName());

// ---- the copy ----

// A hall of 200 x 80 units with a 16 x 16 hole, centred on the origin, in the x-z plane: the good floor each case
// damages as a modelling tool would have.
FloorMesh Hall() {
  FloorMesh mesh;
  const float points[][2] = {{0, 0}, {50, 0}, {50, 20}, {0, 20}, {10, 8}, {14, 8}, {14, 12}, {10, 12}};
  for (const auto& p : points) mesh.vertices.push_back({4 * p[0] - 100, 0, 4 * p[1] - 40});
  mesh.triangles = {0, 4, 1, 1, 4, 5, 1, 5, 2, 5, 6, 2, 6, 3, 2, 6, 7, 3, 7, 0, 3, 7, 4, 0};
  return mesh;
}
constexpr double kHallArea = 200 * 80 - 16 * 16;

struct DamageCase {
  const char* name;
  bool zUp;
  double scale;
  bool offOrigin;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::string Damaged(const DamageCase& c) {
  FloorMesh mesh = Hall();
  for (FloorVertex& v : mesh.vertices) {
    const double x = (v.x + (c.offOrigin ? 150.0 : 0.0)) * c.scale, z = (v.z + (c.offOrigin ? 60.0 : 0.0)) * c.scale;
    // Exported with Z up: (x, y, z) written as (x, -z, y).
    v = c.zUp ? FloorVertex{static_cast<float>(x), static_cast<float>(-z), 0.0f}
              : FloorVertex{static_cast<float>(x), 0.0f, static_cast<float>(z)};
  }
  return WriteFloorScene(mesh, "test");
}

class MendedCopyOf : public testing::TestWithParam<DamageCase> {};

TEST_P(MendedCopyOf, ADamagedFloorIsWrittenBesideItAndUsable) {
  const DamageCase& c = GetParam();
  TempDir dir("mend-copy");
  const fs::path original = dir.path() / "hall.xsi";
  const std::string bytes = Damaged(c);
  WriteFile(original, bytes);
  const FloorRead before = ReadFloor(bytes);
  ASSERT_TRUE(before.ok());
  const std::vector<MendOffer> offers = MendOffersFor(before);
  ASSERT_FALSE(offers.empty());
  // The last offer mends everything found (the only one, or all of them).
  const MendOffer& offer = offers.back();
  EXPECT_EQ(offer.mends.zUp, c.zUp);
  EXPECT_DOUBLE_EQ(offer.mends.scale, c.scale == 1.0 ? 1.0 : 1.0 / c.scale);
  EXPECT_EQ(offer.mends.centre, c.offOrigin);

  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  const MendedCopy copy = WriteMendedCopy(*fileSystem, original.string(), offer);
  ASSERT_FALSE(copy.failure) << Describe(copy.failure);
  EXPECT_EQ(copy.path, (dir.path() / ("hall" + offer.suffix + ".xsi")).string());
  EXPECT_EQ(ReadFile(original), bytes) << "the original is never written";
  const FloorRead after = ReadFloor(ReadFile(copy.path));
  ASSERT_TRUE(after.ok()) << Describe(after.failure);
  EXPECT_EQ(after.layout, FloorLayout::kFixed);
  EXPECT_TRUE(after.warnings.empty()) << after.warnings.front();
  EXPECT_TRUE(MendOffersFor(after).empty()) << MendOffersFor(after).front().question;
  // The same floor, seen from above: its triangles' area, and an outline of two loops (the hall, the hole).
  double area = 0;
  for (const Triangle& t : TrianglesOf(ReadFile(copy.path), after)) area += UpwardArea(t);
  EXPECT_NEAR(area, kHallArea, 1e-2);
  EXPECT_EQ(Loops(after), 2u);
}

INSTANTIATE_TEST_SUITE_P(Floors, MendedCopyOf,
                         testing::Values(DamageCase{"z_up", true, 1.0, false},
                                         DamageCase{"millimetres", false, 100.0, false},
                                         DamageCase{"off_origin", false, 1.0, true},
                                         DamageCase{"all_three", true, 100.0, true}),
                         testing_support::CaseName());

TEST(MendedCopy, AMendedCopyIsMendedAgainUnderANameOfItsOwn) {
  // Laid flat first, then scaled: each step leaves the floor before it as it was.
  TempDir dir("mend-copy");
  const fs::path original = dir.path() / "hall.xsi";
  WriteFile(original, Damaged({"z_up_mm", true, 100.0, false}));
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  const MendedCopy flat = WriteMendedCopy(*fileSystem, original.string(), MendOffers(Diagnosis(true, 0, false))[0]);
  ASSERT_FALSE(flat.failure) << Describe(flat.failure);
  const std::vector<MendOffer> next = MendOffersFor(ReadFloor(ReadFile(flat.path)));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].kind, MendKind::kScale);
  const MendedCopy scaled = WriteMendedCopy(*fileSystem, flat.path, next[0]);
  ASSERT_FALSE(scaled.failure) << Describe(scaled.failure);
  EXPECT_EQ(scaled.path, (dir.path() / "hall-flat-scaled.xsi").string());
  EXPECT_TRUE(fs::exists(flat.path));
}

TEST(MendedCopy, FailuresNameTheStepTheFileAndTheReasonAndLeaveNothing) {
  TempDir dir("mend-copy");
  const fs::path original = dir.path() / "hall.xsi";
  const std::string bytes = Damaged({"mm", false, 100.0, false});
  WriteFile(original, bytes);
  const MendOffer scale = MendOffers(Diagnosis(false, 20000, false))[0];

  // The original gone meanwhile.
  std::unique_ptr<FileSystem> real = RealFileSystemAt(dir.path().string());
  const MendedCopy missing = WriteMendedCopy(*real, (dir.path() / "gone.xsi").string(), scale);
  ASSERT_TRUE(missing.failure);
  EXPECT_EQ(Describe(missing.failure),
            "cannot open " + (dir.path() / "gone.xsi").string() + ": " + testing_support::MissingFileReason());

  // No longer a floor.
  WriteFile(dir.path() / "text.xsi", "just some text\n");
  const MendedCopy text = WriteMendedCopy(*real, (dir.path() / "text.xsi").string(), scale);
  ASSERT_TRUE(text.failure);
  EXPECT_EQ(text.failure.operation, "mend");

  // The copy refused: nothing is left behind, the original is as it was.
  auto refuse = std::make_shared<std::string>("-scaled");
  RefusingFileSystem refusing(RealFileSystemAt(dir.path().string()), refuse);
  const MendedCopy refused = WriteMendedCopy(refusing, original.string(), scale);
  ASSERT_TRUE(refused.failure);
  EXPECT_EQ(Describe(refused.failure), "cannot create " + (dir.path() / "hall-scaled.xsi").string() + ": " +
                                           std::make_error_code(std::errc::permission_denied).message());
  EXPECT_FALSE(fs::exists(dir.path() / "hall-scaled.xsi"));
  EXPECT_EQ(ReadFile(original), bytes);

  // Writing fails halfway: no copy, no temporary file.
  FaultyFileSystem faulty(dir.path().string());
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(dir.path())) before.insert(entry.path().filename().string());
  const MendedCopy probe = WriteMendedCopy(faulty, original.string(), scale);  // counts the calls
  ASSERT_FALSE(probe.failure);
  fs::remove(probe.path);
  int append = 0;
  for (std::size_t i = 0; i < faulty.Log().size(); ++i) {
    if (faulty.Log()[i].kind == "append") append = static_cast<int>(i) + 1;
  }
  ASSERT_GT(append, 0);
  FaultyFileSystem failing(dir.path().string(), append);
  const MendedCopy broken = WriteMendedCopy(failing, original.string(), scale);
  ASSERT_TRUE(broken.failure);
  EXPECT_EQ(broken.failure.operation, "write");
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(dir.path())) after.insert(entry.path().filename().string());
  EXPECT_EQ(after, before);
}

// ---- a name nothing else has ----

// What may already have the copy's first name: each is left as it is, and the copy takes the next name.
struct TakenCase {
  const char* name;
  std::function<void(const fs::path& at)> take;
};
void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.name; }

class TakenName : public testing::TestWithParam<TakenCase> {};

TEST_P(TakenName, IsLeftAsItIsAndTheNextNameTaken) {
  TempDir dir("mend-name");
  const fs::path original = dir.path() / "hall.xsi";
  WriteFile(original, Damaged({"mm", false, 100.0, false}));
  const fs::path first = dir.path() / "hall-scaled.xsi";
  GetParam().take(first);
  const std::string before = fs::is_symlink(first) ? fs::read_symlink(first).string() : "";
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  const MendedCopy copy =
      WriteMendedCopy(*fileSystem, original.string(), MendOffers(Diagnosis(false, 20000, false))[0]);
  ASSERT_FALSE(copy.failure) << Describe(copy.failure);
  EXPECT_EQ(copy.path, (dir.path() / "hall-scaled-2.xsi").string());
  EXPECT_TRUE(ReadFloor(ReadFile(copy.path)).ok());
  EXPECT_TRUE(fs::exists(fs::symlink_status(first)));
  if (!before.empty()) {
    EXPECT_TRUE(fs::is_symlink(first)) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(first).string(), before);
  }
}

const TakenCase kTakenCases[] = {
    {"a_file", [](const fs::path& at) { WriteFile(at, "mine"); }},
    {"a_folder", [](const fs::path& at) { fs::create_directory(at); }},
#ifndef _WIN32
    {"a_link_to_a_file",
     [](const fs::path& at) {
       WriteFile(at.parent_path() / "elsewhere.xsi", "mine");
       fs::create_symlink(at.parent_path() / "elsewhere.xsi", at);
     }},
    {"a_link_that_leads_nowhere", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "gone.xsi", at); }},
    // Run as root: another user's link that leads nowhere, in a sticky folder (where it cannot be
    // replaced, and must not stop the mend). Elsewhere the user's own stands in for it.
    {"another_users_link_in_a_sticky_folder",
     [](const fs::path& at) {
       uid_t intruder = 0;
       fs::create_symlink(at.parent_path() / "gone.xsi", at);
       ASSERT_EQ(::chmod(at.parent_path().c_str(), 01777), 0);
       if (::geteuid() == 0 && testing_support::SecondUserUid(&intruder)) {
         ASSERT_EQ(::lchown(at.c_str(), intruder, intruder), 0);
       }
     }},
#endif
};

INSTANTIATE_TEST_SUITE_P(Entries, TakenName, testing::ValuesIn(kTakenCases), testing_support::CaseName());

// A file made under the copy's name while the copy is written is kept; the copy takes the next name.
class TakingFileSystem : public ForwardingFileSystem {
 public:
  TakingFileSystem(std::unique_ptr<FileSystem> inner, std::string taken)
      : ForwardingFileSystem(std::move(inner)), m_taken(std::move(taken)) {}
  std::error_code OpenOutput(const std::string& path, const OutputOptions& options,
                             std::unique_ptr<WritableFile>* file) override {
    std::error_code error = ForwardingFileSystem::OpenOutput(path, options, file);
    if (!error && path == m_taken) WriteFile(path, "made meanwhile");
    return error;
  }

 private:
  std::string m_taken;
};

TEST(MendedCopy, ANameTakenWhileTheCopyIsWrittenIsKept) {
  TempDir dir("mend-name");
  const fs::path original = dir.path() / "hall.xsi";
  WriteFile(original, Damaged({"mm", false, 100.0, false}));
  TakingFileSystem taking(RealFileSystemAt(dir.path().string()), (dir.path() / "hall-scaled.xsi").string());
  const MendedCopy copy = WriteMendedCopy(taking, original.string(), MendOffers(Diagnosis(false, 20000, false))[0]);
  ASSERT_FALSE(copy.failure) << Describe(copy.failure);
  EXPECT_EQ(copy.path, (dir.path() / "hall-scaled-2.xsi").string());
  EXPECT_EQ(ReadFile(dir.path() / "hall-scaled.xsi"), "made meanwhile");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"hall.xsi", "hall-scaled.xsi", "hall-scaled-2.xsi"})) << "no leftovers";
}

#ifndef _WIN32
// A floor opened through a folder that is the user's own link is mended beside it, there.
TEST(MendedCopy, AFloorOpenedThroughTheUsersFolderLinkIsMendedBesideIt) {
  TempDir dir("mend-copy");
  fs::create_directory(dir.path() / "plans");
  fs::create_directory_symlink(dir.path() / "plans", dir.path() / "current");
  const fs::path original = dir.path() / "current" / "hall.xsi";
  WriteFile(original, Damaged({"mm", false, 100.0, false}));
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt((dir.path() / "current").string());
  const MendedCopy copy =
      WriteMendedCopy(*fileSystem, original.string(), MendOffers(Diagnosis(false, 20000, false))[0]);
  ASSERT_FALSE(copy.failure) << Describe(copy.failure);
  EXPECT_EQ(copy.path, (dir.path() / "current" / "hall-scaled.xsi").string());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "plans" / "hall-scaled.xsi")));
}
#endif

TEST(MendedCopy, RefusesWhenEveryNameIsTaken) {
  TempDir dir("mend-name");
  const fs::path original = dir.path() / "hall.xsi";
  WriteFile(original, Damaged({"mm", false, 100.0, false}));
  const MendOffer scale = MendOffers(Diagnosis(false, 20000, false))[0];
  for (int n = 1; n <= kCopyNameTries; ++n) WriteFile(CopyName(original.string(), scale.suffix, n), "taken");
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  const MendedCopy copy = WriteMendedCopy(*fileSystem, original.string(), scale);
  ASSERT_TRUE(copy.failure);
  EXPECT_EQ(Describe(copy.failure), "cannot name a copy of " + original.string() +
                                        ": the names hall-scaled.xsi to hall-scaled-99.xsi are all taken: move some "
                                        "of them away");
}

}  // namespace
}  // namespace egressa::cad
