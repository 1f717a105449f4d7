// Builds scene objects from one file's JSON tree: object fields, components through the
// registry, nested templates, "along" placements; references resolve once the tree exists and
// components wake afterwards, in tree order.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/load_context.h"
#include "platform/object.h"
#include "platform/spline_math.h"

namespace lp {

class Engine;
class SceneObject;
class Transform;

class SceneBuilder {
 public:
  // `templates`: the templates being expanded around this file, outermost first (the file itself
  // last when it is a template).
  SceneBuilder(Engine& engine, LoadContext& ctx, std::vector<std::string> templates = {})
      : engine_(engine), ctx_(ctx), templates_(std::move(templates)) {}

  // Builds each object of a list; the roots made.
  std::vector<SceneObject*> BuildList(const nlohmann::json& list, Transform* parent);
  // Builds one object and its subtree; null when the node is not an object, its template cannot
  // be read or the load's object budget is spent.
  SceneObject* BuildNode(const nlohmann::json& node, Transform* parent,
                         const std::string& parentPath);
  // Resolves the file's references and places its "along" objects, with `roots` as the roots
  // that reference paths start from.
  void Complete(const std::vector<SceneObject*>& roots);
  // Wakes what was built: active flags settle top-down, then each active object's components
  // wake and enable in tree order.
  void Finish();

 private:
  struct Placement {
    Weak<SceneObject> object;
    std::string objectPath, jsonPath, pathRef;
    AlongPlacement along;
  };

  SceneObject* NewObject(std::string name, Transform* parent);
  SceneObject* BuildTemplateNode(const nlohmann::json& node, Transform* parent,
                                 const std::string& path);
  void ReadId(const nlohmann::json& node, SceneObject& object);
  void ApplyObjectFields(const nlohmann::json& node, SceneObject& object);
  void ReadPlacement(const nlohmann::json& j, SceneObject& object);
  void ApplyPlacements(const std::vector<SceneObject*>& roots);
  void AddComponents(const nlohmann::json& list, SceneObject& object, bool overrideExisting);
  void AddComponent(const nlohmann::json& entry, SceneObject& object, bool overrideExisting);
  void BuildChildren(const nlohmann::json& children, SceneObject& object, const std::string& path);
  SceneObject* Lookup(std::string_view reference, const std::vector<SceneObject*>& roots) const;

  Engine& engine_;
  LoadContext& ctx_;
  std::vector<std::string> templates_;
  std::map<std::string, SceneObject*, std::less<>> ids_;
  std::map<std::string, std::string, std::less<>> idPaths_;  // where each id was first given
  std::vector<SceneObject*> built_;
  std::vector<Placement> placements_;
};

}  // namespace lp
