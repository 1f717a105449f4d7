// The level checker against a table of broken tracks: each fault is reported once, naming the
// file and the JSON path of the object at fault; a sound track gives no report at all.
#include "app/level_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/resources.h"
#include "platform/scene_loader.h"

namespace lipchain {
namespace {

using nlohmann::json;

// A straight 200 m road, 12 m wide: 40 s at 5 m/s. Gates come from the shipped templates.
json SoundTrack() {
  // The tests below reach into this track by index, so the order is part of the fixture: 0 Road, 1
  // Gates, 2 Lips, 3 Finish, 4 Box, 5 OneCube, 6 CameraSpace. An object added in the middle would
  // shift both their edits and the JSON paths they expect; one added at the end shifts nothing.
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

// Stands in for the play scene. It holds three names the track itself lacks, and the runner whose
// speed of 5 turns road metres into seconds. The horizontalLimit of 5 is wider than the 3 m that a
// 6 m finish reaches to each side, and narrower than the 6 m of the full one.
json Scene() {
  return json::parse(R"({"objects": [{"name": "EndPos"}, {"name": "HeartSmall"}, {"name": "Red"},
    {"name": "Runner", "components": [{"type": "Player", "verticalSpeed": 5,
                                       "horizontalLimit": 5}]}]})");
}

class LevelCheckTest : public testing::Test {
 protected:
  // The tracks name shipped templates and materials, such as track/GateEgg and board, so the asset
  // root has to be set before a check can find them.
  void SetUp() override { lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR); }
  // The track goes in already parsed; the file name is passed beside it and comes back in each
  // issue's file field. The scene is a local handed over by pointer, so it lasts just for the
  // call.
  std::vector<LevelIssue> Check(const json& track) {
    const json scene = Scene();
    return CheckTrack(track, "level/test.json", &scene, LevelRules{});
  }
};

// Looping over the issues, instead of comparing their number with zero, puts the text of each
// unwanted one into the failure.
TEST_F(LevelCheckTest, SoundTrackHasNoIssue) {
  for (const LevelIssue& issue : Check(SoundTrack())) ADD_FAILURE() << Describe(issue);
  // A staged finale needs no cube to climb.
  json staged = SoundTrack();
  // The tag on the finish's first child picks the finale. With end0 the track must have a OneCube,
  // as a case in the next test shows; with end2 the cube can go. Erasing index 5 moves CameraSpace
  // down to that index.
  staged["children"][3]["children"][0]["tag"] = "end2";
  staged["children"].erase(5);
  for (const LevelIssue& issue : Check(staged)) ADD_FAILURE() << Describe(issue);
}

// One row of a fault table. The edit is applied to a fresh sound track, so rows do not affect one
// another. The file and JSON path must match exactly, while the last field is only a piece of the
// message. Something missing altogether has no place of its own, so its path is "/", the track's
// root.
struct Broken {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* file;
  const char* jsonPath;
  const char* says;
};

