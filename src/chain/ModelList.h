// The chain of lips: owns the ordered member list (index 0 the head, the last index the front)
// and makes every change to it — joins, cuts by hazards, members taken by hands and pits — and
// picks the finale when the chain reaches the finish. The first liplist.size() children of the
// chain's object are always the listed members, in list order; the heart counter relies on it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class Lip;

class ModelList : public lp::Component {
 public:
  int32_t lipLength = 0;
  std::vector<lp::Weak<Lip>> liplist;
  lp::Weak<lp::SceneObject> NowLipTrans;  // the member last knocked off: start of its hop
  lp::Weak<lp::Collider> onecube;
  bool isfail = false;
  bool once = true;
  bool onceto0 = true;

  void Awake() override;
  void InitLipList();
  void addLip(Lip* next);
  void upLip(Lip* lip, bool isObs);
  void PitupLip(Lip* lip, bool ispit);
  int32_t GetRembernum(const Lip* lip) const;
  void Perform();
  void BodyShow(int32_t i);
  lp::Routine Change_InformationObs(Lip* other);
  void jump(lp::SceneObject* lip);
  static void performancepit(lp::SceneObject* lip);  // also the pit's own drop
  void End_Perform(lp::SceneObject* end);
  void EndType(lp::SceneObject* tag, bool WF);
  void end0perform();
  void endF0();
  void end1perform(lp::SceneObject* end);
  void endF1(lp::SceneObject* end);
  void end2perform(lp::SceneObject* end);
  void endF2(lp::SceneObject* end);
  void PlayFail();
  void Xmoveto0();

  // The finales move the chain's scene object to their own points and the members ride along at
  // their offsets from it, so the object must stand at the same place relative to every track's
  // finish: kAheadOfFinish units past it. Members keep their world positions.
  static constexpr float kAheadOfFinish = 2.0f;
  void StandAtFinish(const lp::SceneObject& finish);

  Lip* At(int32_t i) const;  // null past the end or for a member that is gone
  int32_t Count() const { return static_cast<int32_t>(liplist.size()); }

 private:
  void Remove(const Lip* lip);
  void RemoveAndCloseUp(Lip* lip);
  void CutFrom(int32_t k, bool knockOff);
  void KnockOff(Lip& member);  // the member hops off the chain onto the track
};
