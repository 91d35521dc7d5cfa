/*
 * Turns scene-file nodes into typed field values and typed values into JSON for state dumps, with
 * one kind per C++ type. Plain types pair a read and a dump function in a PlainKind; lists,
 * component references, assets and enumerations keep their logic here and reach the typed value
 * through virtual hooks that the header's templates fill in. Values travel behind void*, so a kind
 * must be given a pointer to exactly its own C++ type. A value that does not fit raises FieldError
 * with the node at fault, which gives the message its position.
 */
#include "platform/core/field_kinds.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/field_dump.h"
#include "platform/core/numbers.h"
#include "platform/core/registry.h"
#include "platform/core/safe_text.h"

namespace somnia {

std::string nodeKindName(const SceneNode& node) {
  switch (node.kind()) {
    case SceneNode::Kind::Scalar: return "\"" + printable(node.text()) + "\"";
    case SceneNode::Kind::Sequence: return "a list";
    case SceneNode::Kind::Map: return "a map";
    default: return "nothing";
  }
}

// A missing node and an explicit null count as the same thing. Kinds with an empty state test this
// first and clear the value instead of reporting an error.
bool isNullNode(const SceneNode& node) { return !node.isDefined() || node.isNull(); }

std::string scalarOf(const SceneNode& node, const std::string& expected) {
  if (!node.isScalar()) throw FieldError("expected " + expected + ", got " + nodeKindName(node), node);
  return node.text();
}

float floatOf(const SceneNode& node) {
  std::string s = scalarOf(node, "a number");
  // Only finite decimal numbers: nan, inf and values beyond a float's range would reach physics and rendering.
  const ParsedNumber n = parseFloatDecimal(s);
  if (!n) throw FieldError(numberProblemText(n, s), node);
  return static_cast<float>(n.value);
}

namespace {

// Both bounds are inclusive. A bad element is reported by floatOf at its own node, while a wrong
// length is reported at the list.
std::vector<float> floatsOf(const SceneNode& node, size_t minCount, size_t maxCount, const std::string& expected) {
  if (!node.isSequence() || node.size() < minCount || node.size() > maxCount)
    throw FieldError("expected " + expected + ", got " + (node.isSequence() ? "a list of " + std::to_string(node.size()) : nodeKindName(node)), node);
  std::vector<float> out;
  for (const auto& item : node.items()) out.push_back(floatOf(item));
  return out;
}

// JSON has no nan or infinity, and the library would write them as null. Writing them as text
// keeps the bad value visible in the dump.
nlohmann::json floatJson(float v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(std::to_string(v)); }

nlohmann::json objectJson(const GameObject* o) { return o ? nlohmann::json(o->path()) : nlohmann::json(nullptr); }

// A kind of one plain C++ type, from a name and two functions.
template <class T>
class PlainKind final : public FieldKind {
 public:
  using Read = void (*)(const SceneNode&, T&, FieldContext&);
  using Dump = nlohmann::json (*)(const T&);
  // Read and Dump are plain function pointers, so a lambda passed here cannot capture anything.
  PlainKind(std::string name, Read read, Dump dump) : name_(std::move(name)), read_(read), dump_(dump) {}
  std::string name() const override { return name_; }
  void read(void* v, const SceneNode& n, FieldContext& ctx) const override { read_(n, *static_cast<T*>(v), ctx); }
  void dump(const void* v, DumpValue& out) const override { out.json = dump_(*static_cast<const T*>(v)); }

