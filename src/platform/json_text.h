// JSON text from files and the save store, parsed without exceptions and with a bound on nesting,
// so a hostile file can neither throw out of the game nor exhaust the stack of whoever walks it.
//   nlohmann::json doc;
//   std::string why;
//   if (!ParseJsonText(text, doc, why)) Debug::LogError("level/path1: " + why);
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace lp {

// Deeper than any file the game ships (scenes nest about a dozen levels).
inline constexpr int kMaxJsonDepth = 64;

// Fills `out`; false with the reason ("not valid JSON", "nests deeper than 64 levels") otherwise.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& why);

// A short description of a value for an error line: a scalar as written (a text in quotes, cut
// to a few dozen characters), a list or an object by its kind and size, never the whole node.
std::string DescribeJson(const nlohmann::json& value);

}  // namespace lp
