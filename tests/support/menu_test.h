#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "support/empty_scenes.h"
#include "support/engine_test.h"

namespace somnia::testing {

// The shared engine fixture on the game's build list (every scene made empty on demand, so that loads show as
// the current scene's name), with a settings file of its own; scenes are written as scene-file text.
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
