/*
 * Checks how bodies move under gravity, set velocities and requested moves, and how their
 * colliders follow. A test creates a body, attaches colliders placed in world space, steps the
 * world and reads the poses back. Requested moves wait for the next step, while setting a pose
 * acts at once. The last tests cover destroying a body under its colliders and getting identical
 * results from identical calls.
 */
#include <gtest/gtest.h>

#include "physics/physics_test_util.h"

namespace somnia::physics {
namespace {

using testing::addBox;
using testing::addFloor;
using testing::addSphere;

constexpr glm::quat kIdentity(1, 0, 0, 0);

// The sphere is placed at the body's own position, so it is centred on the body and has no offset.
BodyId addBallBody(PhysicsWorld& world, glm::vec3 position, bool useGravity = true, bool kinematic = false) {
  BodyDesc d;
  d.pose.position = position;
  d.useGravity = useGravity;
  d.kinematic = kinematic;
  BodyId body = world.createBody(d);
  addSphere(world, position, 0.5f, false, body);
  return body;
}

TEST(RigidBody, GravityKinematicAndGravityOff) {
  struct Case {
    const char* name;
    bool useGravity, kinematic;
    float fallAfterOneSecond;
  };
  // Semi-implicit Euler at 0.02 s falls a little further than the exact 4.905 m.
  for (const Case& c : {Case{"falls", true, false, 5.0f}, Case{"gravity off", false, false, 0.0f},
                        Case{"kinematic", true, true, 0.0f}}) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    BodyId body = addBallBody(world, {0, 10, 0}, c.useGravity, c.kinematic);
    // Velocity is updated before position, so step n moves the body 9.81 * 0.02 * 0.02 * n. Over
    // 50 steps that adds up to 9.81 * 0.0004 * 1275 = 5.003 m, within the tolerance of 5.
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    EXPECT_NEAR(10.0f - world.bodyPose(body).position.y, c.fallAfterOneSecond, 0.02f);
  }
}

TEST(RigidBody, GravityCanBeSwitchedAtRunTime) {
  PhysicsWorld world;
  BodyId body = addBallBody(world, {0, 10, 0}, false);
  world.step();
  EXPECT_FLOAT_EQ(world.bodyPose(body).position.y, 10.0f);
  world.setUseGravity(body, true);
  world.step();
  EXPECT_LT(world.bodyPose(body).position.y, 10.0f);
  world.setGravity({0, 0, 0});
  // Removing gravity doesn't stop the body: the speed it gained in the step above has to be
  // cleared too, or it would keep drifting.
  world.setVelocity(body, {0, 0, 0});
  float y = world.bodyPose(body).position.y;
  world.step();
  EXPECT_FLOAT_EQ(world.bodyPose(body).position.y, y);
}

TEST(RigidBody, RestsOnTheFloor) {
  PhysicsWorld world;
  addFloor(world);
  BodyId box = world.createBody(BodyDesc{Pose{{0, 3, 0}}});
  addBox(world, {0, 3, 0}, glm::vec3(1.0f), false, box);
  for (int i = 0; i < 150; ++i) world.step();
  // A 1 m box resting on a floor at y = 0 has its centre at 0.5. The tolerance allows for a little
  // overlap or gap at the contact.
  EXPECT_NEAR(world.bodyPose(box).position.y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(world.velocity(box)), 0.0f, 0.05f);
}

TEST(RigidBody, VelocityGetAndSet) {
  PhysicsWorld world;
  BodyId body = addBallBody(world, {0, 0, 0}, false);
  world.setVelocity(body, {1, 0, 2});
  EXPECT_EQ(world.velocity(body), glm::vec3(1, 0, 2));
  // One second in all, so the distances equal the speeds: 1 m in x and 2 m in z.
  for (int i = 0; i < 50; ++i) world.step(0.02f);
  glm::vec3 p = world.bodyPose(body).position;
  EXPECT_NEAR(p.x, 1.0f, 1e-3f);
  EXPECT_NEAR(p.z, 2.0f, 1e-3f);
}

TEST(RigidBody, MovePositionAppliesAtTheNextStep) {
  struct Case {
    const char* name;
    bool kinematic;
  };
  for (const Case& c : {Case{"kinematic", true}, Case{"dynamic", false}}) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    BodyId body = addBallBody(world, {0, 0, 0}, false, c.kinematic);
    world.movePosition(body, {0, 0, 1});
    world.moveRotation(body, testing::rotationY(90));
    // The move and the turn are requests until the next step, so the pose still reads as before.
    EXPECT_EQ(world.bodyPose(body).position, glm::vec3(0, 0, 0));
    world.step(0.02f);
    EXPECT_NEAR(glm::distance(world.bodyPose(body).position, glm::vec3(0, 0, 1)), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(world.bodyPose(body).rotation, testing::rotationY(90))), 1.0f, 1e-4f);
    if (c.kinematic) {
      EXPECT_NEAR(world.velocity(body).z, 50.0f, 0.01f);  // 1 m in one 0.02 s step
    }
  }
}

TEST(RigidBody, KinematicBodyPushesDynamicOne) {
  PhysicsWorld world;
  BodyId pusher = addBallBody(world, {0, 0, 0}, false, true);
  // The two radii add up to 1 m and the centres are 1.2 m apart, so there is a gap of 0.2 m before
  // the first contact.
  BodyId ball = addBallBody(world, {0, 0, 1.2f}, false);
  for (int i = 1; i <= 25; ++i) {
    // The pusher advances 0.04 m a step and ends at z = 1. Touching spheres have centres 1 m
    // apart, so the ball has to be driven well past its start at 1.2.
    world.movePosition(pusher, {0, 0, 0.04f * static_cast<float>(i)});
    world.step();
  }
  EXPECT_GT(world.bodyPose(ball).position.z, 1.5f);
  EXPECT_GT(world.velocity(ball).z, 0.5f);
}

