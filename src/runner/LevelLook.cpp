// Palettes, props and where they stand.
#include "runner/LevelLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "platform/engine.h"
#include "platform/material.h"
#include "platform/primitives.h"
#include "platform/scene_object.h"
#include "platform/shapes.h"
#include "platform/spline.h"
#include "runner/GameSceneManager.h"

namespace {

// Gives a level its colours and roadside props from its number. LookOfLevel picks a palette from
// the table and, after the first round, recolours it through TurnHue. DressLevel hands the result
// to the camera and the road materials, then StandProps walks the first track path while
// AppendProp adds each prop to two shared meshes, which AddMeshObject hangs under the ground
// plane. Nothing here is random. The track's paths and plane have to exist before DressLevel runs.
struct Palette {
  lp::Color sky, ground, road, edge, top, stem;
  PropKind props;
};

constexpr lp::Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// Calm grounds and pastel roads, saturated props: one per theme.
const std::array<Palette, 6> kPalettes{{
    {Rgb(0.42f, 0.76f, 0.98f), Rgb(0.6f, 0.84f, 0.52f), Rgb(0.95f, 0.89f, 0.84f),
     Rgb(1.0f, 0.55f, 0.45f), Rgb(0.3f, 0.72f, 0.35f), Rgb(0.55f, 0.36f, 0.22f), PropKind::Trees},
    {Rgb(0.98f, 0.74f, 0.55f), Rgb(0.9f, 0.72f, 0.42f), Rgb(0.98f, 0.9f, 0.74f),
     Rgb(0.85f, 0.45f, 0.25f), Rgb(0.36f, 0.66f, 0.34f), Rgb(0.5f, 0.4f, 0.3f), PropKind::Cacti},
    {Rgb(0.62f, 0.82f, 0.96f), Rgb(0.93f, 0.96f, 1.0f), Rgb(0.78f, 0.86f, 0.95f),
     Rgb(0.35f, 0.55f, 0.9f), Rgb(0.2f, 0.5f, 0.42f), Rgb(0.45f, 0.32f, 0.25f), PropKind::Pines},
    {Rgb(1.0f, 0.78f, 0.9f), Rgb(0.72f, 0.9f, 0.8f), Rgb(1.0f, 0.92f, 0.96f),
     Rgb(0.95f, 0.4f, 0.65f), Rgb(1.0f, 0.5f, 0.7f), Rgb(0.98f, 0.98f, 0.98f), PropKind::Lollipops},
    {Rgb(0.55f, 0.6f, 0.95f), Rgb(0.55f, 0.72f, 0.5f), Rgb(0.88f, 0.85f, 0.92f),
     Rgb(0.6f, 0.45f, 0.85f), Rgb(0.62f, 0.6f, 0.66f), Rgb(0.4f, 0.4f, 0.4f), PropKind::Rocks},
    {Rgb(0.98f, 0.86f, 0.55f), Rgb(0.86f, 0.78f, 0.45f), Rgb(0.93f, 0.87f, 0.8f),
     Rgb(0.9f, 0.6f, 0.3f), Rgb(0.95f, 0.6f, 0.2f), Rgb(0.5f, 0.33f, 0.2f), PropKind::Trees},
}};

constexpr std::array<PropKind, 5> kKinds{PropKind::Trees, PropKind::Pines, PropKind::Rocks,
                                         PropKind::Cacti, PropKind::Lollipops};

// Turns a colour's hue by `turns` of the circle (Rodrigues about the grey axis), keeping its
// lightness; a pastel stays a pastel.
lp::Color TurnHue(const lp::Color& c, float turns) {
  const float a = turns * 6.2831853f;
  const glm::vec3 k = glm::normalize(glm::vec3(1, 1, 1));
  const glm::vec3 v(c.r, c.g, c.b);
  const glm::vec3 r =
      v * std::cos(a) + glm::cross(k, v) * std::sin(a) + k * glm::dot(k, v) * (1 - std::cos(a));
  // Turning about the grey axis keeps r + g + b, but it can push a channel of a strong colour
  // below 0 or above 1, so the channels are clamped. Alpha passes through.
  return {std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f), std::clamp(r.z, 0.0f, 1.0f),
          c.a};
}

