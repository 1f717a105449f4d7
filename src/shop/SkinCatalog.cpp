// Reading the shop's data file. Every entry is checked on its own: a broken one is left out with
// one line saying why, and the rest of the shop still opens.
#include "shop/SkinCatalog.h"

#include <cmath>
#include <string>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace {

// More entries than this is not a shop but a broken file; the rest are not read.
constexpr size_t kMaxSkins = 64;
constexpr size_t kMaxParts = 16;
constexpr size_t kMaxIdLength = 32;
constexpr size_t kMaxNameLength = 24;  // what a card's name line holds

bool IsPlainId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::optional<lp::Color> ColorFrom(const nlohmann::json& value) {
  if (!value.is_array() || value.size() < 3 || value.size() > 4) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) return std::nullopt;
    const double v = value[i].get<double>();
    if (!std::isfinite(v) || v < 0 || v > 1) return std::nullopt;
    c[i] = static_cast<float>(v);
  }
  return lp::Color{c[0], c[1], c[2], c[3]};
}

Skin PlainLook(SkinKind kind) {
  Skin skin;
  skin.kind = kind;
  skin.id = SkinCatalog::DefaultOf(kind);
  skin.name = "Classic";
  skin.swatch =
      kind == SkinKind::Runner ? lp::Color{0.2f, 0.45f, 1.0f, 1} : lp::Color{0.92f, 0.1f, 0.22f, 1};
  return skin;
}

// The readers below each fill one part of a skin from its entry, or say in `why` what keeps the
// entry from being sold.

bool ReadId(const nlohmann::json& entry, Skin& skin, std::string& why) {
  const auto id = entry.find("id");
  if (id == entry.end() || !id->is_string() || !IsPlainId(id->get<std::string>())) {
    why = "\"id\" must be 1 to " + std::to_string(kMaxIdLength) + " of a-z, 0-9 and _";
    return false;
  }
  skin.id = id->get<std::string>();
  return true;
}

bool ReadKind(const nlohmann::json& entry, Skin& skin, std::string& why) {
  const auto kind = entry.find("kind");
  const std::optional<SkinKind> parsedKind = kind != entry.end() && kind->is_string()
                                                 ? SkinCatalog::KindNamed(kind->get<std::string>())
                                                 : std::nullopt;
  if (!parsedKind) {
    why = "\"kind\" must be \"runner\" or \"lips\"";
    return false;
  }
  skin.kind = *parsedKind;
  return true;
}

bool ReadPrice(const nlohmann::json& entry, Skin& skin, std::string& why) {
  const auto price = entry.find("price");
  if (price == entry.end() || !price->is_number_integer()) {
    why = "\"price\" must be a whole number of coins";
    return false;
  }
  // A negative price would pay the player for buying; a huge one would overflow the money.
  const auto coins = price->get<int64_t>();
  if (coins < 0 || coins > SkinCatalog::kMaxPrice) {
    why = "price " + std::to_string(coins) + " is outside 0 to " +
          std::to_string(SkinCatalog::kMaxPrice);
    return false;
  }
  skin.price = static_cast<int32_t>(coins);
  return true;
}

// Without a name of its own a skin is shown by its id; a long one is cut to fit its card.
void ReadName(const nlohmann::json& entry, Skin& skin) {
  const auto name = entry.find("name");
  skin.name = name != entry.end() && name->is_string() ? name->get<std::string>() : skin.id;
  if (skin.name.size() > kMaxNameLength) skin.name.resize(kMaxNameLength);
}

// The colours per material, then the card's swatch: its own, else the first colour, else the
// plain one.
bool ReadColors(const nlohmann::json& entry, Skin& skin, std::string& why) {
  if (const auto colors = entry.find("colors"); colors != entry.end() && colors->is_object()) {
    for (const auto& [material, value] : colors->items()) {
      const std::optional<lp::Color> color = ColorFrom(value);
      if (!color) {
        why = "colour of \"" + material + "\" must be 3 or 4 numbers from 0 to 1";
        return false;
      }
      skin.colors[material] = *color;
    }
  }
  if (const auto swatch = entry.find("swatch"); swatch != entry.end())
    skin.swatch = ColorFrom(*swatch).value_or(skin.swatch);
  else if (!skin.colors.empty())
    skin.swatch = skin.colors.begin()->second;
  return true;
}

void ReadHidden(const nlohmann::json& entry, Skin& skin) {
  if (const auto hide = entry.find("hide"); hide != entry.end() && hide->is_array())
    for (const auto& part : *hide)
      if (part.is_string()) skin.hide.push_back(part.get<std::string>());
}

