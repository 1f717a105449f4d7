/*
 * Plays level 1 with a fixed finger script and prints what happens to the chain at the finish. The
 * run goes on to GameOver or 3000 frames, then 900 more frames are watched for changes in the
 * chain's length. Last come what each EndBox caught and the engine's log. Its one assertion is
 * that the scene loads; the rest is output to be read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "app/drag_script.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/GameManager.h"
#include "finale/EndBox.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "support/engine_fixture.h"
namespace {
class ScratchT : public lp::test::EngineFixture {};
TEST_F(ScratchT, Positions) {
  lp::EngineConfig config; config.screenWidth = 540; config.screenHeight = 960; RestartEngine(config);
  // A fixed seed keeps the random choices the same from run to run.
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR); lp::ClearTemplateCache(); lp::Random::InitState(1);
  const char* kDrag = "0.2:270,400;7.5:270,400;8.2:360,400;9.2:360,400;9.8:270,400;14.1:270,400;14.5:190,400;15.0:190,400;15.3:270,400;30:270,400";
  std::string error; auto drag = lipchain::DragScript::Parse(kDrag, error);
  int level = 1;
  lp::Prefs::SetInt(G::LEVEL, level);
  ASSERT_TRUE(engine().LoadSceneNow("PlayScene")); Step();
  GameManager* gm = GameManager::instance.Get(); gm->GameStart();
  for (int f = 0; f < 3000 && gm->gp != GamePhase::GameOver; ++f) { if (level==1) drag->Feed(engine().Now(), engine().Input()); Step(); }
  ModelList* chain = gm->model.Get();
  printf("level %d t=%.2f chain obj z %.2f count %d\n", level, engine().Now(), chain->GetTransform().Position().z, chain->Count());
  for (int i = chain->Count()-1; i >= 0; --i) { auto p = chain->At(i)->GetTransform().Position(); printf("  %d %s: %.2f %.2f %.2f\n", i, chain->At(i)->Name().c_str(), p.x, p.y, p.z); }
  std::vector<EndBox*> boxes;
  // Collected before the frames below, inactive boxes included, so that the same boxes can be
  // reported at the end.
  for (auto* r : engine().Roots()) for (auto* b : r->GetComponentsInChildren<EndBox>(true)) boxes.push_back(b);
  printf("boxes %zu\n", boxes.size());
  for (int f = 0; f < 900; ++f) {
    // Taken before the frame, so each change prints once, with its time.
    int before = chain->Count();
    Step();
    if (chain->Count() != before) {
      printf("t=%.2f count %d->%d chainz %.2f toend %d\n", engine().Now(), before, chain->Count(), chain->GetTransform().Position().z, gm->sign->toendnumber);
    }
  }
  // A box without a Pos prints -1, which sets it apart from one that caught nothing.
  for (auto* b : boxes) { auto* p = b->Pos.Get(); printf("%s caught %d finish %d\n", b->Name().c_str(), p ? p->GetTransform().ChildCount() : -1, b->finish); if (p && p->GetTransform().ChildCount()) printf("   %s\n", p->GetTransform().GetChild(0)->Owner().Name().c_str()); }
  for (auto& l : log().Lines()) printf("LOG %s\n", l.c_str());
}
}
