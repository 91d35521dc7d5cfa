/*
 * Drives a capsule controller through small scenes of floors, boxes and ramps and checks where it
 * ends up. Each test builds its own world, creates a controller from playerDesc and moves it
 * either with simpleMove, which takes a velocity and adds gravity, or with move, which takes a
 * plain displacement. Position, grounding, speed and collision flags are then read back from the
 * world. Expected positions follow from the capsule's radius of 0.5 and its skin of 0.02, so
 * changing playerDesc shifts many of the limits below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics/physics_test_util.h"

namespace somnia::physics {
namespace {

using testing::addBox;
using testing::addFloor;

// Fifty steps make one second.
constexpr float kDt = 0.02f;
// Also the height at which a grounded controller comes to rest, which is why the tests expect y =
// kSkin and not 0.
constexpr float kSkin = 0.02f;

// With the centre 1 above the position and a height of 2, the position marks the bottom of the
// capsule. The default start of 0.05 is slightly above the resting height, so the controller first
// settles.
ControllerDesc playerDesc(glm::vec3 position = {0, 0.05f, 0}) {
  ControllerDesc d;
  d.position = position;
  d.centre = {0, 1, 0};
  d.height = 2.0f;
  d.radius = 0.5f;
  d.stepOffset = 0.3f;
  d.slopeLimit = 45.0f;
  d.skinWidth = kSkin;
  return d;
}

void walk(PhysicsWorld& world, ControllerId c, glm::vec3 velocity, float seconds) {
  // Rounding matters because a quotient such as 3 / 0.02 may come out just below 150 in floats,
  // and cutting it off would drop a step.
  for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) world.simpleMove(c, velocity, kDt);
}

// A ramp rising along +z from z = 1 at the given angle, as a two-sided mesh quad.
ColliderId addRamp(PhysicsWorld& world, float degrees, float length = 6.0f) {
  // The length is the horizontal run and not the length of the slope: 6 units at 20 degrees rise
  // to about 2.18.
  float height = length * std::tan(glm::radians(degrees));
  MeshShape quad{{{-2, 0, 1}, {-2, height, 1 + length}, {2, 0, 1}, {2, height, 1 + length}}, {0, 1, 2, 2, 1, 3}};
  return world.createCollider(ColliderDesc{.shape = quad});
}

TEST(CharacterController, SimpleMoveDropsTheVerticalPartOfItsVelocity) {
  PhysicsWorld world;
  addFloor(world);
  ControllerId player = world.createController(playerDesc());
  // The upward 10 would lift the controller far off the floor within the second if it were used.
  walk(world, player, {1, 10, 0}, 1.0f);
  glm::vec3 p = world.controllerPosition(player);
  EXPECT_NEAR(p.x, 1.0f, 0.05f);
  EXPECT_NEAR(p.y, kSkin, 0.03f);
  EXPECT_TRUE(world.isGrounded(player));
  EXPECT_NEAR(world.controllerVelocity(player).x, 1.0f, 0.05f);
  EXPECT_NEAR(world.controllerVelocity(player).y, 0.0f, 0.05f);
}

TEST(CharacterController, SimpleMoveFallsUnderGravityUntilGrounded) {
  PhysicsWorld world;
  addFloor(world);
  ControllerId player = world.createController(playerDesc({0, 10, 0}));
  walk(world, player, {0, 0, 0}, 0.2f);
  // Ten steps of speed -9.81 * k * dt, each moving dt.
  EXPECT_NEAR(world.verticalSpeed(player), -9.81f * 0.2f, 1e-3f);
  // The speed grows before each move, so the steps add up to 1 + 2 + ... + 10 = 55 and the drop is
  // about 0.216. Moving first would give 45 and 0.177, well outside the tolerance.
  EXPECT_NEAR(10.0f - world.controllerPosition(player).y, 9.81f * kDt * kDt * 55.0f, 1e-3f);
  EXPECT_FALSE(world.isGrounded(player));

  // A fall of 10 units takes about 1.43 s, so 2.2 s in all are enough to land.
  walk(world, player, {0, 0, 0}, 2.0f);
  EXPECT_TRUE(world.isGrounded(player));
  // Compared exactly, because landing sets the speed to zero and does not merely slow it.
  EXPECT_EQ(world.verticalSpeed(player), 0.0f);
  EXPECT_NEAR(world.controllerPosition(player).y, kSkin, 0.03f);
  EXPECT_NE(world.collisionFlags(player) & kCollidedBelow, 0u);
}

TEST(CharacterController, SlidesAlongAWall) {
  PhysicsWorld world;
  addFloor(world);
  addBox(world, {2, 1, 0}, {1, 2, 20});  // its face at x = 1.5
  ControllerId player = world.createController(playerDesc());
  walk(world, player, {1, 0, 1}, 3.0f);
  glm::vec3 p = world.controllerPosition(player);
  // The face at 1.5 less the radius gives 1.0. The lower limit of 0.9 leaves room for the skin,
  // which keeps the capsule near 0.98.
  EXPECT_LE(p.x, 1.0f + 1e-3f);
  EXPECT_GT(p.x, 0.9f);
  EXPECT_NEAR(p.z, 3.0f, 0.1f);  // sliding keeps the full speed along the wall
  EXPECT_NE(world.collisionFlags(player) & kCollidedSides, 0u);

  // Straight into the wall: no progress, no climbing.
  std::uint32_t flags = world.move(player, {0.5f, 0, 0});
  EXPECT_NE(flags & kCollidedSides, 0u);
  EXPECT_NEAR(world.controllerPosition(player).x, p.x, 0.02f);
  EXPECT_NEAR(world.controllerPosition(player).y, p.y, 0.02f);
}

TEST(CharacterController, MoveHasNoGravity) {
  PhysicsWorld world;
  addFloor(world);
  ControllerId player = world.createController(playerDesc({0, 3, 0}));
  // Twenty displacements of 0.05 add up to 1 unit, with no time step involved.
  for (int i = 0; i < 20; ++i) world.move(player, {0.05f, 0, 0});
  EXPECT_NEAR(world.controllerPosition(player).y, 3.0f, 1e-4f);
  EXPECT_NEAR(world.controllerPosition(player).x, 1.0f, 1e-3f);
  // Unhindered this would end at y = -2, so the floor has to stop a single large move as well.
  world.move(player, {0, -5, 0});
  EXPECT_NEAR(world.controllerPosition(player).y, kSkin, 0.03f);
  EXPECT_TRUE(world.isGrounded(player));
}

TEST(CharacterController, ClimbsLowStepsAndIsBlockedByHighOnes) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  // The heights lie on both sides of the step offset of 0.3.
  for (const Case& c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.4f, false}, Case{0.8f, false}}) {
    SCOPED_TRACE(c.stepHeight);
    PhysicsWorld world;
    addFloor(world);
    addBox(world, {0, c.stepHeight / 2, 6}, {4, c.stepHeight, 10});  // front face at z = 1
    ControllerId player = world.createController(playerDesc());
    walk(world, player, {0, 0, 1.5f}, 3.0f);
    glm::vec3 p = world.controllerPosition(player);
    if (c.climbs) {
      EXPECT_NEAR(p.y, c.stepHeight + kSkin, 0.04f);
      EXPECT_GT(p.z, 3.0f);
      EXPECT_TRUE(world.isGrounded(player));
    } else {
      EXPECT_NEAR(p.y, kSkin, 0.04f);
      // For the 0.4 step, the lower sphere's centre is 0.52 up, so at the step's edge it is only
      // sqrt(0.25 - 0.0144) = 0.485 wide. It can thus reach about z = 0.515.
      EXPECT_LT(p.z, 0.55f);  // the round bottom reaches a little over a step lower than its radius
    }
  }
}

TEST(CharacterController, WalksUpGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  // Two angles below the slope limit of 45 degrees and two above it.
  for (const Case& c : {Case{20.0f, true}, Case{35.0f, true}, Case{55.0f, false}, Case{70.0f, false}}) {
    SCOPED_TRACE(c.degrees);
    PhysicsWorld world;
    addFloor(world);
    addRamp(world, c.degrees);
    ControllerId player = world.createController(playerDesc());
    walk(world, player, {0, 0, 1.5f}, 3.0f);
    glm::vec3 p = world.controllerPosition(player);
    if (c.climbs) {
      // Unhindered, the walk would end at z = 4.5, where the 20 degree ramp is 3.5 * tan(20) =
      // 1.27 high. The limits allow for speed lost on the climb.
      EXPECT_GT(p.y, 0.8f);
      EXPECT_GT(p.z, 2.5f);
    } else {
      EXPECT_LT(p.y, 0.35f);
      EXPECT_LT(p.z, 1.5f);
    }
  }
}

TEST(CharacterController, DisabledControllerNeitherMovesNorCollides) {
  PhysicsWorld world;
  addFloor(world);
  // Only the address counts: it is the owner that the raycast hands back.
  int playerObject = 0;
  ControllerDesc d = playerDesc();
  d.owner = &playerObject;
  ControllerId player = world.createController(d);
  RaycastQuery atPlayer{{0, 1, -5}, {0, 0, 1}};
  auto hit = world.raycast(atPlayer);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, world.controllerCollider(player));
  EXPECT_EQ(hit->owner, &playerObject);

  world.setControllerEnabled(player, false);
  EXPECT_EQ(world.move(player, {1, 0, 0}), kCollidedNone);
  world.simpleMove(player, {1, 0, 1}, kDt);
  // Exact equality also shows that gravity was not applied, since the controller stays at 0.05 and
  // does not settle to the skin height.
  EXPECT_EQ(world.controllerPosition(player), glm::vec3(0, 0.05f, 0));
  EXPECT_FALSE(world.raycast(atPlayer));

  // Another controller walks through where it stands.
  ControllerId other = world.createController(playerDesc({0, 0.05f, -3}));
  // Six units from z = -3 lead straight through the disabled controller at z = 0.
  walk(world, other, {0, 0, 2}, 3.0f);
  EXPECT_GT(world.controllerPosition(other).z, 2.5f);

  world.setControllerEnabled(player, true);
  EXPECT_TRUE(world.raycast(atPlayer));
}

TEST(CharacterController, ControllersBlockEachOther) {
  PhysicsWorld world;
  addFloor(world);
  world.createController(playerDesc({0, 0.05f, 0}));
  ControllerId walker = world.createController(playerDesc({0, 0.05f, -3}));
  walk(world, walker, {0, 0, 2}, 3.0f);
  // Two radii of 0.5 keep the centres about 1 apart, so the walker stops near z = -1.
  EXPECT_LT(world.controllerPosition(walker).z, -0.99f);
}

TEST(CharacterController, RejectsBadInput) {
  PhysicsWorld world;
  ControllerId player = world.createController(playerDesc());
  // Changes one field of an otherwise valid description, so a refusal can only come from that
  // field.
  auto with = [](auto change) {
    ControllerDesc d = playerDesc();
    change(d);
    return d;
  };
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  // The cases share one world and one player. The capsule can be found as a collider, but it
  // belongs to its controller, so moving or destroying it through the collider calls must be
  // refused.
  const Case cases[] = {
      {"zero radius", [&] { world.createController(with([](ControllerDesc& d) { d.radius = 0; })); }},
      {"skin as wide as the radius", [&] { world.createController(with([](ControllerDesc& d) { d.skinWidth = 0.5f; })); }},
      {"slope above 90", [&] { world.createController(with([](ControllerDesc& d) { d.slopeLimit = 91; })); }},
      {"negative step", [&] { world.createController(with([](ControllerDesc& d) { d.stepOffset = -1; })); }},
      {"zero dt", [&] { world.simpleMove(player, {1, 0, 0}, 0.0f); }},
      {"nan move", [&] { world.move(player, {std::nanf(""), 0, 0}); }},
      {"capsule moved as a collider", [&] { world.setColliderPose(world.controllerCollider(player), Pose{}); }},
      {"capsule destroyed as a collider", [&] { world.destroyCollider(world.controllerCollider(player)); }},
      {"stale controller",
       [&] {
         // The id is kept after its controller is destroyed, and using it must raise an error.
         ControllerId gone = world.createController(playerDesc());
         world.destroyController(gone);
         world.isGrounded(gone);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.call(), PhysicsError);
  }
}

}  // namespace
}  // namespace somnia::physics
