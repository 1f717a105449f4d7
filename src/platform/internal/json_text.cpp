// Bounded JSON parsing. The nesting is measured on the raw text before parsing, so a file of a
// hundred thousand open brackets costs one linear scan and no recursion anywhere.
#include "platform/json_text.h"

#include <nlohmann/json.hpp>

namespace lp {
namespace {

// The deepest nesting of lists and objects in the text, or kMaxJsonDepth + 1 once that is
// passed. Brackets inside strings do not count.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > kMaxJsonDepth) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& why) {
  if (NestingDepth(text) > kMaxJsonDepth) {
    why = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    out = nlohmann::json();
    return false;
  }
  out = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) {
    why = "not valid JSON";
    out = nlohmann::json();
    return false;
  }
  return true;
}

std::string DescribeJson(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::array:
      return value.empty() ? "an empty list" : "a list of " + std::to_string(value.size());
    case nlohmann::json::value_t::object:
      return value.empty() ? "an empty object" : "an object of " + std::to_string(value.size());
    case nlohmann::json::value_t::string:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::null:
      break;
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      return value.type_name();
  }
  // Bytes that are not UTF-8 are replaced rather than thrown over.
  std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  constexpr size_t kShown = 40;
  if (shown.size() > kShown) shown = shown.substr(0, kShown) + "...";
  return shown;
}

}  // namespace lp
