// The shop's data file and the stored skin entries: the input is read as all three, then every
// skin of the shop is bought and worn. Whatever the input, coins only go to skins, each at its
// price, and nothing is free that costs something.
#include "core/G.h"
#include "fuzz_support.h"
#include "platform/prefs.h"
#include "shop/SkinCatalog.h"
#include "shop/Wardrobe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchAssets();
  const std::string_view text = fuzz::AsText(data, size);
  const SkinCatalog catalog = SkinCatalog::Parse(text, "fuzz");
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  prefs.SetString(Wardrobe::kOwnedKey, text);
  prefs.SetString(Wardrobe::kEquippedKey, text);
  G::dc.items.Clear();
  constexpr int32_t kStart = 1000;
  G::dc.AddMoney(kStart);
  Wardrobe wardrobe(catalog);
  int64_t spent = 0;
  for (const Skin& skin : catalog.Skins()) {
    if (skin.price < 0 || skin.price > SkinCatalog::kMaxPrice) __builtin_trap();
    const bool owned = wardrobe.Owns(skin.id);
    const int32_t before = G::dc.GetMoney();
    const PurchaseResult result = wardrobe.Buy(skin.id);
    const int32_t after = G::dc.GetMoney();
    if (result == PurchaseResult::Bought) {
      if (owned || before - after != skin.price) __builtin_trap();
      spent += skin.price;
    } else if (after != before) {
      __builtin_trap();
    }
    if (wardrobe.Owns(skin.id)) wardrobe.Equip(skin.id);
    if (wardrobe.Equipped(skin.kind) != skin.id && wardrobe.Owns(skin.id)) __builtin_trap();
  }
  if (G::dc.GetMoney() != kStart - spent) __builtin_trap();
  lp::Prefs::SetBackend(nullptr);
  G::dc.items.Clear();
  return 0;
}
