// The entry point for toasts: finds the scene's toast ("Toast" under "Canvas") once per scene
// and shows a message on it above its siblings.
//   ToastManager::Show(Messages::NO_ADS, 1);
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/scene_object.h"

class Toast;

class ToastManager {
 public:
  ToastManager() = delete;
  // Does nothing (one log line) when the scene has no toast.
  static void Show(const std::string& text, float duration);

  static lp::Weak<lp::SceneObject> canvas;
  static lp::Weak<lp::SceneObject> theToast;
  static lp::Weak<Toast> curToast;

 private:
  static void Prepare();
};
