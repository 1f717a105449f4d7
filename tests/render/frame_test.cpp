// Headless frame tests: the fixture frame against its golden PNG, plus the rules a golden cannot
// show on its own (screen orientation, culling, blend order, placeholders, mesh cache upkeep).
// LIPCHAIN_UPDATE_GOLDEN=1 rewrites the golden from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "app/render/draw_check.h"
#include "app/render/headless_context.h"
#include "app/render/image_io.h"
#include "app/render/renderer.h"
#include "app/render/sample_meshes.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/resources.h"
#include "platform/shapes.h"

namespace lp::render {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// One context for the whole binary; each test gets a fresh renderer.
class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = new HeadlessContext();
    ASSERT_TRUE(context_->Create(kWidth, kHeight)) << "no headless EGL context";
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(context_->Valid());
    Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    Debug::SetStderrEnabled(false);
    renderer_ = std::make_unique<Renderer>();
    ASSERT_TRUE(renderer_->Init());
  }
  void TearDown() override {
    renderer_.reset();
    Debug::SetStderrEnabled(true);
  }

  std::vector<uint8_t> Render(const FrameDraw& frame) {
    renderer_->Draw(frame, kWidth, kHeight);
    return renderer_->ReadPixels(kWidth, kHeight);
  }
  // Pixel (x, y) counted from the top-left, as in the PNG.
  static glm::ivec4 At(const std::vector<uint8_t>& rgba, int x, int y) {
    const size_t i = static_cast<size_t>((y * kWidth + x) * 4);
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }

  static HeadlessContext* context_;
  std::unique_ptr<Renderer> renderer_;
};

HeadlessContext* FrameTest::context_ = nullptr;

// A flat, fully lit look: ambient and light both white, so colours come out as given.
LightDesc FlatLight() {
  LightDesc light;
  light.direction = {0, 0, 1};
  light.ambient = Color::White();
  return light;
}

Image Gradient(int w, int h) {
  Image image{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h) * 4, 255)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &image.rgba[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(255 * x / (w - 1));
      p[1] = static_cast<uint8_t>(255 * (h - 1 - y) / (h - 1));  // top row first: green at top
      p[2] = 160;
    }
  }
  return image;
}

Image Stripes() {
  Image image{64, 64, std::vector<uint8_t>(64 * 64 * 4, 255)};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &image.rgba[static_cast<size_t>((y * 64 + x) * 4)];
      const bool lane = x < 3 || x > 60 || (x > 30 && x < 34 && y < 32);
      const uint8_t grey = lane ? 235 : 120;
      p[0] = p[1] = p[2] = grey;
    }
  }
  return image;
}

struct FixtureScene {
  MeshData box = samples::MakeBox({0.5f, 0.5f, 0.5f});
  MeshData sphere = samples::MakeSphere(0.7f, 16, 24);
  MeshData road = samples::MakeStrip(3, 40, 20);
  Material boxMaterial{"box"};
  Material sphereMaterial{"sphere"};
  Material roadMaterial{"road"};
  Material glassMaterial{"glass"};
  Material lipMaterial{"lip"};

  FixtureScene() {
    boxMaterial.SetColor("_BaseColor", {0.9f, 0.2f, 0.25f, 1});
    sphereMaterial.SetColor("_BaseColor", {1, 0.85f, 0.2f, 1});
    sphereMaterial.SetColor("_ShaowColor", {0.35f, 0.15f, 0.45f, 1});
    roadMaterial.SetTexture("_DiffuseTex", "test/road");
    glassMaterial.SetColor("_BaseColor", {0.2f, 0.5f, 1, 0.5f});
    lipMaterial.SetColor("_BaseColor", {0.95f, 0.3f, 0.5f, 1});
    lipMaterial.SetFloat("_LipColorchange", 0.6f);
  }

