// Rise-and-fade of a floating heart label; the object destroys itself once it has shrunk away.
#include "chain/FloatHeart.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/tween.h"

void FloatHeart::Start() {
  text = Owner().GetComponentInChildren<lp::TextMesh>();
  if (!text) lp::Debug::LogError("floating heart '" + Owner().Name() + "' has no text label");
  FlyTo(text.Get());
  lp::Weak<lp::SceneObject> self(&Owner());
  lp::Tweens::Scale(GetTransform(), 0.0f, 1.5f).OnComplete([self] {
    if (lp::SceneObject* o = self.Get()) lp::Destroy(o);
  });
}

void FloatHeart::FlyTo(lp::TextMesh* graphic) {
  if (!graphic) return;
  const lp::Color c = graphic->color;
  lp::Transform& t = graphic->GetTransform();
  const float y0 = t.Position().y;
  graphic->color = {c.r, c.g, c.b, 0};
  lp::Weak<lp::TextMesh> label(graphic);
  auto get = [label] { return label ? label->color : lp::Color::Clear(); };
  auto set = [label](lp::Color v) {
    if (lp::TextMesh* l = label.Get()) l->color = v;
  };
  lp::SequenceHandle fly = lp::Tweens::NewSequence();
  fly.Append(lp::Tweens::MoveY(t, y0 + 1.5f, 0.5f))
      .Join(lp::Tweens::ColorTo(graphic, get, set, {c.r, c.g, c.b, 1}, 0.1f))
      .AppendInterval(0.3f)
      .Append(lp::Tweens::MoveY(t, y0 + 2, 0.5f))
      .Join(lp::Tweens::ColorTo(graphic, get, set, {c.r, c.g, c.b, 0}, 0.5f));
  fly.SetLink(graphic);
}

LP_REGISTER_COMPONENT(FloatHeart);
