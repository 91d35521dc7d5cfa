/*
 * Checks which trigger and collision events reach which components, in what order and how often.
 * Recorder components on both objects write down what they hear as short strings such as "enter
 * Ball", and the tests compare those lists after moving, disabling or destroying one side.
 * Overlaps found by a step are reported in that step, while switching off or removing a collider
 * gives its exit without waiting for one. Disarmer and Thrower interfere from inside a handler.
 */
#include "physics_components/physics_fixture.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {

// Switches off whatever enters its trigger, from inside the event.
class Disarmer : public Component, public ITriggerHandler {
 public:
  // Disabling the collider here delivers its exit at once, in the middle of the entry still being
  // handed out, so listeners further down hear the exit and not the entry.
  void onTriggerEnter(Collider& other) override { other.setEnabled(false); }
  static void describe(TypeBuilder<Disarmer>&) {}
};

class Thrower : public Component, public ITriggerHandler {
 public:
  void onTriggerEnter(Collider&) override { throw EngineFailure("no entry"); }
  static void describe(TypeBuilder<Thrower>&) {}
};

}  // namespace testing

namespace {

using ::testing::ElementsAre;
using testing::Disarmer;
using testing::PhysicsTest;
using testing::Recorder;
using testing::Thrower;

class TriggerTest : public PhysicsTest {
 protected:
  // The zone reaches 2 m from the origin on each axis and the ball waits at x = -10, outside it.
  // The ball's body is kinematic, so it does not fall and goes only where moveVisitor puts it.
  // zoneLog is added before any handler a test adds to the zone, and so hears events ahead of
  // them.
  TriggerTest() {
    zone = &box("Zone", {0, 0, 0}, Vec3(4.0f), true);
    zoneLog = &recorder(*zone);
    visitor = &ball("Ball", {-10, 0, 0});
    auto& body = visitor->addComponent<Rigidbody>();
    body.isKinematic = true;
    visitorLog = &recorder(*visitor);
  }
  void moveVisitor(Vec3 p) { visitor->transform().setPosition(p); }

  GameObject* zone;
  GameObject* visitor;
  Recorder* zoneLog;
  Recorder* visitorLog;
};

TEST_F(TriggerTest, EnterStayAndExitReachTheComponentsOfBothObjects) {
  zoneLog->setEnabled(false);  // physics events reach disabled components too
  steps(2);
  EXPECT_TRUE(zoneLog->seen.empty());
  moveVisitor({0, 0, 0});
  steps(1);
  EXPECT_THAT(zoneLog->seen, ElementsAre("enter Ball"));
  EXPECT_THAT(visitorLog->seen, ElementsAre("enter Zone"));
  steps(3);
  // The step that reports the enter gives no stay, so the whole visit makes 1 enter, 3 stays and 1
  // exit, the 5 entries counted at the end.
  EXPECT_EQ(zoneLog->count("stay Ball"), 3u);
  EXPECT_EQ(visitorLog->count("stay Zone"), 3u);
  moveVisitor({10, 0, 0});
  steps(2);
  EXPECT_EQ(zoneLog->seen.back(), "exit Ball");
  EXPECT_EQ(visitorLog->seen.back(), "exit Zone");
  EXPECT_EQ(zoneLog->seen.size(), 5u) << "one exit, nothing after it";
}

TEST_F(TriggerTest, StayComesOncePerStepForEachColliderInside) {
  GameObject& cart = object("Cart");
  cart.transform().setPosition({0, 0, 0});
  cart.addComponent<Rigidbody>().isKinematic = true;
  Recorder& cartLog = recorder(cart);
  // Both balls belong to the cart's body but overlap the zone on their own. Over 4 steps each
  // gives 1 enter and 3 stays, so the cart, which hears for both, gets 2 enters and 6 stays.
  ball("Left", {-0.5f, 0, 0}, 0.3f, &cart);
  ball("Right", {0.5f, 0, 0}, 0.3f, &cart);
  steps(4);
  EXPECT_EQ(zoneLog->count("enter Left"), 1u);
  EXPECT_EQ(zoneLog->count("enter Right"), 1u);
  EXPECT_EQ(zoneLog->count("stay Left"), 3u);
  EXPECT_EQ(zoneLog->count("stay Right"), 3u);
  EXPECT_EQ(cartLog.count("enter Zone"), 2u) << "the body's object hears of each of its colliders";
  EXPECT_EQ(cartLog.count("stay Zone"), 6u);
}

TEST_F(TriggerTest, DisablingTheColliderInsideGivesItsExitAtOnce) {
  moveVisitor({0, 0, 0});
  steps(2);
  auto& collider = *visitor->getComponent<SphereCollider>();
  collider.setEnabled(false);
  EXPECT_EQ(zoneLog->seen.back(), "exit Ball");
  EXPECT_EQ(visitorLog->seen.back(), "exit Zone") << "its object is still there to hear it";
  size_t before = zoneLog->seen.size();
  steps(3);
  EXPECT_EQ(zoneLog->seen.size(), before);
  // The overlap was closed by the exit, so coming back inside the zone counts as a new entry and
  // not as a stay.
  collider.setEnabled(true);
  steps(1);
  EXPECT_EQ(zoneLog->seen.back(), "enter Ball");
}

TEST_F(TriggerTest, DeactivatingOrDestroyingTheObjectInsideGivesTheOtherSideItsExit) {
  // Deactivation goes first because it can be undone for the next round. Destruction has to be
  // last, as the visitor and its log are gone afterwards.
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    moveVisitor({0, 0, 0});
    steps(2);
    ASSERT_EQ(zoneLog->seen.back(), "stay Ball");
    visitorLog->seen.clear();
    if (destroy) {
      visitor->destroy();
      frames(1, 0.001f);  // no step: the exit comes with the destruction at the end of the frame
    } else {
      visitor->setActive(false);
    }
    EXPECT_EQ(zoneLog->seen.back(), "exit Ball");
    if (!destroy) {
      EXPECT_TRUE(visitorLog->seen.empty()) << "an inactive object hears nothing";
    }
    // The exit was already given when the ball went; these steps must not bring anything more.
    steps(2);
    EXPECT_EQ(zoneLog->seen.back(), "exit Ball");
    if (!destroy) visitor->setActive(true);
  }
}

