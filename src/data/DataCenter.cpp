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

void DataCenter::Save() {
  lp::Prefs::SetString(GameKeys::DATA_CENTER, TransformDictionary(items).ToJson());
  lp::Prefs::Save();
}

void DataCenter::Load() {
  gd = DataManager::GetInstance().ReadObject<GameData>("game_data");
  gd.Init();

  const std::string key = GameKeys::DATA_CENTER;
  if (lp::Prefs::HasKey(key) && !lp::Prefs::Backend().GetString(key)) {
    lp::Debug::LogError("prefs key '" + key + "': holds an integer, not a save record; " +
                        "items kept as they are");
    return;
  }
  const std::string text = lp::Prefs::GetString(key);
  if (text.empty()) return;  // first start: nothing saved yet
  std::string error;
  const std::optional<TransformDictionary> record = TransformDictionary::FromJson(text, error);
  if (!record) {
    // Leave the stored text alone so nothing is lost; it can still be recovered by hand.
    lp::Debug::LogError("prefs key '" + key + "': " + error + "; items kept as they are");
    return;
  }
  items = record->ToDictionary();
}
