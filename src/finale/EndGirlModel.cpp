// Lathe for the dress, primitives placed for the rest.
#include "finale/EndGirlModel.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/primitives.h"
#include "platform/rendering.h"
#include "platform/shapes.h"

namespace {

constexpr int kSegments = 14;

// A surface of revolution about y through the (radius, height) points, bottom first, closed at
// the top by a cap; smooth normals from the profile's slope.
lp::MeshData Lathe(const std::vector<glm::vec2>& profile, int segments) {
  lp::MeshData m;
  const size_t rings = profile.size();
  for (size_t r = 0; r < rings; ++r) {
    const glm::vec2 before = profile[r == 0 ? 0 : r - 1];
    const glm::vec2 after = profile[r + 1 < rings ? r + 1 : r];
    const glm::vec2 slope = after - before;
    const glm::vec2 outward = glm::normalize(glm::vec2(slope.y, -slope.x));  // (radial, up)
    for (int s = 0; s <= segments; ++s) {
      const float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 around(std::cos(a), 0, std::sin(a));
      m.positions.push_back(around * profile[r].x + glm::vec3(0, profile[r].y, 0));
      m.normals.push_back(glm::normalize(around * outward.x + glm::vec3(0, outward.y, 0)));
      m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                       static_cast<float>(r) / static_cast<float>(rings - 1)});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r + 1 < rings; ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  const auto centre = static_cast<uint32_t>(m.positions.size());
  m.positions.push_back({0, profile.back().y, 0});
  m.normals.push_back({0, 1, 0});
  m.uvs.push_back({0.5f, 1});
  const uint32_t top = static_cast<uint32_t>(rings - 1) * row;
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    m.indices.insert(m.indices.end(), {top + s, centre, top + s + 1});
  return m;
}

void Put(lp::MeshData& into, const lp::MeshData& part, const glm::vec3& at,
         const glm::vec3& scale = glm::vec3(1), const glm::quat& turn = glm::quat(1, 0, 0, 0)) {
  lp::AppendMesh(into, part,
                 glm::scale(glm::translate(glm::mat4(1), at) * glm::mat4_cast(turn), scale));
}

// A limb from `from` to `to`: a capsule of `radius` along the segment.
void Limb(lp::MeshData& into, const glm::vec3& from, const glm::vec3& to, float radius) {
  const glm::vec3 along = to - from;
  const float length = glm::length(along);
  if (length <= 1e-4f) return;
  const glm::quat turn(glm::vec3(0, 1, 0), along / length);
  Put(into, lp::MakeCapsule(radius, length + 2 * radius, 3, 8), (from + to) * 0.5f, glm::vec3(1),
      turn);
}

}  // namespace

EndGirlMeshes BuildEndGirl(const glm::vec3& hand) {
  EndGirlMeshes g;
  // The dress: a bell from the hem to the shoulders, with a little bodice at the top.
  g.dress = Lathe({{0.66f, 0.42f},
                   {0.6f, 0.6f},
                   {0.46f, 0.95f},
                   {0.3f, 1.22f},
                   {0.27f, 1.4f},
                   {0.3f, 1.58f},
                   {0.26f, 1.72f},
                   {0.12f, 1.78f}},
                  kSegments);
  const lp::MeshData ball = lp::MakeSphere(0.5f, 8, kSegments);
  const lp::MeshData small = lp::MakeSphere(0.5f, 5, 8);
  // Legs and shoes under the hem.
  for (const float x : {-0.14f, 0.14f}) {
    Limb(g.skin, {x, 0.12f, 0}, {x, 0.6f, 0}, 0.085f);
    Put(g.shoes, small, {x, 0.07f, 0.05f}, {0.2f, 0.14f, 0.3f});
  }
  // Arms: the left down at the side, the right held out to the hold point.
  const glm::vec3 leftShoulder(0.3f, 1.62f, 0), rightShoulder(-0.3f, 1.62f, 0);
  Limb(g.skin, leftShoulder, {0.46f, 1.08f, 0.05f}, 0.075f);
  Limb(g.skin, rightShoulder, hand, 0.075f);
  Put(g.skin, small, hand, glm::vec3(0.17f));
  // Neck and head.
  Put(g.skin, lp::MakeCylinder(0.5f, 1, 8), {0, 1.8f, 0}, {0.16f, 0.16f, 0.16f});
  const glm::vec3 head(0, 2.1f, 0);
  Put(g.skin, ball, head, glm::vec3(0.72f));
  // Hair: a cap over the back and top, a fringe over the forehead, two bunches.
  Put(g.hair, ball, head + glm::vec3(0, 0.07f, -0.06f), {0.78f, 0.72f, 0.74f});
  Put(g.hair, ball, head + glm::vec3(0, 0.24f, 0.2f), {0.6f, 0.22f, 0.34f});
  for (const float x : {-0.4f, 0.4f})
    Put(g.hair, ball, head + glm::vec3(x, 0.05f, -0.1f), glm::vec3(0.3f));
  // The face, on the front of the head (+z).
  for (const float x : {-0.13f, 0.13f}) {
    Put(g.eyes, small, head + glm::vec3(x, 0.02f, 0.31f), {0.14f, 0.17f, 0.08f});
    Put(g.pupils, small, head + glm::vec3(x, 0.01f, 0.345f), {0.08f, 0.1f, 0.04f});
    Put(g.cheeks, small, head + glm::vec3(x * 1.55f, -0.1f, 0.28f), {0.11f, 0.07f, 0.04f});
  }
  Put(g.mouth, small, head + glm::vec3(0, -0.15f, 0.33f), {0.14f, 0.06f, 0.05f});
  return g;
}

