// Material properties; every change bumps the revision so renderers know to refresh uniforms.
#include "platform/material.h"

namespace lp {

void Material::SetFloat(std::string_view property, float value) {
  floats_.insert_or_assign(std::string(property), value);
  // Rises even when the new value equals the stored one, so setting a property needlessly still
  // looks like a change.
  ++revision_;
}

void Material::SetColor(std::string_view property, const Color& value) {
  colors_.insert_or_assign(std::string(property), value);
  ++revision_;
}

void Material::SetTexture(std::string_view property, std::string textureName) {
  textures_.insert_or_assign(std::string(property), std::move(textureName));
  ++revision_;
}

float Material::GetFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  // A missing name gives the fallback without storing it, so reading never alters the revision.
  return it != floats_.end() ? it->second : fallback;
}

Color Material::GetColor(std::string_view property, const Color& fallback) const {
  auto it = colors_.find(property);
  return it != colors_.end() ? it->second : fallback;
}

std::string Material::GetTexture(std::string_view property) const {
  auto it = textures_.find(property);
  // An empty result can mean either a missing property or a stored empty name.
  return it != textures_.end() ? it->second : std::string();
}

bool Material::HasProperty(std::string_view property) const {
  // Each kind has its own map, so one name may exist in several, and true does not tell which
  // getter will find it.
  return floats_.find(property) != floats_.end() || colors_.find(property) != colors_.end() ||
         textures_.find(property) != textures_.end();
}

}  // namespace lp