bool ReadParts(const nlohmann::json& entry, Skin& skin, std::string& why) {
  const auto parts = entry.find("parts");
  if (parts == entry.end()) return true;
  if (!parts->is_array() || parts->size() > kMaxParts) {
    why = "\"parts\" must be a list of at most " + std::to_string(kMaxParts);
    return false;
  }
  for (const auto& part : *parts) {
    const auto anchor = part.is_object() ? part.find("anchor") : part.end();
    const auto object = part.is_object() ? part.find("object") : part.end();
    if (anchor == part.end() || !anchor->is_string() || object == part.end() ||
        !object->is_object()) {
      why = "each part needs an \"anchor\" name and an \"object\"";
      return false;
    }
    skin.parts.push_back({anchor->get<std::string>(), *object});
  }
  return true;
}

// One entry of the file; nothing (and the reason) when it cannot be sold safely.
std::optional<Skin> ReadSkin(const nlohmann::json& entry, std::string& why) {
  if (!entry.is_object()) {
    why = "not an object";
    return std::nullopt;
  }
  Skin skin;
  if (!ReadId(entry, skin, why) || !ReadKind(entry, skin, why) || !ReadPrice(entry, skin, why))
    return std::nullopt;
  ReadName(entry, skin);
  if (!ReadColors(entry, skin, why)) return std::nullopt;
  ReadHidden(entry, skin);
  if (!ReadParts(entry, skin, why)) return std::nullopt;
  return skin;
}

}  // namespace

const char* SkinCatalog::DefaultOf(SkinKind kind) {
  return kind == SkinKind::Runner ? kDefaultRunner : kDefaultLips;
}

const char* SkinCatalog::NameOf(SkinKind kind) {
  return kind == SkinKind::Runner ? "runner" : "lips";
}

std::optional<SkinKind> SkinCatalog::KindNamed(std::string_view name) {
  if (name == "runner") return SkinKind::Runner;
  if (name == "lips") return SkinKind::Lips;
  return std::nullopt;
}

const Skin* SkinCatalog::Find(std::string_view id) const {
  for (const Skin& skin : skins_)
    if (skin.id == id) return &skin;
  return nullptr;
}

SkinCatalog SkinCatalog::Load(std::string_view resource) {
  const std::optional<std::string> text = lp::Resources::LoadText(resource);
  if (!text) {
    lp::Debug::LogError("shop: no data file '" + std::string(resource) +
                        "'; only the classic looks are on offer");
    return Parse("{\"skins\":[]}", resource);
  }
  return Parse(*text, resource);
}

SkinCatalog SkinCatalog::Parse(std::string_view text, std::string_view source) {
  SkinCatalog catalog;
  const std::string where = "shop '" + std::string(source) + "'";
  nlohmann::json doc;
  std::string why;
  const nlohmann::json* list = nullptr;
  if (!lp::ParseJsonText(text, doc, why)) {
    lp::Debug::LogError(where + ": " + why + "; only the classic looks are on offer");
  } else if (!doc.is_object() || !doc.contains("skins") || !doc["skins"].is_array()) {
    lp::Debug::LogError(where +
                        ": expected an object with a \"skins\" list; only the classic looks "
                        "are on offer");
  } else {
    list = &doc["skins"];
  }
  for (SkinKind kind : {SkinKind::Runner, SkinKind::Lips})
    catalog.skins_.push_back(PlainLook(kind));
  if (!list) return catalog;
  if (list->size() > kMaxSkins)
    lp::Debug::LogError(where + ": " + std::to_string(list->size()) + " skins; only the first " +
                        std::to_string(kMaxSkins) + " are read");
  for (size_t i = 0; i < list->size() && i < kMaxSkins; ++i) {
    std::optional<Skin> skin = ReadSkin((*list)[i], why);
    const std::string entry = where + ": skins/" + std::to_string(i);
    if (!skin) {
      lp::Debug::LogError(entry + ": " + why + "; the skin is not sold");
      continue;
    }
    if (skin->id == DefaultOf(skin->kind)) {
      // The plain look is free whatever the file says: it is what a player falls back to.
      skin->price = 0;
      for (Skin& plain : catalog.skins_)
        if (plain.id == skin->id) plain = *skin;
      continue;
    }
    if (catalog.Find(skin->id)) {
      lp::Debug::LogError(entry + ": id '" + skin->id + "' is sold already; this entry is not");
      continue;
    }
    catalog.skins_.push_back(std::move(*skin));
  }
  return catalog;
}
