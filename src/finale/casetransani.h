// The case of a finale: moves chain members, front member first, one at a time into a row of
// slots. Each member is re-parented to the next slot (wrapping to the first when the members
// outnumber the slots) and glides onto it. The list is the chain's own, read live by index after
// every wait: a chain gone meanwhile ends the run.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class Lip;
class ModelList;

class casetransani : public lp::Component {
 public:
  std::vector<lp::Weak<lp::SceneObject>> casetrans;  // the slots, in filling order
  lp::Weak<ModelList> trans;                         // the chain whose list is moved (not a copy)
  int32_t transNum = 0;                              // next slot; not reset by a new run
  int32_t length = 0;                                // index in trans of the next member
  float timer = 0;                                   // pause between members
  float timeronce = 0;                               // pause used by the next wait

  // Every member, from the last index down to 0, `time` seconds apart.
  void translist(ModelList& translip, float time);
  // Every member but the head (index 0), which the caller places itself.
  void End1liptoendpos(ModelList& translip, float time);

  lp::Routine ElseLipMove();
  lp::Routine endElseLipMove();
  void show();
  void show1();

 private:
  void Begin(ModelList& translip, float time);
  // Moves the member at `length` into slot `transNum`; false when the run cannot go on.
  bool MoveOne();
  bool WrapSlot();
};