  FrameDraw Frame() const {
    FrameDraw frame;
    frame.camera.position = {0, 3, -5};
    frame.camera.rotation = glm::angleAxis(glm::radians(22.0f), glm::vec3(1, 0, 0));
    frame.meshes.push_back({&road, glm::mat4(1), &roadMaterial});
    frame.meshes.push_back(
        {&box, glm::rotate(glm::translate(glm::mat4(1), {-0.9f, 0.5f, 2}), 0.5f, {0, 1, 0}),
         &boxMaterial});
    frame.meshes.push_back(
        {&sphere, glm::translate(glm::mat4(1), {1.0f, 0.7f, 3.5f}), &sphereMaterial});
    frame.meshes.push_back(
        {&box, glm::scale(glm::translate(glm::mat4(1), {0.9f, 0.35f, 0.8f}), {0.7f, 0.7f, 0.7f}),
         &glassMaterial});
    frame.meshes.push_back(
        {&sphere, glm::scale(glm::translate(glm::mat4(1), {-0.6f, 0.35f, 6}), glm::vec3(0.5f)),
         &lipMaterial});
    frame.worldTexts.push_back({"\xE2\x99\xA5 12", {-0.9f, 1.5f, 2}, 0.45f, Color::White(), true});
    ParticleDraw sparks;
    for (int i = 0; i < 6; ++i) {
      sparks.positions.push_back({-0.4f + 0.3f * static_cast<float>(i), 1.6f, 4});
      sparks.sizes.push_back(0.15f + 0.03f * static_cast<float>(i));
      sparks.colors.push_back({1, 0.6f, 0.1f, 0.9f});
    }
    frame.particles.push_back(sparks);

    frame.ui.push_back(
        UiImage{.x = 0, .y = 400, .width = 270, .height = 80, .color = {0.1f, 0.1f, 0.15f, 1}});
    frame.ui.push_back(
        UiText{10, 430, 250, 44, "LEVEL 3", 30, Color::White(), UiText::Align::Center, true});
    UiImage bar{.x = 20, .y = 405, .width = 230, .height = 20, .sprite = "test/gradient"};
    bar.fill = UiImage::Fill::Horizontal;
    bar.fillAmount = 0.5f;
    frame.ui.push_back(bar);
    UiImage ring{.x = 215, .y = 20, .width = 44, .height = 44, .color = {0.3f, 0.9f, 0.5f, 1}};
    ring.fill = UiImage::Fill::Radial360;
    ring.fillAmount = 0.3f;
    frame.ui.push_back(ring);
    frame.ui.push_back(
        UiImage{.x = 10, .y = 80, .width = 250, .height = 110, .color = {1, 1, 1, 0.5f}});
    frame.ui.push_back(UiText{
        20, 140, 230, 40, "Tap to start", 26, {0.1f, 0.1f, 0.2f, 1}, UiText::Align::Left, false});
    frame.ui.push_back(
        UiText{20, 90, 230, 40, "x 250", 22, {0.6f, 0.1f, 0.2f, 1}, UiText::Align::Right, true});
    frame.ui.push_back(UiImage{.x = 30,
                               .y = 20,
                               .width = 40,
                               .height = 40,
                               .rotationDegrees = 30,
                               .color = {0.95f, 0.8f, 0.2f, 1}});
    return frame;
  }
};

std::string GoldenPath() { return std::string(LIPCHAIN_GOLDEN_DIR) + "/fixture.png"; }
std::string ActualPath() { return std::string(LIPCHAIN_RENDER_OUT_DIR) + "/fixture_actual.png"; }

