// Case transition: one member per routine step, each routine starting the next.
#include "finale/casetransani.h"

#include <string>

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"

void casetransani::Begin(ModelList& translip, float time) {
  timer = time;
  trans = &translip;
  length = translip.Count() - 1;
}

void casetransani::translist(ModelList& translip, float time) {
  Begin(translip, time);
  StartRoutine(ElseLipMove(), "ElseLipMove");
}

void casetransani::End1liptoendpos(ModelList& translip, float time) {
  Begin(translip, time);
  StartRoutine(endElseLipMove(), "endElseLipMove");
}

// The wait reads timeronce when the routine starts, which is inside the previous step, before
// that step sets it: so the second member waits the pause the first one waited.
lp::Routine casetransani::ElseLipMove() {
  co_await lp::WaitForSeconds(timeronce);
  if (length >= 0 && WrapSlot()) show();
  timeronce = timer;
}

lp::Routine casetransani::endElseLipMove() {
  co_await lp::WaitForSeconds(timeronce);
  if (length >= 1 && WrapSlot()) show1();
  timeronce = timer;
}

bool casetransani::WrapSlot() {
  if (casetrans.empty()) {
    lp::Debug::LogError("case '" + Owner().Name() + "' has no slots; the lips stay where they are");
    return false;
  }
  if (transNum >= static_cast<int32_t>(casetrans.size())) transNum = 0;
  return true;
}

bool casetransani::MoveOne() {
  const ModelList* chain = trans.Get();  // read again after every wait
  if (!chain || length < 0 || length >= chain->Count()) return false;
  Lip* member = chain->liplist[static_cast<size_t>(length)].Get();
  lp::SceneObject* slot = casetrans[static_cast<size_t>(transNum)].Get();
  if (!member || !slot) return false;
  lp::Transform& t = member->GetTransform();
  t.SetParent(&slot->GetTransform(), true);
  lp::Tweens::LocalMove(t, {0, 0, 0}, 0.2f);
  ++transNum;
  --length;
  return true;
}

void casetransani::show() {
  if (MoveOne()) StartRoutine(ElseLipMove(), "ElseLipMove");
}

void casetransani::show1() {
  if (MoveOne()) StartRoutine(endElseLipMove(), "endElseLipMove");
}

LP_REGISTER_COMPONENT(casetransani, LP_FIELD(casetransani, casetrans),
                      LP_FIELD(casetransani, transNum), LP_FIELD(casetransani, timer));
