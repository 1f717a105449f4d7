// The frame: clear, opaque meshes, blended meshes farthest first, world sprites (particles and
// world text) depth-tested but not depth-writing, then the UI in pixels with blending.
#include "app/render/renderer.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>
#include <optional>

#include "app/render/decals.h"
#include "app/render/font_bake.h"
#include "app/render/gl.h"
#include "app/render/gl_program.h"
#include "app/render/mesh_cache.h"
#include "app/render/mesh_look.h"
#include "app/render/sprite_batch.h"
#include "app/render/texture_cache.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "platform/resources.h"

namespace lp::render {
namespace {

constexpr uint64_t kEvictEveryFrames = 60;

constexpr int kSpriteDrawState = 8;   // the sky, the blob shadows and the sprites share one
constexpr size_t kDrawStateKeys = 9;  // the lit ones: kind * 4 + blended * 2 + untextured

struct LitUniforms {
  GLint mvp, normalMatrix, baseColor, shadowColor, useShadowColor, lightDirection, lightColor,
      ambient, addIntensity, diffuse, addTex, edgeColor, edgeWidth, kerbs, rim, blob, viewForward;
};

struct LitProgram {
  GLuint id = 0;
  LitUniforms u{};
  uint64_t frameSet = 0;  // the frame whose light and camera its uniforms hold
};

struct SpriteUniforms {
  GLint matrix, texture;
};

bool HasExtension(const char* name) {
  const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return all != nullptr && std::strstr(all, name) != nullptr;
}

// A soft round dot for particles.
Image ParticleDot() {
  constexpr int kSize = 64;
  Image image{kSize, kSize, std::vector<uint8_t>(size_t{kSize} * kSize * 4, 255)};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float alpha = std::clamp((1 - r) * 4, 0.0f, 1.0f);
      image.rgba[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4 + 3] =
          static_cast<uint8_t>(std::lround(alpha * 255));
    }
  }
  return image;
}

// The same transform with every point moved onto the near plane (clip z = -w, depth 0).
glm::mat4 OnNearPlane(glm::mat4 m) {
  for (int column = 0; column < 4; ++column) m[column][2] = -m[column][3];
  return m;
}

// Blending, a depth test that writes nothing, no culling: the state every sprite and the sky
// are drawn with.
void UseSpriteState() {
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
}

// The sprite program's vertex layout over the bound array buffer: position, uv, colour.
void BindSpriteVertices() {
  constexpr GLsizei kStride = sizeof(SpriteVertex);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kSecond);
  glEnableVertexAttribArray(kThird);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
  glVertexAttribPointer(kSecond, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
  glVertexAttribPointer(kThird, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertex, r)));
}

}  // namespace

struct Renderer::State {
  bool ready = false;
  LitProgram lit[2];  // by LitKind
  const LitProgram* currentLit = nullptr;
  FrameLight frameLight;
  GLuint spriteProgram = 0;
  SpriteUniforms sprite{};
  TextureCache textures;
  MeshCache meshes;
  UiFont font;  // regular and bold faces in one atlas, baked the first time text needs it
  bool fontTried = false;
  std::optional<FontBake> bakedFonts;  // handed over by the caller, not yet uploaded
  const UiFont& UseFont() {
    if (!fontTried) {
      fontTried = true;
      font.Load(bakedFonts ? std::move(*bakedFonts) : FontBake::Read());
      bakedFonts.reset();
    }
    return font;
  }
  GLuint particleTexture = 0;
  GLuint spriteBuffer = 0;
  SpriteBatcher batcher;
  std::vector<GlyphQuad> glyphs;
  std::vector<std::pair<float, const MeshDraw*>> blended;
  std::vector<const MeshDraw*> decalDraws;  // blob shadows this frame
  DecalBatch decals;
  uint64_t frame = 0;
  uint64_t meshIdleFrames = 300;
  int programBuilds = 0;                       // since Init
  bool texturedTried = false;                  // the textured lit build, after Init
  std::bitset<kDrawStateKeys> drawStatesSeen;  // since Init, see CountDrawState
  RenderStats stats;

  glm::mat4 view{1};
  glm::mat4 viewProjection{1};
  glm::vec3 cameraRight{1, 0, 0};
  glm::vec3 cameraUp{0, 1, 0};
  glm::vec3 cameraForward{0, 0, 1};
  int viewportWidth = 0, viewportHeight = 0;

