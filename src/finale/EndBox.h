// One finish box of an "end0" finish. It catches exactly one lip, the first member that enters
// it: the lip leaves the chain, drops into the box and vanishes, the box cheers, adds its heart
// bonus and pushes the chain on to the next box. The box that catches the chain's last lip
// closes the run (as does the box that caught last when the chain's remaining lips can reach
// no box) and, 2.5 s later, starts the heart finale and carries the camera view into it.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class End_Heart;
class casetransani;

class EndBox : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> Pos;          // where the caught lip is put
  lp::Weak<lp::SceneObject> modelPos;     // where the chain goes after this catch
  lp::Weak<lp::SceneObject> endpos;       // where the chain goes when this box caught the last lip
  lp::Weak<End_Heart> heartmove;          // the heart finale started at the end
  lp::Weak<casetransani> caseani;         // the case used at the end
  int32_t heartnum = 0;                   // heart bonus of this box
  bool finish = false;                    // this box caught the last lip
  lp::Weak<lp::SceneObject> cameraspace;  // "CameraSpace", found when the scene starts

  void Start() override;
  void OnTriggerEnter(lp::Collider& other) override;

  void lipPerform(lp::SceneObject* other);
  void PlayWin();
  void showcase();
  void FinishPerform();
  lp::Routine wait();
  // Closes the run when no lip reached a box after this box's catch.
  lp::Routine closeIfStalled();
  void cameramove();
};
