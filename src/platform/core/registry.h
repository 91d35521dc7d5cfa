#pragma once
// The component registry: every registered type declares, once and beside its class, its parameters and the
// named messages it answers. Scene files, state dumps, messages and delayed calls all read that declaration.
//
//   class Door : public Component {
//    public:
//     float speed = 2.0f;                   // the construction value is the default
//     ObjectRef target;
//     void open();
//     static void describe(TypeBuilder<Door>& t) {
//       t.field("speed", &Door::speed).field("target", &Door::target).message("open", &Door::open);
//     }
//   };
//   SOMNIA_COMPONENT(Door);
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "platform/core/engine.h"
#include "platform/core/field_codecs.h"
#include "platform/core/object.h"

namespace somnia {

struct FieldInfo {
  std::string name;
  std::string kind;  // "float", "list of object", "component Light", "audio clip", "enum (A, B)", ...
  std::function<void(Component&, const YAML::Node&, FieldContext&)> load;
  std::function<nlohmann::json(const Component&)> dump;
};

struct MessageHandler {
  MessageId id;
  bool routine = false;
  std::function<void(Component&, const MessageArg&)> call;
};

enum Hook : unsigned { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4, kHookGUI = 8, kHookAudioFilter = 16 };

class ComponentType {
 public:
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MessageHandler> messages;
  unsigned hooks = 0;
  nlohmann::json defaults;  // every field's value on a fresh instance

  const MessageHandler* findMessage(MessageId id) const {
    for (auto& m : messages)
      if (m.id == id) return &m;
    return nullptr;
  }
  const FieldInfo* findField(std::string_view fieldName) const;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& instance();
  const ComponentType* find(std::string_view name) const;
  ComponentType& add(ComponentType type);
  std::vector<const ComponentType*> all() const;
  template <class T> const ComponentType* findByCppType() const;

  // Registers T under `name`, made by `make` when given (a family member's constants). Registering the same
  // name again for the same C++ type is a no-op, so an area's registration function may run twice.
  template <class T>
  const ComponentType& add(const char* name, std::function<std::unique_ptr<T>()> make = {});
  // A family of near-identical classes: one registered type per row (named by the row's `type`), each made by
  // `make(row)`.
  template <class T, class Rows, class Make>
  void addFamily(const Rows& rows, Make make) {
    for (const auto& row : rows) add<T>(row.type, [&row, make] { return make(row); });
  }

 private:
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class F, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& field(const char* name, F C::*member) {
    using Codec = FieldCodec<F>;
    type_.fields.push_back(FieldInfo{
        name, Codec::kind(),
        [member](Component& c, const YAML::Node& n, FieldContext& ctx) { Codec::read(n, static_cast<T&>(c).*member, ctx); },
        [member](const Component& c) { return Codec::dump(static_cast<const T&>(c).*member); }});
    return *this;
  }

  // An enumeration field written by name in scene files.
  template <class E, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& enumField(const char* name, E C::*member, std::vector<std::pair<const char*, E>> names) {
    auto table = std::make_shared<std::vector<std::pair<const char*, E>>>(std::move(names));
    std::string kind = "enum (";
    for (size_t i = 0; i < table->size(); ++i) kind += (i ? ", " : "") + std::string((*table)[i].first);
    kind += ")";
    type_.fields.push_back(FieldInfo{
        name, kind,
        [member, table, kind](Component& c, const YAML::Node& n, FieldContext&) {
          std::string text = scalarOf(n, kind);
          for (auto& [label, value] : *table)
            if (text == label) { static_cast<T&>(c).*member = value; return; }
          throw FieldError("expected one of " + kind.substr(6, kind.size() - 7) + ", got \"" + text + "\"", n);
        },
        [member, table](const Component& c) -> nlohmann::json {
          for (auto& [label, value] : *table)
            if (static_cast<const T&>(c).*member == value) return label;
          return static_cast<int>(static_cast<const T&>(c).*member);
        }});
    return *this;
  }

