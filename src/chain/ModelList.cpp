// Chain bookkeeping. Members are never destroyed here: a removed member is knocked off (loose
// again), handed to a hazard or the finale, or dropped.
#include "chain/ModelList.h"

#include <algorithm>

#include "chain/ChainFinale.h"
#include "chain/FinaleReport.h"
#include "chain/Lip.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/GameFlow.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/CameraManager.h"
#include "runner/SmallPlayer.h"
#include "services/GameHaptics.h"

namespace {
// The staged finales sit on the fourth ancestor of the finish's first child.
// The finale staging the finish `end` (tagged "end1" or "end2"), or null when none stages it.
ChainFinale* StagedFinale(lp::SceneObject* end) {
  lp::Transform* t = end ? &end->GetTransform() : nullptr;
  for (int up = 0; up < 4 && t; ++up) t = t->Parent();
  ChainFinale* finale = t ? t->Owner().GetComponent<ChainFinale>() : nullptr;
  if (finale && !end->CompareTag(finale->FinishTag())) finale = nullptr;
  if (!finale && end)
    lp::Debug::LogError("finish child '" + end->Name() + "' (" + end->Tag() +
                        ") has no finale on its fourth ancestor; the finish plays no show");
  return finale;
}

void ReportFailAndEnd() {
  FinaleReport::Fail();
  if (GameFlow* flow = GameFlow::Live()) flow->GameOver();
}
}  // namespace

// Members have nothing to tell each other, nor have loose lips (only a loose lip meeting a member
// joins), and a chain bunched up on a bend or a pile of lips knocked off would otherwise cost a
// contact for every two of them.
void ModelList::Awake() {
  lp::Physics::IgnoreCollisionsWithin(G::Tag::LIP);
  lp::Physics::IgnoreCollisionsWithin(G::Tag::LIPELSE);
}

Lip* ModelList::At(int32_t i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return liplist[static_cast<size_t>(i)].Get();
}

// The member that followed the taken one follows what it followed: left trailing a lip held in
// a hand or falling down a pit, it (and the chain behind it) would never reach the finish.
void ModelList::RemoveAndCloseUp(Lip* lip) {
  auto it = std::find_if(liplist.begin(), liplist.end(),
                         [lip](const lp::Weak<Lip>& l) { return l.Get() == lip; });
  if (it == liplist.end()) return;
  it = liplist.erase(it);
  if (it == liplist.end()) return;
  if (Lip* next = it->Get()) next->target = lip->target;
}

void ModelList::Remove(const Lip* lip) {
  auto it = std::find_if(liplist.begin(), liplist.end(),
                         [lip](const lp::Weak<Lip>& l) { return l.Get() == lip; });
  if (it != liplist.end()) liplist.erase(it);
}

void ModelList::InitLipList() {
  if (Owner().GetComponentsInChildren<Lip>(true).empty()) {
    lipLength = 0;
    return;
  }
  lipLength = static_cast<int32_t>(Owner().GetComponentsInChildren<Lip>(false).size());
  lp::Transform& chain = GetTransform();
  for (int32_t i = 0; i < lipLength; ++i) {
    lp::Transform* child = chain.GetChild(i);
    Lip* lip = child ? child->Owner().GetComponent<Lip>() : nullptr;
    if (!lip) {
      lp::Debug::LogError("chain child " + std::to_string(i) + " of '" + Owner().Name() +
                          "' carries no Lip; the chain stops before it");
      break;
    }
    liplist.push_back(lip);
  }
  Sign::RefreshCounter();
}

void ModelList::addLip(Lip* next) {
  GameHaptics::Play(lp::HapticType::LightImpact);
  liplist.push_back(next);
  Perform();
  Sign::RefreshCounter();
}

void ModelList::Perform() { BodyShow(Count() - 1); }

