// Material properties into the lit shader's terms.
#include "app/render/mesh_look.h"

#include <algorithm>

#include "app/render/texture_cache.h"
#include "platform/material.h"

namespace lp::render {
namespace {

// Where "_LipColorchange" leads when the material names no "_LipColor2": a sickly green.
constexpr lp::Color kInfectedColor{0.45f, 0.8f, 0.25f, 1};

}  // namespace

// Reads a material's named properties into a Look, with a default for each one it lacks. The
// cache's white texture fills an unused texture slot, and comparing the slots with it near the end
// decides whether the textured program is needed.
Look ResolveLook(const lp::Material* material, TextureCache& textures) {
  Look look;
  look.diffuse = textures.White();
  look.add = textures.White();
  if (material == nullptr) return look;
  look.base = material->GetColor("_BaseColor", lp::Color::White());
  const float change = std::clamp(material->GetFloat("_LipColorchange", 0), 0.0f, 1.0f);
  if (change > 0) {
    const lp::Color target = material->GetColor("_LipColor2", kInfectedColor);
    // The blend covers alpha too, so the material's own is put back; a colour change must not
    // alter how see-through the mesh is.
    const float alpha = look.base.a;
    look.base = Lerp(look.base, target, change);
    look.base.a = alpha;
  }
  const auto& colors = material->Colors();
  if (auto it = colors.find("_ShaowColor"); it != colors.end()) {
    look.shadow = it->second;
    look.useShadow = true;
  }
  const auto& names = material->Textures();
  if (auto it = names.find("_DiffuseTex"); it != names.end())
    look.diffuse = textures.Get(it->second);
  look.addIntensity = material->GetFloat("_AddTex_Intensity", 0);
  // At zero intensity the texture is not fetched, which saves a load and lets the mesh stay with
  // the plain program.
  if (auto it = names.find("_AddTex"); it != names.end() && look.addIntensity > 0) {
    look.add = textures.Get(it->second);
  }
  // Judged by the handles, not the names, so a texture that resolves to white counts as none.
  look.textured = look.diffuse != textures.White() || look.add != textures.White();
  look.edgeWidth = material->GetFloat("_EdgeWidth", 0);
  if (look.edgeWidth > 0) look.edge = material->GetColor("_EdgeColor", lp::Color::White());
  look.rim = material->GetFloat("_Rim", 0);
  look.blob = material->GetFloat("_Blob", 0);
  return look;
}

}  // namespace lp::render
