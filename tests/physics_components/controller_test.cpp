/*
 * Drives a character controller over a floor and checks where it ends up, what it reports touching
 * and how it gets on with rays, triggers and tweens. Walker calls simpleMove in each update, so a
 * test sets a velocity, lets frames pass and compares positions; move() is also called directly.
 * The distances rest on a default frame of 1/60 s, so 30 frames are half a second.
 */
#include "physics_components/physics_fixture.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {

// Walks its character controller at a fixed velocity every frame, as the game's walkers do.
class Walker : public Component {
 public:
  Vec3 velocity{0.0f};
  bool grounded = false;
  // The controller is looked up once, and update() uses it without a check, so a
  // CharacterController must be on the same object before this runs.
  void start() override { controller = gameObject().getComponent<CharacterController>(); }
  void update() override { grounded = controller->simpleMove(velocity); }
  static void describe(TypeBuilder<Walker>& t) { t.field("velocity", &Walker::velocity); }
  Ref<CharacterController> controller;
};

}  // namespace testing

namespace {

using testing::PhysicsTest;
using testing::Walker;

constexpr float kStandingY = 1.0f + 0.08f;  // half the default height, floating a skin width above the floor

class ControllerTest : public PhysicsTest {
 protected:
  // The player starts 3 m up with a walker velocity of zero, so it falls first. Tests about
  // walking put it at kStandingY to skip the fall.
  ControllerTest() {
    floor();
    player = &object("Player");
    player->transform().setPosition({0, 3, 0});
    controller = &player->addComponent<CharacterController>();
    walker = &player->addComponent<Walker>();
  }
  Vec3 at() const { return player->transform().position(); }

  GameObject* player;
  CharacterController* controller;
  Walker* walker;
};

TEST_F(ControllerTest, SimpleMoveDropsTheVerticalPartAndFallsUnderGravity) {
  walker->velocity = {0, 50, 2};  // looking steeply up: only the horizontal part walks
  frames(6);
  EXPECT_LT(at().y, 3.0f) << "falling, not flying";
  EXPECT_FALSE(walker->grounded);
  // From y = 3 down to 1.08 is 1.92 m, about 0.63 s under earth-like gravity, so the 66 frames in
  // all leave time to land.
  frames(60);
  EXPECT_TRUE(walker->grounded);
  EXPECT_TRUE(controller->isGrounded());
  EXPECT_NEAR(at().y, kStandingY, 0.02f);
  float z = at().z;
  frames(30);
  EXPECT_NEAR(at().z - z, 1.0f, 0.02f) << "2 m/s over half a second";
  EXPECT_NEAR(controller->velocity().z, 2.0f, 0.01f);
  EXPECT_NEAR(controller->velocity().y, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(at().x, 0.0f);
}

TEST_F(ControllerTest, ItSlidesAlongAWall) {
  box("Wall", {0, 1, 3}, {20, 4, 1});
  player->transform().setPosition({0, kStandingY, 0});
  walker->velocity = {2, 0, 2};
  frames(120);
  // The wall's face is at 3 - 0.5 = 2.5 and the controller's radius takes another 0.5, so its
  // centre stops at z = 2. Along x it could cover 2 m/s * 2 s = 4 m.
  EXPECT_LT(at().z, 2.5f - 0.5f + 0.01f) << "stopped by the wall";
  EXPECT_GT(at().x, 3.0f) << "but going on along it";
  EXPECT_TRUE(controller->collisionFlags() & CharacterController::kSides);
}

TEST_F(ControllerTest, ADisabledControllerNeitherMovesNorIsHit) {
  player->transform().setPosition({0, kStandingY, 0});
  frames(2);
  EXPECT_EQ(hitName({0, kStandingY, -5}, {0, 0, 1}), "Player");
  controller->setEnabled(false);
  // The walker goes on calling simpleMove while the controller is disabled; the call must move
  // nothing and return false.
  walker->velocity = {0, 0, 3};
  Vec3 before = at();
  frames(30);
  EXPECT_EQ(at(), before);
  EXPECT_FALSE(walker->grounded);
  EXPECT_FALSE(controller->isGrounded());
  EXPECT_EQ(hitName({0, kStandingY, -5}, {0, 0, 1}), "nothing");
  controller->setEnabled(true);
  frames(30);
  EXPECT_GT(at().z, before.z + 1.0f);
}

TEST_F(ControllerTest, ItFollowsItsTransformWhenSomethingElseMovesIt) {
  frames(60);
  ASSERT_TRUE(controller->isGrounded());
  Tween::moveTo(*player, {5, kStandingY, 5}, 0.5f);
  // The tween takes 30 of these 40 frames. The walker calls simpleMove throughout with zero
  // velocity, which must not pull the player back to where the controller last stood.
  frames(40);
  EXPECT_NEAR(at().x, 5.0f, 1e-3f);
  walker->velocity = {0, 0, 1};
  frames(30);
  EXPECT_NEAR(at().x, 5.0f, 1e-3f) << "walking on from where the tween left it";
  EXPECT_NEAR(at().z, 5.5f, 0.05f);
  EXPECT_NEAR(at().y, kStandingY, 0.02f);
}

TEST_F(ControllerTest, MoveReportsWhatItMetAndTimeStandingStillStopsSimpleMove) {
  player->transform().setPosition({0, kStandingY, 0});
  EXPECT_TRUE(controller->move({0, -1, 0}) & CharacterController::kBelow);
  box("Wall", {0, 1, 1.5f}, {4, 4, 1});
  // The wall's face is at z = 1, so the 2 m move ends near 1 - 0.5 = 0.5.
  EXPECT_TRUE(controller->move({0, 0, 2}) & CharacterController::kSides);
  EXPECT_LT(at().z, 0.51f);

  walker->velocity = {3, 0, 0};
  engine.setTimeScale(0);
  Vec3 before = at();
  frames(10);
  EXPECT_EQ(at(), before);
}

TEST_F(ControllerTest, TriggersSeeTheControllerAsACollider) {
  GameObject& zone = box("Zone", {0, 1, 4}, {4, 2, 2}, true);
  auto& zoneLog = recorder(zone);
  auto& playerLog = recorder(*player);
  player->transform().setPosition({0, kStandingY, 0});
  walker->velocity = {0, 0, 3};
  // The zone spans z from 3 to 5. At 3 m/s the player covers 7.5 m in 2.5 s, well past 5.5, where
  // its back leaves the zone.
  frames(150);
  EXPECT_EQ(zoneLog.count("enter Player"), 1u);
  EXPECT_EQ(playerLog.count("enter Zone"), 1u);
  EXPECT_EQ(zoneLog.count("exit Player"), 1u) << "walked through it";
  EXPECT_EQ(player->getComponent<Collider>(), controller) << "a controller counts as the object's collider";
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerControllerTestComponents(ComponentRegistry& registry) {
  addTestComponent<Walker>(registry, "Walker");
}
}  // namespace somnia::testing
