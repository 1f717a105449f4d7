// The purchase and the stored skin entries.
#include "shop/Wardrobe.h"

#include <optional>
#include <utility>
#include <variant>

#include "core/G.h"
#include "data/TransformDictionary.h"
#include "platform/analytics.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "vocab/GameKeys.h"

namespace {

// How many unknown ids one line names; a tampered list of thousands stays one short line.
constexpr size_t kNamedInLog = 3;

// Index of a kind in equipped_. Every read and write of that array goes through here, so a new
// kind needs a slot here and a larger array.
int Slot(SkinKind kind) { return kind == SkinKind::Runner ? 0 : 1; }

// A stored text, or nothing when the key is missing; an integer under the key reads as "".
std::optional<std::string> Stored(std::string_view key) {
  // The key is tested first so that a missing entry, which is normal for a new player, stays
  // distinct from one that is present but holds no text.
  if (!lp::Prefs::HasKey(key)) return std::nullopt;
  return lp::Prefs::Backend().GetString(key).value_or(std::string());
}

// What a key held before a change, of either kind, to put back when the change cannot be saved.
class Before {
 public:
  // Must be built before the key is written, since it reads the value at construction. Text is
  // tried first, then a number; if neither is there, value_ stays empty and stands for a missing
  // key.
  explicit Before(std::string_view key) : key_(key) {
    const lp::PrefsBackend& store = lp::Prefs::Backend();
    if (std::optional<std::string> text = store.GetString(key))
      value_ = std::move(*text);
    else if (std::optional<int32_t> number = store.GetInt(key))
      value_ = *number;
  }
  // Puts the value back with the type it had, or deletes a key that did not exist. It only sets
  // the key and does not save.
  void Restore() const {
    if (const std::string* text = std::get_if<std::string>(&value_))
      lp::Prefs::SetString(key_, *text);
    else if (const int32_t* number = std::get_if<int32_t>(&value_))
      lp::Prefs::SetInt(key_, *number);
    else
      lp::Prefs::DeleteKey(key_);
  }

 private:
  std::string key_;
  std::variant<std::monostate, int32_t, std::string> value_;
};

// Keeps an entry that cannot be read under "<key>_unreadable", so the next save, which writes
// the entry anew, never destroys what the player had.
void KeepAside(const std::string& key, const std::string& text) {
  // For "shop_owned" the copy goes to "shop_owned_unreadable". When that key already holds the
  // same text nothing is written, so reading the same broken entry again costs no further save.
  const std::string aside = key + Wardrobe::kUnreadableSuffix;
  if (lp::Prefs::GetString(aside) == text) return;
  lp::Prefs::SetString(aside, text);
  lp::Prefs::SaveOrLog("the copy of the unreadable skin entry");
}

void LogKeyError(const char* key, const std::string& what) {
  lp::Debug::LogError(std::string("prefs key '") + key + "': " + what);
}

// The ids of a stored list that the shop does not sell: told in one line naming the first few.
class UnknownIds {
 public:
  void Add(const std::string& id) {
    // The count goes up for every id, but only the first three are named. Five unknown ids a to e
    // are reported as "5 entries are no skin of the shop (a, b, c, ...)".
    if (count_++ < kNamedInLog) named_ += (named_.empty() ? "" : ", ") + id;
  }
  void Report(const char* key) const {
    if (count_ == 0) return;
    LogKeyError(key, std::to_string(count_) + " entries are no skin of the shop (" + named_ +
                         (count_ > kNamedInLog ? ", ..." : "") + "); ignored");
  }

 private:
  std::string named_;
  size_t count_ = 0;
};

}  // namespace

// Ownership is read first because ReadEquipped asks Owns() about each worn skin. The catalog is
// kept by reference and must outlive the wardrobe.
Wardrobe::Wardrobe(const SkinCatalog& catalog) : catalog_(catalog) {
  ReadOwned();
  ReadEquipped();
}

