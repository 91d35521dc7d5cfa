/*
 * Builds small physics scenes for the tests and notes what happens in them. A test places boxes,
 * balls or a floor through PhysicsTest, hangs a Recorder on an object it wants to watch, advances
 * the engine by whole fixed steps, and then reads the recorded entries or casts rays into the
 * scene. Entries are plain strings kept in the order the callbacks arrive, so a test can check
 * both what happened and in which order.
 */
#pragma once
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/physics/components/character_controller.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/nav_mesh.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/physics_events.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/physics/components/tween.h"
#include "platform/scene_file/scene_file.h"
#include "support/engine_test.h"

namespace somnia::testing {

// Writes down every physics callback its object receives, as "enter Other", "stay Other", "exit Other",
// "collide Other", "part Other".
class Recorder : public Component, public ITriggerHandler, public ICollisionHandler {
 public:
  std::vector<std::string> seen;
  // Set on collision enter only, so after an exit it still holds the contact that began last.
  Collision lastCollision;

  void onTriggerEnter(Collider& other) override { seen.push_back("enter " + other.gameObject().name()); }
  void onTriggerStay(Collider& other) override { seen.push_back("stay " + other.gameObject().name()); }
  void onTriggerExit(Collider& other) override { seen.push_back("exit " + other.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override {
    seen.push_back("collide " + c.gameObject->name());
    lastCollision = c;
  }
  void onCollisionExit(const Collision& c) override { seen.push_back("part " + c.gameObject->name()); }

  // Matches the whole entry, verb and name: "enter Ball" does not count "enter Ball2".
  size_t count(const std::string& entry) const {
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), entry));
  }
  static void describe(TypeBuilder<Recorder>&) {}
};

class PhysicsTest : public EngineTest {
 protected:
  GameObject& box(const std::string& name, Vec3 position, Vec3 size = Vec3(1.0f), bool trigger = false,
                  GameObject* parent = nullptr) {
    GameObject& o = object(name, parent);
    o.transform().setPosition(position);
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
  }
  GameObject& ball(const std::string& name, Vec3 position, float radius = 0.5f, GameObject* parent = nullptr) {
    GameObject& o = object(name, parent);
    o.transform().setPosition(position);
    o.addComponent<SphereCollider>().radius = radius;
    return o;
  }
  // A floor 40 m wide whose top is at y = 0.
  GameObject& floor(const std::string& name = "Floor") { return box(name, {0, -0.5f, 0}, {40, 1, 40}); }

  Recorder& recorder(GameObject& o) { return o.addComponent<Recorder>(); }

  // Runs whole fixed steps (a frame of 0.02 s holds exactly one).
  void steps(int n) { frames(n, 0.02f); }

  std::optional<RaycastHit> ray(Vec3 origin, Vec3 direction, float length = Physics::kInfinity,
                                QueryTriggers triggers = QueryTriggers::Hit) {
    // The layer mask is fixed to the default one; only length and trigger handling vary per test.
    return Physics::raycast(engine, origin, direction, length, Physics::kDefaultRaycastLayers, triggers);
  }
  std::string hitName(Vec3 origin, Vec3 direction, QueryTriggers triggers = QueryTriggers::Hit) {
    auto hit = ray(origin, direction, Physics::kInfinity, triggers);
    // A miss comes back as the text "nothing", so no object in such a test should bear that name.
    return hit ? hit->colliderObject().name() : "nothing";
  }
};

}  // namespace somnia::testing
