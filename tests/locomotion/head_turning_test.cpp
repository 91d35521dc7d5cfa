// Turning by head: the thresholds of both turners, the inverted head of RotatingPlayer_V2, its own turn
// that stops once the body faces the head, the follower point of the rig, and the rail vehicle's shift and
// bank from head roll.
#include "locomotion/head_turning.h"
#include "locomotion/locomotion_fixture.h"
#include "platform/animation/components/animator_component.h"

namespace somnia::testing {
namespace {

// The head hangs under the rig and the rig is not a child of the body, so turning the body leaves
// the head's yaw alone and changes the angle between them. The follower is a child of the body and
// marks where the rig should go, at (4, 1.7, 0.2) in the world while the body is unturned.
class TurningTest : public LocomotionTest {
 protected:
  TurningTest() {
    // The root has to be set before the load below, which uses a path relative to it.
    engine.assets().setRoot(SOMNIA_CONTENT_DIR);
    body = &object("Body");
    body->transform().setPosition({4, 0, 0});
    animator = &body->addComponent<Animator>();
    animator->controller = engine.assets().load<AnimatorControllerAsset>("anim/player/player.controller.yaml");
    follower = &object("Follower", body);
    follower->transform().setLocalPosition({0, 1.7f, 0.2f});
    rig = &object("cardB");
    trackedHead = &object("TrackedHead", rig);
  }
  template <class T>
  T& turner(const char* type, float thresholdLeft, float thresholdRight) {
    // Both thresholds are positive degrees, angleTHmin for the left and angleTHmax for the right.
    // The type name may create a class derived from T, as when RotatingPlayer_V2 is added as a
    // RotatingPlayer.
    auto& t = add<T>(*body, type);
    t.animPlayer = animator;
    t.cardB = rig;
    t.player = body;
    t.head = trackedHead;
    t.referenceFollower = follower;
    t.angleTHmin = thresholdLeft;
    t.angleTHmax = thresholdRight;
    return t;
  }
  // Sets the world rotation, so the yaw holds whatever the rig's own rotation is.
  void lookYaw(float yaw) { trackedHead->transform().setRotation(quatFromEuler({0, yaw, 0})); }
  // Reports "both" as its own result, so that two flags set at once cannot pass for a left or a
  // right turn.
  std::string turning() const {
    const bool l = animator->getBool("turnLeft"), r = animator->getBool("turnRight");
    return l && r ? "both" : l ? "left" : r ? "right" : "none";
  }

