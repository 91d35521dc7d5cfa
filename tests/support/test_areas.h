#pragma once
// Each test binary registers only the areas it tests, in one function of its own (areas.cpp), which the
// shared test main calls before any test runs:
//
//   void registerTestAreas(ComponentRegistry& registry) {
//     registerCoreComponents(registry);
//     registerPhysicsComponents(registry);
//     addTestComponent<Recorder>(registry, "Recorder");   // registered as "Test_Recorder"
//   }
//
// Components that exist only for tests are registered under the reserved prefix "Test_", which no game or
// engine type uses, so that they never take a name of the game's.
#include <string>

#include "platform/core/registry.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry);

namespace testing {

inline constexpr const char* kTestPrefix = "Test_";

template <class T>
const ComponentType& addTestComponent(ComponentRegistry& registry, const char* name) {
  const std::string full = std::string(kTestPrefix) + name;
  return registry.add<T>(full.c_str());
}

}  // namespace testing
}  // namespace somnia
