// The canvas fits a layout made on the reference resolution (1080x1920) to screens of any
// shape: what is anchored to a corner or an edge stays there, stretched rectangles fill the
// screen, and a later change of screen size refits the same way.
#include "platform/ui_rect.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/engine_fixture.h"

namespace {

using lp::RectTransform;
using lp::SceneObject;

class CanvasFitTest : public lp::test::EngineFixture {
 protected:
  // As a scene file has it: the canvas's children placed on the reference layout (origin at
  // its bottom-left corner) before the canvas wakes up.
  void MakeLayout() {
    canvas = engine().CreateObject("Canvas");
    canvas->SetActive(false);
    auto* frame = canvas->AddComponent<RectTransform>();
    frame->sizeDelta = {1080, 1920};
    frame->pivot = frame->anchorMin = frame->anchorMax = {0, 0};
    canvas->AddComponent<lp::Canvas>();
    corner = Child("Corner", {1, 1}, {1, 1}, {1, 1}, {120, 80});
    corner->SetAnchoredPosition({-20, -30});
    cover = Child("Cover", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    cover->SetAnchoredPosition({0, 0});
    middle = Child("Middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
    middle->SetAnchoredPosition({0, 300});
    // Nested: a bottom-left button inside the stretched cover.
    SceneObject* inner = engine().CreateObject("Inner", &cover->GetTransform());
    button = inner->AddComponent<RectTransform>();
    button->anchorMin = button->anchorMax = {0, 0};
    button->pivot = {0, 0};
    button->sizeDelta = {100, 100};
    button->SetAnchoredPosition({40, 40});
    canvas->SetActive(true);
  }
  RectTransform* Child(const char* name, glm::vec2 min, glm::vec2 max, glm::vec2 pivot,
                       glm::vec2 size) {
    SceneObject* o = engine().CreateObject(name, &canvas->GetTransform());
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = min;
    r->anchorMax = max;
    r->pivot = pivot;
    r->sizeDelta = size;
    return r;
  }
  // A rectangle's corners in screen pixels.
  static glm::vec4 OnScreen(const RectTransform& r) {
    const lp::UiRect local = r.Rect();
    const glm::vec3 a = r.GetTransform().TransformPoint({local.x, local.y, 0});
    const glm::vec3 b =
        r.GetTransform().TransformPoint({local.x + local.width, local.y + local.height, 0});
    return {a.x, a.y, b.x, b.y};
  }

  SceneObject* canvas = nullptr;
  RectTransform *corner = nullptr, *cover = nullptr, *middle = nullptr, *button = nullptr;
};

void ExpectNear(const glm::vec4& a, const glm::vec4& b) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 0.05f) << "component " << i;
}

TEST_F(CanvasFitTest, AnchoredRectanglesKeepTheirPlaceOnEveryScreenShape) {
  struct Screen {
    int width, height;
  };
  // The reference shape, a tall phone, a wide tablet; then back to the first after resizes.
  const Screen screens[] = {{540, 960}, {390, 844}, {1200, 1600}, {540, 960}};
  engine().SetScreenSize(screens[0].width, screens[0].height);
  MakeLayout();
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    engine().SetScreenSize(s.width, s.height);
    Step();
    const float scale = canvas->GetComponent<lp::Canvas>()->ScaleFactor();
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    ExpectNear(OnScreen(*cover), {0, 0, w, h});
    ExpectNear(OnScreen(*corner),
               {w - 140 * scale, h - 110 * scale, w - 20 * scale, h - 30 * scale});
    ExpectNear(OnScreen(*middle), {w / 2 - 100 * scale, h / 2 + 250 * scale, w / 2 + 100 * scale,
                                   h / 2 + 350 * scale});
    ExpectNear(OnScreen(*button), {40 * scale, 40 * scale, 140 * scale, 140 * scale});
  }
}

}  // namespace
