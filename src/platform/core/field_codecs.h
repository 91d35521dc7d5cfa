/*
 * Chooses at compile time, by a field's C++ type, how it is read from YAML and dumped to JSON.
 * Each codec offers the same three static functions, so the list codec can call its element's
 * codec without knowing the type. Readers get object references and assets through the
 * FieldContext and report bad values as FieldError. A null node empties strings, references,
 * assets and lists, while the bool, number, colour, vector and rotation readers reject it.
 */
#pragma once
// How each parameter kind is read from a scene file and written to a state dump.
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace somnia {

// A value that does not fit its field; carries the position of the offending node.
class FieldError : public std::runtime_error {
 public:
  // An undefined node has no position to give, so the null mark stands in for it.
  FieldError(const std::string& message, const YAML::Node& node)
      : std::runtime_error(message), mark(node.IsDefined() ? node.Mark() : YAML::Mark::null_mark()) {}
  FieldError(const std::string& message, YAML::Mark m) : std::runtime_error(message), mark(m) {}
  YAML::Mark mark;
};

// What a field needs from the loader: references to objects of the same file, and assets.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // `node` is {ref: ID} or {path: "A/B"}; throws FieldError when it names nothing.
  virtual GameObject* resolveObject(const YAML::Node& node) = 0;
  virtual AssetLibrary& assets() = 0;
};

std::string nodeKindName(const YAML::Node& node);
std::string scalarOf(const YAML::Node& node, const std::string& expected);
float floatOf(const YAML::Node& node);
std::vector<float> floatsOf(const YAML::Node& node, size_t minCount, size_t maxCount, const std::string& expected);
bool isNullNode(const YAML::Node& node);

// Declared but not defined, so reading or dumping a type without a specialization fails to compile
// instead of failing at run time.
template <class T, class = void>
struct FieldCodec;  // no codec: the field kind is not supported

