// Preferences store: the memory backend and the static facade that routes to the chosen backend.
#include "platform/prefs.h"

#include "platform/log.h"

namespace lp {

// Stores integer and string preferences by key and offers them to callers through free functions.
// Each of these looks up Backend() at the moment of the call and gets the installed backend or,
// with none installed, a built-in one that lives in memory. Switching backends copies nothing, so
// values written earlier stay behind in the old store.
std::optional<int32_t> MemoryPrefs::GetInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A value of the other type counts as absent: after SetString("lives", "3"), GetInt("lives", 5)
  // gives 5 although HasKey is true.
  if (const int32_t* value = std::get_if<int32_t>(&it->second)) return *value;
  return std::nullopt;
}

std::optional<std::string> MemoryPrefs::GetString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  return std::nullopt;
}

bool MemoryPrefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// The pointer leads to the stored value itself, so it dangles once that key is deleted.
const MemoryPrefs::Value* MemoryPrefs::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() ? &it->second : nullptr;
}

void MemoryPrefs::SetInt(std::string_view key, int32_t value) {
  // Replaces a string under the same key too; a key holds one value of one type.
  values_.insert_or_assign(std::string(key), value);
}

void MemoryPrefs::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

void MemoryPrefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPrefs::DeleteAll() { values_.clear(); }

bool MemoryPrefs::Save() {
  ++saveCount_;
  return true;
}

namespace Prefs {
namespace {

MemoryPrefs& BuiltIn() {
  static MemoryPrefs builtIn;
  return builtIn;
}

// Returns the pointer by reference so that SetBackend can assign through it.
PrefsBackend*& Installed() {
  static PrefsBackend* installed = nullptr;
  return installed;
}

}  // namespace

int32_t GetInt(std::string_view key, int32_t fallback) {
  return Backend().GetInt(key).value_or(fallback);
}

std::string GetString(std::string_view key, std::string_view fallback) {
  std::optional<std::string> value = Backend().GetString(key);
  return value ? *value : std::string(fallback);
}

bool HasKey(std::string_view key) { return Backend().HasKey(key); }
void SetInt(std::string_view key, int32_t value) { Backend().SetInt(key, value); }
void SetString(std::string_view key, std::string_view value) { Backend().SetString(key, value); }
void DeleteKey(std::string_view key) { Backend().DeleteKey(key); }
void DeleteAll() { Backend().DeleteAll(); }
bool Save() { return Backend().Save(); }

bool SaveOrLog(std::string_view what) {
  if (Backend().Save()) return true;
  Debug::LogError("progress not saved yet: " + std::string(what) +
                  " is kept in memory and the next save tries again");
  return false;
}

// Only the pointer is kept, so the backend must outlive its use here; null brings the built-in
// store back.
void SetBackend(PrefsBackend* backend) { Installed() = backend; }

PrefsBackend& Backend() {
  PrefsBackend* installed = Installed();
  return installed != nullptr ? *installed : BuiltIn();
}

}  // namespace Prefs
}  // namespace lp
