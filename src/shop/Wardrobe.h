// The skins a player owns and wears, kept in the preferences store beside the money record:
// "shop_owned" (a JSON list of skin ids) and "shop_equipped" (the id worn by each kind). A
// purchase takes the coins and grants the skin in one save of the store, so a crash at any
// moment leaves both or neither; a purchase the store cannot save is undone in memory.
//   Wardrobe wardrobe(catalog);
//   if (wardrobe.Buy("mint") == PurchaseResult::Bought) wardrobe.Equip("mint");
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "shop/SkinCatalog.h"

enum class PurchaseResult { Bought, AlreadyOwned, UnknownSkin, TooExpensive, NotSaved };
enum class EquipResult { Equipped, NotOwned, UnknownSkin, NotSaved };

class Wardrobe {
 public:
  static constexpr const char* kOwnedKey = "shop_owned";
  static constexpr const char* kEquippedKey = "shop_equipped";
  static constexpr const char* kUnreadableSuffix = "_unreadable";

  // Reads what the store holds; unknown ids, unreadable entries and a worn skin that is not owned
  // are logged and fall back to the plain looks (an unreadable entry is copied aside first).
  explicit Wardrobe(const SkinCatalog& catalog);

  bool Owns(std::string_view id) const;
  const std::string& Equipped(SkinKind kind) const;
  const Skin& EquippedSkin(SkinKind kind) const;

  // Pays the price from G::dc and adds the skin, saved in one step. Anything but Bought leaves
  // the money, the skins and the store as they were.
  PurchaseResult Buy(std::string_view id);
  // Wears an owned skin from the next run on.
  EquipResult Equip(std::string_view id);

  static const char* Describe(PurchaseResult result);  // "bought", "too expensive", ...
  static const char* Describe(EquipResult result);

 private:
  void ReadOwned();
  void ReadEquipped();
  std::string OwnedText() const;
  std::string EquippedText() const;

  const SkinCatalog& catalog_;
  std::set<std::string, std::less<>> owned_;
  std::string equipped_[2];  // by SkinKind
};
