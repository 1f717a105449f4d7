// localStorage through small JavaScript bridges. Every call is guarded: a browser with storage
// turned off throws on access, and the game then plays on from the cache.
#include "app/web/web_prefs.h"

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace {

constexpr std::string_view kPrefix = "lipchain/";
// Outside the prefix, so it is never read as an entry of its own.
constexpr const char* kJournal = "lipchain-prefs/journal";

// clang-format off
// Every entry under the prefix as a JSON object of stored strings, and the journal of an
// unfinished save (its text, or null): {"entries": {...}, "journal": ...}; 0 when storage is
// unreadable.
EM_JS(char*, lp_storage_load, (const char* prefixPtr, const char* journalPtr), {
  try {
    const prefix = UTF8ToString(prefixPtr);
    const entries = {};
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key !== null && key.startsWith(prefix)) entries[key.substring(prefix.length)] = localStorage.getItem(key);
    }
    const text = JSON.stringify({ entries, journal: localStorage.getItem(UTF8ToString(journalPtr)) });
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  } catch (e) {
    return 0;
  }
});

// Saves several entries as one (`changesPtr`: a JSON object of stored strings, null removing
// the entry): the journal first, in one write, then each entry, then the journal goes. False
// when the browser refuses a write; once the journal is in, the next start finishes the save.
EM_JS(bool, lp_storage_commit, (const char* prefixPtr, const char* journalPtr, const char* changesPtr), {
  try {
    const prefix = UTF8ToString(prefixPtr);
    const journal = UTF8ToString(journalPtr);
    const text = UTF8ToString(changesPtr);
    localStorage.setItem(journal, text);
    const changes = JSON.parse(text);
    for (const key in changes) {
      if (changes[key] === null) localStorage.removeItem(prefix + key);
      else localStorage.setItem(prefix + key, changes[key]);
    }
    localStorage.removeItem(journal);
    return true;
  } catch (e) {
    return false;
  }
});

// Writes (or, for a null value, removes) one entry; false when the browser refuses.
EM_JS(bool, lp_storage_write, (const char* keyPtr, const char* valuePtr), {
  try {
    const key = UTF8ToString(keyPtr);
    if (valuePtr) localStorage.setItem(key, UTF8ToString(valuePtr));
    else localStorage.removeItem(key);
    return true;
  } catch (e) {
    return false;
  }
});

EM_JS(bool, lp_storage_clear, (const char* prefixPtr), {
  try {
    const prefix = UTF8ToString(prefixPtr);
    const keys = [];
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key !== null && key.startsWith(prefix)) keys.push(key);
    }
    keys.forEach((key) => localStorage.removeItem(key));
    return true;
  } catch (e) {
    return false;
  }
});
// clang-format on

// True for UTF-8 without NUL bytes: what survives the trip through a JavaScript string.
bool PlainUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    const size_t extra = c < 0x80             ? 0
                         : (c & 0xE0) == 0xC0 ? 1
                         : (c & 0xF0) == 0xE0 ? 2
                         : (c & 0xF8) == 0xF0 ? 3
                                              : 4;
    if (extra == 4 || (extra > 0 && i + extra >= text.size())) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = hex[i + k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    out += static_cast<char>(value);
  }
  return out;
}

}  // namespace

std::string WebPrefs::Encode(const lp::MemoryPrefs::Value& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return "i:" + std::to_string(*number);
  const std::string& text = std::get<std::string>(value);
  // localStorage holds UTF-16 text; bytes that are not UTF-8 (or a NUL) would not survive it.
  return PlainUtf8(text) ? "s:" + text : "h:" + Hex(text);
}