TEST_F(FrameTest, FixtureMatchesGolden) {
  renderer_->PutTexture("test/gradient", Gradient(64, 16));
  renderer_->PutTexture("test/road", Stripes());
  FixtureScene scene;
  const std::vector<uint8_t> actual = Render(scene.Frame());
  ASSERT_TRUE(WritePng(ActualPath(), kWidth, kHeight, actual));
  const char* update = std::getenv("LIPCHAIN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(GoldenPath(), kWidth, kHeight, actual));
    GTEST_SKIP() << "golden rewritten: " << GoldenPath();
  }
  std::optional<Image> golden;
  {
    std::ifstream in(GoldenPath(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    golden = LoadPng(data);
  }
  ASSERT_TRUE(golden) << "no golden at " << GoldenPath()
                      << "; run with LIPCHAIN_UPDATE_GOLDEN=1 to create it";
  ASSERT_EQ(golden->width, kWidth);
  ASSERT_EQ(golden->height, kHeight);
  int worst = 0;
  size_t off = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    const int d = std::abs(static_cast<int>(actual[i]) - static_cast<int>(golden->rgba[i]));
    worst = std::max(worst, d);
    off += d > 2 ? 1 : 0;
  }
  EXPECT_EQ(off, 0u) << off << " channels differ by more than 2/255 (worst " << worst
                     << "); actual frame: " << ActualPath();
}

// Where things land: +x right, +y up, and only front faces drawn.
// The check benchmarks rely on: a real frame passes it; once another context has come and gone
// (as a benchmark's own does), nothing is current, draws go nowhere and the check says so.
TEST_F(FrameTest, DrawCheckTellsADrawnFrameFromADeadContext) {
  FixtureScene scene;
  const FrameDraw frame = scene.Frame();
  renderer_->Draw(frame, kWidth, kHeight);
  EXPECT_EQ(CheckDrawn(*context_, *renderer_, frame, kWidth, kHeight), "");

  FrameDraw empty;
  renderer_->Draw(empty, kWidth, kHeight);
  EXPECT_NE(CheckDrawn(*context_, *renderer_, empty, kWidth, kHeight), "");

  {
    HeadlessContext other;
    ASSERT_TRUE(other.Create(16, 16));
  }
  renderer_->Draw(frame, kWidth, kHeight);
  EXPECT_EQ(CheckDrawn(*context_, *renderer_, frame, kWidth, kHeight), "no GL context is current");
  context_->MakeCurrent();
  renderer_->Draw(frame, kWidth, kHeight);
  EXPECT_EQ(CheckDrawn(*context_, *renderer_, frame, kWidth, kHeight), "");
}

TEST_F(FrameTest, WorldAxesAndCullingMatchTheScreen) {
  struct Case {
    const char* name;
    glm::vec3 offset;  // of a small triangle in front of the camera
    bool facingCamera;
    int px, py;  // a pixel (from the top-left) the triangle should cover
    bool drawn;
  };
  const Case cases[] = {
      {"right", {1.1f, 0, 5}, true, 230, 240, true},
      {"left", {-1.1f, 0, 5}, true, 40, 240, true},
      {"up", {0, 2.5f, 5}, true, 135, 40, true},
      {"down", {0, -2.5f, 5}, true, 135, 440, true},
      {"back face", {0, 0, 5}, false, 135, 240, false},
  };
  Material red{"red"};
  red.SetColor("_BaseColor", {1, 0, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData tri;
    const glm::vec3 a{-0.4f, -0.4f, 0}, b{0.4f, -0.4f, 0}, top{0, 0.4f, 0};
    // Toward the camera (-z) the outward normal of (a, top, b) is (0, 0, -1).
    if (c.facingCamera) {
      samples::AddTriangle(tri, a, top, b);
    } else {
      samples::AddTriangle(tri, a, b, top);
    }
    FrameDraw frame;
    frame.light = FlatLight();
    frame.camera.clearColor = Color::Black();
    frame.meshes.push_back({&tri, glm::translate(glm::mat4(1), c.offset), &red});
    const glm::ivec4 pixel = At(Render(frame), c.px, c.py);
    EXPECT_EQ(pixel.x > 200, c.drawn) << "pixel " << pixel.x << "," << pixel.y << "," << pixel.z;
  }
}

// The sprites are drawn last in a frame; the next frame's meshes must not be drawn with their
// program. A frame without sky or blob shadows switches programs only there.
TEST_F(FrameTest, MeshesOfTheNextFrameAreDrawnLitAfterTheSprites) {
  MeshData quad;
  samples::AddFace(quad, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
  Material red{"red"};
  red.SetColor("_BaseColor", {1, 0, 0, 1});
  FrameDraw frame;
  frame.light = FlatLight();
  frame.camera.clearColor = Color::Black();
  frame.meshes.push_back({&quad, glm::translate(glm::mat4(1), {0, 0, 4}), &red});
  frame.ui.push_back(UiImage{.width = 20, .height = 20, .color = {0, 1, 0, 1}});
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const glm::ivec4 pixel = At(Render(frame), kWidth / 2, kHeight / 2);
    EXPECT_GT(pixel.x, 200);
    EXPECT_LT(pixel.y, 50);
  }
}

// Two half-transparent quads give the same colour whichever order the game lists them in.
TEST_F(FrameTest, BlendedMeshesDrawFarthestFirst) {
  MeshData quad;
  samples::AddFace(quad, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});  // faces -z, toward the camera
  Material nearRed{"near"};
  nearRed.SetColor("_BaseColor", {1, 0, 0, 0.5f});
  Material farBlue{"far"};
  farBlue.SetColor("_BaseColor", {0, 0, 1, 0.5f});
  const MeshDraw nearDraw{&quad, glm::translate(glm::mat4(1), {0, 0, 4}), &nearRed};
  const MeshDraw farDraw{&quad, glm::translate(glm::mat4(1), {0, 0, 6}), &farBlue};
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near listed first" : "far listed first");
    FrameDraw frame;
    frame.light = FlatLight();
    frame.camera.clearColor = Color::Black();
    frame.meshes = nearFirst ? std::vector<MeshDraw>{nearDraw, farDraw}
                             : std::vector<MeshDraw>{farDraw, nearDraw};
    const glm::ivec4 pixel = At(Render(frame), kWidth / 2, kHeight / 2);
    // far blue over black: (0, 0, 128); near red over that: (128, 0, 64).
    EXPECT_NEAR(pixel.x, 128, 3);
    EXPECT_NEAR(pixel.z, 64, 3);
  }
}

