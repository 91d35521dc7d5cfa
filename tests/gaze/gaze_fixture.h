#pragma once
// A player rig (a camera tagged MainCamera with a head tracker, and the reticle "Crosshair" under it
// carrying a gaze ray) and helpers to build gaze buttons and aim the gaze.
#include <string>
#include <vector>

#include "gaze/gaze_button.h"
#include "gaze/gaze_ray.h"
#include "platform/core/head_tracker.h"
#include "platform/input/input_timeline.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "support/engine_test.h"

namespace somnia::testing {

// A target object's component: records in which frame each function arrived.
class GazeTarget : public Component {
 public:
  std::vector<std::string> calls;
  std::vector<long> frames;
  ObjectRef hideOnCall;  // hides this object when "hideMenu" arrives
  void note(const char* what) {
    calls.push_back(what);
    frames.push_back(engine().time().frameCount);
  }
  void activate() { note("activate"); }
  void deactivate() { note("deactivate"); }
  void hideMenu() {
    note("hideMenu");
    if (hideOnCall) hideOnCall->setActive(false);
  }
  static void describe(TypeBuilder<GazeTarget>& t) {
    t.message("activate", &GazeTarget::activate)
        .message("deactivate", &GazeTarget::deactivate)
        .message("hideMenu", &GazeTarget::hideMenu);
  }
};

class GazeTest : public EngineTest {
 protected:
  explicit GazeTest(const char* rayType = "QRV_Zapper") {
    engine.inputSource = [this](Input& in) { in.setHeadRotation(head); };
    camera = &object("Camera");
    camera->setTag("MainCamera");
    camera->addComponent<HeadTracker>();
    reticle = &object("Crosshair", camera);
    reticle->transform().setLocalPosition({0, 0, 0.5f});
    if (std::string(rayType) == "QRV_Zapper") reticleSprite = &reticle->addComponent<SpriteRenderer>();
    ray = static_cast<GazeRay*>(&reticle->addComponent(rayType));
    ray->rayLength = 50;  // buttons stand side by side, some far to the right
    GameObject& t = object("Target");
    target = static_cast<GazeTarget*>(&t.addComponent("Test_GazeTarget"));
  }

  // A gaze button 3 units ahead, right of the previous one, with a collider, a sprite, and the test target
  // as activation target.
  GazeButton& button(const std::string& name, const char* type = "QRV_ZapperAction", GameObject* parent = nullptr) {
    GameObject& o = object(name, parent);
    o.transform().setPosition(nextPlace());
    collider(o);
    o.addComponent<SpriteRenderer>();
    auto& b = static_cast<GazeButton&>(o.addComponent(type));
    b.CallFunctionOnActivate = "activate";
    b.GameObjectToActivate = &target->gameObject();
    return b;
  }
  // A moving body (kinematic, no gravity) whose child "Switch" is a collider carrying a gaze button of `type`.
  GameObject& drone(const char* type) {
    GameObject& body = object("Drone");
    body.transform().setPosition(nextPlace());
    auto& rb = body.addComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    GameObject& part = object("Switch", &body);
    part.transform().setLocalPosition({0, 0.5f, 0});
    collider(part);
    part.addComponent(type);
    return body;
  }
  // A fill bar child with its "fill".
  GameObject& bar(GameObject& button, const std::string& name, bool active = true) {
    GameObject& b = object(name, &button);
    object("fill", &b);
    b.setActive(active);
    return b;
  }

  Vec3 nextPlace() { return {2.0f * static_cast<float>(placed++), 0, 3}; }
  static BoxCollider& collider(GameObject& o) {
    auto& box = o.addComponent<BoxCollider>();
    box.size = {1, 1, 0.2f};
    return box;
  }
  // The head turns in the next frame's input step.
  void look(GameObject& o) { head = headRotationToward(engine, o.transform().position()); }
  void lookAway() { head = quatFromEuler({-80, 0, 0}); }  // at the sky
  // Frames of 0.25 s: sums of them are exact, so thresholds are met in a known frame.
  void quarters(int n) { frames(n, 0.25f); }

  GameObject* camera = nullptr;
  GameObject* reticle = nullptr;
  SpriteRenderer* reticleSprite = nullptr;
  GazeRay* ray = nullptr;
  GazeTarget* target = nullptr;
  Quat head = quatFromEuler({-80, 0, 0});
  int placed = 0;
};

}  // namespace somnia::testing
