#pragma once
// The shared engine fixture: an engine with a running scene, its own settings in memory, a temporary content
// folder (under the system's temp folder, never the build tree), a captured log, scenes written as text,
// look-ups of objects whatever their activity, frame stepping, and input timelines.
//
//   class DoorTest : public EngineTest {};
//   TEST_F(DoorTest, Opens) {
//     startScene("objects:\n  - name: Door\n    components:\n      - type: Door\n");
//     frames(10);
//     EXPECT_TRUE(find("Door").activeSelf());
//     expectNoErrors();
//   }
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/input/input_timeline.h"
#include "platform/store/settings_store.h"
#include "support/temp_folder.h"

namespace somnia::testing {

class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(EngineConfig config = {});
  ~EngineTest() override;

  Scene& scene() { return engine.scene(); }
  // A new object of the running scene.
  GameObject& object(const std::string& name, GameObject* parent = nullptr) { return scene().createObject(name, parent); }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }

  // Starts a scene written as scene-file text, named "<sceneName>.yaml" in errors; assets resolve under the
  // content folder.
  void startScene(const std::string& yaml, const std::string& sceneName = "test", int buildIndex = 0);
  // The error a scene text gives when loaded, or "(no error)".
  std::string sceneError(const std::string& yaml, const std::string& sceneName = "test");
  // Writes a file under the content folder (a prefab, a material, a clip).
  std::filesystem::path write(const std::string& relative, const std::string& text) { return content.write(relative, text); }

  // An object of the running scene by name, whatever its activity; throws when there is none.
  GameObject& find(const std::string& name);
  // The first component of the type name on the named object, as T; throws when there is none.
  template <class T = Component>
  T& component(const std::string& objectName, const std::string& typeName) {
    auto* c = dynamic_cast<T*>(find(objectName).getComponent(typeName));
    if (!c) throw std::runtime_error("no " + typeName + " on " + objectName);
    return *c;
  }

  // Feeds an input timeline (its text as in a headless run's --input file) as the engine's input, then runs
  // frames of `dt` until the timeline is done and `extraSeconds` more have passed.
  void runTimeline(const std::string& text, float extraSeconds = 0, float dt = 1.0f / 60.0f);

  // Fails the test with every logged error.
  void expectNoErrors() const;
  bool logged(std::string_view fragment) const { return capture.contains(fragment); }

  TempFolder content;
  const std::filesystem::path& root = content.path();
  Engine engine;
  LogCapture capture;

 private:
  static EngineConfig withContent(EngineConfig config, const TempFolder& folder);
};

}  // namespace somnia::testing
