// The level checker against a table of broken tracks: each fault is reported once, naming the
// file and the JSON path of the object at fault; a sound track gives no report at all.
#include "app/level_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/resources.h"

namespace lipchain {
namespace {

using nlohmann::json;

// A straight 200 m road, 12 m wide: 40 s at 5 m/s. Gates come from the shipped templates.
json SoundTrack() {
  return json::parse(R"({
    "name": "Track",
    "children": [
      {"name": "Road", "components": [
        {"type": "BezierPath", "anchors": [[0, 0, 0], [0, 0, 100], [0, 0, 200]]},
        {"type": "RoadMeshCreator", "roadWidth": 12, "roadMaterial": "board"}]},
      {"name": "Gates", "children": [
        {"template": "track/GateEgg", "name": "GateEgg", "position": [-3, 0, 60]},
        {"template": "track/GoodWater", "name": "Pool", "position": [3, 0, 80]}]},
      {"name": "Lips", "children": [
        {"template": "lip/LipModel", "name": "Lip_03", "tag": "lipelse", "position": [1, 0, 30],
         "components": [{"type": "Lip"}]}]},
      {"name": "Finish", "tag": "finish", "position": [0, 0, 190],
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 3, 1]}],
       "children": [{"name": "End", "tag": "end0"}]},
      {"name": "Box", "position": [0, 0, 195], "components": [{"type": "BOXhead"}]},
      {"name": "OneCube", "position": [0, 0, 197]},
      {"name": "CameraSpace", "position": [0, 5, 180]}
    ]})");
}

json Scene() {
  return json::parse(R"({"objects": [{"name": "EndPos"}, {"name": "HeartSmall"}, {"name": "Red"},
    {"name": "Runner", "components": [{"type": "Player", "verticalSpeed": 5,
                                       "horizontalLimit": 5}]}]})");
}

class LevelCheckTest : public testing::Test {
 protected:
  void SetUp() override { lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR); }
  std::vector<LevelIssue> Check(const json& track) {
    const json scene = Scene();
    return CheckTrack(track, "level/test.json", &scene, LevelRules{});
  }
};

TEST_F(LevelCheckTest, SoundTrackHasNoIssue) {
  for (const LevelIssue& issue : Check(SoundTrack())) ADD_FAILURE() << Describe(issue);
  // A staged finale needs no cube to climb.
  json staged = SoundTrack();
  staged["children"][3]["children"][0]["tag"] = "end2";
  staged["children"].erase(5);
  for (const LevelIssue& issue : Check(staged)) ADD_FAILURE() << Describe(issue);
}

struct Broken {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* file;
  const char* jsonPath;
  const char* says;
};