TEST_F(FrameTest, MissingSpriteDrawsPlaceholderAndLogsOnce) {
  LogCapture log;
  Material missing{"missing"};
  missing.SetTexture("_DiffuseTex", "no_such/sprite");
  MeshData quad;
  samples::AddFace(quad, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
  FrameDraw frame;
  frame.light = FlatLight();
  frame.meshes.push_back({&quad, glm::translate(glm::mat4(1), {0, 0, 8}), &missing});
  frame.ui.push_back(UiImage{.width = 64, .height = 64, .sprite = "no_such/sprite"});
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 5; ++i) pixels = Render(frame);
  EXPECT_EQ(log.Count("no_such/sprite"), 1u);
  EXPECT_EQ(log.Errors().size(), 1u);
  // The checker's light squares are magenta.
  bool magenta = false;
  for (int y = kHeight - 64; y < kHeight; ++y) {
    for (int x = 0; x < 64; ++x) {
      const glm::ivec4 p = At(pixels, x, y);
      magenta = magenta || (p.x > 200 && p.y < 40 && p.z > 200);
    }
  }
  EXPECT_TRUE(magenta);
}

TEST_F(FrameTest, MissingFontLogsAndDrawsNoText) {
  const std::string emptyAssets = std::string(LIPCHAIN_RENDER_OUT_DIR) + "/no_assets";
  std::filesystem::create_directories(emptyAssets);
  Resources::SetAssetRoot(emptyAssets);
  LogCapture log;
  Renderer bare;
  ASSERT_TRUE(bare.Init());
  FrameDraw frame;
  frame.camera.clearColor = Color::Black();
  frame.ui.push_back(UiText{0, 0, kWidth, kHeight, "Hello", 80, Color::White()});
  frame.worldTexts.push_back({"3D", {0, 0, 5}, 1, Color::White(), true});
  bare.Draw(frame, kWidth, kHeight);
  bare.Draw(frame, kWidth, kHeight);
  // Fonts load when text first needs them: the miss is logged once, not once per frame.
  EXPECT_EQ(log.Count("fonts/DejaVuSans.ttf"), 1u);
  const std::vector<uint8_t> pixels = bare.ReadPixels(kWidth, kHeight);
  for (size_t i = 0; i < pixels.size(); i += 4)
    ASSERT_EQ(pixels[i], 0) << "text drawn at " << i / 4;
  Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
}

