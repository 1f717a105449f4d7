// Inventory operations and the load/save of the "data_center" record.
#include "data/DataCenter.h"

#include <string>

#include "data/DataManager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "vocab/GameKeys.h"

namespace {

// Amounts follow 32-bit two's complement; unsigned arithmetic wraps without undefined behaviour.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Copies an unreadable stored record under a backup key of its own, unless an earlier start kept
// the same text already; the key it is under.
std::string KeepUnreadable(const std::string& key) {
  const lp::PrefsBackend& store = lp::Prefs::Backend();
  const std::optional<std::string> text = store.GetString(key);
  const std::string kept = text ? *text : std::to_string(store.GetInt(key).value_or(0));
  for (int n = 1;; ++n) {
    std::string backup =
        std::string(DataCenter::kUnreadableKey) + (n == 1 ? "" : "_" + std::to_string(n));
    if (!store.HasKey(backup)) {
      lp::Prefs::SetString(backup, kept);
      lp::Prefs::SaveOrLog("the copy of the unreadable save record");
      return backup;
    }
    if (store.GetString(backup) == kept) return backup;
  }
}

}  // namespace

int32_t DataCenter::GetItemAmount(std::string_view itemKey) const {
  const int32_t* amount = items.Find(itemKey);
  return amount != nullptr ? *amount : 0;
}

bool DataCenter::HasEnoughItems(std::string_view itemKey, int32_t targetAmount) const {
  return GetItemAmount(itemKey) >= targetAmount;
}

bool DataCenter::UseItem(std::string_view itemKey, int32_t amount) {
  const int32_t current = GetItemAmount(itemKey);
  if (current < amount) return false;
  items.Set(itemKey, WrappingSub(current, amount));
  return true;
}

void DataCenter::AddItem(std::string_view itemKey, int32_t amount) {
  items.Set(itemKey, WrappingAdd(GetItemAmount(itemKey), amount));
}

int32_t DataCenter::GetMoney() const { return GetItemAmount(GameKeys::MONEY); }
bool DataCenter::HasEnoughMoney(int32_t amount) const {
  return HasEnoughItems(GameKeys::MONEY, amount);
}
void DataCenter::AddMoney(int32_t amount) { AddItem(GameKeys::MONEY, amount); }
void DataCenter::UseMoney(int32_t amount) { UseItem(GameKeys::MONEY, amount); }

bool DataCenter::Save() {
  lp::Prefs::SetString(GameKeys::DATA_CENTER, TransformDictionary(items).ToJson());
  return lp::Prefs::SaveOrLog("the money");
}

void DataCenter::Load() {
  gd = DataManager::GetInstance().ReadObject<GameData>("game_data");
  gd.Init();

  const std::string key = GameKeys::DATA_CENTER;
  if (lp::Prefs::HasKey(key) && !lp::Prefs::Backend().GetString(key)) {
    std::string backup = KeepUnreadable(key);
    lp::Debug::LogError("prefs key '" + key + "': holds an integer, not a save record; " +
                        "items kept as they are and the stored value copied to '" + backup + "'");
    return;
  }
  const std::string text = lp::Prefs::GetString(key);
  if (text.empty()) return;  // first start: nothing saved yet
  std::string error;
  const std::optional<TransformDictionary> record = TransformDictionary::FromJson(text, error);
  if (!record) {
    // The next save overwrites the record with the items in memory; the copy keeps the
    // player's old amounts recoverable by hand.
    std::string backup = KeepUnreadable(key);
    lp::Debug::LogError("prefs key '" + key + "': " + error +
                        "; items kept as they are and the stored text copied to '" + backup + "'");
    return;
  }
  items = record->ToDictionary();
}