  bool BuildLit(LitKind kind);
  bool BuildTextured();
  const LitProgram* UseLit(LitKind kind);
  void SetCamera(const CameraDesc& camera, int width, int height);
  void DrawSky(const CameraDesc& camera, int width, int height);
  void DrawMeshes(const FrameDraw& frame, bool sky);
  void DrawMesh(const MeshDraw& draw, bool blendedPass);
  void CountDrawState(int key);
  void DrawDecals();
  void GatherSprites(const FrameDraw& frame);
  void GatherParticles(const std::vector<ParticleDraw>& systems);
  void GatherWorldTexts(const UiFont& atlasFont, const std::vector<WorldTextDraw>& texts);
  void GatherUiImage(const UiImage& image, const UiFont* atlasFont);
  void GatherUiText(const UiText& text, const UiFont& atlasFont);
  void DrawSprites(int width, int height);
  void UseSpriteProgram(const SpriteVertex* vertices, size_t count);
  void Release();
};

bool Renderer::State::BuildLit(LitKind kind) {
  LitProgram& program = lit[kind];
  program.id = BuildLitProgram(kind);
  ++programBuilds;
  if (program.id == 0) return false;
  const auto at = [&](const char* name) { return glGetUniformLocation(program.id, name); };
  program.u = {at("uMvp"),         at("uNormalMatrix"),   at("uBaseColor"),
               at("uShadowColor"), at("uUseShadowColor"), at("uLightDirection"),
               at("uLightColor"),  at("uAmbient"),        at("uAddIntensity"),
               at("uDiffuse"),     at("uAddTex"),         at("uEdgeColor"),
               at("uEdgeWidth"),   at("uKerbs"),          at("uRim"),
               at("uBlob"),        at("uViewForward")};
  glUseProgram(program.id);
  glUniform1i(program.u.diffuse, 0);
  glUniform1i(program.u.addTex, 1);
  currentLit = &program;
  return true;
}

bool Renderer::State::BuildTextured() {
  if (!texturedTried) {
    texturedTried = true;
    BuildLit(kLitTextured);
  }
  return lit[kLitTextured].id != 0;
}

// Binds a lit program with this frame's light and camera.
const LitProgram* Renderer::State::UseLit(LitKind kind) {
  LitProgram& program = lit[kind];
  if (currentLit != &program) {
    glUseProgram(program.id);
    currentLit = &program;
  }
  if (program.frameSet != frame) {
    program.frameSet = frame;
    const LitUniforms& u = program.u;
    const FrameLight& l = frameLight;
    glUniform3f(u.lightDirection, l.direction.x, l.direction.y, l.direction.z);
    glUniform3f(u.lightColor, l.color.x, l.color.y, l.color.z);
    glUniform3f(u.ambient, l.ambient.x, l.ambient.y, l.ambient.z);
    glUniform3f(u.viewForward, l.viewForward.x, l.viewForward.y, l.viewForward.z);
  }
  return &program;
}

void Renderer::State::SetCamera(const CameraDesc& camera, int width, int height) {
  const glm::mat4 rotation = glm::mat4_cast(camera.rotation);
  view = glm::transpose(rotation) * glm::translate(glm::mat4(1), -camera.position);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(camera.fovYDegrees), aspect,
                                                     camera.nearPlane, camera.farPlane);
  viewProjection = projection * view;
  cameraRight = glm::vec3(rotation[0]);
  cameraUp = glm::vec3(rotation[1]);
  cameraForward = glm::vec3(rotation[2]);
}