// The default looks go in before the store is consulted, so each early return still leaves one
// owned skin of each kind. Duplicates in the stored list vanish in the set.
void Wardrobe::ReadOwned() {
  owned_.clear();
  for (SkinKind kind : {SkinKind::Runner, SkinKind::Lips})
    owned_.insert(SkinCatalog::DefaultOf(kind));
  const std::optional<std::string> text = Stored(kOwnedKey);
  if (!text) return;
  nlohmann::json list;
  std::string why;
  // Two failures share this branch: text that does not parse, where `why` carries the reason, and
  // valid JSON that is no list, such as {"a":1}, where `why` is empty and the fixed wording is
  // used.
  if (!lp::ParseJsonText(*text, list, why) || !list.is_array()) {
    KeepAside(kOwnedKey, *text);
    LogKeyError(kOwnedKey, (why.empty() ? "not a list of skin ids" : why) +
                               "; only the classic looks are owned, the money is untouched and "
                               "the entry is copied to '" +
                               kOwnedKey + kUnreadableSuffix + "'");
    return;
  }
  UnknownIds unknown;
  for (const nlohmann::json& id : list) {
    // An entry that is not a string is turned into a description for the log line only; the
    // is_string() test below keeps that description from being looked up as an id.
    const std::string name = id.is_string() ? id.get<std::string>() : lp::DescribeJson(id);
    if (id.is_string() && catalog_.Find(name))
      owned_.insert(name);
    else
      unknown.Add(name);
  }
  unknown.Report(kOwnedKey);
}

// Both slots start at their defaults and are overwritten only by an id that passes every check.
// The kinds are judged separately, so a bad runner entry does not cost the player the worn lips.
void Wardrobe::ReadEquipped() {
  for (SkinKind kind : {SkinKind::Runner, SkinKind::Lips})
    equipped_[Slot(kind)] = SkinCatalog::DefaultOf(kind);
  const std::optional<std::string> text = Stored(kEquippedKey);
  if (!text) return;
  nlohmann::json record;
  std::string why;
  if (!lp::ParseJsonText(*text, record, why) || !record.is_object()) {
    LogKeyError(kEquippedKey, "not a record of worn skins; the classic looks are worn");
    return;
  }
  for (SkinKind kind : {SkinKind::Runner, SkinKind::Lips}) {
    const auto worn = record.find(SkinCatalog::NameOf(kind));
    if (worn == record.end()) continue;
    const std::string id = worn->is_string() ? worn->get<std::string>() : lp::DescribeJson(*worn);
    const Skin* skin = worn->is_string() ? catalog_.Find(id) : nullptr;
    // The null test has to come first because the next one reads skin->kind. The first failing
    // test gives the message: a runner skin stored under "lips" is reported as the wrong kind even
    // if it is not owned either.
    const char* problem = !skin                ? "is no skin of the shop"
                          : skin->kind != kind ? "is not a skin of this kind"
                          : !Owns(id)          ? "is not owned"
                                               : nullptr;
    if (problem) {
      LogKeyError(kEquippedKey, std::string("the ") + SkinCatalog::NameOf(kind) + " wears '" + id +
                                    "', which " + problem + "; the classic look is worn");
      continue;
    }
    equipped_[Slot(kind)] = id;
  }
}

// The set's std::less<> comparator lets a string_view be looked up without building a string.
bool Wardrobe::Owns(std::string_view id) const { return owned_.find(id) != owned_.end(); }

const std::string& Wardrobe::Equipped(SkinKind kind) const { return equipped_[Slot(kind)]; }

// The reference points into the catalog, not the wardrobe, so it is valid as long as the catalog
// is.
const Skin& Wardrobe::EquippedSkin(SkinKind kind) const {
  if (const Skin* skin = catalog_.Find(Equipped(kind))) return *skin;
  return *catalog_.Find(SkinCatalog::DefaultOf(kind));  // the catalog always has it
}

// The set is sorted, so the same skins give the same text whatever order they were bought in, for
// example ["classic","classic_lips","mint"]. The default looks are written too.
std::string Wardrobe::OwnedText() const {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& id : owned_) list.push_back(id);
  return list.dump();
}

