// The player's items as an insertion-ordered dictionary, and the keys/values form it is saved in:
//   {"keys":["Money"],"values":[250]}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Item key -> amount, enumerated in the order keys were first added. Players hold one or two
// items, so a flat vector beats any map here and keeps the order for free.
class ItemDictionary {
 public:
  using Entry = std::pair<std::string, int32_t>;

  // The amount under key, or null when the key is absent.
  const int32_t* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Replaces the amount of an existing key in place; a new key goes to the end.
  void Set(std::string_view key, int32_t amount);
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  friend bool operator==(const ItemDictionary&, const ItemDictionary&) = default;

 private:
  std::vector<Entry> entries_;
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
