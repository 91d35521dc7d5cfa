#pragma once
// A player for the movement components: a floor whose top is at y = 0, the body "Player" (tag Player) with
// a character controller, and its head "Head" (tag MainCamera, a camera with a head tracker) 1.7 m up. The
// frame's input comes from the fields below; frames last one physics step (0.02 s).
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "support/engine_test.h"
#include "locomotion/locomotion_components.h"
#include "platform/core/head_tracker.h"
#include "platform/physics/components/character_controller.h"
#include "platform/physics/components/collider.h"
#include "platform/render/camera.h"

namespace somnia::testing {

class LocomotionTest : public EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  LocomotionTest() {
    engine.inputSource = [this](Input& in) {
      in.setHeadRotation(quatFromEuler(head));
      for (auto& [name, held] : buttons) in.setButtonHeld(name, held);
      for (auto& [name, value] : axes) in.setAxis(name, value);
      in.setAcceleration(acceleration);
    };
    GameObject& floor = object("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {200, 1, 200};
    player = &object("Player");
    player->setTag("Player");
    controller = &player->addComponent<CharacterController>();
    controller->height = 1.8f;
    controller->radius = 0.3f;
    controller->center = {0, 0.9f, 0};
    camera = &object("Head", player);
    camera->setTag("MainCamera");
    camera->transform().setLocalPosition({0, 1.7f, 0});
    camera->addComponent<Camera>();
    camera->addComponent<HeadTracker>();
  }

  Component& add(GameObject& on, const char* type) { return on.addComponent(type); }
  template <class T>
  T& add(GameObject& on, const char* type) { return static_cast<T&>(on.addComponent(type)); }

  void steps(int n) { frames(n, kStep); }
  // Seconds of play at one physics step a frame.
  void play(float seconds) { steps(static_cast<int>(seconds / kStep + 0.5f)); }

  Vec3 position() const { return player->transform().position(); }
  static float ground(const Vec3& v) { return glm::length(Vec2(v.x, v.z)); }

  Vec3 head{0, 0, 0};  // pitch, yaw, roll in degrees
  std::map<std::string, bool> buttons{{"Fire1", false}};
  std::map<std::string, float> axes;
  Vec3 acceleration{0, -1, 0};

  GameObject* player;
  CharacterController* controller;
  GameObject* camera;
};

}  // namespace somnia::testing
