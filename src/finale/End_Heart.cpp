// The climb, the markers and the hand-over of the heart finale.
#include "finale/End_Heart.h"

#include <algorithm>
#include <string>

#include "chain/FinaleReport.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/GameFlow.h"
#include "finale/End_Cube.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "services/AudioManager.h"

void End_Heart::CollectCubes() {
  cube.clear();
  lp::SceneObject* parent = cubeparent.Get();
  if (!parent) return;
  for (lp::Collider* c : parent->GetComponentsInChildren<lp::Collider>()) cube.push_back(c);
}

float End_Heart::CubeHeight(int32_t index) const {
  const lp::Collider* c = cube[static_cast<size_t>(index)].Get();
  return c ? c->GetTransform().Position().y : GetTransform().Position().y;
}

int32_t End_Heart::TargetCube() const { return std::max(number - 1, 0); }

// The stored index of the last climb, 1 when none is stored. An index from a taller tower of an
// earlier level marks the top cube here; a negative one (never written by a climb) the bottom.
int32_t End_Heart::StoredResult() const {
  int32_t stored = lp::Prefs::GetInt(G::NEXTLEVELRESULT, 1);
  if (stored < 0) {
    lp::Debug::LogError(std::string("prefs key '") + G::NEXTLEVELRESULT + "': cube " +
                        std::to_string(stored) + " is below the tower; marking the bottom cube");
    stored = 0;
  }
  return std::min(stored, static_cast<int32_t>(cube.size()) - 1);
}

void End_Heart::Show(const lp::Weak<lp::SceneObject>& object, bool shown) {
  if (lp::SceneObject* o = object.Get()) o->SetActive(shown);
}

void End_Heart::go() {
  CollectCubes();
  const Sign* sign = GameFlow::Part(&PlayState::sign);
  total = sign ? sign->toendnumber : 0;
  if (cube.empty()) {
    // Without a tower there is nothing to climb, but the run still ends on the win panel.
    lp::Debug::LogError("heart finale '" + Owner().Name() + "' finds no cubes to climb");
    Show(fx.empty() ? lp::Weak<lp::SceneObject>() : fx[0], true);
    StartRoutine(wait(), "wait");
    return;
  }
  if (G::LevelNum >= 2) {
    preCubenum = StoredResult();
    Show(labelpre, true);
    if (lp::SceneObject* marker = labelpre.Get())
      lp::Tweens::MoveY(marker->GetTransform(), CubeHeight(preCubenum), 0);
  }
  if (!fx.empty()) Show(fx[0], true);
  number = total / 5;
  const End_Cube* tower = cubenum.Get();
  const int32_t most = tower ? tower->totleNum : static_cast<int32_t>(cube.size()) - 1;
  if (number > most) number = most;
  // A total below 5 reaches no cube; the climb then ends on the bottom one instead of asking
  // for cube -1 (and storing it for the next level's marker).
  const int32_t target = std::min(TargetCube(), static_cast<int32_t>(cube.size()) - 1);
  FinaleReport::Cube(target);
  climbing_ = true;
  passedCube_ = -1;
  lp::Weak<End_Heart> weakSelf(this);
  lp::Tweens::MoveY(GetTransform(), CubeHeight(target), 3)
      .SetEase(lp::Ease::Linear)
      .OnComplete([weakSelf] {
        if (End_Heart* self = weakSelf.Get()) self->Arrive();
      });
  lp::Prefs::SetInt(G::NEXTLEVELRESULT, target);
}

void End_Heart::Update() {
  if (!climbing_) return;
  const float y = GetTransform().Position().y;
  const int32_t last = static_cast<int32_t>(cube.size()) - 1;
  while (passedCube_ < last && y + 1e-3f >= CubeHeight(passedCube_ + 1)) {
    ++passedCube_;
    PlayGameSound(Sound::kCube);
  }
}

void End_Heart::Arrive() {
  climbing_ = false;
  const int32_t target = std::min(TargetCube(), static_cast<int32_t>(cube.size()) - 1);
  if (preCubenum < target) {
    Show(labelpre, false);
    Show(label, true);
    if (lp::SceneObject* marker = label.Get())
      lp::Tweens::MoveY(marker->GetTransform(), CubeHeight(target), 0);
  }
  StartRoutine(wait(), "wait");
}

lp::Routine End_Heart::wait() {
  co_await lp::WaitForSeconds(0.5f);
  if (fx.size() > 1) Show(fx[1], true);
  co_await lp::WaitForSeconds(2);
  const std::string reward = std::to_string(total);
  FinaleReport::Win(reward);
  if (GameFlow* flow = GameFlow::Live())
    flow->WinHandOver(reward);
  else
    lp::Debug::LogError("no result screen to hand the reward " + reward + " to");
}

LP_REGISTER_COMPONENT(End_Heart, LP_FIELD(End_Heart, cubeparent), LP_FIELD(End_Heart, fx),
                      LP_FIELD(End_Heart, cubenum), LP_FIELD(End_Heart, labelpre),
                      LP_FIELD(End_Heart, label));
