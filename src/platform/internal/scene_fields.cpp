// Field readers: JSON values into C++ values, each checked before it is touched, and named
// materials shared by everything that names them.
#include "platform/scene_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/internal/load_context.h"
#include "platform/internal/scene_materials.h"
#include "platform/json_text.h"
#include "platform/resources.h"
#include "platform/transform.h"

namespace lp {

using nlohmann::json;

// Converts JSON values to C++ values through the ReadValue overloads. They share a contract: true
// means `out` was written, false means the value was refused, and apart from materials a refused
// value leaves `out` untouched. Errors go to the load context, whose steps record the index or key
// being read, so the list and member walkers open a step around each element. Materials given by
// name are kept in one shared map and handed to everything that names them. References are only
// checked for form here and queued in the context until the objects exist.
void LoadExpected(LoadContext& ctx, std::string_view what, const json& got) {
  ctx.Error("expected " + std::string(what) + ", got " + DescribeJson(got));
}

// True only if the value is a list and every element read. An empty list therefore succeeds.
bool ReadEach(const json& j, LoadContext& ctx,
              const std::function<bool(size_t, const json&)>& read) {
  if (!j.is_array()) {
    LoadExpected(ctx, "a list", j);
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    LoadContext::Step step(ctx, i);
    // The call stands before `&& ok` on purpose: the other way round, the first failure would
    // short-circuit and the remaining elements would never be read or reported.
    ok = read(i, j[i]) && ok;
  }
  return ok;
}

bool ForEachMember(const json& j, LoadContext& ctx,
                   const std::function<bool(const std::string&, const json&)>& visit) {
  if (!j.is_object()) {
    LoadExpected(ctx, "an object", j);
    return false;
  }
  bool ok = true;
  // nlohmann::json keeps object members sorted by key, so they are visited in that order and not
  // as written in the file.
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Step step(ctx, it.key());
    // As in ReadEach, the visit comes first so that one bad member does not hide the others.
    ok = visit(it.key(), *it) && ok;
  }
  return ok;
}

// Reads a text outside any scene load. Errors are collected in a context of its own so that the
// first can be handed back in `error`.
bool ReadJsonText(std::string_view text, std::string& error,
                  const std::function<bool(const json&, LoadContext&)>& read) {
  json doc;
  if (!ParseJsonText(text, doc, error)) return false;
  LoadContext ctx("");
  ctx.CollectErrors();
  // An error logged along the way counts as failure even when `read` returns true.
  if (read(doc, ctx) && ctx.ErrorCount() == 0) return true;
  // `read` may fail without logging anything; the caller still gets a reason.
  error = ctx.FirstError().empty() ? "malformed" : ctx.FirstError();
  return false;
}

