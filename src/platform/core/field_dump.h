#pragma once
// The JSON side of field kinds: only files that write state dumps or define a kind's dump include this.
#include <nlohmann/json.hpp>

#include "platform/core/field_kinds.h"
#include "platform/core/registry.h"

namespace somnia {

class DumpValue {
 public:
  nlohmann::json json;
};

// A value as its kind writes it to a state dump.
template <class T>
nlohmann::json dumpField(const T& value) {
  DumpValue out;
  fieldKindOf<T>().dump(&value, out);
  return std::move(out.json);
}

// A component's field as its kind writes it.
inline nlohmann::json dumpField(const FieldInfo& field, const Component& c) {
  DumpValue out;
  field.dump(c, out);
  return std::move(out.json);
}

// Every field's value on a fresh instance of the type.
inline const nlohmann::json& defaultsOf(const ComponentType& type) { return type.defaults->json; }

}  // namespace somnia