 private:
  std::string name_;
  Read read_;
  Dump dump_;
};

void readBool(const SceneNode& n, bool& v, FieldContext&) {
  std::string s = scalarOf(n, "bool");
  if (s == "true" || s == "True" || s == "TRUE") v = true;
  else if (s == "false" || s == "False" || s == "FALSE") v = false;
  else throw FieldError("expected true or false, got \"" + s + "\"", n);
}

void readInt(const SceneNode& n, int& v, FieldContext&) {
  std::string s = scalarOf(n, "an integer");
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "12abc" and "1.5". The error code covers empty text and values beyond an int. The field is
  // assigned only after both checks.
  if (ec != std::errc() || end != s.data() + s.size()) throw FieldError("expected an integer, got \"" + printable(s) + "\"", n);
  v = value;
}

void readColor(const SceneNode& n, Color& c, FieldContext&) {
  if (n.isScalar() && !n.text().empty() && n.text()[0] == '#') {
    const std::string& s = n.text();
    if (s.size() != 7 && s.size() != 9) throw FieldError("expected a colour #RRGGBB or #RRGGBBAA, got \"" + s + "\"", n);
    // Alpha starts at 1, so the six-digit form is opaque.
    float parts[4] = {0, 0, 0, 1};
    // i counts hex digits after the '#', two per channel. "#FF8000" runs with i = 0, 2, 4 and
    // gives 255/255 = 1, 128/255 = about 0.502, and 0; the nine-character form adds i = 6, which
    // fills alpha.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      unsigned byte = 0;
      auto [end, ec] = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, byte, 16);
      // A pair such as "8G" parses as 8 without an error code, so the end position must be checked
      // too.
      if (ec != std::errc() || end != s.data() + 3 + i) throw FieldError("expected hexadecimal digits in \"" + s + "\"", n);
      parts[i / 2] = static_cast<float>(byte) / 255.0f;
    }
    c = {parts[0], parts[1], parts[2], parts[3]};
    return;
  }
  auto f = floatsOf(n, 3, 4, "a colour [r, g, b] or [r, g, b, a] with values 0 to 1, or #RRGGBB");
  c = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

template <glm::length_t N>
void readVector(const SceneNode& n, glm::vec<N, float, glm::defaultp>& v, FieldContext&) {
  auto f = floatsOf(n, N, N, "a list of " + std::to_string(N) + " numbers");
  for (glm::length_t i = 0; i < N; ++i) v[i] = f[static_cast<size_t>(i)];
}

template <glm::length_t N>
nlohmann::json dumpVector(const glm::vec<N, float, glm::defaultp>& v) {
  nlohmann::json j = nlohmann::json::array();
  for (glm::length_t i = 0; i < N; ++i) j.push_back(v[i]);
  return j;
}

}  // namespace

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference, as ListKindBase does with its item kind. The other get() functions follow the same
// pattern.
const FieldKind& FieldKindOf<bool>::get() {
  static const PlainKind<bool> kind("bool", readBool, [](const bool& v) { return nlohmann::json(v); });
  return kind;
}

const FieldKind& FieldKindOf<int>::get() {
  static const PlainKind<int> kind("int", readInt, [](const int& v) { return nlohmann::json(v); });
  return kind;
}

const FieldKind& FieldKindOf<float>::get() {
  static const PlainKind<float> kind(
      "float", [](const SceneNode& n, float& v, FieldContext&) { v = floatOf(n); }, [](const float& v) { return floatJson(v); });
  return kind;
}

// Null reads as an empty string here, whereas the bool, int and float kinds have no such case.
const FieldKind& FieldKindOf<std::string>::get() {
  static const PlainKind<std::string> kind(
      "string", [](const SceneNode& n, std::string& v, FieldContext&) { v = isNullNode(n) ? std::string() : scalarOf(n, "string"); },
      [](const std::string& v) { return nlohmann::json(v); });
  return kind;
}

const FieldKind& FieldKindOf<Color>::get() {
  static const PlainKind<Color> kind("colour", readColor, [](const Color& c) { return nlohmann::json{c.r, c.g, c.b, c.a}; });
  return kind;
}

const FieldKind& FieldKindOf<Vec2>::get() {
  static const PlainKind<Vec2> kind("vector2", readVector<2>, dumpVector<2>);
  return kind;
}
const FieldKind& FieldKindOf<Vec3>::get() {
  static const PlainKind<Vec3> kind("vector3", readVector<3>, dumpVector<3>);
  return kind;
}
const FieldKind& FieldKindOf<Vec4>::get() {
  static const PlainKind<Vec4> kind("vector4", readVector<4>, dumpVector<4>);
  return kind;
}

// The file holds pitch, yaw and roll, but the field holds a quaternion, so a dump shows recomputed
// angles in [0, 360): [0, -90, 0] comes back as about [0, 270, 0].
const FieldKind& FieldKindOf<Quat>::get() {
  static const PlainKind<Quat> kind(
      "rotation (Euler degrees)",
      [](const SceneNode& n, Quat& q, FieldContext&) {
        auto f = floatsOf(n, 3, 3, "a list of 3 Euler angles in degrees");
        q = quatFromEuler({f[0], f[1], f[2]});
      },
      [](const Quat& q) {
        Vec3 e = eulerFromQuat(q);
        return nlohmann::json{e.x, e.y, e.z};
      });
  return kind;
}

const FieldKind& FieldKindOf<ObjectRef>::get() {
  static const PlainKind<ObjectRef> kind(
      "object", [](const SceneNode& n, ObjectRef& v, FieldContext& ctx) { v = isNullNode(n) ? nullptr : ctx.resolveObject(n); },
      [](const ObjectRef& v) { return objectJson(v.get()); });
  return kind;
}

// ---- lists ----

std::string ListKindBase::name() const { return "list of " + item_.name(); }

