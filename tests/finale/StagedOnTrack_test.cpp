// The staged finales on the shipped tracks, set up by the level set-up and played by the good bot
// as a player's run is: each track carries its own stage point ("StagePos"). The finale must walk
// the chain and the companion to the stage point the track put there, and the progress bar must
// end at the finish, at the play scene's own "EndPos".
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "app/bot.h"
#include "chain/FinaleReport.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "finale/End_1.h"
#include "finale/End_2.h"
#include "game/GameManager.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "runner/GameSceneManager.h"
#include "runner/Player.h"
#include "runner/SmallPlayer.h"
#include "support/engine_fixture.h"
#include "vocab/Scenes.h"

namespace {

// The local position the track file gives its stage point, the object named "StagePos" under the
// finale's object.
std::optional<glm::vec3> StagePointInFile(int level) {
  std::ifstream in(std::string(LIPCHAIN_ASSET_DIR) + "/level/path" + std::to_string(level) +
                   ".json");
  const nlohmann::json track = nlohmann::json::parse(in, nullptr, false);
  std::optional<glm::vec3> found;
  auto visit = [&](const nlohmann::json& o, auto& self) -> void {
    if (found || !o.is_object()) return;
    if (o.value("name", "") == "StagePos" && o.contains("position")) {
      const auto& p = o["position"];
      found = glm::vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
      return;
    }
    if (o.contains("children"))
      for (const auto& child : o["children"]) self(child, self);
  };
  visit(track, visit);
  return found;
}

class StagedOnTrackTest : public lp::test::EngineFixture {
 protected:
  StagedOnTrackTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    FinaleReport::Reset();
  }
  // Plays the level with the good bot until `done` holds or the frames run out.
  template <class Done>
  bool PlayUntil(lipchain::Bot& bot, int frames, Done done) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      bot.Steer(engine());
      Step();
    }
    return done();
  }
};

struct Staged {
  int level;
  const char* kind;  // the finish's finale
};

TEST_F(StagedOnTrackTest, EachFinaleWalksToItsOwnStagePoint) {
  const Staged cases[] = {{2, "end1"}, {3, "end2"}, {5, "end1"}, {6, "end2"}};
  for (const Staged& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    RestartEngine(lp::test::HeadlessWindow());
    FinaleReport::Reset();
    lp::Random::InitState(1);
    prefs().SetInt(G::LEVEL, c.level);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    GameManager* gm = GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    GameSceneManager* loader = gm->gameSceneManager.Get();
    ASSERT_NE(loader, nullptr);
    lp::SceneObject* finish = loader->finish.Get();
    ASSERT_NE(finish, nullptr);
    // Finale one walks the chain to its own point beside the stage; finale two to the stage.
    lp::SceneObject* stage = nullptr;
    lp::SceneObject* chainEnd = nullptr;
    if (std::string(c.kind) == "end1") {
      End_1* one = engine().FindObjectOfType<End_1>();
      ASSERT_NE(one, nullptr);
      stage = one->endpos.Get();
      chainEnd = one->lipendpos.Get();
    } else {
      End_2* two = engine().FindObjectOfType<End_2>();
      ASSERT_NE(two, nullptr);
      stage = chainEnd = two->endpos.Get();
    }
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(chainEnd, nullptr);
    const std::optional<glm::vec3> inFile = StagePointInFile(c.level);
    ASSERT_TRUE(inFile);

    // Set up: the stage point stands where the track put it; the play scene's own end point,
    // the progress bar's end, stands where the chain enters the finish.
    const glm::vec3 local = stage->GetTransform().LocalPosition();
    EXPECT_NEAR(glm::distance(local, *inFile), 0, 1e-4) << "the level set-up moved the stage point";
    lp::SceneObject* barEnd = nullptr;  // the play scene's, at its top level
    for (lp::SceneObject* root : engine().Roots())
      if (root->Name() == "EndPos") barEnd = root;
    ASSERT_NE(barEnd, nullptr);
    EXPECT_NE(barEnd, stage);
    const lp::Transform& f = finish->GetTransform();
    EXPECT_NEAR(glm::distance(barEnd->GetTransform().Position(), f.Position() - f.Forward()), 0,
                1e-3);
    ASSERT_NE(gm->player.Get(), nullptr);
    EXPECT_EQ(gm->player->Endpos.Get(), barEnd) << "the progress bar measures to the finish";

    // The finale begins where the run ended: the chain at the finish, the stage farther on.
    lipchain::Bot bot(lipchain::Bot::Style::Good);
    gm->GameStart();
    ASSERT_TRUE(PlayUntil(bot, 60 * 120, [&] { return gm->gp == GamePhase::GameOver; }))
        << "the run never reached the finish";
    ModelList* chain = gm->model.Get();
    SmallPlayer* companion = gm->smallplayer.Get();
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(companion, nullptr);
    const glm::vec3 stageAt = stage->GetTransform().Position();
    const glm::vec3 chainEndAt = chainEnd->GetTransform().Position();
    EXPECT_LT(glm::distance(chain->GetTransform().Position(), f.Position()), 3.0f)
        << "the chain is at the finish";
    EXPECT_GT(glm::distance(companion->GetTransform().Position(), stageAt), 10.0f)
        << "the companion, trailing the chain, has its walk to the stage ahead";
    EXPECT_GT(glm::distance(stageAt, f.Position()), 5.0f) << "the stage lies beyond the finish";

    // The finale ends with the companion on the stage point and the chain walked onto the stage.
    ASSERT_TRUE(PlayUntil(bot, 60 * 20, [] { return FinaleReport::Current().handedOver; }))
        << "the finale never handed over";
    EXPECT_TRUE(FinaleReport::Current().win) << "the good bot wins the level";
    EXPECT_EQ(FinaleReport::Current().kind, c.kind);
    EXPECT_NEAR(glm::distance(companion->GetTransform().Position(), stageAt), 0, 1e-2)
        << "the companion stands on the stage point";
    EXPECT_NEAR(glm::distance(chain->GetTransform().Position(), chainEndAt), 0, 1e-2)
        << "the chain walked onto the stage";
  }
}

}  // namespace