TEST_F(LevelCheckTest, EachBreachIsReportedByFileAndPath) {
  const Broken cases[] = {
      {"a missing Box", [](json& t) { t["children"].erase(4); }, "level/test.json", "/",
       "no object named \"Box\""},
      {"a Box without its BOXhead", [](json& t) { t["children"][4].erase("components"); },
       "level/test.json", "/children/4", "carries no BOXhead"},
      {"a cube tower without its cube", [](json& t) { t["children"].erase(5); }, "level/test.json",
       "/", "no object named \"OneCube\""},
      {"a finish without a kind", [](json& t) { t["children"][3]["children"][0].erase("tag"); },
       "level/test.json", "/children/3/children/0", "not a finale"},
      {"a finish without any child", [](json& t) { t["children"][3].erase("children"); },
       "level/test.json", "/children/3", "no child to tell its finale"},
      {"no finish at all", [](json& t) { t["children"][3]["tag"] = ""; }, "level/test.json", "/",
       "no object tagged \"finish\""},
      {"a finish that leaves a lane open",
       [](json& t) {
         t["children"][3]["components"][0]["size"] = json::array({6, 3, 1});
       },
       "level/test.json", "/children/3", "can pass the finish by"},
      {"a gate off the road",
       [](json& t) {
         t["children"][1]["children"][0]["position"] = json::array({5.5, 0, 60});
       },
       "level/test.json", "/children/1/children/0", "from the road's middle"},
      {"a pool past the road's end",
       [](json& t) {
         t["children"][1]["children"][1]["position"] = json::array({0, 0, 230});
       },
       "level/test.json", "/children/1/children/1", "off the end of the road"},
      {"a lip floating high",
       [](json& t) {
         t["children"][2]["children"][0]["position"] = json::array({1, 3, 30});
       },
       "level/test.json", "/children/2/children/0", "above the road"},
      {"a template that does not exist",
       [](json& t) { t["children"][1]["children"][0]["template"] = "track/GateCake"; },
       "level/test.json", "/children/1/children/0/template", "\"track/GateCake\" does not exist"},
      {"a material that does not exist",
       [](json& t) { t["children"][0]["components"][1]["roadMaterial"] = "asphalt"; },
       "level/test.json", "/children/0/components/1/roadMaterial", "\"asphalt\" does not exist"},
      {"an unknown tag", [](json& t) { t["children"][5]["tag"] = "cube"; }, "level/test.json",
       "/children/5", "unknown tag \"cube\""},
      {"a loose lip without its tag", [](json& t) { t["children"][2]["children"][0].erase("tag"); },
       "level/test.json", "/children/2/children/0", "a Lip needs the tag"},
      {"a gate giving no food",
       [](json& t) {
         t["children"][1]["children"][0]["components"] =
             json::parse(R"([{"type": "BrandDoor", "foodType": 9}])");
       },
       "level/test.json", "/children/1/children/0", "is not a food"},
      {"a road too short",
       [](json& t) {
         t["children"][0]["components"][0]["anchors"] = json::parse("[[0,0,0],[0,0,100]]");
         t["children"][3]["position"] = json::array({0, 0, 95});
         t["children"][1]["children"] = json::array();
       },
       "level/test.json", "/children/0", "a run of 20.0 s"},
      {"a road with one point",
       [](json& t) { t["children"][0]["components"][0]["anchors"] = json::parse("[[0,0,0]]"); },
       "level/test.json", "/children/0", "two or more distinct points"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    json track = SoundTrack();
    c.breakIt(track);
    const std::vector<LevelIssue> issues = Check(track);
    ASSERT_EQ(issues.size(), 1u) << [&] {
      std::string all;
      for (const LevelIssue& i : issues) all += Describe(i) + "\n";
      return all;
    }();
    EXPECT_EQ(issues[0].file, c.file);
    EXPECT_EQ(issues[0].jsonPath, c.jsonPath);
    EXPECT_NE(issues[0].message.find(c.says), std::string::npos) << issues[0].message;
  }
}

// A child added to a template instance is checked like the template's own parts.
TEST_F(LevelCheckTest, ChildOfATemplateInstanceIsCheckedWithItsPath) {
  json track = SoundTrack();
  track["children"][1]["children"][0]["children"] = json::parse(
      R"([{"name": "Extra", "components": [{"type": "MeshRenderer", "material": "gold"}]}])");
  const std::vector<LevelIssue> issues = Check(track);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(Describe(issues[0]),
            "level/test.json: /children/1/children/0/children/0/components/0/material "
            "(Track/Gates/GateEgg/Extra): material \"gold\" does not exist");
}

// Objects written "along" the road stand where the loader puts them, and their children move
// with them: a pool 4 m beside a holder placed 3 m off the middle reaches past the road's edge.
TEST_F(LevelCheckTest, ChildrenOfAnObjectPlacedAlongTheRoadMoveWithIt) {
  json track = SoundTrack();
  track["children"].push_back(json::parse(R"({"name": "Holder",
      "along": {"distance": 80, "offset": -2},
      "children": [{"template": "track/GoodWater", "name": "Pool", "position": [-1, 0, 0]}]})"));
  EXPECT_TRUE(Check(track).empty()) << "3 m out: on the road";
  track["children"].back()["along"]["offset"] = 3;
  track["children"].back()["children"][0]["position"] = json::array({4, 0, 0});
  const std::vector<LevelIssue> issues = Check(track);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].objectPath, "Track/Holder/Pool");
  EXPECT_NE(issues[0].message.find("from the road's middle"), std::string::npos)
      << issues[0].message;
}

// Levels made from their number pass the same checks as the hand-made files, whichever finale
// they end on.
TEST_F(LevelCheckTest, GeneratedLevelsHaveNoIssue) {
  for (int level : {7, 8, 9, 50, 1000, 99999})
    for (const LevelIssue& issue : CheckGeneratedLevel(level))
      ADD_FAILURE() << "level " << level << ": " << Describe(issue);
}

TEST_F(LevelCheckTest, NamesFoundOnlyInTheSceneCount) {
  json track = SoundTrack();
  track["children"].push_back(json::parse(R"({"name": "EndPos"})"));
  EXPECT_TRUE(Check(track).empty());
  const std::vector<LevelIssue> bare = CheckTrack(track, "level/test.json", nullptr, {});
  ASSERT_EQ(bare.size(), 2u);  // HeartSmall and Red live in the scene only
  EXPECT_NE(bare[0].message.find("HeartSmall"), std::string::npos);
  EXPECT_NE(bare[1].message.find("Red"), std::string::npos);
}

}  // namespace
}  // namespace lipchain
