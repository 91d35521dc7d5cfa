#pragma once
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/store/settings_store.h"

namespace somnia::testing {

// An engine with an empty running scene, a captured log and a 1/60 s frame.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : capture(engine.log()) {
    engine.setSettings(SettingsStore::openInMemory());
    engine.startScene(std::make_unique<Scene>("test", 0));
  }
  Scene& scene() { return engine.scene(); }
  GameObject& object(const std::string& name, GameObject* parent = nullptr) { return scene().createObject(name, parent); }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
  Engine engine;
  LogCapture capture;
};

}  // namespace somnia::testing
