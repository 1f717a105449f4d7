// Field readers: how one JSON value becomes one C++ value, for scene files, templates and
// configuration records alike. Every read goes through a LoadContext, which knows the file and
// the JSON path being read; a value that does not fit is logged there ("file: /objects/2/scale:
// expected a list of 3 numbers, got a text") and the field keeps its default.
// A plain record becomes readable by giving it a field table found by argument lookup:
//   const lp::FieldTable<LevelData>& FieldsOf(const LevelData*);   // in the record's header
//   ... { static const lp::FieldTable<LevelData> t{LP_RECORD_FIELD(LevelData, id)}; return t; }
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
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

// The state of one file being read (defined with the loader; readers only pass it on).
class LoadContext;

// A scene-object template shipped as a resource, by name ("FloatHeart", "level/path1").
struct Template {
  std::string name;
  bool IsSet() const { return !name.empty(); }
};

// One error line for the value being read, naming the file and JSON path.
void LoadError(LoadContext& ctx, std::string_view message);
// "expected <what>, got <short description of the value>".
void LoadExpected(LoadContext& ctx, std::string_view what, const nlohmann::json& got);

// Readers, one per value type. Each returns false (after logging) on a wrong value; a scalar
// `out` is then left as it was.
bool ReadValue(const nlohmann::json& j, bool& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, int32_t& out, LoadContext& ctx);
bool ReadValue(const nlohmann::json& j, float& out, LoadContext& ctx);  // finite, in float range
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

// Calls read(i, element) for each element of a list, with the JSON path pointing at it; false
// (and one line) when `j` is not a list, or when any read returned false.
bool ReadEach(const nlohmann::json& j, LoadContext& ctx,
              const std::function<bool(size_t, const nlohmann::json&)>& read);
// Calls visit(key, value) for each member of an object, with the JSON path pointing at it;
// false (and one line) when `j` is not an object, or when any visit returned false.
bool ForEachMember(const nlohmann::json& j, LoadContext& ctx,
                   const std::function<bool(const std::string&, const nlohmann::json&)>& visit);
bool HasMember(const nlohmann::json& j, std::string_view key);
size_t JsonListSize(const nlohmann::json& j);  // 0 for anything but a list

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
    if (o && !found) LoadError(ctx, "referenced object '" + o->Name() + "' has no such component");
    out = found;
  });
}

// Read in place: a reference inside an element is resolved later, into the element itself. An
// element that does not read keeps its default.
template <class T>
bool ReadValue(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
  out.clear();
  out.resize(JsonListSize(j));
  return ReadEach(j, ctx, [&](size_t i, const nlohmann::json& element) {
    return ReadValue(element, out[i], ctx);
  });
}

// The range a number field may take (every number in it, for a vector or a list), and for a list
// the most elements it may have (0: not a list).
struct FieldBound {
  double min = 0;
  double max = 0;
  size_t maxCount = 0;
};
// Why `j` breaks the bound ("100000 is out of bounds (3 to 128); the field keeps its default"),
// or nothing when it keeps to it. A value that is not a number is left to the field's reader.
std::optional<std::string> BoundBreach(const nlohmann::json& j, const FieldBound& bound);

// One named field of an Owner: a component's or a plain record's.
template <class Owner>
struct Field {
  std::string name;
  std::function<bool(Owner&, const nlohmann::json&, LoadContext&)> read;
  bool required = false;  // a record without it is malformed
  std::optional<FieldBound> bound;  // enforced before `read`
};
template <class Owner>
using FieldTable = std::vector<Field<Owner>>;
using FieldReader = Field<Component>;

// What a field table does with a member it does not list.
enum class UnknownFields { Report, Ignore };