// One prop at the origin standing on y = 0, `seed` varying its size a little.
void AppendProp(PropKind kind, float seed, const glm::mat4& at, lp::MeshData& top,
                lp::MeshData& stem) {
  const float s = 0.85f + 0.3f * seed;
  auto place = [&at](lp::MeshData& into, const lp::MeshData& part, glm::vec3 offset,
                     glm::vec3 scale) {
    // Each part is scaled first, then offset, then placed by `at`, so the offsets are in the
    // prop's own units and are not stretched by the part's scale.
    lp::AppendMesh(into, part, glm::scale(glm::translate(at, offset), scale));
  };
  switch (kind) {
    case PropKind::Trees:
      // The offset is half the trunk's height, which puts its foot on y = 0. The crown reaches
      // down to 0.85 * s, below the trunk's top at 1.2 * s, so no gap shows.
      place(stem, lp::MakeCylinder(0.5f, 1, 6), {0, 0.6f * s, 0}, {0.35f, 1.2f * s, 0.35f});
      place(top, lp::MakeSphere(0.5f, 4, 7), {0, 1.8f * s, 0}, glm::vec3(1.9f * s));
      break;
    case PropKind::Pines:
      place(stem, lp::MakeCylinder(0.5f, 1, 6), {0, 0.4f * s, 0}, {0.3f, 0.8f * s, 0.3f});
      for (const float tier : {0.0f, 1.0f, 2.0f})
        place(top, lp::MakeSphere(0.5f, 3, 7), {0, (1.0f + 0.75f * tier) * s, 0},
              glm::vec3(1.8f - 0.45f * tier, 0.9f, 1.8f - 0.45f * tier) * s);
      break;
    case PropKind::Rocks:
      place(top, lp::MakeSphere(0.5f, 3, 6), {0, 0.35f * s, 0}, glm::vec3(1.6f, 0.9f, 1.3f) * s);
      place(top, lp::MakeSphere(0.5f, 3, 6), {0.7f * s, 0.2f * s, 0.3f},
            glm::vec3(0.8f, 0.5f, 0.7f) * s);
      break;
    case PropKind::Cacti:
      place(top, lp::MakeCapsule(0.5f, 2, 2, 7), {0, 1.1f * s, 0}, {0.55f, 1.1f * s, 0.55f});
      place(top, lp::MakeCapsule(0.5f, 2, 2, 6), {0.45f, 1.3f * s, 0}, {0.3f, 0.45f, 0.3f});
      break;
    case PropKind::Lollipops:
      place(stem, lp::MakeCylinder(0.5f, 1, 5), {0, 0.9f * s, 0}, {0.12f, 1.8f * s, 0.12f});
      place(top, lp::MakeSphere(0.5f, 4, 8), {0, 2.0f * s, 0}, glm::vec3(1.2f * s, 1.2f * s, 0.4f));
      break;
  }
}

std::shared_ptr<lp::Material> Plain(const char* name, const lp::Color& color) {
  auto material = std::make_shared<lp::Material>(name);
  material->SetColor("_BaseColor", color);
  return material;
}

void AddMeshObject(const char* name, lp::Transform& parent, lp::MeshData mesh,
                   std::shared_ptr<lp::Material> material) {
  // Rocks and cacti put nothing into the stem mesh, so no object is made for it.
  if (mesh.indices.empty()) return;
  lp::SceneObject* o = lp::Engine::Get().CreateObject(name, &parent);
  auto* filter = o->AddComponent<lp::MeshFilter>();
  filter->mesh = std::make_shared<lp::MeshData>(std::move(mesh));
  auto* renderer = o->AddComponent<lp::MeshRenderer>();
  renderer->material = std::move(material);
  renderer->castShadows = false;
}

