#include "platform/core/registry.h"

namespace somnia {

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

ComponentType& ComponentRegistry::add(ComponentType type) {
  std::string name = type.name;
  auto& slot = types_[name];
  if (slot) throw std::logic_error("component type registered twice: " + name);
  slot = std::make_unique<ComponentType>(std::move(type));
  return *slot;
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : types_) out.push_back(t.get());
  return out;
}

const FieldInfo* ComponentType::findField(std::string_view fieldName) const {
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

nlohmann::json detail::defaultsOf(const ComponentType& type, const Component& fresh) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& f : type.fields) j[f.name] = f.dump(fresh);
  return j;
}

}  // namespace somnia