void ListKindBase::read(void* list, const SceneNode& node, FieldContext& ctx) const {
  if (isNullNode(node)) {
    resize(list, 0);
    return;
  }
  if (!node.isSequence()) throw FieldError("expected " + name() + ", got " + nodeKindName(node), node);
  // The list gets its full size before any item is read, so item addresses stay put during the
  // loop. ListKind clears before resizing, so items start from their defaults and keep nothing of
  // the old contents. If an item throws, the ones after it are left at those defaults.
  resize(list, node.size());
  for (size_t i = 0; i < node.size(); ++i) item_.read(item(list, i), node[i], ctx);
}

void ListKindBase::dump(const void* list, DumpValue& out) const {
  nlohmann::json j = nlohmann::json::array();
  for (size_t i = 0; i < size(list); ++i) {
    DumpValue v;
    item_.dump(item(list, i), v);
    j.push_back(std::move(v.json));
  }
  out.json = std::move(j);
}

// ---- component references ----

void ComponentRefKindBase::read(void* ref, const SceneNode& node, FieldContext& ctx) const {
  if (isNullNode(node)) {
    set(ref, nullptr);
    return;
  }
  // Dereferenced without a check because resolveObject throws when the node names nothing.
  GameObject& object = *ctx.resolveObject(node);
  // An explicit component name picks that component and never falls back to another one on the
  // object.
  if (node.isMap() && node["component"].isDefined()) {
    const SceneNode& typeNode = node["component"];
    std::string typeName = scalarOf(typeNode, "a component type name");
    Component* c = object.getComponent(typeName);
    if (!c) throw FieldError("object \"" + object.path() + "\" has no component " + typeName, typeNode);
    // set() casts dynamically and would quietly store null for a component of the wrong type, so
    // the mismatch has to be caught here.
    if (!fits(c)) throw FieldError("component " + typeName + " does not fit this field", typeNode);
    set(ref, c);
    return;
  }
  // With no name given, the first component that fits wins, in the object's own order. The test is
  // a dynamic_cast, so a component derived from the wanted type fits as well.
  for (auto& c : object.components())
    if (fits(c.get())) {
      set(ref, c.get());
      return;
    }
  // Only the error message needs this search. A wanted type with no entry of its own in the
  // registry gets the general wording.
  const ComponentType* t = nullptr;
  for (auto* type : ComponentRegistry::instance().all())
    if (type->cppType == wanted()) { t = type; break; }
  throw FieldError("object \"" + object.path() + "\" has no component " + (t ? t->name : std::string("of the wanted type")), node);
}

void ComponentRefKindBase::dump(const void* ref, DumpValue& out) const {
  Component* c = get(ref);
  if (!c) {
    out.json = nullptr;
    return;
  }
  // The library turns a list of pairs that each start with a string into a JSON object, not an
  // array.
  out.json = {{"object", objectJson(&c->gameObject())}, {"component", c->typeName()}};
}

// ---- assets ----

void AssetKindBase::read(void* asset, const SceneNode& node, FieldContext& ctx) const {
  if (isNullNode(node)) {
    clear(asset);
    return;
  }
  std::string p = scalarOf(node, std::string("a path to a ") + kind_);
  // An AssetError knows nothing of the scene file, so it is rethrown with the node's position.
  // Other exceptions pass through unchanged.
  try {
    load(asset, ctx.assets(), p);
  } catch (const AssetError& e) {
    throw FieldError(e.what(), node);
  }
}

void AssetKindBase::dump(const void* asset, DumpValue& out) const {
  const std::string* p = path(asset);
  out.json = p ? nlohmann::json(*p) : nlohmann::json(nullptr);
}

// ---- enumerations ----

std::string EnumKindBase::name() const {
  std::string kind = "enum (";
  for (size_t i = 0; i < labels_.size(); ++i) kind += (i ? ", " : "") + labels_[i].first;
  return kind + ")";
}

void EnumKindBase::read(void* value, const SceneNode& node, FieldContext&) const {
  std::string kind = name();
  std::string text = scalarOf(node, kind);
  // Labels must match exactly, including case.
  for (auto& [label, v] : labels_)
    if (text == label) {
      set(value, v);
      return;
    }
  // Reuses the label list in name() by cutting off the 6 characters of "enum (" and the closing
  // bracket: "enum (A, B)" has 11 characters, so 4 are kept, "A, B".
  throw FieldError("expected one of " + kind.substr(6, kind.size() - 7) + ", got \"" + text + "\"", node);
}

// If two labels share a value, the earlier one is written. A value without a label is written as
// its number.
void EnumKindBase::dump(const void* value, DumpValue& out) const {
  long long v = get(value);
  for (auto& [label, x] : labels_)
    if (x == v) {
      out.json = label;
      return;
    }
  out.json = v;
}

}  // namespace somnia
