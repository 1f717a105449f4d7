// Item dictionary and its saved keys/values form.
#include "data/TransformDictionary.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using nlohmann::json;

std::optional<int32_t> AsInt32(const json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(number);
  }
  return std::nullopt;
}

}  // namespace

const int32_t* ItemDictionary::Find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& entry) { return entry.first == key; });
  return it != entries_.end() ? &it->second : nullptr;
}

void ItemDictionary::Set(std::string_view key, int32_t amount) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& entry) { return entry.first == key; });
  if (it != entries_.end()) {
    it->second = amount;
  } else {
    entries_.emplace_back(std::string(key), amount);
  }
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
  for (size_t i = 0; i < keys.size() && i < values.size(); ++i) dictionary.Set(keys[i], values[i]);
  return dictionary;
}

std::string TransformDictionary::ToJson() const {
  nlohmann::ordered_json record;
  record["keys"] = keys;
  record["values"] = values;
  // Replace rather than throw on a key that is not valid UTF-8.
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<TransformDictionary> TransformDictionary::FromJson(std::string_view text,
                                                                 std::string& error) {
  const json record = json::parse(text.begin(), text.end(), nullptr, false);
  if (record.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!record.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  auto keysIt = record.find("keys");
  auto valuesIt = record.find("values");
  if (keysIt == record.end() || !keysIt->is_array()) {
    error = "\"keys\" is missing or not an array";
    return std::nullopt;
  }
  if (valuesIt == record.end() || !valuesIt->is_array()) {
    error = "\"values\" is missing or not an array";
    return std::nullopt;
  }
  if (valuesIt->size() < keysIt->size()) {
    error = std::to_string(keysIt->size()) + " keys but only " + std::to_string(valuesIt->size()) +
            " values";
    return std::nullopt;
  }

  TransformDictionary result;
  std::set<std::string, std::less<>> seen;
  for (size_t i = 0; i < keysIt->size(); ++i) {
    const json& key = (*keysIt)[i];
    if (!key.is_string()) {
      error = "keys[" + std::to_string(i) + "] is not a string";
      return std::nullopt;
    }
    const auto& name = key.get_ref<const std::string&>();
    if (!seen.insert(name).second) {
      error = "key '" + name + "' is listed twice";
      return std::nullopt;
    }
    const std::optional<int32_t> amount = AsInt32((*valuesIt)[i]);
    if (!amount) {
      error = "values[" + std::to_string(i) + "] is not a 32-bit integer";
      return std::nullopt;
    }
    result.keys.push_back(name);
    result.values.push_back(*amount);
  }
  // Values past the last key belong to nothing; like ToDictionary, they are left out.
  return result;
}
