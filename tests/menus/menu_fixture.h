#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "support/engine_test.h"

namespace somnia::testing {

// The game's build list, with every scene made empty on demand, so loads show as the current scene's name.
class EmptyScenes : public SceneSource {
 public:
  std::unique_ptr<SceneBuild> begin(Engine&, const BuildScene& entry, int index) override {
    struct Build : SceneBuild {
      std::string name;
      int index = 0;
      bool finished = false;
      float step() override {
        finished = true;
        return 0.9f;
      }
      bool done() const override { return finished; }
      std::unique_ptr<Scene> take() override { return std::make_unique<Scene>(name, index); }
    };
    auto build = std::make_unique<Build>();
    build->name = entry.name;
    build->index = index;
    return build;
  }
};

// The shared engine fixture on the game's build list, with a settings file of its own; scenes are written as
// scene-file text.
class MenuTest : public EngineTest {
 protected:
  MenuTest() : storeFile(content / "settings.db") {
    engine.setSettings(SettingsStore::open(storeFile));
    engine.setBuildList(loadBuildList(std::filesystem::path(SOMNIA_CONTENT_DIR) / "build.yaml"));
    engine.setSceneSource(std::make_unique<EmptyScenes>());
  }

  void start(const std::string& yaml, const std::string& sceneName = "menu") { startScene(yaml, sceneName, 2); }
  SettingsStore& store() { return engine.settings(); }
  // What a later start of the game would read: the saved file, opened afresh.
  int savedInt(const std::string& key) { return SettingsStore::open(storeFile)->getInt(key); }

  std::filesystem::path storeFile;
};

}  // namespace somnia::testing
