// Materials: named float, colour and texture properties, read by the renderer by name
// ("_BaseColor", "_DiffuseTex", ...). Renderers share a material unless they ask for their own
// copy.
//   auto mat = std::make_shared<Material>("lip");
//   mat->SetColor("_BaseColor", {1, 0.2f, 0.3f, 1});
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/color.h"

namespace lp {

class Material {
 public:
  explicit Material(std::string name = "material") : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetFloat(std::string_view property, float value);
  void SetColor(std::string_view property, const Color& value);
  void SetTexture(std::string_view property, std::string textureName);  // a sprite/texture name
  float GetFloat(std::string_view property, float fallback = 0) const;
  Color GetColor(std::string_view property, const Color& fallback = Color::White()) const;
  std::string GetTexture(std::string_view property) const;  // empty when unset
  bool HasProperty(std::string_view property) const;
  uint64_t Revision() const { return revision_; }  // bumped on every change

  const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& Colors() const { return colors_; }
  const std::map<std::string, std::string, std::less<>>& Textures() const { return textures_; }

 private:
  std::string name_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::string, std::less<>> textures_;
  uint64_t revision_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace lp
