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
// field's type. Each component type registers once with its field table:
//   LP_REGISTER_COMPONENT(Player, LP_FIELD(Player, horizontalLimit), LP_FIELD(Player, target));
// Unknown types or fields, wrong value types and dangling references are logged with the file
// and the object path and skipped; loading goes on.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/scene_object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace lp {

// A scene-object template shipped as a resource, by name ("FloatHeart", "level/path1").
struct Template {
  std::string name;
  bool IsSet() const { return !name.empty(); }
};

// What a field reader needs while one file is being loaded.
class LoadContext {
 public:
  LoadContext(std::string file) : file_(std::move(file)) {}
  const std::string& File() const { return file_; }
  const std::string& ObjectPath() const { return objectPath_; }
  void SetObjectPath(std::string path) { objectPath_ = std::move(path); }
  // Logs one error naming the file and the object path.
  void Error(std::string_view message) const;
  // Queues a reference to resolve once the whole tree exists.
  void DeferReference(std::string reference, std::function<void(SceneObject*)> assign,
                      std::string field);
  // internal: run by the loader
  void ResolveReferences(const std::function<SceneObject*(std::string_view)>& lookup);
  size_t ErrorCount() const { return errors_; }

 private:
  struct Pending {
    std::string reference, field, objectPath;
    std::function<void(SceneObject*)> assign;
  };
  std::string file_;
  std::string objectPath_;
  std::vector<Pending> pending_;
  mutable size_t errors_ = 0;
};

// Field readers: one per value type. Each returns false (after logging) on a wrong value.
bool ReadValue(const nlohmann::json& j, bool& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, int32_t& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, float& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, std::string& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, glm::vec2& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, glm::vec3& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, glm::vec4& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, glm::quat& out, LoadContext& ctx);  // Euler degrees
bool ReadValue(const nlohmann::json& j, Color& out,
               LoadContext& ctx);  // [r,g,b(,a)] or "#rrggbb(aa)"
bool ReadValue(const nlohmann::json& j, Template& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, MaterialPtr& out, LoadContext& ctx);
bool ReadReference(const nlohmann::json& j, LoadContext& ctx, std::string_view field,
                   std::function<void(SceneObject*)> assign);
bool IsJsonArray(const nlohmann::json& j);
size_t JsonSize(const nlohmann::json& j);
const nlohmann::json& JsonAt(const nlohmann::json& j, size_t i);

template <class E>
requires std::is_enum_v<E>
bool ReadValue(const nlohmann::json& j, E& out, LoadContext& ctx) {
  int32_t raw = 0;
  if (!ReadValue(j, raw, ctx)) return false;
  out = static_cast<E>(raw);
  return true;
}

inline bool ReadValue(const nlohmann::json& j, Weak<SceneObject>& out, LoadContext& ctx) {
  return ReadReference(j, ctx, "", [&out](SceneObject* o) { out = o; });
}

template <class T>
requires std::is_base_of_v<Component, T>
bool ReadValue(const nlohmann::json& j, Weak<T>& out, LoadContext& ctx) {
  return ReadReference(j, ctx, "", [&out, &ctx](SceneObject* o) {
    T* found = o ? o->GetComponent<T>() : nullptr;
    if (o && !found) ctx.Error("referenced object '" + o->Name() + "' has no such component");
    out = found;
  });
}

template <class T>
bool ReadValue(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
  if (!IsJsonArray(j)) {
    ctx.Error("expected a list");
    return false;
  }
  out.clear();
  out.resize(JsonSize(j));
  bool ok = true;
  for (size_t i = 0; i < out.size(); ++i) ok = ReadValue(JsonAt(j, i), out[i], ctx) && ok;
  return ok;
}

// One entry of a component's field table.
struct FieldReader {
  std::string name;
  std::function<bool(Component&, const nlohmann::json&, LoadContext&)> read;
};

