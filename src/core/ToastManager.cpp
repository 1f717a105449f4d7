// Finding the toast and putting a message on it.
#include "core/ToastManager.h"

#include "core/Toast.h"
#include "platform/engine.h"
#include "platform/log.h"

lp::Weak<lp::SceneObject> ToastManager::canvas;
lp::Weak<lp::SceneObject> ToastManager::theToast;
lp::Weak<Toast> ToastManager::curToast;

void ToastManager::Prepare() {
  // The cache dies with its scene: a weak handle reads as missing once the canvas is gone.
  if (canvas) return;
  theToast.Reset();
  curToast.Reset();
  lp::SceneObject* found = lp::FindObject("Canvas");
  if (!found) return;
  canvas = found;
  lp::Transform* child = found->GetTransform().Find("Toast");
  if (!child) return;
  theToast = &child->Owner();
  curToast = child->Owner().GetComponent<Toast>();
}

void ToastManager::Show(const std::string& text, float duration) {
  Prepare();
  lp::SceneObject* toastObject = theToast.Get();
  Toast* toast = curToast.Get();
  if (!toastObject || !toast) {
    lp::Debug::LogWarning("no toast under 'Canvas'; a message of " + std::to_string(text.size()) +
                          " characters is not shown");
    return;
  }
  toastObject->GetTransform().SetAsLastSibling();
  toast->ShowToast(text, duration);
}
