// Box parts shown one by one.
#include "chain/BOXhead.h"

#include <string>

#include "platform/log.h"
#include "platform/scene_loader.h"

void BOXhead::looklip(int32_t num) {
  level = num;
  jishu = 6;
}

void BOXhead::changemodel() {
  switch (level) {
    case 1:
      change(L1);
      break;
    case 2:
      change(L2);
      break;
    case 3:
      change(L3);
      break;
    default:
      break;
  }
}

void BOXhead::change(std::vector<lp::Weak<lp::SceneObject>>& hand) {
  // More lips than parts: the box is complete and stays as it is.
  if (jishu < 0 || jishu >= static_cast<int32_t>(hand.size())) return;
  if (lp::SceneObject* part = hand[static_cast<size_t>(jishu)].Get())
    part->SetActive(true);
  else
    lp::Debug::LogError("box part " + std::to_string(jishu) + " of level " + std::to_string(level) +
                        " is missing");
  --jishu;
}

LP_REGISTER_COMPONENT(BOXhead, LP_FIELD(BOXhead, L1), LP_FIELD(BOXhead, L2), LP_FIELD(BOXhead, L3),
                      LP_FIELD(BOXhead, level), LP_FIELD(BOXhead, jishu));