namespace {

// %g keeps six significant digits and drops trailing zeros: 10000 stays "10000" and 0.5 stays
// "0.5", where std::to_string would give "0.500000".
std::string ShortNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The first number in `j`, or in the lists and objects nested in it, outside [min, max].
std::optional<double> FirstOutside(const json& j, double min, double max) {
  if (j.is_number()) {
    const double v = j.get<double>();
    // Past a float's range the field's own reader refuses it, and says so more plainly.
    if (std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    // Written as a negated range test so that NaN, which fails both comparisons, would count as
    // outside.
    if (!(v >= min && v <= max)) return v;
    return std::nullopt;
  }
  // The search is depth first and stops at the first number outside. Texts, booleans and null hold
  // no number and pass; their kind is for the field's reader to judge.
  if (j.is_array() || j.is_object())
    for (const json& e : j)
      if (const std::optional<double> v = FirstOutside(e, min, max)) return v;
  return std::nullopt;
}

}  // namespace

// Only describes the breach; keeping the default is up to the caller, who must skip the read. With
// bounds of -10 to 10, [1, 50, 99] gives "50 is out of bounds (-10 to 10)", followed by the note
// on the default.
std::optional<std::string> BoundBreach(const json& j, const FieldBound& bound) {
  constexpr const char* kKept = "; the field keeps its default";
  // A maximum of 0 means no limit. Only the outer list is counted, not lists nested in it.
  if (bound.maxCount > 0 && j.is_array() && j.size() > bound.maxCount)
    return std::to_string(j.size()) + " elements, more than the " + std::to_string(bound.maxCount) +
           " allowed" + kKept;
  if (const std::optional<double> v = FirstOutside(j, bound.min, bound.max))
    return ShortNumber(*v) + " is out of bounds (" + ShortNumber(bound.min) + " to " +
           ShortNumber(bound.max) + ")" + kKept;
  return std::nullopt;
}

// A member that is present but null still counts.
bool HasMember(const json& j, std::string_view key) {
  return j.is_object() && j.find(key) != j.end();
}

// Gives 0 both for an empty list and for a value that is no list, so the two cannot be told apart
// by this alone.
size_t JsonListSize(const json& j) { return j.is_array() ? j.size() : 0; }

namespace {

// The number as a float when it is one a float can hold; JSON cannot write NaN, but a huge
// literal parses to infinity or to a double no float can take.
std::optional<float> AsFloat(const json& j) {
  if (!j.is_number()) return std::nullopt;
  const double value = j.get<double>();
  // Tested as a double, before the cast: converting a double beyond float's range is undefined
  // behaviour.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return std::nullopt;
  return static_cast<float>(value);
}

// All or nothing: the numbers are gathered in a local buffer and copied out at the end, so a bad
// third element does not leave the first two changed.
bool ReadFloats(const json& j, float* out, size_t count, LoadContext& ctx) {
  const std::string what = "a list of " + std::to_string(count) + " numbers";
  if (!j.is_array() || j.size() != count) {
    LoadExpected(ctx, what, j);
    return false;
  }
  // Four is the largest `count` this can take; a longer vector type would need a bigger buffer.
  float read[4] = {};
  for (size_t i = 0; i < count; ++i) {
    const std::optional<float> value = AsFloat(j[i]);
    if (!value) {
      // The step is opened only on failure, to put the element's index in the error's path.
      LoadContext::Step step(ctx, i);
      LoadExpected(ctx, "a number in float range", j[i]);
      return false;
    }
    read[i] = *value;
  }
  // Copied as bytes: GCC's -O3 vectoriser otherwise warns of a 16-byte store into the one
  // float a single-number field hands in, a store it would never make.
  std::memcpy(out, read, count * sizeof(float));
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#ff8000" has seven characters, so the loop runs three times: ff gives 255/255 = 1, 80 gives
// 128/255, about 0.502, and 00 gives 0. Alpha keeps its preset 1 unless a fourth pair is there.
std::optional<Color> ParseHexColor(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

bool ReadValue(const json& j, bool& out, LoadContext& ctx) {
  if (!j.is_boolean()) {
    LoadExpected(ctx, "true or false", j);
    return false;
  }
  out = j.get<bool>();
  return true;
}

// Literals with a fraction or exponent are refused, even 3.0, since the parser stores them as
// floating point. 3000000000 is stored as unsigned, exceeds 2147483647 and is refused instead of
// wrapping.
bool ReadValue(const json& j, int32_t& out, LoadContext& ctx) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // An unsigned literal past the int64 range must not be read through int64.
  const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                           : j.is_number_integer() && j.get<int64_t>() >= kMin &&
                                                 j.get<int64_t>() <= kMax;
  if (!fits) {
    LoadExpected(ctx, "a 32-bit integer", j);
    return false;
  }
  out = static_cast<int32_t>(j.get<int64_t>());
  return true;
}

bool ReadValue(const json& j, float& out, LoadContext& ctx) {
  const std::optional<float> value = AsFloat(j);
  if (!value) {
    LoadExpected(ctx, j.is_number() ? "a number in float range" : "a number", j);
    return false;
  }
  out = *value;
  return true;
}

bool ReadValue(const json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) {
    LoadExpected(ctx, "a text", j);
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// The vector overloads pass the address of x and rely on glm storing the components one after
// another as floats.
bool ReadValue(const json& j, glm::vec2& out, LoadContext& ctx) {
  return ReadFloats(j, &out.x, 2, ctx);
}
bool ReadValue(const json& j, glm::vec3& out, LoadContext& ctx) {
  return ReadFloats(j, &out.x, 3, ctx);
}
bool ReadValue(const json& j, glm::vec4& out, LoadContext& ctx) {
  return ReadFloats(j, &out.x, 4, ctx);
}

// Written in JSON as three Euler angles, not as the four components of a quaternion.
bool ReadValue(const json& j, glm::quat& out, LoadContext& ctx) {
  glm::vec3 euler;
  if (!ReadFloats(j, &euler.x, 3, ctx)) return false;
  out = QuatFromEuler(euler);
  return true;
}

bool ReadValue(const json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    if (const std::optional<Color> c = ParseHexColor(j.get<std::string>())) {
      out = *c;
      return true;
    }
    LoadExpected(ctx, "a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
    return false;
  }
  float c[4] = {1, 1, 1, 1};
  // A list of three leaves alpha at 1: [1, 0, 0] becomes (1, 0, 0, 1). Everything else is read as
  // four, so the error for a wrong length asks for four numbers. List values are not limited to 0
  // to 1.
  const size_t channels = j.is_array() && j.size() == 3 ? 3 : 4;
  if (!ReadFloats(j, c, channels, ctx)) return false;
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Checks the name only; whether the file exists shows when the template is loaded.
bool ReadValue(const json& j, Template& out, LoadContext& ctx) {
  if (!j.is_string()) {
    LoadExpected(ctx, "a template name", j);
    return false;
  }
  if (!Resources::IsSafeName(j.get<std::string>())) {
    ctx.Error("template " + DescribeJson(j) + " leaves the asset folder");
    return false;
  }
  out.name = j.get<std::string>();
  return true;
}

namespace {

// {"colors": {"_Color": "#ff0000"}, "floats": {...}, "textures": {...}}; "name" is skipped.
bool FillMaterial(const json& j, Material& m, LoadContext& ctx) {
  // Properties are set as they are read, so one bad value or unknown section makes the result
  // false while the good ones remain on the material.
  return ForEachMember(j, ctx, [&](const std::string& section, const json& properties) {
    if (section == "name") return true;
    if (section != "colors" && section != "floats" && section != "textures") {
      ctx.Error("material: unknown section '" + section + "'");
      return false;
    }
    return ForEachMember(properties, ctx, [&](const std::string& key, const json& value) {
      if (section == "colors") {
        Color c;
        if (!ReadValue(value, c, ctx)) return false;
        m.SetColor(key, c);
      } else if (section == "floats") {
        float f = 0;
        if (!ReadValue(value, f, ctx)) return false;
        m.SetFloat(key, f);
      } else {
        std::string t;
        if (!ReadValue(value, t, ctx)) return false;
        m.SetTexture(key, t);
      }
      return true;
    });
  });
}

}  // namespace

// Entries stay until ClearTemplateCache empties the map. The pointers are shared, so users of a
// material keep it alive after that.
std::map<std::string, MaterialPtr, std::less<>>& SharedMaterials() {
  static std::map<std::string, MaterialPtr, std::less<>> materials;
  return materials;
}

bool ReadValue(const json& j, MaterialPtr& out, LoadContext& ctx) {
  // A material written in place is new at each use and never enters the shared map; its "name" is
  // only a label, and stays "material" if it does not read.
  if (j.is_object()) {
    std::string name = "material";
    if (const auto it = j.find("name"); it != j.end()) {
      LoadContext::Step step(ctx, "name");
      ReadValue(*it, name, ctx);
    }
    auto m = std::make_shared<Material>(name);
    const bool ok = FillMaterial(j, *m, ctx);
    // Assigned even if some properties failed, so the caller gets a material with whatever did
    // read.
    out = m;
    return ok;
  }
  if (!j.is_string() || !Resources::IsSafeName(j.get<std::string>())) {
    LoadExpected(ctx, "a material (an object or a name inside the asset folder)", j);
    return false;
  }
  // A named material is shared by everything that names it, as an asset would be.
  const std::string name = j.get<std::string>();
  auto& shared = SharedMaterials();
  // A hit returns true even if the first load failed, so a broken material file is reported once
  // and not by every user.
  if (auto it = shared.find(name); it != shared.end()) {
    out = it->second;
    return true;
  }
  auto m = std::make_shared<Material>(name);
  bool ok = false;
  if (std::optional<std::string> text = Resources::LoadText("materials/" + name)) {
    json doc;
    std::string why;
    // Errors inside the material file are reported under its own name, not as if they stood in the
    // scene that uses it.
    LoadContext materialCtx("materials/" + name, ctx);
    if (!ParseJsonText(*text, doc, why))
      materialCtx.Error(why + "; the material stays plain white");
    else
      ok = FillMaterial(doc, *m, materialCtx);
  }
  shared[name] = m;  // a broken material stays plain white rather than failing every load
  out = m;
  return ok;
}

bool ReadReference(const json& j, LoadContext& ctx, std::string_view field,
                   std::function<void(SceneObject*)> assign) {
  // Null is a valid value meaning no object, and is assigned at once since there is nothing to
  // look up.
  if (j.is_null()) {
    assign(nullptr);
    return true;
  }
  if (!j.is_string() || j.get<std::string>().empty()) {
    LoadExpected(ctx, "a reference (\"#id\" or a path)", j);
    return false;
  }
  // `assign` runs later, when SceneBuilder::Complete resolves references, so whatever it captures
  // must live until then. True here means well formed, not found.
  ctx.DeferReference(j.get<std::string>(), std::move(assign), std::string(field));
  return true;
}

}  // namespace lp