TEST_F(FrameTest, MeshCopiesFollowRevisionsAndAreEvictedWhenIdle) {
  MeshData box = samples::MakeBox({0.5f, 0.5f, 0.5f});
  FrameDraw frame;
  frame.meshes.push_back({&box, glm::translate(glm::mat4(1), {0, 0, 5}), nullptr});
  renderer_->SetMeshIdleFrames(10);
  Render(frame);
  Render(frame);
  EXPECT_EQ(renderer_->LastStats().meshUploads, 1);
  EXPECT_EQ(renderer_->LastStats().triangles, 12);

  // Rebuilt smaller: the renderer must draw the new triangles, not the old buffer.
  box.Clear();
  samples::AddFace(box, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  Render(frame);
  EXPECT_EQ(renderer_->LastStats().meshUploads, 2);
  EXPECT_EQ(renderer_->LastStats().triangles, 2);

  // A different mesh at the same address and revision, as after a free and a fresh build.
  MeshData other;
  samples::AddFace(other, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  other.revision = box.revision;
  box = other;
  Render(frame);
  EXPECT_EQ(renderer_->LastStats().meshUploads, 3);

  FrameDraw empty;
  for (int i = 0; i < 130; ++i) Render(empty);
  EXPECT_EQ(renderer_->LastStats().cachedMeshes, 0u);
}

// The frame trace names a slow frame's cause from these counts: a draw state counts in the frame
// it is first drawn with, and never again.
TEST_F(FrameTest, DrawStatesCountOnceWhenFirstMet) {
  MeshData box = samples::MakeBox({0.5f, 0.5f, 0.5f});
  Material red{"red"}, glass{"glass"};
  red.SetColor("_BaseColor", {0.9f, 0.1f, 0.1f, 1});
  glass.SetColor("_BaseColor", {0.5f, 0.8f, 1, 0.5f});
  FrameDraw frame;
  frame.meshes.push_back({&box, glm::translate(glm::mat4(1), {0, 0, 5}), &red});
  frame.ui.push_back(UiImage{.x = 0, .y = 0, .width = 10, .height = 10});
  const struct {
    const char* step;
    bool addGlass;
    int expected;
  } steps[] = {
      {"first frame: opaque plain, sprites", false, 2},
      {"the same again", false, 0},
      {"a blended mesh added", true, 1},
      {"all of them again", false, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    if (step.addGlass)
      frame.meshes.push_back({&box, glm::translate(glm::mat4(1), {1, 0, 6}), &glass});
    Render(frame);
    EXPECT_EQ(renderer_->LastStats().newDrawStates, step.expected);
  }
}

TEST_F(FrameTest, BrokenMeshIsSkippedWithOneLogLine) {
  Material shadow{"shadow"};  // blob shadows take another path: drawn as sprites
  shadow.SetColor("_BaseColor", {0, 0, 0, 0.5f});
  shadow.SetFloat("_Blob", 1);
  for (const Material* material : std::initializer_list<const Material*>{nullptr, &shadow}) {
    SCOPED_TRACE(material ? "blob shadow" : "plain mesh");
    LogCapture log;
    MeshData broken = samples::MakeBox({0.5f, 0.5f, 0.5f});
    broken.indices.back() = 999;
    FrameDraw frame;
    frame.meshes.push_back({&broken, glm::translate(glm::mat4(1), {0, 0, 5}), material});
    for (int i = 0; i < 3; ++i) Render(frame);
    EXPECT_EQ(renderer_->LastStats().meshDraws, 0);
    EXPECT_EQ(renderer_->LastStats().spriteBatches, 0);
    EXPECT_EQ(log.Errors().size(), 1u);
  }
}

// The sky fills only what the world left empty above the horizon, lighter at the horizon than
// at the top; the ground colour fills what is left below it; looking steeply down, no sky.
TEST_F(FrameTest, SkyAboveTheHorizonAndGroundBelowIt) {
  FrameDraw frame;
  frame.light = FlatLight();
  frame.camera.skyGradient = true;
  frame.camera.clearColor = {0.4f, 0.7f, 1.0f, 1};
  frame.camera.groundColor = {0.2f, 0.8f, 0.2f, 1};
  frame.camera.fovYDegrees = 60;
  // Level: the horizon across the middle of the screen.
  std::vector<uint8_t> pixels = Render(frame);
  const glm::ivec4 top = At(pixels, kWidth / 2, 2),
                   nearHorizon = At(pixels, kWidth / 2, kHeight / 2 - 4);
  const glm::ivec4 below = At(pixels, kWidth / 2, kHeight - 4);
  EXPECT_GT(nearHorizon.x, top.x + 40) << "lighter at the horizon";
  EXPECT_GT(top.z, 200) << "blue at the top";
  EXPECT_NEAR(below.x, 51, 3);
  EXPECT_NEAR(below.y, 204, 3);
  // A box in front of the sky keeps its own colour.
  MeshData box = samples::MakeBox({0.5f, 0.5f, 0.5f});
  Material red{"red"};
  red.SetColor("_BaseColor", {1, 0, 0, 1});
  frame.meshes.push_back({&box, glm::translate(glm::mat4(1), {0, 0.8f, 5}), &red});
  pixels = Render(frame);
  const glm::ivec4 boxPixel = At(pixels, kWidth / 2, kHeight / 2 - 40);
  EXPECT_GT(boxPixel.x, 200);
  EXPECT_LT(boxPixel.z, 40);
  // Pitched down 60 degrees with a 60 degree view: the horizon is above the screen.
  frame.meshes.clear();
  frame.camera.rotation = glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0));
  pixels = Render(frame);
  EXPECT_NEAR(At(pixels, kWidth / 2, 2).y, 204, 3) << "ground up to the top edge";
  EXPECT_EQ(renderer_->LastStats().spriteBatches, 0) << "and no sky drawn";
}

// A blob shadow is darkest in its middle and fades to nothing at its rim.
TEST_F(FrameTest, BlobShadowFadesFromItsMiddle) {
  std::optional<MeshData> disc = MakeShape("disc", {1, 1, 1}, 16);
  ASSERT_TRUE(disc);
  Material shadow{"shadow"};
  shadow.SetColor("_BaseColor", {0, 0, 0, 0.6f});
  shadow.SetFloat("_Blob", 1);
  FrameDraw frame;
  frame.light = FlatLight();
  frame.camera.clearColor = Color::White();
  // The disc faces +y; turned to face the camera (-z), 2 units away.
  constexpr float kDistance = 2;
  const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1), {0, 0, kDistance}),
                                      glm::radians(-90.0f), glm::vec3(1, 0, 0));
  frame.meshes.push_back({&*disc, model, &shadow});
  const std::vector<uint8_t> pixels = Render(frame);
  // The pixel at a share of the disc's radius (0.5) to the right of its middle.
  const float halfWidth = std::tan(glm::radians(30.0f)) * kDistance * kWidth / kHeight;
  const auto at = [&](float share) {
    const float x = 0.5f * share / halfWidth;
    return At(pixels, kWidth / 2 + static_cast<int>(x * kWidth / 2), kHeight / 2).x;
  };
  const int middle = at(0), halfway = at(0.5f), nearRim = at(0.95f);
  EXPECT_NEAR(middle, 102, 8) << "60% black over white";
  EXPECT_GT(halfway, middle + 20);
  EXPECT_GT(nearRim, 235);
}