TEST_F(TriggerTest, DisablingTheTriggerTellsWhatWasInside) {
  moveVisitor({0, 0, 0});
  steps(2);
  zone->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(visitorLog->seen.back(), "exit Zone");
  EXPECT_EQ(zoneLog->seen.back(), "exit Ball");
}

TEST_F(TriggerTest, HandlersMaySwitchOffTheVisitorOrFailWithoutStoppingTheOthers) {
  zone->addComponent<Thrower>();
  zone->addComponent<Disarmer>();
  // The zone's listeners run in the order they were added: zoneLog, Thrower, Disarmer, after. The
  // thrown failure is logged and Disarmer still runs. It switches the ball off, so the exit goes
  // out to everyone while after and the ball's own log have not yet heard the entry, and that
  // entry then never reaches them.
  Recorder& after = recorder(*zone);
  moveVisitor({0, 0, 0});
  steps(3);
  EXPECT_TRUE(capture.contains("Failure in Test_Thrower.onTriggerEnter of \"Zone\": no entry"));
  EXPECT_THAT(zoneLog->seen, ElementsAre("enter Ball", "exit Ball"));
  EXPECT_THAT(after.seen, ElementsAre("exit Ball")) << "the disarmer ran before it heard of the entry";
  EXPECT_THAT(visitorLog->seen, ElementsAre("exit Zone"));
}

TEST_F(PhysicsTest, CollisionsReportTheOtherSideAndATriggerSwitchLetsThrough) {
  GameObject& ground = floor();
  Recorder& groundLog = recorder(ground);
  GameObject& rock = ball("Rock", {0, 2, 0});
  rock.setTag("cube");
  auto& body = rock.addComponent<Rigidbody>();
  Recorder& rockLog = recorder(rock);
  steps(40);
  ASSERT_THAT(rockLog.seen, ElementsAre("collide Floor"));
  ASSERT_THAT(groundLog.seen, ElementsAre("collide Rock"));
  const Collision& hit = rockLog.lastCollision;
  EXPECT_EQ(hit.gameObject, &ground);
  EXPECT_EQ(hit.transform, &ground.transform());
  EXPECT_EQ(hit.collider, ground.getComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_GT(hit.normal.y, 0.9f) << "pointing from the floor towards the rock";
  // Relative velocity is the other side's minus one's own. The rock falls 1.5 m and lands at about
  // 5.4 m/s downwards, so it reads 0 - (-5.4) = 5.4, and the floor reads the opposite.
  EXPECT_GT(hit.relativeVelocity.y, 4.0f) << "the floor's velocity minus the falling rock's";
  EXPECT_NEAR(hit.contactPoint.y, 0.0f, 0.05f);
  const Collision& felt = groundLog.lastCollision;
  EXPECT_EQ(felt.rigidbody, &body);
  EXPECT_TRUE(felt.gameObject->compareTag("cube"));
  EXPECT_LT(felt.relativeVelocity.y, -4.0f);
  EXPECT_LT(felt.normal.y, -0.9f);
  EXPECT_NEAR(rock.transform().position().y, 0.5f, 0.05f) << "resting on the floor";

  // Turning the floor into a trigger ends the collision first and then begins an overlap, both in
  // the next step. The 11 steps in all are about 0.22 s, enough to sink some 0.24 m from the
  // resting 0.5.
  ground.getComponent<BoxCollider>()->isTrigger = true;
  steps(1);
  EXPECT_THAT(rockLog.seen, ElementsAre("collide Floor", "part Floor", "enter Floor"));
  steps(10);
  EXPECT_LT(rock.transform().position().y, 0.3f) << "falling through";
}

TEST_F(TriggerTest, AZoneCarriedByItsParentOrGrownByItsScaleStillMeetsTheBall) {
  moveVisitor({10, 0, 0});
  GameObject& carrier = object("Carrier");
  zone->transform().setParent(&carrier.transform());
  steps(2);
  // Dropping what was heard so far leaves just the events caused by moving the carrier. The ball
  // stays at x = 10 throughout; it is the zone, which has no body, that comes to it.
  zoneLog->seen.clear();
  carrier.transform().setPosition({10, 0, 0});  // the zone, a static child, moves with it
  steps(1);
  EXPECT_THAT(zoneLog->seen, ElementsAre("enter Ball"));
  carrier.transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_THAT(zoneLog->seen, ElementsAre("enter Ball", "exit Ball"));
  carrier.transform().setLocalScale({6, 1, 1});  // 24 m wide now: reaches x = 10
  steps(1);
  EXPECT_EQ(zoneLog->count("enter Ball"), 2u);
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerEventsTestComponents(ComponentRegistry& registry) {
  addTestComponent<Disarmer>(registry, "Disarmer");
  addTestComponent<Thrower>(registry, "Thrower");
}
}  // namespace somnia::testing