// The sky behind the world: a vertical gradient from the camera's background colour lightened
// at the horizon to a deeper blue at the top of the screen, over the screen above the horizon.
// Drawn after the opaque meshes at the far plane, so only the pixels they left empty are
// filled; below the horizon the clear colour (the ground's, when there is one) stays. A camera
// looking down so steeply that the horizon is above the screen draws no sky at all.
void Renderer::State::DrawSky(const CameraDesc& camera, int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  // The horizon straight ahead: a direction with no height, projected (w = 0: at infinity).
  glm::vec3 ahead(cameraForward.x, 0, cameraForward.z);
  float bottom = 0;
  const bool hasGround = camera.groundColor.a > 0;
  if (hasGround) {
    if (glm::length(ahead) < 1e-4f) return;  // straight down: no horizon
    const glm::vec4 clip = viewProjection * glm::vec4(glm::normalize(ahead), 0);
    if (clip.w <= 1e-6f) return;
    const float ndcY = clip.y / clip.w;
    if (ndcY >= 1) return;
    bottom = std::max(0.0f, (ndcY + 1) * 0.5f * h);
  }
  const lp::Color& horizon = camera.clearColor;
  const lp::Color low = Lerp(horizon, lp::Color::White(), 0.45f);
  const lp::Color high{horizon.r * 0.62f, horizon.g * 0.74f, std::min(1.0f, horizon.b * 1.02f), 1};
  constexpr float kFar = -1;  // the ortho matrix below puts z = -1 at depth 1
  const SpriteVertex quad[6] = {
      MakeVertex({0, bottom, kFar}, {0, 0}, low), MakeVertex({w, bottom, kFar}, {1, 0}, low),
      MakeVertex({w, h, kFar}, {1, 1}, high),     MakeVertex({0, bottom, kFar}, {0, 0}, low),
      MakeVertex({w, h, kFar}, {1, 1}, high),     MakeVertex({0, h, kFar}, {0, 1}, high)};
  // The sprites' state, blending included (the sky is opaque, so it changes nothing): one pixel
  // pipeline fewer for a software rasteriser to build.
  UseSpriteProgram(quad, std::size(quad));
  const glm::mat4 screen = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
  glUniformMatrix4fv(sprite.matrix, 1, GL_FALSE, glm::value_ptr(screen));
  glBindTexture(GL_TEXTURE_2D, textures.SpriteWhite());
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDepthMask(GL_TRUE);
  ++stats.spriteBatches;
  stats.spriteTriangles += 2;
}

// A draw state (program, blending, the kind of texture sampled) met for the first time: a
// software rasteriser builds a pixel pipeline for it within that draw call, which is what a
// slow frame in play most often waited for.
void Renderer::State::CountDrawState(int key) {
  if (drawStatesSeen.test(static_cast<size_t>(key))) return;
  drawStatesSeen.set(static_cast<size_t>(key));
  ++stats.newDrawStates;
}

void Renderer::State::DrawMesh(const MeshDraw& draw, bool blendedPass) {
  const GpuMesh* gpu = meshes.Use(*draw.mesh, frame);
  if (gpu == nullptr) return;
  const Look look = ResolveLook(draw.material, textures);
  const LitKind kind = look.textured ? kLitTextured : kLitPlain;
  if (kind == kLitTextured && !BuildTextured()) return;  // reported by the build
  const LitUniforms& u = UseLit(kind)->u;
  CountDrawState(kind * 4 + (blendedPass ? 2 : 0) + (look.diffuse == textures.White() ? 1 : 0));
  const glm::mat4 mvp = viewProjection * draw.model;
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(draw.model));
  glUniformMatrix4fv(u.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4f(u.baseColor, look.base.r, look.base.g, look.base.b, look.base.a);
  glUniform4f(u.shadowColor, look.shadow.r, look.shadow.g, look.shadow.b, look.shadow.a);
  glUniform1f(u.useShadowColor, look.useShadow ? 1.0f : 0.0f);
  glUniform4f(u.edgeColor, look.edge.r, look.edge.g, look.edge.b, look.edge.a);
  glUniform1f(u.edgeWidth, look.edgeWidth);
  glUniform1f(u.kerbs, look.edgeWidth > 0 ? 1.0f : 0.0f);  // no such uniform when textured
  glUniform1f(u.rim, look.rim);
  glUniform1f(u.blob, look.blob);
  if (look.textured) {
    glUniform1f(u.addIntensity, look.addIntensity);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, look.add);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, look.diffuse);
  }

  glBindBuffer(GL_ARRAY_BUFFER, gpu->positionBuffer);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->normalBuffer);
  glVertexAttribPointer(kSecond, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->uvBuffer);
  glVertexAttribPointer(kThird, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indexBuffer);
  glDrawElements(GL_TRIANGLES, gpu->indexCount, gpu->indexType, nullptr);
  ++stats.meshDraws;
  stats.triangles += gpu->indexCount / 3;
}