// Blob shadows are drawn after the opaque world but still depth-tested against it: one behind
// a box does not darken the box.
TEST_F(FrameTest, BlobShadowBehindAnOpaqueMeshIsHidden) {
  std::optional<MeshData> disc = MakeShape("disc", {1, 1, 1}, 16);
  ASSERT_TRUE(disc);
  MeshData quad;
  samples::AddFace(quad, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});  // faces -z, toward the camera
  Material shadow{"shadow"};
  shadow.SetColor("_BaseColor", {0, 0, 0, 0.9f});
  shadow.SetFloat("_Blob", 1);
  Material wall{"wall"};
  wall.SetColor("_BaseColor", {0.9f, 0.9f, 0.9f, 1});
  FrameDraw frame;
  frame.light = FlatLight();
  frame.camera.clearColor = Color::White();
  const glm::mat4 facingCamera = glm::rotate(glm::mat4(1), glm::radians(-90.0f), {1, 0, 0});
  frame.meshes.push_back({&*disc, glm::translate(glm::mat4(1), {0, 0, 5}) * facingCamera, &shadow});
  const int shadowed = At(Render(frame), kWidth / 2, kHeight / 2).x;
  frame.meshes.push_back({&quad, glm::translate(glm::mat4(1), {0, 0, 3}), &wall});
  const int wallAlone = [&] {
    FrameDraw only = frame;
    only.meshes.erase(only.meshes.begin());
    return At(Render(only), kWidth / 2, kHeight / 2).x;
  }();
  EXPECT_LT(shadowed, 60) << "the shadow is drawn where nothing hides it";
  EXPECT_EQ(At(Render(frame), kWidth / 2, kHeight / 2).x, wallAlone);
}

