/*
 * Holds the component types by name and the engine modules in the order they were added. A type
 * arrives fully described, gets its default values recorded from a sample instance, and is then
 * handed out as a const pointer or reference. Each type sits in its own heap allocation, so those
 * pointers stay valid as more are registered.
 */
#include "platform/core/registry.h"

#include "platform/core/field_dump.h"

namespace somnia {

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

const ComponentType& ComponentRegistry::add(ComponentType type) {
  auto& slot = types_[type.name];
  // Refuses any repeat of a name; the templated add returns the existing type earlier when the C++
  // class is the same.
  if (slot) throw std::logic_error("component type registered twice: " + type.name);
  auto fresh = type.create();
  auto defaults = std::make_shared<DumpValue>();
  defaults->json = nlohmann::json::object();
  // Must run before type is moved into its slot, since it reads the fields and the factory's
  // instance.
  for (auto& f : type.fields) defaults->json[f.name] = dumpField(f, *fresh);
  type.defaults = std::move(defaults);
  slot = std::make_unique<ComponentType>(std::move(type));
  return *slot;
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : types_) out.push_back(t.get());
  return out;
}

const ComponentType* ComponentRegistry::findUnique(std::type_index cppType) const {
  const ComponentType* found = nullptr;
  std::string names;
  int count = 0;
  for (auto& [name, t] : types_)
    if (t->cppType == cppType) {
      found = t.get();
      // Names are gathered in map order before deciding, so the error can list them all, as in "A,
      // B".
      names += (count++ ? ", " : "") + name;
    }
  if (count > 1)
    throw EngineFailure("the component class is registered under several names (" + names + "); name the one you mean");
  return found;
}

void ComponentRegistry::addModule(const char* name, ModuleInstaller install) {
  for (auto& [n, i] : modules_)
    if (n == name) return;
  modules_.emplace_back(name, std::move(install));
}

void ComponentRegistry::installModules(Engine& engine) const {
  for (auto& [name, install] : modules_) install(engine);
}

const FieldInfo* ComponentType::findField(std::string_view fieldName) const {
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

}  // namespace somnia