std::optional<lp::MemoryPrefs::Value> WebPrefs::Decode(std::string_view stored) {
  if (stored.size() < 2 || stored[1] != ':') return std::nullopt;
  const std::string_view body = stored.substr(2);
  switch (stored[0]) {
    case 'i': {
      if (body.empty() || body.size() > 11) return std::nullopt;
      char* end = nullptr;
      const std::string digits(body);
      const long long number = std::strtoll(digits.c_str(), &end, 10);
      if (*end != '\0' || number < INT32_MIN || number > INT32_MAX) return std::nullopt;
      return lp::MemoryPrefs::Value(static_cast<int32_t>(number));
    }
    case 's':
      return lp::MemoryPrefs::Value(std::string(body));
    case 'h':
      if (auto bytes = FromHex(body)) return lp::MemoryPrefs::Value(*bytes);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

WebPrefs::WebPrefs() {
  const std::string prefix(kPrefix);
  char* text = lp_storage_load(prefix.c_str(), kJournal);
  if (text == nullptr) {
    lp::Debug::LogError(
        "preferences: the browser's storage cannot be read; playing without saving");
    reportedRefusal_ = true;
    return;
  }
  const nlohmann::json stored = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::free(text);
  if (!stored.is_object()) return;
  const auto entries = stored.find("entries");
  if (entries != stored.end() && entries->is_object()) {
    for (const auto& [key, entry] : entries->items()) {
      std::optional<lp::MemoryPrefs::Value> value;
      if (entry.is_string()) value = Decode(entry.get<std::string>());
      if (!value) {
        lp::Debug::LogError("preferences: saved entry '" + key.substr(0, 64) +
                            "' is malformed; it reads as missing");
        continue;
      }
      if (const auto* number = std::get_if<int32_t>(&*value)) {
        cache_.SetInt(key, *number);
      } else {
        cache_.SetString(key, std::get<std::string>(*value));
      }
    }
  }
  const auto journal = stored.find("journal");
  if (journal != stored.end() && journal->is_string())
    FinishJournal(journal->get_ref<const std::string&>().c_str());
}

void WebPrefs::FinishJournal(const char* text) {
  journalLeft_ = true;
  const nlohmann::json changes = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!changes.is_object()) {
    lp::Debug::LogError("preferences: an unfinished save is unreadable; it is dropped");
  } else {
    for (const auto& [key, entry] : changes.items()) {
      if (entry.is_null()) {
        cache_.DeleteKey(key);
      } else if (const auto value =
                     entry.is_string() ? Decode(entry.get<std::string>()) : std::nullopt) {
        if (const auto* number = std::get_if<int32_t>(&*value)) {
          cache_.SetInt(key, *number);
        } else {
          cache_.SetString(key, std::get<std::string>(*value));
        }
      } else {
        lp::Debug::LogError("preferences: an unfinished save's entry '" + key.substr(0, 64) +
                            "' is malformed; it is left out");
        continue;
      }
      unsaved_.insert(key);
    }
  }
  Save();
}

std::optional<int32_t> WebPrefs::GetInt(std::string_view key) const { return cache_.GetInt(key); }
std::optional<std::string> WebPrefs::GetString(std::string_view key) const {
  return cache_.GetString(key);
}
bool WebPrefs::HasKey(std::string_view key) const { return cache_.HasKey(key); }

void WebPrefs::SetInt(std::string_view key, int32_t value) {
  cache_.SetInt(key, value);
  Changed(key);
}

void WebPrefs::SetString(std::string_view key, std::string_view value) {
  cache_.SetString(key, value);
  Changed(key);
}

void WebPrefs::DeleteKey(std::string_view key) {
  cache_.DeleteKey(key);
  Changed(key);
}

void WebPrefs::DeleteAll() {
  cache_.DeleteAll();
  const std::string prefix(kPrefix);
  if (lp_storage_clear(prefix.c_str()) && lp_storage_write(kJournal, nullptr)) {
    unsaved_.clear();
    journalLeft_ = false;
  } else if (!reportedRefusal_) {
    reportedRefusal_ = true;
    lp::Debug::LogError("preferences: the browser refused to clear the saved entries");
  }
}

void WebPrefs::Changed(std::string_view key) {
  unsaved_.emplace(key);
  changedSinceSave_ = true;
}

bool WebPrefs::Save() {
  changedSinceSave_ = false;
  if (unsaved_.empty() && !journalLeft_) return true;
  if (Commit()) {
    unsaved_.clear();
    journalLeft_ = false;
    return true;
  }
  if (!reportedRefusal_) {
    reportedRefusal_ = true;
    lp::Debug::LogError("preferences: the browser refused to save '" +
                        unsaved_.begin()->substr(0, 64) +
                        "' (storage full or turned off); progress is kept until the page closes");
  }
  return false;
}

void WebPrefs::Flush() {
  if (changedSinceSave_) Save();
}

bool WebPrefs::Commit() {
  const std::string prefix(kPrefix);
  // One entry is saved by its own write; the journal is only needed for several, or to replace
  // one a refused save left behind (which would otherwise be finished over newer values).
  if (unsaved_.size() == 1 && !journalLeft_) {
    const std::string& key = *unsaved_.begin();
    const std::string storageKey = prefix + key;
    const lp::MemoryPrefs::Value* value = cache_.Find(key);
    if (value == nullptr) return lp_storage_write(storageKey.c_str(), nullptr);
    return lp_storage_write(storageKey.c_str(), Encode(*value).c_str());
  }
  nlohmann::json changes = nlohmann::json::object();
  for (const std::string& key : unsaved_) {
    const lp::MemoryPrefs::Value* value = cache_.Find(key);
    changes[key] = value == nullptr ? nlohmann::json(nullptr) : nlohmann::json(Encode(*value));
  }
  const std::string text = changes.dump();
  const bool saved = lp_storage_commit(prefix.c_str(), kJournal, text.c_str());
  // A refusal may come after the journal went in; the next save writes it anew either way.
  if (!saved) journalLeft_ = true;
  return saved;
}
