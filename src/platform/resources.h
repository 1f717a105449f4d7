// Resource loader: assets shipped with the game, found by name under the asset folder.
// A name is a relative path without extension ("game_data", "level/path1", "UI/Lip3").
// Names that could leave the asset folder ("..", a leading "/", a backslash, a drive colon)
// are refused with a log line, as is any file that is missing or unreadable, and any file that a
// symbolic link inside the folder would lead outside of it.
//   std::optional<std::string> text = Resources::LoadText("game_data");
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lp::Resources {

// Sets the folder that every name is resolved under (default: "assets").
void SetAssetRoot(std::string path);
const std::string& AssetRoot();

// True when the name stays inside the asset folder.
bool IsSafeName(std::string_view name);

// The file path for a name and extension (".json", ".png", ".wav", ...), or nothing for an
// unsafe name. The file need not exist.
std::optional<std::string> PathFor(std::string_view name, std::string_view extension);

// The whole text of "<name>.json" or, failing that, "<name>.txt"; nothing (and one log line)
// when the name is unsafe or no such file can be read.
std::optional<std::string> LoadText(std::string_view name);

// Reads any file under the asset folder by its relative path with extension; for fonts, sounds
// and sprites. Nothing (and one log line) when unsafe, unreadable or empty.
std::optional<std::string> LoadBytes(std::string_view relativePath);

}  // namespace lp::Resources
