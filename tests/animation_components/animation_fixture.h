#pragma once
// The engine fixture for animation components, and components for clips to act on.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/animation/components/animation_component.h"
#include "platform/animation/components/animation_module.h"
#include "platform/animation/components/animator_component.h"
#include "platform/animation/components/clip_assets.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "support/engine_test.h"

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

// The shared engine fixture, with two clips in its content folder and 0.1 s frames.
class AnimationComponentTest : public EngineTest {
 protected:
  AnimationComponentTest() {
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

  Asset<AnimationClipAsset> clip(const std::string& rel) { return engine.assets().load<AnimationClipAsset>(rel); }
  Asset<AnimatorControllerAsset> controller(const std::string& rel) {
    return engine.assets().load<AnimatorControllerAsset>(rel);
  }
  // An object whose Animation holds the given clips, the first one as default, not yet playing.
  Animation& animated(GameObject& o, std::initializer_list<const char*> clips) {
    auto& a = o.addComponent<Animation>();
    for (const char* c : clips) a.addClip(clip(c));
    return a;
  }
  void frames(int n, float dt = 0.1f) { EngineTest::frames(n, dt); }
};

}  // namespace somnia::testing
