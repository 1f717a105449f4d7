// The shop's commands, through the same wardrobe and store as the shop scene.
#include "app/shop_command.h"

#include <ostream>

#include "app/session.h"
#include "core/G.h"
#include "shop/SkinCatalog.h"
#include "shop/Wardrobe.h"

namespace lipchain {

namespace {

constexpr std::string_view kBuy = "buy:";
constexpr std::string_view kEquip = "equip:";

// The text must be longer than the prefix, so "buy:" alone is refused while "buy:mint" passes.
// That is why the ids cut out with `substr` below are not empty.
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

const char* YesNo(bool yes) { return yes ? "yes" : "no"; }

void List(const SkinCatalog& catalog, const Wardrobe& wardrobe, std::ostream& out) {
  for (const Skin& skin : catalog.Skins())
    out << "skin " << skin.id << " price " << skin.price << " owned "
        << YesNo(wardrobe.Owns(skin.id)) << " equipped "
        << YesNo(wardrobe.Equipped(skin.kind) == skin.id) << "\n";
  out << "money " << G::dc.GetMoney() << "\n";
}

}  // namespace

// This checks the form of a command, not the id: "buy:" followed by an unknown skin passes here
// and is judged by the wardrobe.
bool IsShopCommand(const std::string& command) {
  return command == "list" || StartsWith(command, kBuy) || StartsWith(command, kEquip);
}

// The session lives for the whole run, and its destructor saves the preferences on return.
int RunShopCommands(const Options& options, std::ostream& out) {
  Session session(options);
  if (!session.Ok()) {
    out << "shop: the data folder cannot be opened\n";
    return 1;
  }
  G::dc.Load();
  const SkinCatalog catalog = SkinCatalog::Load();
  Wardrobe wardrobe(catalog);
  // Once set to 1 the status stays so, yet the remaining commands still run: a failed buy followed
  // by a good `list` prints both and returns 1.
  int status = 0;
  for (const std::string& command : options.shop) {
    if (command == "list") {
      List(catalog, wardrobe, out);
    } else if (StartsWith(command, kBuy)) {
      const std::string id = command.substr(kBuy.size());
      // An id missing from the catalog gives null, and the result line then ends without price and
      // money. The money shown is read after the purchase attempt.
      const Skin* skin = catalog.Find(id);
      const PurchaseResult result = wardrobe.Buy(id);
      out << "buy " << id << ": " << Wardrobe::Describe(result);
      if (skin) out << " (price " << skin->price << ", money " << G::dc.GetMoney() << ")";
      out << std::endl;  // flushed: a script that kills the game reads every purchase announced
      if (result != PurchaseResult::Bought) status = 1;
    } else if (StartsWith(command, kEquip)) {
      const std::string id = command.substr(kEquip.size());
      const EquipResult result = wardrobe.Equip(id);
      out << "equip " << id << ": " << Wardrobe::Describe(result) << std::endl;
      if (result != EquipResult::Equipped) status = 1;
    }
  }
  return status;
}

}  // namespace lipchain
