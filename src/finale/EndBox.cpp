// Catching lips and handing the run over to the heart finale.
#include "finale/EndBox.h"

#include <string>

#include "chain/BOXhead.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/GameFlow.h"
#include "finale/End_Heart.h"
#include "finale/casetransani.h"
#include "platform/animation.h"
#include "platform/asset_limits.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/CameraManager.h"
#include "services/AudioManager.h"

namespace {

// True when exactly one Lip is left under the chain, inactive ones included. Stops at the
// second one found: a long chain is a deep tree, and only "one or more than one" matters.
bool OneLipLeft(lp::SceneObject& chain) {
  int found = 0;
  chain.VisitDepthFirst(true, [&found](lp::SceneObject& o) {
    found += static_cast<int>(o.GetComponents<Lip>().size());
    return found < 2;
  });
  return found == 1;
}

// The row's shared state. Lips ride with the chain once the run is over, so a lip only reaches
// a box when a catch pushes the chain on; if the chain's lips are spread wider than the row's
// push, the last lips never reach a box. The box that caught last then closes the run itself.
lp::Weak<EndBox> latestCatch;
lp::Weak<EndBox> closingBox;

// The chain's push after a catch takes 0.8 s; a lip it carries into the next box is caught by
// then, plus a few physics steps for the trigger to report.
constexpr float kStallSeconds = 1.1f;
}  // namespace

void EndBox::Start() { cameraspace = lp::FindObject("CameraSpace"); }

void EndBox::OnTriggerEnter(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return;
  // The lips left when the run closes ride with the chain to its end point, past the boxes.
  if (closingBox.Get()) return;
  // Off before anything else: a box never catches a second lip.
  if (auto* own = GetComponent<lp::Collider>()) own->SetEnabled(false);
  lipPerform(&other.Owner());
}

void EndBox::lipPerform(lp::SceneObject* other) {
  ModelList* chain = GameFlow::Part(&PlayState::model);
  Lip* lip = other ? other->GetComponent<Lip>() : nullptr;
  lp::SceneObject* spot = Pos.Get();
  lp::SceneObject* next = modelPos.Get();
  if (!chain || !lip || !spot || !next) {
    lp::Debug::LogError("finish box '" + Owner().Name() +
                        "' misses its chain, lip, Pos or modelPos; the lip is not caught");
    return;
  }
  // Scene children, not list entries: a lip still under the chain but no longer listed counts.
  if (OneLipLeft(chain->Owner())) finish = true;
  chain->upLip(lip, false);
  lp::Transform& t = other->GetTransform();
  t.SetParent(&spot->GetTransform(), true);
  if (auto* collider = other->GetComponent<lp::Collider>()) collider->SetEnabled(false);
  lip->SetEnabled(false);
  lp::Tweens::Move(t, spot->GetTransform().Position(), 0.1f);
  if (BOXhead* box = GameFlow::Part(&PlayState::boxhand)) box->changemodel();
  lp::Weak<lp::SceneObject> caught(other);
  lp::Tweens::Scale(t, 0.3f, 0.4f).OnComplete([caught] {
    if (lp::SceneObject* o = caught.Get()) lp::Tweens::Scale(o->GetTransform(), 0.0f, 0);
  });
  lp::Tweens::Move(chain->GetTransform(), next->GetTransform().Position(), 0.8f)
      .SetEase(lp::Ease::Linear);
  PlayWin();
  PlayGameSound(Sound::kCatch);
  if (Sign* sign = GameFlow::Part(&PlayState::sign)) sign->Settlement(heartnum);
  latestCatch = this;
  if (finish) {
    closingBox = this;
    showcase();
  } else {
    StartRoutine(closeIfStalled(), "closeIfStalled");
  }
}

lp::Routine EndBox::closeIfStalled() {
  co_await lp::WaitForSeconds(kStallSeconds);
  if (latestCatch.Get() != this || closingBox.Get()) co_return;
  lp::Debug::Log("finish box '" + Owner().Name() + "' caught the last lip that reached a box");
  finish = true;
  closingBox = this;
  showcase();
}

void EndBox::PlayWin() {
  if (auto* animator = Owner().GetComponentInChildren<lp::Animator>()) animator->SetTrigger("good");
}

void EndBox::showcase() {
  ModelList* chain = GameFlow::Part(&PlayState::model);
  lp::SceneObject* end = endpos.Get();
  if (!chain || !end) {
    lp::Debug::LogError("finish box '" + Owner().Name() + "' has no chain or endpos to close with");
    return;
  }
  if (chain->Count() >= 2) {
    if (casetransani* packer = caseani.Get())
      packer->translist(*chain, 0);
    else
      lp::Debug::LogError("finish box '" + Owner().Name() + "' has no case for the last lips");
  }
  lp::Weak<EndBox> weakSelf(this);
  lp::Tweens::Move(chain->GetTransform(), end->GetTransform().Position(), 1)
      .SetEase(lp::Ease::Linear)
      .OnComplete([weakSelf] {
        EndBox* self = weakSelf.Get();
        if (!self || !GameFlow::Live()) return;
        if (CameraManager* rig = GameFlow::Part(&PlayState::cameramanager)) rig->SetEnabled(false);
        if (Sign* sign = GameFlow::Part(&PlayState::sign)) sign->endShow();
        self->StartRoutine(self->wait(), "wait");
      });
}

void EndBox::FinishPerform() {
  if (finish) showcase();
}

lp::Routine EndBox::wait() {
  co_await lp::WaitForSeconds(1.5f);
  if (End_Heart* heart = heartmove.Get())
    heart->go();
  else
    lp::Debug::LogError("finish box '" + Owner().Name() + "' has no heart finale to start");
  cameramove();
}

void EndBox::cameramove() {
  lp::SceneObject* view = cameraspace.Get();
  End_Heart* heart = heartmove.Get();
  lp::Transform* seat = heart ? heart->GetTransform().GetChild(0) : nullptr;
  if (!view || !seat) {
    if (!view) lp::Debug::LogError("no scene object named 'CameraSpace'; the view stays put");
    return;
  }
  lp::Transform& t = view->GetTransform();
  t.SetParent(seat, true);
  lp::Tweens::LocalMove(t, {0, 0, 0}, 1);
  lp::Tweens::LocalRotate(t, {0, 0, 0}, 1);
}

LP_REGISTER_COMPONENT(EndBox, LP_FIELD(EndBox, Pos), LP_FIELD(EndBox, modelPos),
                      LP_FIELD(EndBox, endpos), LP_FIELD(EndBox, heartmove),
                      LP_FIELD(EndBox, caseani),
                      LP_BOUNDED_FIELD(EndBox, heartnum, -lp::AssetLimits::kMaxCount,
                                       lp::AssetLimits::kMaxCount));
LP_REGISTER_METHODS(EndBox, LP_METHOD(EndBox, FinishPerform), LP_METHOD(EndBox, PlayWin));
