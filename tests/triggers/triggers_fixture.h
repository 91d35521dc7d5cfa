#pragma once
// An engine with the scripted-event components registered, and helpers to place objects and run frames of
// exactly representable lengths, so that countdowns run out in a known frame.
#include <gmock/gmock.h>

#include <stdexcept>
#include <vector>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/components/audio_clip_asset.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene_file/scene_file.h"
#include "support/engine_test.h"
#include "triggers/triggers_components.h"

namespace somnia::testing {

// Answers "Execute" (with or without an actor name) by writing its object's name into a shared journal.
class ExecuteLog : public Component {
 public:
  static inline std::vector<std::string> journal;
  void Execute(const MessageArg& arg) {
    std::string entry = gameObject().name();
    if (!arg.none()) entry.append("(").append(arg.describe()).append(")");
    journal.push_back(std::move(entry));
  }
  static void describe(TypeBuilder<ExecuteLog>& t) { t.message("Execute", &ExecuteLog::Execute); }
};

inline std::vector<std::string> takeJournal() {
  std::vector<std::string> out;
  out.swap(ExecuteLog::journal);
  return out;
}

class TriggersTest : public EngineTest {
 protected:
  TriggersTest() { ExecuteLog::journal.clear(); }

  // An instruction object that writes its name into the journal when it runs.
  GameObject& logged(const std::string& name) {
    GameObject& o = object(name);
    o.addComponent<ExecuteLog>();
    return o;
  }

  // A trigger volume (a box of `size`) at `at`.
  GameObject& volume(const std::string& name, Vec3 at, Vec3 size = Vec3(2.0f)) {
    GameObject& o = object(name);
    o.transform().setPosition(at);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
  }
  // A kinematic ball that can be moved into volumes.
  GameObject& visitor(const std::string& name, Vec3 at = {-20, 0, 0}) {
    GameObject& o = object(name);
    o.transform().setPosition(at);
    o.addComponent<SphereCollider>().radius = 0.25f;
    auto& body = o.addComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    return o;
  }
  // Frames of 0.02 s: one physics step each.
  void steps(int n) { frames(n, 0.02f); }

  // A main camera at the origin looking along +z, and the pointer it follows.
  void pointerRig() {
    engine.screen() = Screen{800, 600};
    GameObject& head = object("Head");
    head.setTag("MainCamera");
    camera = &head.addComponent<Camera>();
    engine.inputSource = [this](Input& in) {
      in.setPointerPosition(pointer);
      in.setPointerHeld(held);
    };
  }
  // A clickable box 5 m ahead, `x` to the side.
  GameObject& clickable(const std::string& name, float x) {
    GameObject& o = object(name);
    o.transform().setPosition({x, 0, 5});
    o.addComponent<BoxCollider>().size = Vec3(1.0f);
    return o;
  }
  // Points at `o` (or at nothing) with the button held or not, for one frame.
  void point(GameObject* o, bool down) {
    pointer = o ? Vec2(camera->worldToScreenPoint(o->transform().position())) : Vec2(5, 5);
    held = down;
    frames(1);
  }
  static Asset<AudioClipAsset> clip(const std::string& name, double seconds) {
    return AudioClipAsset::fromClip(AudioClip::create(name, 1, 8000, static_cast<int64_t>(seconds * 8000)));
  }

  Camera* camera = nullptr;
  Vec2 pointer{5, 5};
  bool held = false;

  template <class T = Component>
  T& add(GameObject& o, const char* type) {
    return static_cast<T&>(o.addComponent(type));
  }
  // Frames of 0.25 s: their sums are exact.
  void quarters(int n) { frames(n, 0.25f); }
  void loadScene(const std::string& text) {
    engine.startScene(loadSceneText(engine.assets(), text, "moment.yaml", "moment", 0));
  }
};

}  // namespace somnia::testing
