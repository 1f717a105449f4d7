// What the shop sells: skins for the runner and for the chain's lips, read from the shop's data
// file ("shop/skins"). A skin recolours the model's materials by name, may hide some of its parts
// (the runner's cap under a hat) and adds parts of its own, written as scene objects like every
// other shape of the game. The plain look of each kind is always there, free and owned, so a
// missing or broken data file still leaves a skin to wear.
//   SkinCatalog catalog = SkinCatalog::Load();
//   if (const Skin* skin = catalog.Find("mint")) ...
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/color.h"

enum class SkinKind { Runner, Lips };

struct SkinPart {
  std::string anchor;     // the model's part it is put on ("Head", "Torso"; "Body" of a lip)
  nlohmann::json object;  // a scene object tree, as in scenes and templates
};

struct Skin {
  std::string id;
  std::string name;
  SkinKind kind = SkinKind::Runner;
  int32_t price = 0;
  std::map<std::string, lp::Color> colors;  // material name -> the colour it takes
  std::vector<std::string> hide;            // parts of the model this skin hides
  std::vector<SkinPart> parts;
  lp::Color swatch = lp::Color::White();  // the colour its card shows
};

class SkinCatalog {
 public:
  static constexpr const char* kResource = "shop/skins";
  static constexpr const char* kDefaultRunner = "classic";
  static constexpr const char* kDefaultLips = "classic_lips";
  // Dearer than any number of levels could pay for; above it a price is a broken entry.
  static constexpr int32_t kMaxPrice = 1000000;

  // The shop's data file; a missing or malformed one is logged and leaves only the plain looks.
  static SkinCatalog Load(std::string_view resource = kResource);
  // Reads the data file's text; `source` names it in log lines. Entries with a bad id, kind or
  // price are logged and left out; the plain looks are added when the file lacks them.
  static SkinCatalog Parse(std::string_view text, std::string_view source);

  const std::vector<Skin>& Skins() const { return skins_; }
  const Skin* Find(std::string_view id) const;
  static const char* DefaultOf(SkinKind kind);
  static const char* NameOf(SkinKind kind);  // "runner", "lips"
  static std::optional<SkinKind> KindNamed(std::string_view name);

 private:
  std::vector<Skin> skins_;
};