void StandProps(const LevelLook& look, lp::BezierPath& path, float roadWidth,
                lp::Transform& parent) {
  const lp::VertexPath& line = path.Path();
  if (line.NumPoints() < 2 || line.Length() <= 0) return;
  lp::MeshData top, stem;
  // Sides alternate, so stepping half the spacing leaves the full spacing between props on one
  // side: 11 gives a prop every 5.5. The floor of 4 also keeps the step above zero, without which
  // the loop would not end.
  const float spacing = std::max(4.0f, look.propSpacing);
  int index = 0;
  // From a little past the start, so the first frame's foreground stays clear, to the end.
  for (float along = 6; along < line.Length(); along += spacing * 0.5f, ++index) {
    const float last = static_cast<float>(line.NumPoints() - 1);
    // The share of the length covered becomes the same share of the point indices: 50 along a line
    // of length 200 with 101 points gives point 25.
    const size_t i =
        std::min(line.NumPoints() - 1, static_cast<size_t>(along / line.Length() * last));
    const float side = index % 2 == 0 ? 1.0f : -1.0f;  // both sides in turn
    // Steps of the golden ratio's fraction spread the seeds over 0 to 1: 0, 0.618, 0.236, 0.854.
    // One seed sets the size, turn and distance of a prop together.
    const float seed = std::fmod(static_cast<float>(index) * 0.618034f, 1.0f);
    const float out = roadWidth * 0.5f + 2.0f + 3.0f * seed;
    const glm::vec3 spot = line.GetPoint(i) + line.GetNormal(i) * (side * out);
    const glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1), {spot.x, 0, spot.z}),
                                     seed * 6.2831853f, glm::vec3(0, 1, 0));
    AppendProp(look.props, seed, at, top, stem);
  }
  AddMeshObject("PropTops", parent, std::move(top), Plain("prop_top", look.propTop));
  AddMeshObject("PropStems", parent, std::move(stem), Plain("prop_stem", look.propStem));
}

}  // namespace

LevelLook LookOfLevel(int32_t level) {
  // Counts from 0 and treats anything below 1 as level 1. Level 7 gives n = 6: palette 0 again, in
  // round 1.
  const int32_t n = std::max<int32_t>(1, level) - 1;
  const Palette& p = kPalettes[static_cast<size_t>(n) % kPalettes.size()];
  const int32_t round = n / static_cast<int32_t>(kPalettes.size());
  // Filled by position in LevelLook's order, where props comes before the two prop colours, unlike
  // in Palette. propSpacing keeps its default.
  LevelLook look{p.sky, p.ground, p.road, p.edge, p.props, p.top, p.stem};
  if (round == 0) return look;
  // Later rounds: the theme's props traded for another kind, and every colour turned by a
  // round-dependent share of the circle (never a whole turn, which would repeat the first).
  look.props = kKinds[static_cast<size_t>(n + round) % kKinds.size()];
  // Rounds 1 to 4 turn by 0.13, 0.34, 0.55 and 0.76, then the four repeat.
  const float turn = 0.13f + 0.21f * static_cast<float>((round - 1) % 4);
  // propStem is left out, so trunks and sticks keep the palette's colour.
  for (lp::Color* c : {&look.sky, &look.ground, &look.road, &look.roadEdge, &look.propTop})
    *c = TurnHue(*c, turn);
  look.propSpacing = 9.0f + 2.0f * static_cast<float>(round % 3);
  return look;
}

// Each call adds new prop objects and removes none, so call it once per loaded track.
void DressLevel(int32_t level, GameSceneManager& track, lp::Camera* camera) {
  const LevelLook look = LookOfLevel(level);
  if (camera) {
    camera->backgroundColor = look.sky;
    camera->groundColor = look.ground;
  }
  for (const lp::Weak<lp::BezierPath>& weak : track.trackPaths) {
    lp::BezierPath* path = weak.Get();
    if (!path) continue;
    auto* road = path->GetComponent<lp::RoadMeshCreator>();
    if (!road) continue;
    if (road->roadMaterial) {
      road->roadMaterial->SetColor("_BaseColor", look.road);
      road->roadMaterial->SetColor("_EdgeColor", look.roadEdge);
    }
  }
  lp::BezierPath* main = track.trackPaths.empty() ? nullptr : track.trackPaths[0].Get();
  lp::SceneObject* plane = track.plane.Get();
  if (!main || !plane) return;
  const auto* road = main->GetComponent<lp::RoadMeshCreator>();
  // A path with no RoadMeshCreator is taken as 8 wide.
  StandProps(look, *main, road ? road->roadWidth : 8, plane->GetTransform());
}
