// The walks the dialog shows: the same figures as egressa-batch analyse for the same scenario file, the checks as
// they arise after each change (a walled-in group, a limit typed), the cursor's walk, a group's path, the map's
// range and the limit's contour; a typed limit that is no number changes nothing.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "TestDoubles.h"
#include "batch/BatchCommands.h"
#include "editing/ScenarioDocument.h"
#include "platform/FileSystem.h"

using namespace egressa;
namespace fs = std::filesystem;

namespace {

class ScenarioWalksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkDir(m_work);
    m_place.folder = m_work.string();
    m_place.templates = (m_work / "unchanged").string();
    m_doc = std::make_unique<ScenarioDocument>(m_place, OpenFileSystem, m_launcher);
  }
  testing_support::TempDir m_temp{"egressa-walks"};
  const fs::path m_work = m_temp.path() / "work";
  WorkPlace m_place;
  RecordingLauncher m_launcher;
  std::unique_ptr<ScenarioDocument> m_doc;
};

// Both front ends give the same figures: the document's line of the walks is the last line egressa-batch analyse
// prints for the same file in the same work folder.
TEST_F(ScenarioWalksTest, TheDialogAndEgressaBatchGiveTheSameFigures) {
  for (const char* name : {"scatter-on-floor.json", "create-xsi.json", "two-exits-many-groups.json"}) {
    SCOPED_TRACE(name);
    const std::string example = (testing_support::SourceDir() / "examples" / name).string();
    Failure error;
    ASSERT_FALSE(error = m_doc->Open(example)) << Describe(error);
    std::ostringstream out, err;
    BatchEnvironment environment;
    environment.startFolder = m_work.string();
    environment.launcher = &m_launcher;
    ASSERT_EQ(RunBatch({"analyse", example, "--workdir", m_work.string()}, out, err, environment), 0) << err.str();
    const std::string printed = out.str();
    const std::string last = printed.substr(printed.rfind('\n', printed.size() - 2) + 1);
    EXPECT_EQ(m_doc->Walks().SummaryText() + "\n", last);
    // And the same checks, the walking ones among them.
    std::istringstream warned(err.str());
    std::vector<std::string> said;
    for (std::string line; std::getline(warned, line);) said.push_back(line.substr(line.find("warning: ") + 9));
    std::vector<std::string> shown;
    for (const CheckFinding& f : m_doc->Walks().Findings()) shown.push_back(f.text);
    EXPECT_EQ(shown, said);
  }
}

TEST_F(ScenarioWalksTest, FollowEveryChangeWithTheChecksAndTheirPlaces) {
  ScenarioWalks& walks = m_doc->Walks();
  EXPECT_TRUE(walks.Walking().ok);
  // A group off the floor's bay: people outside the floor, said at once with where they stand.
  m_doc->Place(PlacementKind::kGroup, {-60, 0});
  ASSERT_FALSE(m_doc->Walks().Findings().empty());
  bool outside = false;
  for (const CheckFinding& f : m_doc->Walks().Findings()) {
    if (f.text.find("stand outside the floor") != std::string::npos) {
      outside = true;
      EXPECT_FALSE(f.places.empty());
    }
  }
  EXPECT_TRUE(outside);
  EXPECT_NE(m_doc->Walks().ChecksText("Ctrl+K").find(" checks: "), std::string::npos);

  // A limit typed: beyond it the most remote point, with its contour on the map; cleared, neither.
  std::string reason;
  ASSERT_TRUE(m_doc->SetWalkLimit("3", &reason, true)) << reason;
  EXPECT_EQ(m_doc->WalkLimitText(), "3");
  bool remote = false;
  for (const CheckFinding& f : m_doc->Walks().Findings()) {
    remote = remote || f.text.find("most remote walkable point") != std::string::npos;
  }
  EXPECT_TRUE(remote);
  EXPECT_FALSE(m_doc->Walks().LimitContour().empty());
  EXPECT_GE(m_doc->Walks().MapTop(), 3.0);
  EXPECT_TRUE(m_doc->Undo());
  EXPECT_EQ(m_doc->Edited().Value().maxWalk, 0.0);
  EXPECT_TRUE(m_doc->Walks().LimitContour().empty());

  // Text that is no limit is refused with the mend and changes nothing.
  EXPECT_FALSE(m_doc->SetWalkLimit("35 m", &reason));
  EXPECT_NE(reason.find("\"35 m\" is not a walking distance in metres"), std::string::npos) << reason;
  EXPECT_NE(reason.find("leave the field empty for no limit"), std::string::npos) << reason;
  EXPECT_EQ(m_doc->Edited().Value().maxWalk, 0.0);
}

TEST_F(ScenarioWalksTest, TheCursorsWalkAndTheGroupsPath) {
  m_doc->Place(PlacementKind::kGroup, {0, 20});
  m_doc->Place(PlacementKind::kExit, {0, 65});
  ScenarioWalks& walks = m_doc->Walks();
  // Below the north door: 65 - 2.5 - 31 units.
  EXPECT_EQ(walks.WalkText({0, 31}), "walk 3.1 m");
  EXPECT_EQ(walks.WalkText({500, 0}), "");  // off the floor
  const std::vector<WorldPosition> path = walks.GroupPath(0);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0].x, 0.0f);
  EXPECT_EQ(path[0].z, 20.0f);
  EXPECT_NEAR(path[1].z, 62.5f, 1e-3);
  EXPECT_NEAR(walks.GroupWalk(0), 4.25, 1e-4);
  EXPECT_EQ(walks.GroupExit(0), 0);
  EXPECT_TRUE(walks.GroupPath(5).empty());
}

}  // namespace
