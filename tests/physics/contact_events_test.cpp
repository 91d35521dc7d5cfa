/*
 * Steps small physics worlds and checks which contact events each step reports. Trigger overlaps
 * go from Enter through a Stay per step to Exit, and solid bodies report entering and leaving a
 * collision. The tests change the world first, then call step, then read events(), which holds
 * that last step's events only. TriggerScene supplies a trigger box and a movable probe for the
 * overlap tests, while the rule and collision tests build their own worlds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "physics/physics_test_util.h"

namespace somnia::physics {
namespace {

using testing::addBox;
using testing::addFloor;
using testing::addSphere;

// Events of the last step for one pair, whichever way round it was reported.
std::vector<ContactKind> kindsFor(const PhysicsWorld& world, ColliderId x, ColliderId y) {
  // Keeps repeats and their order, so comparing with a one-element list also proves that the pair
  // was reported just once in the step.
  std::vector<ContactKind> kinds;
  for (const ContactEvent& e : world.events())
    if ((e.a == x && e.b == y) || (e.a == y && e.b == x)) kinds.push_back(e.kind);
  return kinds;
}

using Kinds = std::vector<ContactKind>;
// These short names stand for the trigger kinds only; collision kinds are written out in full.
constexpr auto Enter = ContactKind::TriggerEnter;
constexpr auto Stay = ContactKind::TriggerStay;
constexpr auto Exit = ContactKind::TriggerExit;

// A trigger volume and a kinematic probe body the test moves in and out of it.
struct TriggerScene {
  // The box has sides of 2, so it reaches from -1 to 1 on each axis, and the probe starts 10 away
  // from its centre. Being kinematic, the probe stays where the test puts it and does not fall.
  TriggerScene() {
    trigger = addBox(world, {0, 0, 0}, glm::vec3(2.0f), true, {}, &volumeObject);
    BodyDesc bd;
    bd.pose.position = outside;
    bd.kinematic = true;
    bd.owner = &probeObject;
    probe = world.createBody(bd);
    probeCollider = addSphere(world, outside, 0.25f, false, probe, &probeObject);
  }
  // Sets the pose with no rotation; the quaternion's first number is w.
  void putProbeAt(glm::vec3 p) { world.setBodyPose(probe, p, glm::quat(1, 0, 0, 0)); }

  PhysicsWorld world;
  // Only the addresses are used, as owner marks to compare with those in the events.
  int volumeObject = 0, probeObject = 0;
  glm::vec3 outside{0, 0, 10};
  ColliderId trigger;
  BodyId probe;
  ColliderId probeCollider;
};

// The scene is a separate struct so that a test can also create a fresh one for each of its cases.
class TriggerTest : public ::testing::Test, public TriggerScene {};

TEST_F(TriggerTest, EnterThenStayEveryStepThenExit) {
  world.step();
  EXPECT_TRUE(world.events().empty());

  world.movePosition(probe, {0, 0, 0});
  world.step();
  EXPECT_EQ(kindsFor(world, trigger, probeCollider), Kinds{Enter});
  for (int i = 0; i < 5; ++i) {
    world.step();
    EXPECT_EQ(kindsFor(world, trigger, probeCollider), Kinds{Stay}) << "step " << i;
    EXPECT_EQ(world.events().size(), 1u);
  }
  // Refers into the world's list from the last step, so it has to be read before the next one.
  const ContactEvent& e = world.events().front();
  // The owners follow the colliders' order in the event, so the side has to be checked first.
  EXPECT_EQ(e.a == trigger ? e.ownerA : e.ownerB, &volumeObject);
  EXPECT_EQ(e.a == trigger ? e.ownerB : e.ownerA, &probeObject);

  world.movePosition(probe, outside);
  world.step();
  EXPECT_EQ(kindsFor(world, trigger, probeCollider), Kinds{Exit});
  world.step();
  EXPECT_TRUE(world.events().empty());
}

TEST_F(TriggerTest, StayIsReportedOncePerStepForEachColliderOfABody) {
  // Belongs to the probe's body and moves with it, half a unit further along x. Overlaps are thus
  // counted per collider, not per body.
  ColliderId second = addSphere(world, outside + glm::vec3(0.5f, 0, 0), 0.25f, false, probe);
  putProbeAt({0, 0, 0});
  // This step reports the two Enters; the Stays begin with the next.
  world.step();
  for (int i = 0; i < 3; ++i) {
    world.step();
    EXPECT_EQ(kindsFor(world, trigger, probeCollider), Kinds{Stay});
    EXPECT_EQ(kindsFor(world, trigger, second), Kinds{Stay});
    EXPECT_EQ(world.events().size(), 2u);
  }
  // Only the second collider is still inside now.
  putProbeAt({-1.5f, 0, 0});
  world.step();
  // With the body at x = -1.5, the probe's sphere ends at -1.25, outside the box's face at -1. The
  // second sphere spans -1.25 to -0.75 and still crosses that face.
  EXPECT_EQ(kindsFor(world, trigger, probeCollider), Kinds{Exit});
  EXPECT_EQ(kindsFor(world, trigger, second), Kinds{Stay});
}

TEST(TriggerExit, WhenAColliderInsideIsDisabledOrDestroyed) {
  struct Case {
    const char* name;
    void (*remove)(TriggerScene&);
  };
  // Each way of ending an overlap must give one Exit in the next step, whichever side goes.
  // Detaching the probe leaves two colliders without a body, a pair that makes no events, so it
  // counts as leaving too.
  const Case cases[] = {
      {"probe disabled", [](TriggerScene& s) { s.world.setColliderEnabled(s.probeCollider, false); }},
      {"probe destroyed", [](TriggerScene& s) { s.world.destroyCollider(s.probeCollider); }},
      {"probe detached from its body", [](TriggerScene& s) { s.world.setColliderBody(s.probeCollider, {}); }},
      {"probe's body destroyed", [](TriggerScene& s) { s.world.destroyBody(s.probe); }},
      {"trigger disabled", [](TriggerScene& s) { s.world.setColliderEnabled(s.trigger, false); }},
      {"trigger destroyed", [](TriggerScene& s) { s.world.destroyCollider(s.trigger); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, because the removals cannot be undone by the next one.
    TriggerScene s;
    s.putProbeAt({0, 0, 0});
    // The first step gives Enter and the second Stay, so the removal meets an overlap already
    // under way.
    s.world.step();
    s.world.step();
    ASSERT_EQ(kindsFor(s.world, s.trigger, s.probeCollider), Kinds{Stay});
    c.remove(s);
    s.world.step();
    ASSERT_EQ(kindsFor(s.world, s.trigger, s.probeCollider), Kinds{Exit});
    EXPECT_EQ(s.world.events().size(), 1u);
    const ContactEvent& e = s.world.events().front();
    EXPECT_EQ(e.a == s.trigger ? e.ownerA : e.ownerB, &s.volumeObject);  // owners survive destruction
    s.world.step();
    EXPECT_TRUE(s.world.events().empty());
  }
}

TEST_F(TriggerTest, ReenablingInsideEntersAgain) {
  putProbeAt({0, 0, 0});
  world.step();
  world.setColliderEnabled(probeCollider, false);
  // A step with the collider switched off ends the old overlap, so the next one begins with Enter
  // and not Stay.
  world.step();
  world.setColliderEnabled(probeCollider, true);
  world.step();
  EXPECT_EQ(kindsFor(world, trigger, probeCollider), Kinds{Enter});
}

TEST_F(TriggerTest, TriggerOnAMovingBodyFindsStaticColliders) {
  ColliderId wall = addBox(world, {5, 0, 10}, glm::vec3(1.0f));
  // The sensor rides on the probe's body. At x = 4.5 it spans 4 to 5 and reaches into the wall,
  // which begins at 4.5.
  ColliderId sensor = addBox(world, outside, glm::vec3(1.0f), true, probe);
  world.step();
  EXPECT_TRUE(kindsFor(world, sensor, wall).empty());
  world.movePosition(probe, {4.5f, 0, 10});
  world.step();
  EXPECT_EQ(kindsFor(world, sensor, wall), Kinds{Enter});
  EXPECT_TRUE(kindsFor(world, probeCollider, wall).empty());  // a kinematic body's solid collider makes no contact
}

TEST(TriggerRules, StaticTriggerAndStaticColliderMakeNoEvents) {
  PhysicsWorld world;
  addBox(world, {0, 0, 0}, glm::vec3(2.0f), true);
  addBox(world, {0, 0, 0}, glm::vec3(1.0f));
  addFloor(world);
  world.step();
  // A second step makes sure that no Stay turns up later either.
  world.step();
  EXPECT_TRUE(world.events().empty());
}

TEST(TriggerRules, ControllerCapsuleIsSeenByTriggers) {
  PhysicsWorld world;
  ColliderId trigger = addBox(world, {0, 1, 5}, glm::vec3(2.0f), true);
  ControllerDesc cd;
  cd.centre = {0, 1, 0};
  ControllerId player = world.createController(cd);
  ColliderId capsule = world.controllerCollider(player);
  world.step();
  EXPECT_TRUE(world.events().empty());
  // There is no floor, but move adds no gravity, so the capsule keeps its height and lands in the
  // middle of the trigger.
  world.move(player, {0, 0, 5});
  world.step();
  EXPECT_EQ(kindsFor(world, trigger, capsule), Kinds{Enter});
  world.step();
  EXPECT_EQ(kindsFor(world, trigger, capsule), Kinds{Stay});
  world.setControllerEnabled(player, false);
  world.step();
  EXPECT_EQ(kindsFor(world, trigger, capsule), Kinds{Exit});
}

TEST(TriggerRules, TurningAFloorIntoATriggerLetsABodyFallIn) {
  PhysicsWorld world;
  ColliderId floor = addFloor(world);
  BodyId ball = world.createBody(BodyDesc{Pose{{0, 0.5f, 0}}});
  ColliderId ballCollider = addSphere(world, {0, 0.5f, 0}, 0.5f, false, ball);
  // Lets the ball rest on the solid floor first, so the later fall can only come from the switch
  // to a trigger.
  for (int i = 0; i < 30; ++i) world.step();
  EXPECT_NEAR(world.bodyPose(ball).position.y, 0.5f, 0.05f);

  world.setTrigger(floor, true);
  bool entered = false;
  for (int i = 0; i < 30; ++i) {
    world.step();
    // Collects over all 30 steps, because the test does not depend on which of them reports the
    // Enter.
    for (ContactKind k : kindsFor(world, floor, ballCollider)) entered |= k == Enter;
  }
  EXPECT_TRUE(entered);
  EXPECT_LT(world.bodyPose(ball).position.y, 0.0f);
}

TEST(CollisionEvents, BodyLandingOnFloorEntersOnceAndExitsWhenLifted) {
  PhysicsWorld world;
  ColliderId floor = addFloor(world);
  BodyId box = world.createBody(BodyDesc{Pose{{0, 2, 0}}});
  ColliderId boxCollider = addBox(world, {0, 2, 0}, glm::vec3(1.0f), false, box);

  int enters = 0;
  ContactEvent first;
  for (int i = 0; i < 100; ++i) {
    world.step();
    for (const ContactEvent& e : world.events()) {
      // A bounce or a flickering contact would show up here as an Exit, so the landing has to hold
      // from the first touch on.
      ASSERT_NE(e.kind, ContactKind::CollisionExit) << "step " << i;
      ASSERT_NE(e.kind, Stay);
      if (e.kind == ContactKind::CollisionEnter) {
        // Counts each Enter but keeps only the first, whose point and speed describe the landing
        // itself.
        if (enters++ == 0) first = e;
      }
    }
  }
  // Has to stop the test on failure, as the checks below read an event that is filled in only by
  // an Enter.
  ASSERT_EQ(enters, 1);
  EXPECT_TRUE((first.a == floor && first.b == boxCollider) || (first.a == boxCollider && first.b == floor));
  EXPECT_NEAR(first.point.y, 0.0f, 0.1f);
  // The box fell about 1.5 m: some 5.4 m/s downwards relative to the floor.
  glm::vec3 boxMinusFloor = first.a == boxCollider ? first.relativeVelocity : -first.relativeVelocity;
  // The speed is that of a relative to b, hence the sign change when the box is b. A fall of 1.5
  // gives sqrt(2 * 9.81 * 1.5) = 5.42.
  EXPECT_NEAR(boxMinusFloor.y, -5.4f, 0.5f);
  // The normal points towards a, so it is turned round in the same way.
  glm::vec3 towardsBox = first.a == boxCollider ? first.normal : -first.normal;
  EXPECT_GT(towardsBox.y, 0.9f);
  EXPECT_NEAR(world.bodyPose(box).position.y, 0.5f, 0.05f);

  // Lifting the box by setting its pose ends the contact, and the next step reports it.
  world.setBodyPose(box, {0, 3, 0}, glm::quat(1, 0, 0, 0));
  world.step();
  EXPECT_EQ(kindsFor(world, floor, boxCollider), Kinds{ContactKind::CollisionExit});
}

TEST(CollisionEvents, BodiesHittingEachOtherNameTheCollidersThatTouched) {
  PhysicsWorld world;
  BodyDesc still;
  // Without gravity the target hangs still and the sphere flies straight along z.
  still.useGravity = false;
  still.pose.position = {0, 0, 0};
  BodyId target = world.createBody(still);
  ColliderId targetLeft = addBox(world, {-1, 0, 0}, glm::vec3(1.0f), false, target);
  ColliderId targetRight = addBox(world, {1, 0, 0}, glm::vec3(1.0f), false, target);
  still.pose.position = {1, 0, 3};
  BodyId bullet = world.createBody(still);
  // The sphere spans x 0.75 to 1.25 and the right box 0.5 to 1.5, while the left box ends at -0.5,
  // so only the right one lies in its path.
  ColliderId bulletCollider = addSphere(world, {1, 0, 3}, 0.25f, false, bullet);
  world.setVelocity(bullet, {0, 0, -5});

  std::map<std::pair<ColliderId, ColliderId>, int> enters;
  // The gap is 3 - 0.25 - 0.5 = 2.25, which takes 0.45 s at speed 5.
  for (int i = 0; i < 40; ++i) {
    world.step();
    for (const ContactEvent& e : world.events())
      if (e.kind == ContactKind::CollisionEnter) ++enters[{e.a, e.b}];
  }
  // The map is filled with the pair as reported, so this lookup relies on events naming the
  // smaller id first.
  auto key = [](ColliderId x, ColliderId y) { return x < y ? std::pair(x, y) : std::pair(y, x); };
  EXPECT_GE(enters[key(targetRight, bulletCollider)], 1);
  // Uses count because the bracket operator would insert a zero entry for a pair that never
  // touched.
  EXPECT_EQ(enters.count(key(targetLeft, bulletCollider)), 0u);
}

}  // namespace
}  // namespace somnia::physics