// Sprites of any size fill their box edge to edge, and an edge never picks up the opposite
// edge's colour (sprites are resampled to a power of two and clamped, not repeated).
TEST_F(FrameTest, SpritesOfAnySizeFillTheirBoxWithoutWrappingEdges) {
  constexpr int kW = 30, kH = 12;  // neither a power of two
  Image image{kW, kH, std::vector<uint8_t>(kW * kH * 4, 255)};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &image.rgba[static_cast<size_t>((y * kW + x) * 4)];
      const bool top = y == 0, left = x < kW / 2;
      p[0] = !top && left ? 255 : 0;
      p[1] = top ? 255 : 0;
      p[2] = !top && !left ? 255 : 0;
    }
  }
  renderer_->PutTexture("test/odd", image);
  FrameDraw frame;
  frame.camera.clearColor = Color::Black();
  // Four pixels a texel; the box covers screen rows 412 to 459 from the top.
  frame.ui.push_back(UiImage{.x = 20, .y = 20, .width = 120, .height = 48, .sprite = "test/odd"});
  const std::vector<uint8_t> pixels = Render(frame);
  const glm::ivec4 bottomLeft = At(pixels, 21, kHeight - 21);
  const glm::ivec4 bottomRight = At(pixels, 138, kHeight - 21);
  const glm::ivec4 topLeft = At(pixels, 21, kHeight - 68);
  EXPECT_GT(bottomLeft.x, 240);
  EXPECT_LT(bottomLeft.y, 10) << "the bottom row does not wrap to the green top";
  EXPECT_GT(bottomRight.z, 240);
  EXPECT_LT(bottomRight.y, 10);
  EXPECT_GT(topLeft.y, 200) << "the top row is the image's";
  EXPECT_LT(At(pixels, 19, kHeight - 40).x, 10) << "nothing left of the box";
}

// A road material with kerbs paints its edges (by uv.x) and walls, not its middle.
TEST_F(FrameTest, KerbsPaintTheRoadsEdges) {
  MeshData strip;
  samples::AddFace(strip, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});  // uv.x runs 0..1 across
  Material road{"road"};
  road.SetColor("_BaseColor", {0.9f, 0.9f, 0.9f, 1});
  road.SetColor("_EdgeColor", {1, 0, 0, 1});
  road.SetFloat("_EdgeWidth", 0.1f);
  FrameDraw frame;
  frame.light = FlatLight();
  frame.camera.clearColor = Color::Black();
  // Seen from the front a flat face has a level normal, which counts as a wall: give it an up
  // normal, lit from above, as a road seen from above has.
  strip.normals.assign(strip.positions.size(), glm::vec3(0, 1, 0));
  frame.light.direction = {0, -1, 0};
  // Three units away the strip reaches almost to the sides of the screen.
  frame.meshes.push_back({&strip, glm::translate(glm::mat4(1), {0, 0, 3}), &road});
  const std::vector<uint8_t> pixels = Render(frame);
  const glm::ivec4 middle = At(pixels, kWidth / 2, kHeight / 2);
  EXPECT_GT(middle.y, 200) << "grey in the middle";
  bool redEdge = false;
  for (int x = 0; x < kWidth / 2 && !redEdge; ++x) {
    const glm::ivec4 p = At(pixels, x, kHeight / 2);
    redEdge = p.x > 200 && p.y < 40;
  }
  EXPECT_TRUE(redEdge) << "red near an edge";
}

