#pragma once
// An engine on a content folder of its own, and components for clips to act on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/animation/components/animation_component.h"
#include "platform/animation/components/animation_module.h"
#include "platform/animation/components/animator_component.h"
#include "platform/animation/components/clip_assets.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

namespace somnia::testing {

// Answers the messages clip events send, and remembers them.
class Listener : public Component {
 public:
  std::vector<std::string> heard;
  bool deactivateOnHear = false;
  void knock(const MessageArg& arg) {
    heard.push_back("knock " + arg.describe());
    if (deactivateOnHear) gameObject().setActive(false);
  }
  static void describe(TypeBuilder<Listener>& t) { t.message("Knock", &Listener::knock); }
};

// Parameters for clips to reach by "<Type>.<field>".
class Dial : public Component {
 public:
  float level = 0.0f;
  Color tint{0.1f, 0.2f, 0.3f, 0.4f};
  int count = 0;
  static void describe(TypeBuilder<Dial>& t) {
    t.field("level", &Dial::level).field("tint", &Dial::tint).field("count", &Dial::count);
  }
};

// An engine on a content folder of its own, with a running empty scene and 0.1 s frames.
class AnimationComponentTest : public ::testing::Test {
 protected:
  AnimationComponentTest()
      : root(std::filesystem::temp_directory_path() / ("somnia-anim-components-" + std::to_string(::getpid()))),
        engine(config(root)),
        capture(engine.log()) {
    engine.setSettings(SettingsStore::openInMemory());
    engine.startScene(std::make_unique<Scene>("test", 0));
    write("anim/slide.anim.yaml", R"(
name: slide
curves:
  - property: position.x
    keys: [[0, 0], [1, 10]]
)");
    write("anim/lift.anim.yaml", R"(
name: lift
curves:
  - property: position.y
    keys: [[0, 0], [1, 4]]
)");
  }
  ~AnimationComponentTest() override { std::filesystem::remove_all(root); }

  static EngineConfig config(const std::filesystem::path& content) {
    std::filesystem::create_directories(content);
    EngineConfig c;
    c.contentRoot = content;
    return c;
  }
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  Asset<AnimationClipAsset> clip(const std::string& rel) { return engine.assets().load<AnimationClipAsset>(rel); }
  Asset<AnimatorControllerAsset> controller(const std::string& rel) {
    return engine.assets().load<AnimatorControllerAsset>(rel);
  }
  GameObject& object(const std::string& name, GameObject* parent = nullptr) {
    return engine.scene().createObject(name, parent);
  }
  // An object whose Animation holds the given clips, the first one as default, not yet playing.
  Animation& animated(GameObject& o, std::initializer_list<const char*> clips) {
    auto& a = o.addComponent<Animation>();
    for (const char* c : clips) a.addClip(clip(c));
    return a;
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
  std::string errorOfScene(const std::string& text) {
    try {
      loadSceneText(engine.assets(), text, "scene.yaml", "s", 0);
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "no error";
  }

  std::filesystem::path root;
  Engine engine;
  LogCapture capture;
};

}  // namespace somnia::testing