  // A message answered by a callable taking the component (and optionally the argument), for generated
  // messages such as one per build index.
  template <class F>
    requires(!std::is_member_function_pointer_v<F> &&
             (std::is_invocable_v<F, T&> || std::is_invocable_v<F, T&, const MessageArg&>))
  TypeBuilder& message(const char* name, F callable) {
    if constexpr (std::is_invocable_v<F, T&, const MessageArg&>)
      type_.messages.push_back({MessageId(name), false, [callable](Component& c, const MessageArg& a) { callable(static_cast<T&>(c), a); }});
    else
      type_.messages.push_back({MessageId(name), false, [callable](Component& c, const MessageArg&) { callable(static_cast<T&>(c)); }});
    return *this;
  }
  TypeBuilder& message(const char* name, void (T::*method)()) {
    type_.messages.push_back({MessageId(name), false, [method](Component& c, const MessageArg&) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }
  TypeBuilder& message(const char* name, void (T::*method)(const MessageArg&)) {
    type_.messages.push_back({MessageId(name), false, [method](Component& c, const MessageArg& a) { (static_cast<T&>(c).*method)(a); }});
    return *this;
  }
  TypeBuilder& message(const char* name, Routine (T::*method)()) {
    std::string n = name;
    type_.messages.push_back({MessageId(name), true, [method, n](Component& c, const MessageArg&) {
                                c.startRoutine((static_cast<T&>(c).*method)(), n);
                              }});
    return *this;
  }
  // A routine keeps its argument past its first wait, so it takes it by value.
  TypeBuilder& message(const char* name, Routine (T::*method)(MessageArg)) {
    std::string n = name;
    type_.messages.push_back({MessageId(name), true, [method, n](Component& c, const MessageArg& a) {
                                c.startRoutine((static_cast<T&>(c).*method)(a), n);
                              }});
    return *this;
  }

 private:
  ComponentType& type_;
};

namespace detail {
template <class T>
unsigned hooksOf() {
  unsigned h = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) h |= kHookGUI;
  if constexpr (!std::is_same_v<decltype(&T::onAudioFilterRead), void (Component::*)(std::span<float>, int)>)
    h |= kHookAudioFilter;
  return h;
}
nlohmann::json defaultsOf(const ComponentType& type, const Component& fresh);
}  // namespace detail

// Registers T under `name`, made by `make` (a family member passes its row of constants here).
template <class T>
const ComponentType& registerComponent(const char* name, std::function<std::unique_ptr<T>()> make = {}) {
  ComponentType type;
  type.name = name;
  type.cppType = typeid(T);
  if (make) {
    type.create = [make] { return std::unique_ptr<Component>(make()); };
  } else {
    if constexpr (std::is_default_constructible_v<T>)
      type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    else
      throw std::logic_error(std::string("component ") + name + " needs a factory");
  }
  type.hooks = detail::hooksOf<T>();
  TypeBuilder<T> builder(type);
  T::describe(builder);
  auto fresh = type.create();
  type.defaults = detail::defaultsOf(type, *fresh);
  return ComponentRegistry::instance().add(std::move(type));
}

template <class T>
const ComponentType& ComponentRegistry::add(const char* name, std::function<std::unique_ptr<T>()> make) {
  if (const ComponentType* existing = find(name); existing && existing->cppType == typeid(T)) return *existing;
  return registerComponent<T>(name, std::move(make));
}

template <class T>
const ComponentType* ComponentRegistry::findByCppType() const {
  for (auto& [name, t] : types_)
    if (t->cppType == typeid(T)) return t.get();
  return nullptr;
}

template <class T>
T& GameObject::addComponent() {
  const ComponentType* type = ComponentRegistry::instance().findByCppType<T>();
  if (!type) throw EngineFailure(std::string("component type is not registered: ") + typeid(T).name());
  return static_cast<T&>(attach(type->create(), *type));
}

}  // namespace somnia

#define SOMNIA_CONCAT_INNER(a, b) a##b
#define SOMNIA_CONCAT(a, b) SOMNIA_CONCAT_INNER(a, b)
// Registers a component class under its own name.
#define SOMNIA_COMPONENT(T) \
  [[maybe_unused]] static const ::somnia::ComponentType& SOMNIA_CONCAT(somnia_registered_, __LINE__) = ::somnia::registerComponent<T>(#T)
// Registers a component class under another name (a member of a family, or a second name).
#define SOMNIA_COMPONENT_AS(T, NAME, ...) \
  [[maybe_unused]] static const ::somnia::ComponentType& SOMNIA_CONCAT(somnia_registered_, __LINE__) = ::somnia::registerComponent<T>(NAME, ##__VA_ARGS__)
