// The player's inventory (money and other countable items) and the configuration table.
// Everything acts on memory; only Save() writes the record to the preferences store.
//   G::dc.AddMoney(50);
//   G::dc.Save();
#pragma once

#include <cstdint>
#include <string_view>

#include "data/GameData.h"
#include "data/TransformDictionary.h"

class DataCenter {
 public:
  GameData gd;           // the configuration table; empty until the first Load()
  ItemDictionary items;  // item key -> amount, in the order keys were first added

  // The amount under itemKey; 0 (and no new key) when absent.
  int32_t GetItemAmount(std::string_view itemKey) const;
  bool HasEnoughItems(std::string_view itemKey, int32_t targetAmount) const;
  // Takes amount away when there is at least that much; false and no change otherwise.
  bool UseItem(std::string_view itemKey, int32_t amount);
  // Adds amount (which may be negative) with 32-bit wrap-around; new keys go to the end.
  void AddItem(std::string_view itemKey, int32_t amount);

  int32_t GetMoney() const;
  bool HasEnoughMoney(int32_t amount) const;
  void AddMoney(int32_t amount);
  void UseMoney(int32_t amount);

  // Writes the save record under "data_center" and flushes the store to disk; false (and one
  // log line) when the store could not be written, in which case the next Save() tries again.
  bool Save();
  // Reloads the configuration table and replaces the items by the stored record, if any.
  // A malformed record is logged and the items in memory are kept; the stored text is copied
  // under "data_center_unreadable" (then "..._2", ...) before any save can overwrite it.
  void Load();

  static constexpr const char* kUnreadableKey = "data_center_unreadable";
};