// The blob shadows, after the opaque world and before the blended meshes (see decals.h).
void Renderer::State::DrawDecals() {
  if (decalDraws.empty()) return;
  decals.Gather(decalDraws, frameLight, textures);
  if (decals.Empty()) return;
  const std::vector<SpriteVertex>& vertices = decals.Vertices();
  UseSpriteProgram(vertices.data(), vertices.size());
  glUniformMatrix4fv(sprite.matrix, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glBindTexture(GL_TEXTURE_2D, textures.SpriteWhite());
  decals.Draw();
  glDepthMask(GL_TRUE);
  ++stats.spriteBatches;
  stats.spriteTriangles += static_cast<int>(decals.Triangles());
}

void Renderer::State::DrawMeshes(const FrameDraw& frameDraw, bool sky) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Meshes wind counter-clockwise seen from outside in a y-up, z-forward world; the camera
  // mirrors that handedness onto the screen, where front faces turn out clockwise.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);

  const LightDesc& light = frameDraw.light;
  const float length = glm::length(light.direction);
  const glm::vec3 direction = length > 0 ? light.direction / length : glm::vec3(0, -1, 0);
  frameLight = {direction,
                Rgb(light.color) * light.intensity,
                {light.ambient.r, light.ambient.g, light.ambient.b},
                cameraForward};
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kSecond);
  glEnableVertexAttribArray(kThird);

  blended.clear();
  decalDraws.clear();
  for (const MeshDraw& draw : frameDraw.meshes) {
    if (draw.mesh == nullptr) continue;
    const float alpha =
        draw.material != nullptr ? draw.material->GetColor("_BaseColor", lp::Color::White()).a : 1;
    if (alpha < 1 && draw.material->GetFloat("_Blob", 0) > 0) {
      decalDraws.push_back(&draw);
    } else if (alpha < 1) {
      const float depth = (view * draw.model[3]).z;
      blended.emplace_back(depth, &draw);
    } else {
      DrawMesh(draw, false);
    }
  }
  if (sky) DrawSky(frameDraw.camera, viewportWidth, viewportHeight);
  DrawDecals();
  glEnable(GL_CULL_FACE);
  if (blended.empty()) return;
  std::stable_sort(blended.begin(), blended.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const auto& entry : blended) DrawMesh(*entry.second, true);
  glDepthMask(GL_TRUE);
}

void Renderer::State::GatherSprites(const FrameDraw& frameDraw) {
  batcher.Clear();
  GatherParticles(frameDraw.particles);
  // Text and plain panels share the font atlas, so a whole screen of them is one draw call.
  const bool needsFont =
      !frameDraw.worldTexts.empty() ||
      std::any_of(frameDraw.ui.begin(), frameDraw.ui.end(),
                  [](const UiItem& item) { return std::holds_alternative<UiText>(item); });
  const UiFont* atlasFont = needsFont && UseFont().atlas.Valid() ? &font : nullptr;
  if (atlasFont != nullptr) GatherWorldTexts(*atlasFont, frameDraw.worldTexts);
  for (const UiItem& item : frameDraw.ui) {
    if (const auto* image = std::get_if<UiImage>(&item)) {
      GatherUiImage(*image, atlasFont);
    } else if (atlasFont != nullptr) {
      GatherUiText(std::get<UiText>(item), *atlasFont);
    }
  }
}

void Renderer::State::GatherParticles(const std::vector<ParticleDraw>& systems) {
  batcher.Use(particleTexture, SpriteSpace::World);
  for (const ParticleDraw& particles : systems) {
    for (size_t i = 0; i < particles.positions.size(); ++i) {
      const float half = (i < particles.sizes.size() ? particles.sizes[i] : 1.0f) * 0.5f;
      const lp::Color color =
          i < particles.colors.size() ? particles.colors[i] : lp::Color::White();
      const glm::vec3 p = particles.positions[i];
      const glm::vec3 r = cameraRight * half;
      const glm::vec3 u = cameraUp * half;
      const glm::vec3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
      const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      batcher.AddQuad(corners, uvs, color);
    }
  }
}

void Renderer::State::GatherWorldTexts(const UiFont& atlasFont,
                                       const std::vector<WorldTextDraw>& texts) {
  batcher.Use(atlasFont.texture, SpriteSpace::World);
  for (const WorldTextDraw& text : texts) {
    glyphs.clear();
    atlasFont.atlas.Layout(text.text, text.height, TextAlign::Center, glyphs);
    const glm::vec3 right = text.billboard ? cameraRight : glm::vec3(1, 0, 0);
    const glm::vec3 up = text.billboard ? cameraUp : glm::vec3(0, 1, 0);
    // A dark outline under the label keeps white numbers readable over a bright road.
    const lp::Color outline{0.12f, 0.08f, 0.2f, text.color.a * 0.85f};
    const float o = text.height * 0.05f;
    for (const glm::vec2 d : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1),
                              glm::vec2(0.7f, -1.2f)})
      AppendGlyphs(batcher, glyphs, text.position + (right * d.x + up * d.y) * o, right, up,
                   outline);
    AppendGlyphs(batcher, glyphs, text.position, right, up, text.color);
  }
}

