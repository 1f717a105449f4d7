// Scenes and templates from JSON. A file is a tree of objects:
//   {"name": "Player", "id": "player", "tag": "", "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "SphereCollider", "radius": 0.5, "isTrigger": true},
//                   {"type": "Player", "modelParent": "Player/Model"}],
//    "children": [{"name": "Model"}, {"template": "food/Bacon", "position": [0, 1, 0]}]}
// Along a track, "along": {"distance": 40, "offset": 1.5, "height": 0} puts an object on the
// file's first Bezier path (or the one named by "path"), moved sideways and up, turned with it.
// A scene file holds {"objects": [...]} under assets/scenes/<name>.json; a template is one object
// under assets/<name>.json. References name an object by "#id" or by a path of names from a root
// of the same file ("Player/Model"); a component reference picks that object's component of the
// field's type. Component types register with their field tables (see component_registry.h).
// Unknown types or fields, wrong value types and dangling references are logged with the file,
// the JSON path and the object path, and skipped; loading goes on. A template that includes
// itself (however indirectly) is left out there; files nest at most kMaxJsonDepth levels,
// templates at most kMaxTemplateDepth, and one load makes at most kMaxObjectsPerLoad objects, so
// no file can hang the game or exhaust its memory.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component_registry.h"
#include "platform/scene_fields.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace lp {

inline constexpr int kMaxTemplateDepth = 16;
// About thirty times the largest shipped load (level/path1 with its lips: 138 objects).
inline constexpr size_t kMaxObjectsPerLoad = 4096;

// The line the loader writes for an object's "position", "scale" or "along" when a number in it
// is past kMaxExtent (asset_limits.h), which the loader then ignores; nothing when within.
std::optional<std::string> ObjectFieldBoundBreach(std::string_view key,
                                                  const nlohmann::json& value);

// Builds the objects of a JSON tree under `parent`, as read from `file`; returns the roots made.
// Components wake once the whole tree and its references are in place.
std::vector<SceneObject*> BuildObjects(const nlohmann::json& objects, Transform* parent,
                                       std::string_view file);
// Same, within a file already being read.
std::vector<SceneObject*> BuildObjects(const nlohmann::json& objects, Transform* parent,
                                       LoadContext& ctx);

// Places a copy of the template resource under `parent` (keeping the template's local pose
// relative to it). Null, with one log line, when the template is missing or malformed.
SceneObject* Instantiate(const Template& templ, Transform* parent = nullptr);
SceneObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
// Same for a template made in memory (a generated level); `name` stands for its file in the log.
SceneObject* InstantiateDocument(const nlohmann::json& doc, std::string_view name,
                                 Transform* parent = nullptr);
// Same, then puts the copy at a world position and rotation.
SceneObject* Instantiate(const Template& templ, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent = nullptr);

// Reads and parses assets/scenes/<name>.json; null (and one log line) when missing or malformed.
std::shared_ptr<const nlohmann::json> ReadSceneFile(std::string_view sceneName);
// Builds a parsed scene into the current engine (used by the engine's scene loads).
bool BuildSceneFrom(const nlohmann::json& scene, std::string_view sceneName);
// The parsed template the loader would instantiate (from its cache), or null with the reason in
// `why`: for tools that look at templates without building them.
std::shared_ptr<const nlohmann::json> ReadTemplate(std::string_view name, std::string& why);
// Forgets parsed templates and named materials (tests that rewrite files between loads).
void ClearTemplateCache();

}  // namespace lp
