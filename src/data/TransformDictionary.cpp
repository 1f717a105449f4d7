// Item dictionary and its saved keys/values form.
#include "data/TransformDictionary.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

// Keeps int32 amounts under string keys in insertion order and converts them to and from a record
// of two parallel lists. The entries sit in a vector that fixes the order, while a hash index maps
// each key to its position there, and Set keeps the two in step. Saving copies the entries into
// keys and values and dumps them as JSON. Loading parses the text, rejects too few values or a
// repeated key, and rebuilds the dictionary through Set. Find returns a pointer into the vector,
// so adding a key can invalidate it.
const int32_t* ItemDictionary::Find(std::string_view key) const {
  auto it = index_.find(std::string(key));
  return it != index_.end() ? &entries_[it->second].second : nullptr;
}

void ItemDictionary::Set(std::string_view key, int32_t amount) {
  // The size is read before the append, so it is the position the new entry is about to take: with
  // two entries stored, a new key is indexed as 2 and lands in entries_[2]. An existing key keeps
  // its position.
  auto [it, added] = index_.try_emplace(std::string(key), entries_.size());
  if (added) {
    entries_.emplace_back(std::string(key), amount);
  } else {
    entries_[it->second].second = amount;
  }
}

const lp::FieldTable<TransformDictionary>& FieldsOf(const TransformDictionary*) {
  static const lp::FieldTable<TransformDictionary> fields{
      LP_REQUIRED_FIELD(TransformDictionary, keys), LP_REQUIRED_FIELD(TransformDictionary, values)};
  return fields;
}

TransformDictionary::TransformDictionary(const ItemDictionary& dictionary) {
  keys.reserve(dictionary.Size());
  values.reserve(dictionary.Size());
  for (const auto& [key, amount] : dictionary) {
    keys.push_back(key);
    values.push_back(amount);
  }
}

ItemDictionary TransformDictionary::ToDictionary() const {
  ItemDictionary dictionary;
  dictionary.Reserve(std::min(keys.size(), values.size()));
  // Stops at the shorter list. A repeated key keeps its first place but takes the last amount:
  // keys a, b, a with values 1, 2, 3 give a=3, b=2.
  for (size_t i = 0; i < keys.size() && i < values.size(); ++i) dictionary.Set(keys[i], values[i]);
  return dictionary;
}

std::string TransformDictionary::ToJson() const {
  nlohmann::ordered_json record;
  record["keys"] = keys;
  record["values"] = values;
  // Replace rather than throw on a key that is not valid UTF-8.
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<TransformDictionary> TransformDictionary::FromJson(std::string_view text,
                                                                 std::string& error) {
  TransformDictionary result;
  if (!lp::ReadRecordText(text, result, error)) return std::nullopt;
  if (result.values.size() < result.keys.size()) {
    error = std::to_string(result.keys.size()) + " keys but only " +
            std::to_string(result.values.size()) + " values";
    return std::nullopt;
  }
  // The views point into result.keys, so that list must not change while the set is in use.
  std::unordered_set<std::string_view> seen;
  seen.reserve(result.keys.size());
  for (const std::string& key : result.keys)
    if (!seen.insert(key).second) {
      error = "key '" + key + "' is listed twice";
      return std::nullopt;
    }
  // Values past the last key belong to nothing; like ToDictionary, they are left out.
  result.values.resize(result.keys.size());
  return result;
}
