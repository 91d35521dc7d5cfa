#pragma once
// The engine fixture with a helper to build objects whose components are set up before they wake (the
// object is made inactive, configured, then shown).
#include <functional>
#include <string>

#include "support/engine_test.h"

namespace somnia::testing {

class EffectsTest : public EngineTest {
 protected:
  // Adds a component of type `type` to a new inactive object, lets `setUp` configure it, then activates.
  template <class T>
  T& make(const std::string& name, std::function<void(T&)> setUp = {}, GameObject* parent = nullptr) {
    GameObject& o = object(name, parent);
    o.setActive(false);
    T& c = o.addComponent<T>();
    if (setUp) setUp(c);
    o.setActive(true);
    return c;
  }
};

}  // namespace somnia::testing
