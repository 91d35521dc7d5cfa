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
//   // in the area's register function:
//   registry.add<Door>("Door");
//
// This header includes no parser and no JSON library: field kinds are read and written in field_kinds.cpp.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/field_kinds.h"
#include "platform/core/object.h"

namespace somnia {

struct FieldInfo {
  std::string name;
  std::string kind;  // the kind's name: "float", "list of object", "component reference", "enum (A, B)", ...
  std::shared_ptr<const FieldKind> codec;
  std::function<void*(Component&)> access;  // the field's storage in a component of the type

  void load(Component& c, const SceneNode& node, FieldContext& ctx) const { codec->read(access(c), node, ctx); }
  void dump(const Component& c, DumpValue& out) const { codec->dump(access(const_cast<Component&>(c)), out); }
};

struct MessageHandler {
  MessageId id;
  bool routine = false;
  std::function<void(Component&, const MessageArg&)> call;
};

enum Hook : unsigned { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4, kHookGUI = 8 };

class ComponentType {
 public:
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MessageHandler> messages;
  unsigned hooks = 0;
  std::shared_ptr<const DumpValue> defaults;  // every field's value on a fresh instance (see field_dump.h)
  // Called after a scene file has set fields of one component, with the names it set.
  std::function<void(Component&, const std::vector<std::string>& given)> afterLoad;

  const MessageHandler* findMessage(MessageId id) const {
    for (auto& m : messages)
      if (m.id == id) return &m;
    return nullptr;
  }
  const FieldInfo* findField(std::string_view fieldName) const;
};

template <class T>
class TypeBuilder;

class ComponentRegistry {
 public:
  static ComponentRegistry& instance();
  const ComponentType* find(std::string_view name) const;
  std::vector<const ComponentType*> all() const;
  // The one type registered for the C++ class T; null when none, EngineFailure when it has several names.
  template <class T> const ComponentType* findByCppType() const { return findUnique(typeid(T)); }

  // Registers T under `name`, made by `make` when given (a family member's constants). Registering the same
  // name again for the same C++ type is a no-op, so an area's registration function may run twice.
  template <class T>
  const ComponentType& add(const char* name, std::function<std::unique_ptr<T>()> make = {});
  // A family of near-identical classes: one registered type per row (named by the row's `type`), each made by
  // `make(row)`. When T declares `describe(TypeBuilder<T>&, const Row&)`, each member describes itself from
  // its row (parameters that differ per member).
  template <class T, class Rows, class Make>
  void addFamily(const Rows& rows, Make make);

  // Engine modules (physics, audio, ...) that areas bring: every engine made afterwards installs them, in the
  // order they were added. Adding the same name again is a no-op.
  void addModule(const char* name, ModuleInstaller install);
  void installModules(Engine& engine) const;

  // A fully described type; throws when the name is taken by another C++ type.
  const ComponentType& add(ComponentType type);

 private:
  template <class T, class Describe>
  const ComponentType& addDescribed(const char* name, std::function<std::unique_ptr<T>()> make, Describe describe);
  const ComponentType* findUnique(std::type_index cppType) const;
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types_;
  std::vector<std::pair<std::string, ModuleInstaller>> modules_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class F, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& field(const char* name, F C::*member) {
    return add(name, alias(fieldKindOf<F>()), [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); });
  }

  // A field reached through a callable returning a reference to it (a slot of a family member's storage).
  template <class Get>
    requires(!std::is_member_object_pointer_v<Get> && std::is_lvalue_reference_v<std::invoke_result_t<Get, T&>>)
  TypeBuilder& field(const char* name, Get get) {
    using F = std::remove_cvref_t<std::invoke_result_t<Get, T&>>;
    return add(name, alias(fieldKindOf<F>()), [get](Component& c) -> void* { return &get(static_cast<T&>(c)); });
  }

  // An enumeration field written by name in scene files.
  template <class E, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& enumField(const char* name, E C::*member, std::vector<std::pair<const char*, E>> names) {
    return add(name, std::make_shared<EnumKind<E>>(names),
               [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); });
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

  // Runs after a scene file has set fields of a component, with the names of the fields it set.
  template <class F>
    requires std::is_invocable_v<F, T&, const std::vector<std::string>&>
  TypeBuilder& afterLoad(F hook) {
    type_.afterLoad = [hook](Component& c, const std::vector<std::string>& given) { hook(static_cast<T&>(c), given); };
    return *this;
  }

 private:
  static std::shared_ptr<const FieldKind> alias(const FieldKind& kind) {
    return std::shared_ptr<const FieldKind>(std::shared_ptr<const FieldKind>(), &kind);
  }
  TypeBuilder& add(const char* name, std::shared_ptr<const FieldKind> kind, std::function<void*(Component&)> access) {
    std::string kindName = kind->name();
    type_.fields.push_back(FieldInfo{name, std::move(kindName), std::move(kind), std::move(access)});
    return *this;
  }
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
  return h;
}
}  // namespace detail

template <class T, class Describe>
const ComponentType& ComponentRegistry::addDescribed(const char* name, std::function<std::unique_ptr<T>()> make,
                                                     Describe describe) {
  if (const ComponentType* existing = find(name); existing && existing->cppType == typeid(T)) return *existing;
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
  describe(builder);
  return add(std::move(type));
}

template <class T>
const ComponentType& ComponentRegistry::add(const char* name, std::function<std::unique_ptr<T>()> make) {
  return addDescribed<T>(name, std::move(make), [](TypeBuilder<T>& t) { T::describe(t); });
}

template <class T, class Rows, class Make>
void ComponentRegistry::addFamily(const Rows& rows, Make make) {
  for (const auto& row : rows) {
    using Row = std::remove_cvref_t<decltype(row)>;
    std::function<std::unique_ptr<T>()> create = [&row, make] { return make(row); };
    if constexpr (requires(TypeBuilder<T>& t, const Row& r) { T::describe(t, r); })
      addDescribed<T>(row.type, std::move(create), [&row](TypeBuilder<T>& t) { T::describe(t, static_cast<const Row&>(row)); });
    else
      addDescribed<T>(row.type, std::move(create), [](TypeBuilder<T>& t) { T::describe(t); });
  }
}

template <class T>
T& GameObject::addComponent() {
  const ComponentType* type = ComponentRegistry::instance().findByCppType<T>();
  if (!type) throw EngineFailure(std::string("component type is not registered: ") + typeid(T).name());
  return static_cast<T&>(attach(type->create(), *type));
}

template <class T>
T& GameObject::addComponent(std::string_view typeName) {
  const ComponentType* type = ComponentRegistry::instance().find(typeName);
  if (!type) throw EngineFailure("unknown component type \"" + std::string(typeName) + "\"");
  std::unique_ptr<Component> made = type->create();
  if (!dynamic_cast<T*>(made.get()))
    throw EngineFailure("component type \"" + std::string(typeName) + "\" is not a " + typeid(T).name());
  return dynamic_cast<T&>(attach(std::move(made), *type));
}

}  // namespace somnia
