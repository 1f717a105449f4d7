// The registry of component types that scene data may name, and the scene actions that call
// their registered operations.
#include "platform/component_registry.h"

#include <cassert>
#include <nlohmann/json.hpp>

#include "platform/internal/load_context.h"
#include "platform/log.h"

namespace lp {

using nlohmann::json;

// Finds component types by name, in linear scans of the registered list, and uses them to check
// field values and to read and run scene actions. A type goes in through Add before AddMethods can
// attach operations to it. ReadValue checks an action's names against the registry at load, and
// Invoke looks them up again each time the action fires, logging and returning false when
// something is missing.
const FieldReader* ComponentType::FindField(std::string_view field) const {
  for (const FieldReader& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

bool ComponentType::HasMethod(std::string_view method) const {
  for (const MethodEntry& m : methods)
    if (m.name == method) return true;
  return false;
}

// An unknown type, an unknown field and a field without a bound all give nullopt, so an empty
// result does not prove that the field exists.
std::optional<std::string> FieldBoundBreach(std::string_view type, std::string_view field,
                                            const json& value) {
  const ComponentType* info = ComponentRegistry::Instance().Find(type);
  const FieldReader* reader = info ? info->FindField(field) : nullptr;
  if (!reader || !reader->bound) return std::nullopt;
  return BoundBreach(value, *reader->bound);
}

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

// Names are not compared here; Find returns the first match, so the earliest type of a name is the
// one in use.
void ComponentRegistry::Add(ComponentType type) { types_.push_back(std::move(type)); }

void ComponentRegistry::AddMethods(std::string_view typeName, std::vector<MethodEntry> methods) {
  for (ComponentType& t : types_)
    if (t.name == typeName) {
      // Appending lets several calls extend one type. If two entries share a name, Invoke runs the
      // earlier one.
      for (MethodEntry& m : methods) t.methods.push_back(std::move(m));
      return;
    }
  assert(false && "methods registered before their component type");
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  for (const ComponentType& t : types_)
    if (t.name == name) return &t;
  return nullptr;
}

bool ComponentRegistry::Invoke(SceneObject* target, std::string_view type,
                               std::string_view method) const {
  const std::string what = std::string(type) + "." + std::string(method);
  const ComponentType* info = Find(type);
  if (!target || !info) {
    Debug::LogError("scene action " + what + ": no " + (target ? "such component type" : "target"));
    return false;
  }
  Component* component = info->find(*target);
  if (!component) {
    Debug::LogError("scene action " + what + ": '" + target->Name() + "' has no " +
                    std::string(type));
    return false;
  }
  for (const MethodEntry& m : info->methods)
    if (m.name == method) {
      m.call(*component);
      // True says that the operation was found and called, not how it went.
      return true;
    }
  Debug::LogError("scene action " + what + ": no such operation");
  return false;
}

void SceneAction::Invoke() const {
  ComponentRegistry::Instance().Invoke(target.Get(), component, method);
}

bool ReadValue(const json& j, SceneAction& out, LoadContext& ctx) {
  // Gives null for a missing or non-string member; otherwise the pointer refers into `j` and is
  // valid only as long as `j` is.
  const auto text = [&](const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const std::string* component = j.is_object() ? text("component") : nullptr;
  const std::string* method = j.is_object() ? text("method") : nullptr;
  if (!component || !method || !HasMember(j, "target")) {
    LoadExpected(ctx, "an action {\"target\", \"component\", \"method\"}", j);
    return false;
  }
  out.component = *component;
  out.method = *method;
  const ComponentType* info = ComponentRegistry::Instance().Find(out.component);
  const bool known = info && info->HasMethod(out.method);
  if (!known) ctx.Error("action names an unknown operation " + out.component + "." + out.method);
  LoadContext::Step step(ctx, "target");
  // The target is read even when the operation is unknown, so one load can report both problems;
  // `known` is only combined in afterwards. The callback holds `out` by reference, so `out` must
  // stay in place until it has run.
  return ReadReference(*j.find("target"), ctx, "target",
                       [&out](SceneObject* o) { out.target = o; }) &&
         known;
}

}  // namespace lp