namespace {

// The simple figure's parts the dressed one replaces; some lend it their materials.
constexpr std::array<const char*, 7> kParts{"Body", "Head",  "Hair", "EyeL",
                                            "EyeR", "Mouth", "ArmR"};
enum PartIndex : size_t { kBody, kHead, kHair, kMouth = 5 };
using Parts = std::array<lp::SceneObject*, kParts.size()>;

// The last child of that name, as the scene's own lookups find it.
lp::SceneObject* ChildNamed(lp::Transform& t, std::string_view name) {
  lp::SceneObject* found = nullptr;
  for (lp::Transform* child : t.Children())
    if (child->Owner().Name() == name) found = &child->Owner();
  return found;
}

// Every part of the simple figure, or nothing (and which one is missing) when one is not there.
std::optional<Parts> FindParts(lp::SceneObject& figure) {
  Parts found{};
  for (size_t i = 0; i < kParts.size(); ++i) {
    found[i] = ChildNamed(figure.GetTransform(), kParts[i]);
    if (!found[i]) {
      lp::Debug::LogError("end girl '" + figure.Name() + "' has no part '" + kParts[i] +
                          "'; she keeps her simple figure");
      return std::nullopt;
    }
  }
  return found;
}

lp::MaterialPtr MaterialOf(const lp::SceneObject& part) {
  const auto* renderer = part.GetComponent<lp::MeshRenderer>();
  return renderer ? renderer->material : nullptr;
}

lp::MaterialPtr Plain(const char* name, float r, float g, float b) {
  auto material = std::make_shared<lp::Material>(name);
  material->SetColor("_BaseColor", {r, g, b, 1});
  return material;
}

}  // namespace

void DressEndGirl(lp::SceneObject& figure) {
  const std::optional<Parts> found = FindParts(figure);
  if (!found) return;
  lp::Transform& t = figure.GetTransform();
  const lp::SceneObject* handPos = ChildNamed(t, "HandPos");
  const glm::vec3 hand =
      handPos ? handPos->GetTransform().LocalPosition() : glm::vec3(-0.62f, 1.35f, 0.55f);
  EndGirlMeshes meshes = BuildEndGirl(hand);
  // Every mesh is a draw: the shoes share the pupils' dark colour and the cheeks the mouth's.
  lp::AppendMesh(meshes.pupils, meshes.shoes, glm::mat4(1));
  lp::AppendMesh(meshes.mouth, meshes.cheeks, glm::mat4(1));
  const std::pair<lp::MeshData*, lp::MaterialPtr> dressed[] = {
      {&meshes.dress, MaterialOf(*(*found)[kBody])},
      {&meshes.skin, MaterialOf(*(*found)[kHead])},
      {&meshes.hair, MaterialOf(*(*found)[kHair])},
      {&meshes.eyes, Plain("girl_eye", 1, 1, 1)},
      {&meshes.pupils, Plain("girl_pupil", 0.12f, 0.08f, 0.2f)},
      {&meshes.mouth, MaterialOf(*(*found)[kMouth])},
  };
  for (lp::SceneObject* old : *found) old->SetActive(false);
  for (const auto& [mesh, material] : dressed) {
    const lp::MaterialPtr shown = material ? material : Plain("girl_part", 1, 1, 1);
    lp::SceneObject* o = lp::Engine::Get().CreateObject("Girl_" + shown->Name(), &t);
    auto* filter = o->AddComponent<lp::MeshFilter>();
    filter->mesh = std::make_shared<lp::MeshData>(std::move(*mesh));
    o->AddComponent<lp::MeshRenderer>()->material = shown;
  }
}
