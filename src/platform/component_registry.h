// The component types that scene data may name, each with its field table and the operations
// scene data may call. Each type registers once, at static initialisation:
//   LP_REGISTER_COMPONENT(Player, LP_FIELD(Player, horizontalLimit), LP_FIELD(Player, target));
//   LP_REGISTER_METHODS(StartButton, LP_METHOD(StartButton, OnClick));
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_fields.h"

namespace lp {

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

  const FieldReader* FindField(std::string_view field) const;
  bool HasMethod(std::string_view method) const;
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
#define LP_REGISTER_COMPONENT(Type, ...) \
  static const ::lp::ComponentRegistration<Type> lpComponentRegistration##Type(#Type, {__VA_ARGS__})

// The line the loader writes for `value` of a component's field when it breaks the field's
// bound (asset_limits.h); nothing when it keeps to it, or the type or field is not known.
std::optional<std::string> FieldBoundBreach(std::string_view type, std::string_view field,
                                            const nlohmann::json& value);

// A call that scene data wires up: the operation `method` of component `component` on `target`.
struct SceneAction {
  Weak<SceneObject> target;
  std::string component;
  std::string method;
  void Invoke() const;
};
bool ReadValue(const nlohmann::json& j, SceneAction& out, LoadContext& ctx);

}  // namespace lp
