/*
 * Tests the Rigidbody component through game objects, on top of the physics world. Tests set
 * fields such as useGravity, mass and drag directly, run fixed steps of 0.02 s and read the result
 * from the transform or the body. Changes go both ways: a step moves the transform, and moving the
 * transform teleports the body.
 */
#include "physics_components/physics_fixture.h"

namespace somnia {
namespace {

using testing::PhysicsTest;

// Adds a helper that makes a ball and then gives it a Rigidbody, so the collider exists before the
// body does.
class BodyTest : public PhysicsTest {
 protected:
  Rigidbody& dropped(const std::string& name, Vec3 position) {
    GameObject& o = ball(name, position);
    return o.addComponent<Rigidbody>();
  }
};

TEST_F(BodyTest, GravityAndKinematicDecideWhetherItFalls) {
  struct Case {
    bool useGravity, kinematic, falls;
  };
  floor();
  for (Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "gravity " << c.useGravity << " kinematic " << c.kinematic);
    Rigidbody& body = dropped("Stone", {0, 5, 0});
    body.useGravity = c.useGravity;
    body.isKinematic = c.kinematic;
    // Ten steps fall 9.81 * 0.0004 * 55 = 0.216 m, to about y = 4.78, and reach 9.81 * 0.2 = 1.96
    // m/s.
    steps(10);
    float y = body.transform().position().y;
    if (c.falls) {
      EXPECT_LT(y, 4.85f);
      EXPECT_NEAR(body.velocity().y, -9.81f * 0.2f, 0.05f);
    } else {
      EXPECT_FLOAT_EQ(y, 5.0f);
    }
    // The next case drops its stone at the same place, so this one is destroyed and a short frame
    // run first.
    body.gameObject().destroy();
    frames(1, 0.001f);
  }
}

TEST_F(BodyTest, ABodyComesToRestOnTheFloorAndGravityCanBeSwitchedOffInFlight) {
  floor();
  Rigidbody& body = dropped("Stone", {0, 3, 0});
  steps(100);
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);

  body.setVelocity({0, 5, 0});
  steps(5);
  body.useGravity = false;  // climbing: it keeps drifting up instead of falling back
  Vec3 v = body.velocity();
  steps(10);
  EXPECT_NEAR(body.velocity().y, v.y, 1e-3f);
  // After five steps the body is at about 0.94 m and rises at about 4 m/s. Ten steps of drifting
  // add 0.8 m, to roughly 1.74.
  EXPECT_GT(body.transform().position().y, 1.5f);
}

TEST_F(BodyTest, MovePositionTakesEffectAtTheNextStep) {
  for (bool kinematic : {true, false}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    Rigidbody& body = dropped("Mover", {0, 1, 0});
    body.useGravity = false;
    body.isKinematic = kinematic;
    steps(1);
    body.movePosition({3, 1, 0});
    body.moveRotation(quatFromEuler({0, 90, 0}));
    EXPECT_FLOAT_EQ(body.transform().position().x, 0.0f);
    steps(1);
    EXPECT_NEAR(body.transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(body.transform().eulerAngles().y, 90.0f, 1e-2f);
    if (kinematic) {
      EXPECT_NEAR(body.velocity().x, 150.0f, 0.5f) << "3 m in one 0.02 s step";
    }
    body.gameObject().destroy();
    frames(1, 0.001f);
  }
}

TEST_F(BodyTest, MovingTheTransformTeleportsTheBodyWhichKeepsItsVelocity) {
  Rigidbody& body = dropped("Puck", {0, 0, 0});
  body.useGravity = false;
  steps(1);
  body.setVelocity({1, 0, 0});
  steps(10);
  EXPECT_NEAR(body.transform().position().x, 0.2f, 1e-3f);
  body.transform().setPosition({-5, 2, 0});
  steps(10);
  // The speed of 1 m/s is kept, so 0.2 s after the jump to -5 the body is at -4.8.
  EXPECT_NEAR(body.transform().position().x, -4.8f, 1e-3f);
  EXPECT_NEAR(body.transform().position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(body.position().x, -4.8f, 1e-3f);
}

TEST_F(BodyTest, DragSlowsABody) {
  Rigidbody& plain = dropped("Plain", {0, 0, 0});
  Rigidbody& dragged = dropped("Dragged", {0, 5, 0});
  for (Rigidbody* b : {&plain, &dragged}) {
    b->useGravity = false;
    b->setVelocity({10, 0, 0});
  }
  dragged.drag = 1.0f;
  steps(50);
  EXPECT_NEAR(plain.velocity().x, 10.0f, 1e-3f);
  // Each step multiplies the speed by 1 - drag * 0.02 = 0.98, so 50 steps leave about 3.64 m/s of
  // the 10.
  EXPECT_NEAR(dragged.velocity().x, 10.0f * std::pow(0.98f, 50.0f), 0.05f);
}

TEST_F(BodyTest, ChildCollidersMoveWithTheirBodyWhicheverCameFirst) {
  GameObject& cart = object("Cart");
  ball("Wheel", {0, 0, 0}, 0.5f, &cart);  // the collider before its body
  cart.transform().setPosition({0, 0, 5});
  auto& body = cart.addComponent<Rigidbody>();
  body.useGravity = false;
  // No step runs between adding the body and this ray, yet the hit must already name it.
  auto hit = ray({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, &body);
  EXPECT_EQ(hit->gameObject().name(), "Cart");

  body.setVelocity({0, 10, 0});
  // 10 m/s for 0.2 s lifts the cart 2 m, so a wheel of radius 0.5 clears the ray at y = 0.
  steps(10);
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(hitName({0, 2, 0}, {0, 0, 1}), "Wheel");

  body.setEnabled(false);  // no body any more: the wheel stays where it is, as a static collider
  hit = ray({0, 2, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(hit->gameObject().name(), "Wheel");
}

TEST_F(BodyTest, ABadMassIsLoggedOnceAndTheBodyJoinsOnceFixed) {
  GameObject& o = ball("Feather", {0, 3, 0});
  // The object is inactive while the mass is set to 0, so the bad value is already there when the
  // body is first activated.
  o.setActive(false);
  auto& body = o.addComponent<Rigidbody>();
  body.mass = 0;
  o.setActive(true);
  steps(5);
  EXPECT_EQ(capture.count("Rigidbody on \"Feather\": mass must be positive and finite"), 1u);
  EXPECT_FLOAT_EQ(o.transform().position().y, 3.0f);
  // Correcting the field is enough: the object isn't switched off and on again.
  body.mass = 2;
  steps(5);
  EXPECT_LT(o.transform().position().y, 3.0f);
}

}  // namespace
}  // namespace somnia