  GameObject* body;
  Animator* animator;
  GameObject* follower;
  GameObject* rig;
  GameObject* trackedHead;
};

struct ThresholdCase {
  float thresholdLeft, thresholdRight, headYaw;
  const char* turn;
};

class Thresholds : public TurningTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Thresholds, TheAnimatorTurnsTheWayTheHeadLooksBeyondTheThreshold) {
  const ThresholdCase c = GetParam();
  for (const char* type : {"RotatingPlayer", "RotatingPlayer_V2"}) {
    SCOPED_TRACE(type);
    auto& t = turner<RotatingPlayer>(type, c.thresholdLeft, c.thresholdRight);
    // By default V2 turns the body itself and reads the head inverted. These two switches make it
    // drive the animator and read the head directly, so one table of cases fits both types.
    if (auto* v2 = dynamic_cast<RotatingPlayerV2*>(&t)) {
      v2->hasAnimWithMovement = true;
      v2->invertDirectionAxis = false;
    }
    lookYaw(c.headYaw);
    steps(2);
    EXPECT_EQ(turning(), c.turn) << "relative yaw " << t.relYangle;
    // Removed before the next type is added, so two turners never work on the same body, and the
    // head goes back to 0.
    t.destroy();
    lookYaw(0);
    steps(2);
  }
}

// A yaw equal to the threshold does not turn, as 0 against 0 shows, and neither does 180, which
// lies to neither side. With 10 and 50 each side keeps its own limit: 40 is too little for a right
// turn, while -11 is enough for a left one.
INSTANTIATE_TEST_SUITE_P(Turning, Thresholds,
                         ::testing::Values(ThresholdCase{0, 0, 10, "right"}, ThresholdCase{0, 0, -10, "left"},
                                           ThresholdCase{0, 0, 0, "none"}, ThresholdCase{0, 0, 180, "none"},
                                           ThresholdCase{30, 30, 31, "right"}, ThresholdCase{30, 30, -31, "left"},
                                           ThresholdCase{30, 30, 29, "none"}, ThresholdCase{30, 30, -29, "none"},
                                           ThresholdCase{10, 50, 40, "none"}, ThresholdCase{10, 50, -11, "left"}));

TEST_F(TurningTest, TheRigFollowsEightyPercentOfTheWayOrAllTheWay) {
  trackedHead->transform().setPosition({0, 1.7f, 0});
  turner<RotatingPlayer>("RotatingPlayer", 30, 30);
  steps(1);
  // The blend starts from the head's position, not the rig's: 0.8 of the way from (0, 1.7, 0) to
  // (4, 1.7, 0.2) is (3.2, 1.7, 0.16). Starting from the rig at the origin would give a height of
  // 1.36.
  const Vec3 expected = glm::mix(Vec3(0, 1.7f, 0), follower->transform().position(), 0.8f);
  EXPECT_NEAR(glm::distance(rig->transform().position(), expected), 0.0f, 1e-4f);

  body->getComponent<RotatingPlayer>()->destroy();
  steps(1);
  turner<RotatingPlayerV2>("RotatingPlayer_V2", 30, 30);
  steps(1);
  EXPECT_EQ(rig->transform().position(), follower->transform().position());
}

TEST_F(TurningTest, WithTheHeadInvertedLookingAheadReads180AndTheBodyTurnsAwayFromTheHead) {
  auto& t = turner<RotatingPlayerV2>("RotatingPlayer_V2", 30, 30);
  t.player = &object("Reference");  // a reference that does not turn with the body
  lookYaw(0);
  steps(2);
  EXPECT_NEAR(t.relYangle, 180.0f, 1e-3f);
  EXPECT_NEAR(body->transform().eulerAngles().y, 0.0f, 1e-3f);

  struct Case {
    float headYaw, turnPerStep;
  };
  // Inverting adds half a turn: 100 reads as -80, beyond the left threshold, so the body turns
  // left by 0.6 a step. -100 reads as 80 and turns right, and 160 reads as -20, within 30, so
  // nothing moves.
  for (Case c : {Case{100, -0.6f}, Case{-100, 0.6f}, Case{160, 0}}) {
    SCOPED_TRACE(c.headYaw);
    body->transform().setRotation(Quat(1, 0, 0, 0));
    lookYaw(c.headYaw);
    steps(10);
    // deltaAngle gives a signed difference, so a body at 354 degrees compares as -6.
    EXPECT_NEAR(deltaAngle(0, body->transform().eulerAngles().y), 10 * c.turnPerStep, 1e-3f);
  }
}

TEST_F(TurningTest, TheBodyTurnsItselfUntilTheHeadIsBackWithinTheThreshold) {
  auto& t = turner<RotatingPlayerV2>("RotatingPlayer_V2", 30, 30);
  t.invertDirectionAxis = false;
  t.animPlayer = nullptr;  // not used when the component turns the body itself
  lookYaw(60);
  steps(25);
  EXPECT_NEAR(body->transform().eulerAngles().y, 15.0f, 1e-3f) << "0.6 degrees a step";
  // Without a stop, 125 steps would make 75 degrees. The body halts near 30, where the head at 60
  // is only 30 away, and the tolerance allows for one more step of 0.6.
  steps(100);
  EXPECT_NEAR(body->transform().eulerAngles().y, 30.0f, 0.61f);
  EXPECT_LE(t.relYangle, 30.0f);
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

TEST_F(TurningTest, ThePlayersTurnStatesTurnTheBodyUntilItFacesTheHead) {
  body->addComponent("AnimatedMotion");
  turner<RotatingPlayer>("RotatingPlayer", 30, 30);
  lookYaw(-70);
  // From 0 to -40 the head's lead shrinks from 70 to the threshold of 30. At 45 degrees a second
  // that takes about 0.9 seconds, so the 3.3 seconds run here leave time to return to Idle.
  frames(200, 1.0f / 60);
  EXPECT_TRUE(animator->currentStateInfo().isName("Idle"));
  EXPECT_NEAR(deltaAngle(0, body->transform().eulerAngles().y), -40.0f, 2.0f) << "turned left at 45 degrees a second";
}

TEST_F(TurningTest, AMissingReferenceSkipsTheStepAndTheRigStaysWhereItIs) {
  auto& t = turner<RotatingPlayer>("RotatingPlayer", 30, 30);
  t.animPlayer = nullptr;
  rig->transform().setPosition({9, 9, 9});
  // With all references set, these steps would pull the rig towards the follower. An unmoved rig
  // shows that the whole step is skipped, not just the animator's part.
  steps(2);
  EXPECT_TRUE(capture.contains("Missing reference in RotatingPlayer.fixedUpdate of \"Body\""));
  EXPECT_EQ(rig->transform().position(), Vec3(9, 9, 9));
}

// The vehicle starts on the rail point and carries the head. The angle ranges are in degrees from
// 0 to 360, so a roll to the right, below zero, lies in 315 to 355.
class RailTest : public LocomotionTest {
 protected:
  RailTest() {
    rail = &object("Rail");
    rail->transform().setPosition({2, 0, 5});
    rail->transform().setRotation(quatFromEuler({0, 90, 0}));  // its right axis points to -z
    vehicle = &object("Vehicle");
    vehicle->transform().setPosition({2, 0, 5});
    cardboard = &object("CardboardHead", vehicle);
    mover = &add<LeftRigthHeadMovement>(object("Mover"), "LeftRigthHeadMovement");
    mover->cardboardHead = cardboard;
    mover->vehicle = vehicle;
    mover->railReferencePos = rail;
    mover->leftAnglesHead = {5, 45};
    mover->rightAnglesHead = {315, 355};
    mover->dispFactor = 2;
  }
  // Sets the local rotation, so the roll is relative to the vehicle even when that is banked.
  void roll(float degrees) { cardboard->transform().setLocalRotation(quatFromEuler({0, 0, degrees})); }
  GameObject* rail;
  GameObject* vehicle;
  GameObject* cardboard;
  LeftRigthHeadMovement* mover;
};

TEST_F(RailTest, HeadRollShiftsTheVehicleAlongTheRailsRightAxis) {
  struct Case {
    float roll;
    float alongRight;  // the vehicle's offset from the rail point along its right axis
  };
  const Vec3 right = rail->transform().right();
  // The offset is -dispFactor * sin(roll): 30 gives -2 * 0.5 = -1 and 10 gives -0.347. As the
  // right axis points to -z, -1 along it puts the vehicle at z = 6.
  for (Case c : {Case{30, -1}, Case{330, 1}, Case{10, -0.347f}}) {
    SCOPED_TRACE(c.roll);
    vehicle->transform().setRotation(Quat(1, 0, 0, 0));
    roll(c.roll);
    steps(1);
    const Vec3 offset = vehicle->transform().position() - rail->transform().position();
    EXPECT_NEAR(glm::dot(offset, right), c.alongRight, 1e-3f);
    EXPECT_NEAR(mover->rotationAngles.z, c.roll, 1e-3f);
    EXPECT_EQ(vehicle->transform().localRotation(), Quat(1, 0, 0, 0)) << "no banking unless rotateShip";
  }
  // Still shifted by the roll of 10, so the check below shows that the vehicle keeps its last
  // place and is not pulled back to the rail point.
  const Vec3 before = vehicle->transform().position();
  roll(2);
  steps(1);
  EXPECT_EQ(vehicle->transform().position(), before) << "outside both ranges the vehicle stays";
}

TEST_F(RailTest, RotateShipBanksTheVehicleWithTheRollAndShortRangesFail) {
  mover->rotateShip = true;
  vehicle->transform().setRotation(Quat(1, 0, 0, 0));
  roll(20);
  steps(1);
  // The head rides in the vehicle, so banking it by the roll doubles the head's world roll next frame; the
  // relative roll the component reads stays the head's own.
  EXPECT_NEAR(vehicle->transform().localEulerAngles().z, 20.0f, 1e-3f);
  steps(1);
  EXPECT_NEAR(mover->rotationAngles.z, 20.0f, 1e-3f);

  // Each range needs two entries, a lower and an upper angle. Reading the absent second one ends
  // up as a logged failure that names the method and the object, and the test runs on.
  mover->leftAnglesHead = {5};
  steps(1);
  EXPECT_TRUE(capture.contains("Failure in LeftRigthHeadMovement.lateUpdate of \"Mover\": index 1 is outside a list of 1"));
}

}  // namespace
}  // namespace somnia::testing
