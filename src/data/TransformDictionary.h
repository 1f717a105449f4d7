// The player's items as an insertion-ordered dictionary, and the keys/values form it is saved in:
//   {"keys":["Money"],"values":[250]}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene_fields.h"

// Item key -> amount, enumerated in the order keys were first added. The entries keep the order;
// an index by key keeps every lookup constant-time, so a stored record of many keys loads in
// linear time.
class ItemDictionary {
 public:
  using Entry = std::pair<std::string, int32_t>;

  // The amount under key, or null when the key is absent.
  const int32_t* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Replaces the amount of an existing key in place; a new key goes to the end.
  void Set(std::string_view key, int32_t amount);
  size_t Size() const { return entries_.size(); }
  void Reserve(size_t keys) {
    entries_.reserve(keys);
    index_.reserve(keys);
  }
  bool Empty() const { return entries_.empty(); }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  friend bool operator==(const ItemDictionary& a, const ItemDictionary& b) {
    return a.entries_ == b.entries_;
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;  // key -> position in entries_
};

class TransformDictionary {
 public:
  std::vector<std::string> keys;
  std::vector<int32_t> values;  // values[i] belongs to keys[i]

  TransformDictionary() = default;
  // Copies every entry, in enumeration order.
  explicit TransformDictionary(const ItemDictionary& dictionary);

  // keys[i] -> values[i] for every index of keys, added in index order.
  ItemDictionary ToDictionary() const;

  // The compact save record: {"keys":[...],"values":[...]}.
  std::string ToJson() const;
  // Parses a save record; nothing when it is malformed, with the reason in `error`.
  static std::optional<TransformDictionary> FromJson(std::string_view text, std::string& error);
};

// The record's fields, for the field readers.
const lp::FieldTable<TransformDictionary>& FieldsOf(const TransformDictionary*);