void Renderer::State::GatherUiImage(const UiImage& image, const UiFont* atlasFont) {
  if (image.sprite.empty() && atlasFont != nullptr) {
    const float u = atlasFont->atlas.SolidU(), v = atlasFont->atlas.SolidV();
    batcher.Use(atlasFont->texture, SpriteSpace::Screen);
    AppendUiImage(batcher, image, UvRect{u, v, u, v});
  } else {
    batcher.Use(textures.GetSprite(image.sprite), SpriteSpace::Screen);
    AppendUiImage(batcher, image, UvRect{});
  }
}

void Renderer::State::GatherUiText(const UiText& text, const UiFont& atlasFont) {
  if (text.text.empty()) return;
  const TextAlign align =
      text.align == UiText::Align::Left
          ? TextAlign::Left
          : (text.align == UiText::Align::Right ? TextAlign::Right : TextAlign::Center);
  const float anchorX =
      align == TextAlign::Left
          ? text.x
          : (align == TextAlign::Right ? text.x + text.width : text.x + text.width * 0.5f);
  glyphs.clear();
  atlasFont.atlas.Layout(text.text, text.fontSize, align, glyphs, text.bold ? 1 : 0);
  batcher.Use(atlasFont.texture, SpriteSpace::Screen);
  AppendGlyphs(batcher, glyphs, {anchorX, text.y + text.height * 0.5f, 0}, {1, 0, 0}, {0, 1, 0},
               text.color);
}

// Puts the vertices in the sprite buffer and takes the sprite program into use with them, on
// texture unit 0, in the sprites' state. The sky, the blob shadows and the sprites all start
// here, so no lit program is ever taken for still bound after one of them.
void Renderer::State::UseSpriteProgram(const SpriteVertex* vertices, size_t count) {
  CountDrawState(kSpriteDrawState);
  glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SpriteVertex)), vertices,
               GL_STREAM_DRAW);
  glUseProgram(spriteProgram);
  currentLit = nullptr;
  glUniform1i(sprite.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  BindSpriteVertices();
  UseSpriteState();
}

void Renderer::State::DrawSprites(int width, int height) {
  const std::vector<SpriteVertex>& vertices = batcher.Vertices();
  if (vertices.empty()) return;
  UseSpriteProgram(vertices.data(), vertices.size());

  // Every sprite is drawn with the same state, the depth test included, so a software
  // rasteriser builds one pixel pipeline for them all. Particles sit in the scene and are
  // depth-tested against it. The UI, and the labels in the world (the heart total, floating
  // hearts, drawn over the scene so a gate or the chain never hides them), lie on the near
  // plane (depth 0), where the test passes everywhere: they draw as with the test off.
  const glm::mat4 screen =
      glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
  const glm::mat4 worldOnTop = OnNearPlane(viewProjection);
  const glm::mat4 uiOnTop = OnNearPlane(screen);
  const glm::mat4* current = nullptr;
  for (const SpriteBatch& batch : batcher.Batches()) {
    const bool inScene = batch.space == SpriteSpace::World && batch.texture != font.texture;
    const glm::mat4* matrix =
        inScene ? &viewProjection : (batch.space == SpriteSpace::World ? &worldOnTop : &uiOnTop);
    if (matrix != current) {
      current = matrix;
      glUniformMatrix4fv(sprite.matrix, 1, GL_FALSE, glm::value_ptr(*matrix));
    }
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    ++stats.spriteBatches;
    stats.spriteTriangles += batch.count / 3;
  }
  glDepthMask(GL_TRUE);
}

void Renderer::State::Release() {
  textures.Release();
  meshes.Release();
  fontTried = false;
  font.Release();
  if (particleTexture != 0) glDeleteTextures(1, &particleTexture);
  if (spriteBuffer != 0) glDeleteBuffers(1, &spriteBuffer);
  decals.Release();
  for (LitProgram& program : lit) {
    if (program.id != 0) glDeleteProgram(program.id);
    program = LitProgram{};
  }
  currentLit = nullptr;
  texturedTried = false;
  drawStatesSeen.reset();
  if (spriteProgram != 0) glDeleteProgram(spriteProgram);
  particleTexture = spriteBuffer = spriteProgram = 0;
  ready = false;
}