// Reads the members of a JSON object through a field table; false when `j` is not an object, a
// required field is missing or a value did not fit (each logged once).
template <class Owner>
bool ReadFields(const nlohmann::json& j, Owner& out, const FieldTable<Owner>& table,
                LoadContext& ctx, UnknownFields unknown) {
  bool ok = ForEachMember(j, ctx, [&](const std::string& key, const nlohmann::json& value) {
    for (const Field<Owner>& field : table)
      if (field.name == key) return field.read(out, value, ctx);
    if (unknown == UnknownFields::Report) LoadError(ctx, "unknown field '" + key + "'");
    return unknown == UnknownFields::Ignore;
  });
  if (!ok) return false;
  for (const Field<Owner>& field : table)
    if (field.required && !HasMember(j, field.name)) {
      LoadError(ctx, "the field '" + field.name + "' is missing");
      ok = false;
    }
  return ok;
}

// A record with a field table reads as a JSON object; members the table does not list are left
// alone, so a configuration file may carry notes for other tools.
template <class T>
requires requires(const T* record) { FieldsOf(record); }
bool ReadValue(const nlohmann::json& j, T& out, LoadContext& ctx) {
  return ReadFields(j, out, FieldsOf(static_cast<const T*>(nullptr)), ctx, UnknownFields::Ignore);
}

// Parses JSON text (bounded, without exceptions) and hands it to `read`; false with the first
// problem in `error` ("/levels/3/id: expected a 32-bit integer, got \"3\""), nothing logged.
bool ReadJsonText(std::string_view text, std::string& error,
                  const std::function<bool(const nlohmann::json&, LoadContext&)>& read);

// A whole record from JSON text, read through its field table (see ReadJsonText).
template <class T>
bool ReadRecordText(std::string_view text, T& out, std::string& error) {
  return ReadJsonText(text, error, [&out](const nlohmann::json& j, LoadContext& ctx) {
    return ReadValue(j, out, ctx);
  });
}

// T is the registered type; the member may belong to one of its bases.
template <class T, class Base, class M>
requires std::is_base_of_v<Base, T> FieldReader MakeField(const char* name, M Base::*member) {
  return {name,
          [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            return ReadValue(j, static_cast<T&>(c).*member, ctx);
          },
          false, std::nullopt};
}

// The field, refusing (with one line) a value outside `bound` before it reads it.
template <class Owner>
Field<Owner> Bounded(Field<Owner> field, FieldBound bound) {
  field.bound = bound;
  field.read = [read = std::move(field.read), bound](Owner& owner, const nlohmann::json& j,
                                                     LoadContext& ctx) {
    if (const std::optional<std::string> breach = BoundBreach(j, bound)) {
      LoadError(ctx, *breach);
      return false;
    }
    return read(owner, j, ctx);
  };
  return field;
}

template <class T, class M>
Field<T> MakeRecordField(const char* name, M T::*member, bool required) {
  return {name,
          [member](T& record, const nlohmann::json& j, LoadContext& ctx) {
            return ReadValue(j, record.*member, ctx);
          },
          required, std::nullopt};
}

#define LP_FIELD(Type, member) ::lp::MakeField<Type>(#member, &Type::member)
// A number field that must lie within [min, max] (each number of it, for a vector).
#define LP_BOUNDED_FIELD(Type, member, min, max) \
  ::lp::Bounded(LP_FIELD(Type, member), ::lp::FieldBound{(min), (max), 0})
// A list field of at most maxCount elements, each number in it within [min, max].
#define LP_BOUNDED_LIST_FIELD(Type, member, maxCount, min, max) \
  ::lp::Bounded(LP_FIELD(Type, member), ::lp::FieldBound{(min), (max), (maxCount)})
// A member of a plain record; an absent one keeps its default.
#define LP_RECORD_FIELD(Type, member) ::lp::MakeRecordField<Type>(#member, &Type::member, false)
// A member of a plain record without which the record is malformed.
#define LP_REQUIRED_FIELD(Type, member) ::lp::MakeRecordField<Type>(#member, &Type::member, true)

}  // namespace lp
