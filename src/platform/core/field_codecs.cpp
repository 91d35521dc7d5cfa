/*
 * Turns YAML nodes into numbers, colours and component references, and throws a FieldError for a
 * value that does not fit. The readers build on each other: one checks that a node is a scalar,
 * the float reader parses its text, and the list reader applies that to each item for list-form
 * colours. The int and colour readers assign their target last, so a failed read leaves the field
 * as it was.
 */
#include "platform/core/field_codecs.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/numbers.h"
#include "platform/core/registry.h"
#include "platform/core/safe_text.h"

namespace somnia {

std::string nodeKindName(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Null: return "nothing";
    case YAML::NodeType::Scalar: return "\"" + printable(node.Scalar()) + "\"";
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Map: return "a map";
    default: return "nothing";
  }
}

// The order matters: yaml-cpp throws when an invalid node is asked for its type, so IsDefined()
// has to rule that out first.
bool isNullNode(const YAML::Node& node) { return !node.IsDefined() || node.IsNull(); }

std::string scalarOf(const YAML::Node& node, const std::string& expected) {
  if (!node.IsScalar()) throw FieldError("expected " + expected + ", got " + nodeKindName(node), node);
  return node.Scalar();
}

float floatOf(const YAML::Node& node) {
  std::string s = scalarOf(node, "a number");
  // Only finite decimal numbers: nan, inf and values beyond a float's range would reach physics and rendering.
  const ParsedNumber n = parseFloatDecimal(s);
  if (!n) throw FieldError(numberProblemText(n, s), node);
  return static_cast<float>(n.value);
}

// Both bounds are inclusive. A bad item throws from floatOf with the item's own position, not the
// list's.
std::vector<float> floatsOf(const YAML::Node& node, size_t minCount, size_t maxCount, const std::string& expected) {
  if (!node.IsSequence() || node.size() < minCount || node.size() > maxCount)
    throw FieldError("expected " + expected + ", got " + (node.IsSequence() ? "a list of " + std::to_string(node.size()) : nodeKindName(node)), node);
  std::vector<float> out;
  for (const auto& item : node) out.push_back(floatOf(item));
  return out;
}

void FieldCodec<int>::read(const YAML::Node& n, int& v, FieldContext&) {
  std::string s = scalarOf(n, "an integer");
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what rejects "12px"
  // and "1.5"; ec catches text with no leading digits and values beyond an int.
  if (ec != std::errc() || end != s.data() + s.size()) throw FieldError("expected an integer, got \"" + printable(s) + "\"", n);
  v = value;
}

void FieldCodec<Color>::read(const YAML::Node& n, Color& c, FieldContext&) {
  if (n.IsScalar() && !n.Scalar().empty() && n.Scalar()[0] == '#') {
    const std::string& s = n.Scalar();
    if (s.size() != 7 && s.size() != 9) throw FieldError("expected a colour #RRGGBB or #RRGGBBAA, got \"" + s + "\"", n);
    float parts[4] = {0, 0, 0, 1};
    // Here i counts digits after the '#', two per channel: "#FF8000" runs i = 0, 2, 4 and gives 1,
    // 128/255 and 0, while alpha keeps its preset 1.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      unsigned byte = 0;
      auto [end, ec] = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, byte, 16);
      if (ec != std::errc() || end != s.data() + 3 + i) throw FieldError("expected hexadecimal digits in \"" + s + "\"", n);
      parts[i / 2] = static_cast<float>(byte) / 255.0f;
    }
    c = {parts[0], parts[1], parts[2], parts[3]};
    return;
  }
  auto f = floatsOf(n, 3, 4, "a colour [r, g, b] or [r, g, b, a] with values 0 to 1, or #RRGGBB");
  c = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

nlohmann::json dumpObjectRef(const GameObject* o) { return o ? nlohmann::json(o->path()) : nlohmann::json(nullptr); }

// Without a component key the first fitting component in the object's order wins, so an object
// with several needs the key to pick another. Either way the result has passed `matches`, which
// the caller's cast relies on.
Component* findComponentForRef(GameObject& object, const YAML::Node& node, const std::type_info& wanted,
                               bool (*matches)(Component*)) {
  if (node.IsMap() && node["component"]) {
    std::string typeName = scalarOf(node["component"], "a component type name");
    Component* c = object.getComponent(typeName);
    if (!c) throw FieldError("object \"" + object.path() + "\" has no component " + typeName, node["component"]);
    if (!matches(c)) throw FieldError("component " + typeName + " does not fit this field", node["component"]);
    return c;
  }
  for (auto& c : object.components())
    if (matches(c.get())) return c.get();
  // The registry is searched only to name the type in the message.
  const ComponentType* t = nullptr;
  for (auto* type : ComponentRegistry::instance().all())
    if (type->cppType == wanted) { t = type; break; }
  throw FieldError("object \"" + object.path() + "\" has no component " + (t ? t->name : std::string("of the wanted type")), node);
}

}  // namespace somnia