// Each edit may break one rule only, because a second issue fails the row. That is why some rows
// change more than the value they are about.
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
         // Centred on the road, a 6 m box covers x from -3 to 3, while the runner can go out to 5.
         t["children"][3]["components"][0]["size"] = json::array({6, 3, 1});
       },
       "level/test.json", "/children/3", "can pass the finish by"},
      {"a gate off the road",
       [](json& t) {
         // At 5.5 the gate's centre is still within the road's half width of 6, so having the
         // centre on the road is not enough.
         t["children"][1]["children"][0]["position"] = json::array({5.5, 0, 60});
       },
       "level/test.json", "/children/1/children/0", "from the road's middle"},
      {"a pool past the road's end",
       [](json& t) {
         // The pool ends up 30 m past the end of the 200 m road. Its x goes to 0 as well, which
         // leaves its distance along the road as the one fault.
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
         // The bad value sits in a component, but the path expected is that of the gate object
         // carrying it.
         t["children"][1]["children"][0]["components"] =
             json::parse(R"([{"type": "BrandDoor", "foodType": 9}])");
       },
       "level/test.json", "/children/1/children/0", "is not a food"},
      {"a road too short",
       [](json& t) {
         // 100 m at 5 m/s gives the 20.0 s in the message. The finish has to come back from 190 to
         // 95, or it would lie beyond the new end. Box, OneCube and CameraSpace stay at 180 and
         // farther without adding an issue.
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
    // Stops the test here if the number is wrong, since the lines below read the first issue. The
    // lambda runs only on failure, to list what was reported. One fault must not set off others:
    // the road with one point leaves gates, lip and finish without a usable road, and a single
    // issue is still expected.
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

// Counts, sizes and repeats past their bounds, an id given twice: the checker says what the loader
// would log, at the same place, and carries on as the loader does.
TEST_F(LevelCheckTest, WhatTheLoaderRefusesIsReportedAsTheLoaderReportsIt) {
  const Broken cases[] = {
      {"a road 1e38 wide", [](json& t) { t["children"][0]["components"][1]["roadWidth"] = 1e38; },
       "level/test.json", "/children/0/components/1/roadWidth",
       "1e+38 is out of bounds (0.1 to 100)"},
      {"a mesh of 100000 segments",
       [](json& t) {
         // The lip already has its Lip component at index 0, so the mesh appended here is
         // components/1 in the expected path.
         t["children"][2]["children"][0]["components"].push_back(
             json{{"type", "MeshFilter"}, {"segments", 100000}});
       },
       "level/test.json", "/children/2/children/0/components/1/segments",
       "100000 is out of bounds (3 to 128)"},
      {"a road of 5000 points",
       [](json& t) {
         // Points 0.04 m apart put the last one at 4999 * 0.04 = 199.96 m, so the road keeps
         // nearly its full length and it is the number of points that breaks the bound.
         json points = json::array();
         for (int i = 0; i < 5000; ++i) points.push_back(json::array({0, 0, i * 0.04}));
         t["children"][0]["components"][0]["anchors"] = points;
       },
       "level/test.json", "/children/0/components/0/anchors", "5000 elements, more than the 4096"},
      {"a lip 1e30 m along",
       [](json& t) {
         // The path stops at "along", the object holding the distance, and does not go on to the
         // distance itself.
         t["children"][2]["children"][0]["along"] = json{{"distance", 1e30}};
       },
       "level/test.json", "/children/2/children/0/along", "1e+30 is out of bounds"},
      {"two objects with one id",
       [](json& t) {
         // The later object is the one reported, and the message points back to the earlier one,
         // which keeps the id.
         t["children"][1]["id"] = "gates";
         t["children"][2]["id"] = "gates";
       },
       "level/test.json", "/children/2/id",
       "duplicate id 'gates', first given at /children/1/id; references to it take that object"},
      {"a gate 1e30 m up",
       [](json& t) {
         t["children"][1]["children"][0]["position"] = json::array({0, 1e30, 60});
       },
       "level/test.json", "/children/1/children/0/position", "1e+30 is out of bounds"},
  };
  // Unlike the table above, this one allows further issues beside the expected one. File, path and
  // message piece must all match within the same issue, and the full list is kept for the failure
  // text.
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    json track = SoundTrack();
    c.breakIt(track);
    std::string all;
    bool found = false;
    for (const LevelIssue& i : Check(track)) {
      all += Describe(i) + "\n";
      found = found || (i.file == c.file && i.jsonPath == c.jsonPath &&
                        i.message.find(c.says) != std::string::npos);
    }
    EXPECT_TRUE(found) << all;
  }
}

// The loader makes at most so many objects in one load; the checker says so rather than build
// (or expand templates into) a tree of any size.
TEST_F(LevelCheckTest, ATrackPastTheObjectCapIsReported) {
  json track = SoundTrack();
  json crowd = json::array();
  // These children alone reach the cap, so the Crowd object and the rest of the track take the
  // total past it.
  for (size_t i = 0; i < lp::kMaxObjectsPerLoad; ++i) crowd.push_back(json{{"name", "Extra"}});
  track["children"].push_back(json{{"name", "Crowd"}, {"children", crowd}});
  const std::vector<LevelIssue> issues = Check(track);
  ASSERT_EQ(issues.size(), 1u);
  // The number is written out in this text while the loop uses the constant, so a change of the
  // cap has to be made here too.
  EXPECT_EQ(issues[0].message,
            "the track makes more than 4096 objects, the most one load makes: "
            "the rest are left out");
}

// A child added to a template instance is checked like the template's own parts.
TEST_F(LevelCheckTest, ChildOfATemplateInstanceIsCheckedWithItsPath) {
  json track = SoundTrack();
  // The new list is written on the GateEgg instance in the track, so the added object is
  // children/0 there. The expected text gives that JSON path first, then the chain of names from
  // the root in brackets.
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
  // The offsets add up: -2 for the holder and -1 for the pool make 3 m from the middle, inside the
  // half width of 6. The second round makes 3 + 4 = 7 m, which is outside.
  track["children"].push_back(json::parse(R"({"name": "Holder",
      "along": {"distance": 80, "offset": -2},
      "children": [{"template": "track/GoodWater", "name": "Pool", "position": [-1, 0, 0]}]})"));
  EXPECT_TRUE(Check(track).empty()) << "3 m out: on the road";
  // The holder was appended last, so back() reaches it without an index.
  track["children"].back()["along"]["offset"] = 3;
  track["children"].back()["children"][0]["position"] = json::array({4, 0, 0});
  const std::vector<LevelIssue> issues = Check(track);
  ASSERT_EQ(issues.size(), 1u);
  // The pool is blamed and not its holder, which at 3 m out is still on the road.
  EXPECT_EQ(issues[0].objectPath, "Track/Holder/Pool");
  EXPECT_NE(issues[0].message.find("from the road's middle"), std::string::npos)
      << issues[0].message;
}

// Levels made from their number pass the same checks as the hand-made files, whichever finale
// they end on.
TEST_F(LevelCheckTest, GeneratedLevelsHaveNoIssue) {
  // A warning alone does not fail a level; any other issue does, and the level's number is put in
  // front of its text.
  for (int level : {7, 8, 9, 50, 1000, 99999})
    for (const LevelIssue& issue : CheckGeneratedLevel(level))
      if (!issue.warning)  // the shared finish sets carry the hand-made finishes' stage names
        ADD_FAILURE() << "level " << level << ": " << Describe(issue);
}

// The same track is checked twice, with and without the scene. The added Stage and Spot share no
// name with the scene and bring no issue.
TEST_F(LevelCheckTest, NamesFoundOnlyInTheSceneCount) {
  json track = SoundTrack();
  track["children"].push_back(json::parse(R"({"name": "Stage", "children": [{"name": "Spot"}]})"));
  EXPECT_TRUE(Check(track).empty());
  // Without a scene there is no runner to give a speed or a limit either, yet the three missing
  // names are all that is reported. They are read by position, so their order counts as well.
  const std::vector<LevelIssue> bare = CheckTrack(track, "level/test.json", nullptr, {});
  ASSERT_EQ(bare.size(), 3u);  // EndPos, HeartSmall and Red live in the scene only
  EXPECT_NE(bare[0].message.find("EndPos"), std::string::npos);
  EXPECT_NE(bare[1].message.find("HeartSmall"), std::string::npos);
  EXPECT_NE(bare[2].message.find("Red"), std::string::npos);
}

// A staged finale's stage point named like the play scene's end point: the level set-up, looking
// the name up, may move the stage point instead of the scene's own.
TEST_F(LevelCheckTest, ATrackObjectNamedLikeOneOfTheScenesIsReported) {
  // The first two names are also in the scene built above, the third is not.
  const struct {
    const char* name;
    bool reported;
  } cases[] = {{"EndPos", true}, {"Red", true}, {"StagePoint", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json track = SoundTrack();
    // Stage is appended after End, so the child that tells the finale stays first. That makes
    // Stage children/1 of the finish and the named object its children/0, as the path below
    // expects.
    track["children"][3]["children"].push_back(
        json{{"name", "Stage"}, {"children", json::array({json{{"name", c.name}}})}});
    const std::vector<LevelIssue> issues = Check(track);
    // Has to stop the test on a wrong count, because the first issue is read next; a row that
    // expects none leaves the loop body before that.
    ASSERT_EQ(issues.size(), c.reported ? 1u : 0u);
    if (!c.reported) continue;
    // This flag is what lets the generated levels' test pass over such an issue; Describe shows it
    // as "warning: " ahead of the message.
    EXPECT_TRUE(issues[0].warning);
    EXPECT_EQ(issues[0].jsonPath, "/children/3/children/1/children/0");
    EXPECT_EQ(Describe(issues[0]),
              "level/test.json: /children/3/children/1/children/0 (Track/Finish/Stage/" +
                  std::string(c.name) + "): warning: \"" + c.name +
                  "\" is also the name of a play scene object: a lookup by that name may take "
                  "this one instead of the scene's");
  }
}

}  // namespace
}  // namespace lipchain
