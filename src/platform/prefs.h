// Preferences store: 32-bit integers and texts by key, kept across runs.
// Game code uses the static facade; the backend (SQLite on desktop, memory in tests) is chosen
// by the entry point. Sets change the store at once; Save() returns only when they are on disk.
//   Prefs::SetInt("Level", 3);
//   Prefs::Save();
//   int level = Prefs::GetInt("Level", 1);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lp {

// Where the preferences live. A key holds either an integer or a text.
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  virtual std::optional<int32_t> GetInt(std::string_view key) const = 0;
  virtual std::optional<std::string> GetString(std::string_view key) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual bool Save() = 0;  // true once every change is on permanent storage
};

// Keeps everything in memory; Save() always succeeds. The default backend, the test backend,
// and the cache in front of a disk backend.
class MemoryPrefs final : public PrefsBackend {
 public:
  using Value = std::variant<int32_t, std::string>;

  std::optional<int32_t> GetInt(std::string_view key) const override;
  std::optional<std::string> GetString(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;
  int SaveCount() const { return saveCount_; }    // how often Save() was called
  const Value* Find(std::string_view key) const;  // null when missing
  // True when both hold the same keys with the same values (save counts aside).
  bool SameValues(const MemoryPrefs& other) const { return values_ == other.values_; }

 private:
  std::map<std::string, Value, std::less<>> values_;
  int saveCount_ = 0;
};

namespace Prefs {
// The integer under key; `fallback` when the key is missing or holds a text.
int32_t GetInt(std::string_view key, int32_t fallback = 0);
// The text under key; `fallback` when the key is missing or holds an integer.
std::string GetString(std::string_view key, std::string_view fallback = {});
bool HasKey(std::string_view key);
void SetInt(std::string_view key, int32_t value);
void SetString(std::string_view key, std::string_view value);
void DeleteKey(std::string_view key);
void DeleteAll();
bool Save();  // writes pending changes to permanent storage before returning
// Save(), and on failure one error line saying that `what` ("the level") is not saved yet and
// that the next save tries again. The result of Save().
bool SaveOrLog(std::string_view what);
// Installs the backend (not owned; null restores the built-in memory store).
void SetBackend(PrefsBackend* backend);
PrefsBackend& Backend();
}  // namespace Prefs

}  // namespace lp