Renderer::Renderer() : state_(std::make_unique<State>()) {}

// GL objects die with their context; the owner destroys the renderer while it is still current.
Renderer::~Renderer() {
  if (state_->ready) state_->Release();
}

bool Renderer::Init() {
  State& s = *state_;
  if (s.ready) s.Release();
  s.programBuilds = 1;
  s.spriteProgram = BuildSpriteProgram();
  // The start screen's two; the textured build follows its first frame (BuildRemainingPrograms).
  const bool lit = s.BuildLit(kLitPlain);
  if (!lit || s.spriteProgram == 0) {
    s.Release();
    return false;
  }
  s.sprite = {glGetUniformLocation(s.spriteProgram, "uMatrix"),
              glGetUniformLocation(s.spriteProgram, "uTexture")};
  s.textures.Init();
  s.meshes.Init(HasExtension("GL_OES_element_index_uint"));
  s.particleTexture = TextureCache::UploadSprite(ParticleDot());
  glGenBuffers(1, &s.spriteBuffer);
  s.decals.Init();
  s.ready = true;
  return true;
}

bool Renderer::BuildRemainingPrograms() { return state_->ready && state_->BuildTextured(); }

void Renderer::Draw(const FrameDraw& frame, int widthPx, int heightPx) {
  const auto start = std::chrono::steady_clock::now();
  State& s = *state_;
  s.stats = {};
  ++s.frame;
  glViewport(0, 0, widthPx, heightPx);
  const bool ground = frame.camera.skyGradient && frame.camera.groundColor.a > 0;
  const lp::Color& clear = ground ? frame.camera.groundColor : frame.camera.clearColor;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!s.ready || widthPx <= 0 || heightPx <= 0) return;

  s.SetCamera(frame.camera, widthPx, heightPx);
  s.viewportWidth = widthPx;
  s.viewportHeight = heightPx;
  s.DrawMeshes(frame, frame.camera.skyGradient);
  s.GatherSprites(frame);
  s.DrawSprites(widthPx, heightPx);
  if (s.frame % kEvictEveryFrames == 0) s.meshes.Evict(s.frame, s.meshIdleFrames);

  s.stats.meshUploads = s.meshes.UploadCount();
  s.stats.textureLoads = s.textures.LoadCount();
  s.stats.programBuilds = s.programBuilds;
  s.stats.cachedMeshes = s.meshes.Size();
  s.stats.cpuMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

const std::vector<SpriteVertex>& Renderer::GatherSprites(const FrameDraw& frame, int widthPx,
                                                         int heightPx) {
  State& s = *state_;
  s.batcher.Clear();
  if (s.ready && widthPx > 0 && heightPx > 0) {
    s.SetCamera(frame.camera, widthPx, heightPx);
    s.GatherSprites(frame);
  }
  return s.batcher.Vertices();
}

std::vector<uint8_t> Renderer::ReadPixels(int widthPx, int heightPx) const {
  if (widthPx <= 0 || heightPx <= 0) return {};
  const size_t rowBytes = static_cast<size_t>(widthPx) * 4;
  std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(heightPx));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, widthPx, heightPx, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < heightPx; ++y) {
    std::memcpy(&topDown[static_cast<size_t>(y) * rowBytes],
                &bottomUp[static_cast<size_t>(heightPx - 1 - y) * rowBytes], rowBytes);
  }
  return topDown;
}

RenderStats Renderer::LastStats() const { return state_->stats; }

void Renderer::PutTexture(const std::string& name, const Image& image) {
  if (state_->ready) state_->textures.Put(name, image);
}

void Renderer::ForgetMesh(const lp::MeshData* mesh) {
  if (state_->ready) state_->meshes.Forget(mesh);
}

void Renderer::UseBakedFonts(FontBake fonts) {
  State& s = *state_;
  s.font.Release();
  s.fontTried = false;
  s.bakedFonts = std::move(fonts);
}

void Renderer::SetMeshIdleFrames(uint64_t frames) { state_->meshIdleFrames = frames; }

}  // namespace lp::render
