// Rise-and-fade of a floating heart label; the object destroys itself once it has shrunk away.
#include "chain/FloatHeart.h"

#include <algorithm>
#include <charconv>

#include <glm/geometric.hpp>

#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/tween.h"

namespace {

// Shows rising labels, adding a numeric one into a similar recent label where possible.
// ShowFloatLabel parses the text and asks MergeTarget for a match among the scene's roots; failing
// that, it instantiates a new object and fills in its merge fields. Start then runs FlyTo's rise
// and fade beside a shrink that ends in destruction. ParseSigned skips a leading plus and needs
// the number to fill the whole string: "+5" gives 5, "5x" fails.
bool ParseSigned(const std::string& label, int32_t& value) {
  const char* begin = label.data();
  const char* end = begin + label.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

// Adds the plus that to_string omits; zero stays "0".
std::string Signed(int32_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// Labels stand at the scene's root, where they were made; a scan there costs only when a label
// is made.
FloatHeart* MergeTarget(lp::SceneObject* source, const glm::vec3& at, const std::string& label) {
  const double now = lp::Time::Now();
  for (lp::SceneObject* root : lp::Engine::Get().Roots()) {
    FloatHeart* f = root->IsDestroyQueued() ? nullptr : root->GetComponent<FloatHeart>();
    // unit keeps the original text, so a label grown from "+5" to "+10" still accepts "+5".
    if (!f || f->unit != label || f->source.Get() == source) continue;
    // Merging does not renew born, so the window runs from the first label.
    if (now - f->born > kFloatMergeSeconds) continue;
    if (glm::distance(root->GetTransform().Position(), at) > kFloatMergeDistance) continue;
    return f;
  }
  return nullptr;
}

}  // namespace

void ShowFloatLabel(lp::SceneObject* source, const glm::vec3& at, const std::string& label,
                    lp::Color color, float size) {
  int32_t value = 0;
  const bool numeric = ParseSigned(label, value);
  if (numeric) {
    if (FloatHeart* into = MergeTarget(source, at, label)) {
      into->value += value;
      // The latest contributor becomes the source, so its own next label is not added here.
      into->source = source;
      if (lp::TextMesh* text = into->text.Get()) {
        text->text = Signed(into->value);
        lp::Transform& t = text->GetTransform();
        t.SetLocalScale(glm::vec3(1.35f));
        lp::Tweens::Scale(t, 1.0f, 0.2f).SetEase(lp::Ease::OutSine);
      }
      return;
    }
  }
  lp::SceneObject* heart = lp::Instantiate("FloatHeart");
  if (!heart) return;  // the loader has logged the missing resource
  heart->GetTransform().SetPosition(at);
  auto* text = heart->GetComponentInChildren<lp::TextMesh>(true);
  if (text) {
    text->text = label;
    if (color.a > 0) text->color = color;
    text->characterSize *= size;
  }
  auto* f = heart->GetComponent<FloatHeart>();
  // Non-numeric labels keep an empty unit, which no numeric label equals, so nothing merges into
  // them.
  if (!f || !numeric) return;
  f->unit = label;
  f->value = value;
  f->born = lp::Time::Now();
  f->source = source;
  f->text = text;
}

void FloatHeart::Start() {
  text = Owner().GetComponentInChildren<lp::TextMesh>();
  if (!text) lp::Debug::LogError("floating heart '" + Owner().Name() + "' has no text label");
  FlyTo(text.Get());
  // The callback holds a weak handle because the object may be gone before the shrink completes.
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
  // Starts transparent so the first fade has somewhere to rise from; c keeps the original red,
  // green and blue.
  graphic->color = {c.r, c.g, c.b, 0};
  lp::Weak<lp::TextMesh> label(graphic);
  auto get = [label] { return label ? label->color : lp::Color::Clear(); };
  auto set = [label](lp::Color v) {
    if (lp::TextMesh* l = label.Get()) l->color = v;
  };
  lp::SequenceHandle fly = lp::Tweens::NewSequence();
  // Rises 1.5 in 0.5 s, holds for 0.3 s, then rises to 2 while fading for 0.5 s: 1.3 s in all,
  // within Start's 1.5 s shrink.
  fly.Append(lp::Tweens::MoveY(t, y0 + 1.5f, 0.5f))
      .Join(lp::Tweens::ColorTo(graphic, get, set, {c.r, c.g, c.b, 1}, 0.1f))
      .AppendInterval(0.3f)
      .Append(lp::Tweens::MoveY(t, y0 + 2, 0.5f))
      .Join(lp::Tweens::ColorTo(graphic, get, set, {c.r, c.g, c.b, 0}, 0.5f));
  fly.SetLink(graphic);
}

LP_REGISTER_COMPONENT(FloatHeart);