template <>
struct FieldCodec<bool> {
  static std::string kind() { return "bool"; }
  static void read(const YAML::Node& n, bool& v, FieldContext&) {
    std::string s = scalarOf(n, kind());
    // Only these spellings count; "yes", "on" and "1" are errors.
    if (s == "true" || s == "True" || s == "TRUE") v = true;
    else if (s == "false" || s == "False" || s == "FALSE") v = false;
    else throw FieldError("expected true or false, got \"" + s + "\"", n);
  }
  static nlohmann::json dump(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
  static std::string kind() { return "int"; }
  static void read(const YAML::Node& n, int& v, FieldContext&);
  static nlohmann::json dump(int v) { return v; }
};

template <>
struct FieldCodec<float> {
  static std::string kind() { return "float"; }
  static void read(const YAML::Node& n, float& v, FieldContext&) { v = floatOf(n); }
  // JSON has no nan or infinity and the library would write them as null, so they go out as text
  // such as "nan" or "inf" and stay visible in the dump.
  static nlohmann::json dump(float v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(std::to_string(v)); }
};

template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "string"; }
  // The scalar's text is taken as written, so an unquoted 12 becomes the string "12".
  static void read(const YAML::Node& n, std::string& v, FieldContext&) { v = isNullNode(n) ? std::string() : scalarOf(n, kind()); }
  static nlohmann::json dump(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Color> {
  static std::string kind() { return "colour"; }
  static void read(const YAML::Node& n, Color& v, FieldContext&);
  static nlohmann::json dump(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};

// One template serves each vector size. Passing N as both minimum and maximum makes floatsOf
// return exactly N values, which keeps f[i] in range.
template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static std::string kind() { return "vector" + std::to_string(N); }
  static void read(const YAML::Node& n, glm::vec<N, float, glm::defaultp>& v, FieldContext&) {
    auto f = floatsOf(n, N, N, "a list of " + std::to_string(N) + " numbers");
    for (glm::length_t i = 0; i < N; ++i) v[i] = f[i];
  }
  static nlohmann::json dump(const glm::vec<N, float, glm::defaultp>& v) {
    nlohmann::json j = nlohmann::json::array();
    for (glm::length_t i = 0; i < N; ++i) j.push_back(v[i]);
    return j;
  }
};

template <>
struct FieldCodec<Quat> {
  static std::string kind() { return "rotation (Euler degrees)"; }
  static void read(const YAML::Node& n, Quat& q, FieldContext&) {
    auto f = floatsOf(n, 3, 3, "a list of 3 Euler angles in degrees");
    q = quatFromEuler({f[0], f[1], f[2]});
  }
  static nlohmann::json dump(const Quat& q) {
    // The quaternion does not keep the angles it was built from, so the dumped ones may differ
    // from those in the scene file and still mean the same rotation.
    Vec3 e = eulerFromQuat(q);
    return {e.x, e.y, e.z};
  }
};

nlohmann::json dumpObjectRef(const GameObject* o);

template <>
struct FieldCodec<ObjectRef> {
  static std::string kind() { return "object"; }
  static void read(const YAML::Node& n, ObjectRef& v, FieldContext& ctx) { v = isNullNode(n) ? nullptr : ctx.resolveObject(n); }
  static nlohmann::json dump(const ObjectRef& v) { return dumpObjectRef(v.get()); }
};

Component* findComponentForRef(GameObject& object, const YAML::Node& node, const std::type_info& wanted,
                               bool (*matches)(Component*));

// The constraint limits this codec to references whose target derives from Component.
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static std::string kind() { return "component reference"; }
  static void read(const YAML::Node& n, Ref<T>& v, FieldContext& ctx) {
    if (isNullNode(n)) { v = nullptr; return; }
    // The same map is read twice: here for the object, as in {path: "A/B"}, and in
    // findComponentForRef for an optional component key beside it.
    GameObject* o = ctx.resolveObject(n);
    // The lambda captures nothing, so it converts to the plain function pointer that lets the
    // search live outside the template. It tests with dynamic_cast, so a component derived from T
    // fits too, and the outer cast can't yield null.
    v = static_cast<T*>(dynamic_cast<T*>(
        findComponentForRef(*o, n, typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; })));
  }
  static nlohmann::json dump(const Ref<T>& v) {
    if (!v) return nullptr;
    // Two pairs that each start with a string make nlohmann build an object with these keys, not a
    // nested array.
    return {{"object", dumpObjectRef(&v.get()->gameObject())}, {"component", v.get()->typeName()}};
  }
};

template <class T>
struct FieldCodec<Asset<T>> {
  static std::string kind() { return T::kAssetKind; }
  static void read(const YAML::Node& n, Asset<T>& v, FieldContext& ctx) {
    if (isNullNode(n)) { v = {}; return; }
    std::string path = scalarOf(n, std::string("a path to a ") + T::kAssetKind);
    // An AssetError is rethrown as a FieldError so that the message comes with the position of the
    // path in the scene file.
    try {
      v = ctx.assets().template load<T>(path);
    } catch (const AssetError& e) {
      throw FieldError(e.what(), n);
    }
  }
  // Only the path is dumped, not the asset's content.
  static nlohmann::json dump(const Asset<T>& v) { return v ? nlohmann::json(v.path()) : nlohmann::json(nullptr); }
};

template <class T>
struct FieldCodec<List<T>> {
  // Nested lists work through the recursion: a list of lists of floats reports "list of list of
  // float".
  static std::string kind() { return "list of " + FieldCodec<T>::kind(); }
  static void read(const YAML::Node& n, List<T>& v, FieldContext& ctx) {
    if (isNullNode(n)) { v.clear(); return; }
    if (!n.IsSequence()) throw FieldError("expected " + kind() + ", got " + nodeKindName(n), n);
    // Items collect in a local list that replaces v only at the end, so a bad third item does not
    // leave v holding the first two.
    List<T> out;
    out.reserve(n.size());
    for (const auto& item : n) {
      T value{};
      FieldCodec<T>::read(item, value, ctx);
      out.push_back(std::move(value));
    }
    v = std::move(out);
  }
  static nlohmann::json dump(const List<T>& v) {
    nlohmann::json j = nlohmann::json::array();
    for (const auto& item : v) j.push_back(FieldCodec<T>::dump(item));
    return j;
  }
};

}  // namespace somnia