// Writes both kinds each time, because the record is replaced as a whole; changing the runner must
// carry the worn lips along.
std::string Wardrobe::EquippedText() const {
  nlohmann::json record = nlohmann::json::object();
  for (SkinKind kind : {SkinKind::Runner, SkinKind::Lips})
    record[SkinCatalog::NameOf(kind)] = Equipped(kind);
  return record.dump();
}

// All refusals come before the first change, so they need no undoing. Ownership is tested before
// money, so a player who is short of coins still learns that the skin is already theirs.
PurchaseResult Wardrobe::Buy(std::string_view id) {
  const Skin* skin = catalog_.Find(id);
  if (!skin) return PurchaseResult::UnknownSkin;
  if (Owns(id)) return PurchaseResult::AlreadyOwned;
  if (!G::dc.HasEnoughMoney(skin->price)) return PurchaseResult::TooExpensive;

  // These three copies must be taken before UseMoney and the SetString calls, as they are what a
  // failed save is rolled back to.
  const ItemDictionary itemsBefore = G::dc.items;
  const Before recordBefore(GameKeys::DATA_CENTER);
  const Before ownedBefore(kOwnedKey);
  G::dc.UseMoney(skin->price);
  owned_.insert(skin->id);
  // Both keys go into the store's one pending change set, so the one Save() below writes the
  // money and the skin in a single transaction.
  lp::Prefs::SetString(GameKeys::DATA_CENTER, TransformDictionary(G::dc.items).ToJson());
  lp::Prefs::SetString(kOwnedKey, OwnedText());
  // Undoing memory alone would not do: the two keys have been set already, and a later save of
  // something else could write out a purchase the player was told had failed. Erasing the id is
  // correct because Owns() was false above, so this call added it.
  if (!lp::Prefs::SaveOrLog("the purchase of '" + skin->id + "'")) {
    G::dc.items = itemsBefore;
    owned_.erase(skin->id);
    recordBefore.Restore();
    ownedBefore.Restore();
    return PurchaseResult::NotSaved;
  }
  // Reported only once the save has succeeded, with the balance left after paying.
  lp::Analytics::Purchase(skin->id, skin->price, G::dc.GetMoney());
  return PurchaseResult::Bought;
}

EquipResult Wardrobe::Equip(std::string_view id) {
  const Skin* skin = catalog_.Find(id);
  if (!skin) return EquipResult::UnknownSkin;
  if (!Owns(id)) return EquipResult::NotOwned;
  const Before before(kEquippedKey);
  // A reference into equipped_, so the exchange below changes what EquippedText() reads. The slot
  // has to be changed before the text is made, or the old skin would be saved.
  std::string& slot = equipped_[Slot(skin->kind)];
  std::string previous = std::exchange(slot, skin->id);
  lp::Prefs::SetString(kEquippedKey, EquippedText());
  if (!lp::Prefs::SaveOrLog("the skin worn")) {
    // As in Buy, both the memory and the key go back, so the game and the store keep agreeing on
    // the skin worn.
    slot = std::move(previous);
    before.Restore();
    return EquipResult::NotSaved;
  }
  return EquipResult::Equipped;
}

// The switch has no default, which lets a compiler warn when a new result lacks a text. The final
// "?" is reached only by a value outside the enum.
const char* Wardrobe::Describe(PurchaseResult result) {
  switch (result) {
    case PurchaseResult::Bought:
      return "bought";
    case PurchaseResult::AlreadyOwned:
      return "owned already";
    case PurchaseResult::UnknownSkin:
      return "no such skin";
    case PurchaseResult::TooExpensive:
      return "not enough money";
    case PurchaseResult::NotSaved:
      return "the store could not save it";
  }
  return "?";
}

const char* Wardrobe::Describe(EquipResult result) {
  switch (result) {
    case EquipResult::Equipped:
      return "equipped";
    case EquipResult::NotOwned:
      return "not owned";
    case EquipResult::UnknownSkin:
      return "no such skin";
    case EquipResult::NotSaved:
      return "the store could not save it";
  }
  return "?";
}