TEST(RigidBody, ChildColliderKeepsItsOffsetAsTheBodyMoves) {
  PhysicsWorld world;
  BodyDesc d;
  d.pose.position = {0, 10, 0};
  d.pose.rotation = testing::rotationY(90);
  BodyId body = world.createBody(d);
  // A child one metre along the body's local +z, which the rotation turns to world +x.
  ColliderId child = addSphere(world, {1, 10, 0}, 0.25f, false, body);
  for (int i = 0; i < 25; ++i) world.step();
  Pose bodyPose = world.bodyPose(body);
  Pose childPose = world.colliderPose(child);
  EXPECT_LT(bodyPose.position.y, 9.0f);
  // The body falls without turning, so the offset in world space is still one metre along x.
  EXPECT_NEAR(glm::distance(childPose.position, bodyPose.position + glm::vec3(1, 0, 0)), 0.0f, 1e-4f);

  // The engine syncing the same world pose back changes nothing.
  world.setColliderPose(child, childPose);
  EXPECT_NEAR(glm::distance(world.colliderPose(child).position, childPose.position), 0.0f, 1e-5f);

  // Syncing a body and its child to new poses works in either order: the child ends where it was put
  // and keeps that offset from then on.
  for (bool childFirst : {true, false}) {
    // The targets start from the body's current pose, so the second pass works from wherever the
    // first one's step left it.
    glm::vec3 bodyAt = world.bodyPose(body).position + glm::vec3(0, 5, 0);
    glm::vec3 childAt = bodyAt + glm::vec3(0, 0, 2);
    if (childFirst) world.setColliderPose(child, Pose{childAt});
    world.setBodyPose(body, bodyAt, kIdentity);
    if (!childFirst) world.setColliderPose(child, Pose{childAt});
    EXPECT_NEAR(glm::distance(world.colliderPose(child).position, childAt), 0.0f, 1e-4f);
    // The step lets the body move on. The child must follow with the new offset of 2 m along z,
    // not the old one of 1 m.
    world.step();
    glm::vec3 moved = world.bodyPose(body).position;
    EXPECT_NEAR(glm::distance(world.colliderPose(child).position, moved + glm::vec3(0, 0, 2)), 0.0f, 1e-4f);
  }
}

// A collider off the body's origin: the body turns about its centre of mass, not the origin.
TEST(RigidBody, OffCentreColliderFallsWithoutSpinning) {
  PhysicsWorld world;
  BodyId body = world.createBody(BodyDesc{Pose{{0, 10, 0}}});
  // The box is the body's only collider and sits 2 m to the side. Gravity acts at the centre of
  // mass and so gives no turning force; applied at the origin it would spin the body.
  addBox(world, {2, 10, 0}, glm::vec3(1.0f), false, body);
  for (int i = 0; i < 50; ++i) world.step();
  EXPECT_NEAR(glm::length(world.angularVelocity(body)), 0.0f, 1e-4f);
  Pose pose = world.bodyPose(body);
  EXPECT_NEAR(pose.position.x, 0.0f, 1e-4f);
  // A w of 1 or -1 means no rotation.
  EXPECT_NEAR(std::abs(pose.rotation.w), 1.0f, 1e-5f);
}

TEST(RigidBody, DestroyingTheBodyLeavesItsCollidersStatic) {
  PhysicsWorld world;
  BodyId body = addBallBody(world, {0, 5, 0});
  // This box is 3 m away from the ball along z, so the ray cast straight down at the end can't
  // meet the ball first.
  ColliderId extra = addBox(world, {0, 5, 3}, glm::vec3(1.0f), false, body);
  for (int i = 0; i < 10; ++i) world.step();
  Pose before = world.colliderPose(extra);
  EXPECT_TRUE(world.destroyBody(body));
  // Destroying a body a second time returns false and doesn't throw.
  EXPECT_FALSE(world.destroyBody(body));
  EXPECT_FALSE(world.colliderBody(extra));
  for (int i = 0; i < 10; ++i) world.step();
  // The comparison is exact: without its body the collider must not move at all.
  EXPECT_EQ(world.colliderPose(extra).position, before.position);
  RaycastQuery down{before.position + glm::vec3(0, 5, 0), {0, -1, 0}};
  EXPECT_EQ(world.raycast(down)->collider, extra);
}

TEST(RigidBody, SameCallsGiveTheSameResult) {
  auto run = [] {
    // Each run has a world of its own, so nothing carries over from the first to the second.
    PhysicsWorld world;
    addFloor(world);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 8; ++i) {
      // The boxes are 1 m high and 1.1 m apart, so they start 0.1 m clear of each other. The
      // shifts in x and z and the different turns make them land unevenly, which gives the solver
      // many contacts to work through.
      glm::vec3 p(0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2));
      BodyId b = world.createBody(BodyDesc{Pose{p, testing::rotationY(17.0f * static_cast<float>(i))}});
      addBox(world, p, glm::vec3(1.0f), false, b);
      bodies.push_back(b);
    }
    for (int i = 0; i < 200; ++i) world.step();
    std::vector<Pose> poses;
    for (BodyId b : bodies) poses.push_back(world.bodyPose(b));
    return poses;
  };
  std::vector<Pose> first = run(), second = run();
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Exact equality is intended here. A tolerance would hide differences caused by the order in
    // which contacts are handled.
    EXPECT_EQ(first[i].position, second[i].position);
    EXPECT_EQ(first[i].rotation, second[i].rotation);
  }
}

}  // namespace
}  // namespace somnia::physics