// T is the registered type; the member may belong to one of its bases.
template <class T, class Base, class M>
requires std::is_base_of_v<Base, T> FieldReader MakeField(const char* name, M Base::*member) {
  return {name, [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            return ReadValue(j, static_cast<T&>(c).*member, ctx);
          }};
}

// An operation that scene data may call, such as a button's click handler.
struct MethodEntry {
  std::string name;
  std::function<void(Component&)> call;
};

template <class T>
MethodEntry MakeMethod(const char* name, void (T::*method)()) {
  return {name, [method](Component& c) { (static_cast<T&>(c).*method)(); }};
}

struct ComponentType {
  std::string name;
  std::function<Component*(SceneObject&)> add;  // adds a fresh component to the object
  std::vector<FieldReader> fields;
  std::function<Component*(SceneObject&)> find;  // the object's component of this type, or null
  std::vector<MethodEntry> methods;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();
  void Add(ComponentType type);
  void AddMethods(std::string_view typeName, std::vector<MethodEntry> methods);
  const ComponentType* Find(std::string_view name) const;
  // Calls a registered operation on the object's component of that type; false (and one log
  // line) when the object, component or operation is missing.
  bool Invoke(SceneObject* target, std::string_view type, std::string_view method) const;

 private:
  std::vector<ComponentType> types_;
};

template <class T>
struct ComponentRegistration {
  ComponentRegistration(const char* name, std::initializer_list<FieldReader> fields) {
    ComponentRegistry::Instance().Add(
        {name,
         [](SceneObject& o) -> Component* { return o.AddComponent<T>(); },
         std::vector<FieldReader>(fields),
         [](SceneObject& o) -> Component* { return o.GetComponent<T>(); },
         {}});
  }
};

struct MethodRegistration {
  MethodRegistration(const char* type, std::initializer_list<MethodEntry> methods) {
    ComponentRegistry::Instance().AddMethods(type, std::vector<MethodEntry>(methods));
  }
};

#define LP_METHOD(Type, method) ::lp::MakeMethod<Type>(#method, &Type::method)
// Operations scene data may call by name (button handlers); after LP_REGISTER_COMPONENT.
#define LP_REGISTER_METHODS(Type, ...) \
  static const ::lp::MethodRegistration lpMethodRegistration##Type(#Type, {__VA_ARGS__})
#define LP_FIELD(Type, member) ::lp::MakeField<Type>(#member, &Type::member)
#define LP_REGISTER_COMPONENT(Type, ...) \
  static const ::lp::ComponentRegistration<Type> lpComponentRegistration##Type(#Type, {__VA_ARGS__})

// A call that scene data wires up: the operation `method` of component `component` on `target`.
struct SceneAction {
  Weak<SceneObject> target;
  std::string component;
  std::string method;
  void Invoke() const;
};
bool ReadValue(const nlohmann::json& j, SceneAction& out, LoadContext& ctx);

// Builds the objects of a JSON tree under `parent`; returns the roots made. Components wake
// once the whole tree and its references are in place.
std::vector<SceneObject*> BuildObjects(const nlohmann::json& objects, Transform* parent,
                                       LoadContext& ctx);

// Places a copy of the template resource under `parent` (keeping the template's local pose
// relative to it). Null, with one log line, when the template is missing or malformed.
SceneObject* Instantiate(const Template& templ, Transform* parent = nullptr);
SceneObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
// Same, then puts the copy at a world position and rotation.
SceneObject* Instantiate(const Template& templ, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent = nullptr);

// Reads and parses assets/scenes/<name>.json; null (and one log line) when missing or malformed.
std::shared_ptr<const nlohmann::json> ReadSceneFile(std::string_view sceneName);
// Builds a parsed scene into the current engine (used by the engine's scene loads).
bool BuildSceneFrom(const nlohmann::json& scene, std::string_view sceneName);
// Forgets parsed templates (tests that rewrite files between loads).
void ClearTemplateCache();

}  // namespace lp