// Kerbed and plain materials share one program; the kerbs of a road drawn first must not carry
// over to a plain mesh drawn after it, whose face toward the camera would count as a wall.
TEST_F(FrameTest, APlainMeshAfterAKerbedRoadHasNoKerbs) {
  MeshData road;
  samples::AddFace(road, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
  road.normals.assign(road.positions.size(), glm::vec3(0, 1, 0));
  Material kerbed{"road"};
  kerbed.SetColor("_BaseColor", {0.9f, 0.9f, 0.9f, 1});
  kerbed.SetColor("_EdgeColor", {1, 0, 0, 1});
  kerbed.SetFloat("_EdgeWidth", 0.1f);
  MeshData wall;
  samples::AddFace(wall, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
  wall.normals.assign(wall.positions.size(), glm::vec3(0, 0, -1));
  Material blue{"wall"};
  blue.SetColor("_BaseColor", {0.1f, 0.2f, 0.9f, 1});
  FrameDraw frame;
  frame.light = FlatLight();
  frame.camera.clearColor = Color::Black();
  // The road far off at the top of the screen, the wall near in the middle.
  frame.meshes.push_back({&road, glm::translate(glm::mat4(1), {0, 1.2f, 8}), &kerbed});
  frame.meshes.push_back(
      {&wall, glm::scale(glm::translate(glm::mat4(1), {0, 0, 3}), glm::vec3(0.3f)), &blue});
  const std::vector<uint8_t> pixels = Render(frame);
  const glm::ivec4 middle = At(pixels, kWidth / 2, kHeight / 2);
  EXPECT_GT(middle.z, 150) << "the wall is painted in the road's kerb colour";
  EXPECT_LT(middle.x, 60) << "the wall is painted in the road's kerb colour";
}

// The start screen draws nothing textured, so Init leaves that program for later: the first
// textured mesh builds it (once) and is drawn, and the window's later call finds it built.
TEST_F(FrameTest, TheTexturedProgramIsBuiltOnceWhenFirstNeeded) {
  LogCapture log;  // the missing texture's one line
  MeshData wall;
  samples::AddFace(wall, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0});
  wall.normals.assign(wall.positions.size(), glm::vec3(0, 0, -1));
  Material blue{"wall"}, checker{"checker"};
  blue.SetColor("_BaseColor", {0.1f, 0.2f, 0.9f, 1});
  checker.SetTexture("_DiffuseTex", "no_such/texture");  // the magenta placeholder
  const glm::mat4 middle = glm::scale(glm::translate(glm::mat4(1), {0, 0, 3}), glm::vec3(0.3f));
  FrameDraw plain;
  plain.light = FlatLight();
  plain.camera.clearColor = Color::Black();
  plain.meshes.push_back({&wall, middle, &blue});
  FrameDraw textured = plain;
  textured.meshes[0].material = &checker;
  const struct {
    const char* step;
    const FrameDraw* frame;
    bool buildFirst;
    int programs;
    bool drawnTextured;
  } steps[] = {
      {"plain only: the two of Init", &plain, false, 2, false},
      {"a textured mesh builds its program and is drawn", &textured, false, 3, true},
      {"the window's call after it builds nothing more", &textured, true, 3, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    if (step.buildFirst) {
      EXPECT_TRUE(renderer_->BuildRemainingPrograms());
    }
    const std::vector<uint8_t> pixels = Render(*step.frame);
    EXPECT_EQ(renderer_->LastStats().programBuilds, step.programs);
    const glm::ivec4 centre = At(pixels, kWidth / 2, kHeight / 2);
    const bool lit = centre.x + centre.y + centre.z > 60;
    const bool plainBlue = centre.z > 150 && centre.x < 60;
    EXPECT_TRUE(lit) << "nothing drawn in the middle";
    EXPECT_EQ(lit && !plainBlue, step.drawnTextured);
  }
}

}  // namespace
}  // namespace lp::render