// The body that grew is the one that shrinks back, even if its member has left the chain (or
// moved to another index) meanwhile; a lookup by index here would leave a knocked-off lip
// inflated for good. The wave itself goes on by index, and ends once index i is past the end.
void ModelList::BodyShow(int32_t i) {
  Lip* lip = At(i);
  lp::Transform* body = lip ? lip->GetTransform().GetChild(0) : nullptr;
  if (!body) return;
  lp::Weak<ModelList> weakSelf(this);
  lp::Weak<lp::SceneObject> grown(&body->Owner());
  lp::Tweens::Scale(*body, 1.2f, 0.2f).SetEase(lp::Ease::Linear).OnComplete([weakSelf, grown, i] {
    if (lp::SceneObject* b = grown.Get())
      lp::Tweens::Scale(b->GetTransform(), 1.0f, 0.1f).SetEase(lp::Ease::Linear);
    ModelList* self = weakSelf.Get();
    if (self && self->At(i) && i > 0) self->BodyShow(i - 1);
  });
}

int32_t ModelList::GetRembernum(const Lip* lip) const {
  if (!lip) return 0;
  int32_t found = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const Lip* member = At(i);
    if (member && member->Owner().Name() == lip->Owner().Name()) found = i == 0 ? 1 : i;
  }
  return found;
}

void ModelList::upLip(Lip* lip, bool isObs) {
  if (!lip) return;
  const int32_t k = GetRembernum(lip);
  if (k < 1) {
    // The lip is not in the chain: it alone goes (and Remove finds nothing to take out).
    if (isObs) KnockOff(*lip);
    Remove(lip);
  } else {
    CutFrom(k, isObs);
  }
  Sign::RefreshCounter();
}

// The member at k and every one after it leave the chain, the last first; a hazard's cut knocks
// each off onto the track. GetRembernum never gives the head's 0, so a cut at the head keeps it.
void ModelList::CutFrom(int32_t k, bool knockOff) {
  for (int32_t i = Count() - 1; i >= k; --i) {
    if (Lip* member = At(i)) {
      if (auto* collider = member->GetComponent<lp::Collider>()) collider->SetEnabled(false);
      if (knockOff) KnockOff(*member);
    }
    liplist.erase(liplist.begin() + i);
  }
}

void ModelList::KnockOff(Lip& member) {
  NowLipTrans = &member.Owner();
  StartRoutine(Change_InformationObs(&member), "Change_InformationObs");
}

lp::Routine ModelList::Change_InformationObs(Lip* other) {
  lp::SceneObject& o = other->Owner();
  o.SetTag(G::Tag::LIPELSE);
  other->startmove = false;
  if (lp::SceneObject* red = lp::FindObject("Red")) {
    o.GetTransform().SetParent(&red->GetTransform(), true);
  } else {
    lp::Debug::LogError("no scene object named 'Red'; a knocked-off lip goes to the scene root");
    o.GetTransform().SetParent(nullptr, true);
  }
  if (auto* body = o.GetComponent<lp::Rigidbody>()) body->isKinematic = true;
  if (auto* collider = o.GetComponent<lp::Collider>()) collider->SetEnabled(true);
  if (lp::SceneObject* start = NowLipTrans.Get())
    start->GetTransform().SetPosition(o.GetTransform().Position());
  jump(NowLipTrans.Get());
  co_await lp::NextFrame();
}

void ModelList::jump(lp::SceneObject* lip) {
  Lip* member = lip ? lip->GetComponent<Lip>() : nullptr;
  if (member) member->jumpsportClick(lip, 0.5f, 0.5f);
}

void ModelList::PitupLip(Lip* lip, bool ispit) {
  if (!lip) return;
  const int32_t k = GetRembernum(lip);
  lip->startmove = false;
  RemoveAndCloseUp(lip);
  const int32_t n = Count();
  if (k == n - 1) {
    if (ispit) performancepit(&lip->Owner());
  } else if (k < n - 1) {
    upLip(At(k), true);
  }
  Sign::RefreshCounter();
}

void ModelList::performancepit(lp::SceneObject* lip) {
  if (!lip) return;
  lip->GetTransform().SetParent(nullptr, true);
  if (auto* body = lip->GetComponent<lp::Rigidbody>()) body->useGravity = true;
  if (auto* collider = lip->GetComponent<lp::Collider>()) collider->SetEnabled(true);
}

