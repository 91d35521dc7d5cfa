#pragma once
// An engine with the scripted-event components registered, and helpers to place objects and run frames of
// exactly representable lengths, so that countdowns run out in a known frame.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

#include "core/engine_fixture.h"
#include "platform/scene_file/scene_file.h"
#include "triggers/triggers_components.h"

namespace somnia::testing {

class TriggersTest : public EngineTest {
 protected:
  TriggersTest() { registerTriggersComponents(ComponentRegistry::instance()); }

  template <class T = Component>
  T& add(GameObject& o, const char* type) {
    return static_cast<T&>(o.addComponent(type));
  }
  // Frames of 0.25 s: their sums are exact.
  void quarters(int n) { frames(n, 0.25f); }
  void loadScene(const std::string& text) {
    engine.startScene(loadSceneText(engine.assets(), text, "moment.yaml", "moment", 0));
  }
  GameObject& find(const std::string& path) {
    GameObject* found = nullptr;
    engine.scene().forEach([&](GameObject& o) {
      if (!found && o.path() == path) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
};

}  // namespace somnia::testing
