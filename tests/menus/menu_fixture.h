#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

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

// An engine on the game's build list and a settings file of its own; scenes are written as scene-file text.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest() : storeFile(makeStoreFile()), capture(engine.log()) {
    engine.setSettings(SettingsStore::open(storeFile));
    engine.setBuildList(loadBuildList(std::filesystem::path(SOMNIA_CONTENT_DIR) / "build.yaml"));
    engine.setSceneSource(std::make_unique<EmptyScenes>());
  }
  ~MenuTest() override { std::filesystem::remove_all(storeFile.parent_path()); }

  static std::filesystem::path makeStoreFile() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / ("somnia-menus-" + std::to_string(::getpid()) + "-" + name) /
           "settings.db";
  }

  void start(const std::string& yaml, const std::string& sceneName = "menu") {
    engine.startScene(loadSceneText(engine.assets(), yaml, "menu.yaml", sceneName, 2));
  }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
  // An object of the current scene by name, whatever its activity.
  GameObject& find(const std::string& name) {
    GameObject* found = nullptr;
    engine.scene().forEach([&](GameObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  template <class T>
  T& component(const std::string& object, const std::string& typeName) {
    auto* c = dynamic_cast<T*>(find(object).getComponent(typeName));
    if (!c) throw std::runtime_error("no " + typeName + " on " + object);
    return *c;
  }
  SettingsStore& store() { return engine.settings(); }
  // What a later start of the game would read: the saved file, opened afresh.
  int savedInt(const std::string& key) { return SettingsStore::open(storeFile)->getInt(key); }

  std::filesystem::path storeFile;
  Engine engine;
  LogCapture capture;
};

}  // namespace somnia::testing