void ModelList::End_Perform(lp::SceneObject* end) {
  if (!once) return;
  once = false;
  FinaleReport::Begin(end ? end->Tag() : std::string());
  if (lp::SceneObject* cube = lp::FindObject("OneCube"))
    onecube = cube->GetComponent<lp::Collider>();
  for (int32_t i = 0; i < Count(); ++i) {
    Lip* member = At(i);
    if (!member) continue;
    if (member->isfail) {
      isfail = true;
      EndType(end, false);
      lp::Debug::Log("fail");
    } else if (i == Count() - 1 && !isfail) {
      EndType(end, true);
    }
  }
}

void ModelList::EndType(lp::SceneObject* tag, bool WF) {
  if (!tag) return;
  if (tag->CompareTag("end0")) {
    if (WF)
      end0perform();
    else
      endF0();
  } else if (tag->CompareTag("end1")) {
    if (WF)
      end1perform(tag);
    else
      endF1(tag);
  } else if (tag->CompareTag("end2")) {
    if (WF)
      end2perform(tag);
    else
      endF2(tag);
  }
}

void ModelList::end0perform() {
  if (lp::Collider* cube = onecube.Get())
    cube->SetEnabled(true);
  else
    lp::Debug::LogError("no collider on a scene object named 'OneCube' to open the finish");
  if (SmallPlayer* companion = GameFlow::Part(&PlayState::smallplayer)) companion->SET_Parent();
  // The tower rises behind the chain: the total steps beside it, off the cubes' own labels, on
  // the side away from the companion's seat.
  if (Sign* counter = GameFlow::Part(&PlayState::sign)) counter->StandAside(-2.0f);
  if (CameraManager* rig = GameFlow::Part(&PlayState::cameramanager))
    rig->StartRoutine(rig->CameraendElastic(), "CameraendElastic");
}

void ModelList::endF0() {
  PlayFail();
  ReportFailAndEnd();
}

void ModelList::end1perform(lp::SceneObject* end) {
  if (ChainFinale* finale = StagedFinale(end)) finale->endshow(end);
}

void ModelList::endF1(lp::SceneObject* end) {
  if (ChainFinale* finale = StagedFinale(end)) finale->endF();
  ReportFailAndEnd();
}

void ModelList::end2perform(lp::SceneObject* end) {
  if (ChainFinale* finale = StagedFinale(end)) finale->endshow(end);
}

void ModelList::endF2(lp::SceneObject* end) {
  lp::Debug::Log("end");
  if (ChainFinale* finale = StagedFinale(end)) finale->endF();
  ReportFailAndEnd();
}

void ModelList::PlayFail() {
  lp::SceneObject* box = lp::FindObject("Box");
  if (!box) {
    lp::Debug::LogError("no scene object named 'Box' to play the failure on");
    return;
  }
  for (lp::Animator* animator : box->GetComponentsInChildren<lp::Animator>())
    animator->SetTrigger("bad");
}

void ModelList::Xmoveto0() {
  if (!onceto0) return;
  onceto0 = false;
  for (int32_t i = 0; i < Count(); ++i)
    if (Lip* member = At(i)) lp::Tweens::MoveX(member->GetTransform(), 0, 0.1f);
}

LP_REGISTER_COMPONENT(ModelList, LP_FIELD(ModelList, lipLength), LP_FIELD(ModelList, onecube));

void ModelList::StandAtFinish(const lp::SceneObject& finish) {
  lp::Transform& self = GetTransform();
  glm::vec3 seat = self.Position();
  seat.z = finish.GetTransform().Position().z + kAheadOfFinish;
  std::vector<std::pair<lp::Transform*, glm::vec3>> members;
  for (lp::Transform* child : self.Children()) members.emplace_back(child, child->Position());
  self.SetPosition(seat);
  for (auto& [child, world] : members) child->SetPosition(world);
}
