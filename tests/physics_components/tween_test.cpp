/*
 * Checks that tweens move an object linearly in scaled time, replace one another, pause with an
 * inactive object and refuse values that are not finite. Time is stepped by hand, mostly in frames
 * of 0.1 s, so an expected position is distance times elapsed scaled time over duration.
 */
#include "physics_components/physics_fixture.h"

namespace somnia {
namespace {

using testing::PhysicsTest;

TEST_F(PhysicsTest, ATweenArrivesAfterItsTimeAndLaterInSlowMotion) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    engine.setTimeScale(scale);
    GameObject& player = object("Player");
    player.transform().setPosition({1, 0, 0});
    Tween::moveTo(player, {11, 0, 0}, 1.0f);
    EXPECT_TRUE(Tween::isMoving(player));
    frames(5, 0.1f);
    EXPECT_NEAR(player.transform().position().x, 1.0f + 5.0f * scale, 1e-4f) << "linear in scaled time";
    // At scale 0.5 the move takes lround(20) = 20 frames; 5 have run, with x at 1 + 2.5 = 3.5, so
    // 15 remain.
    const int remaining = static_cast<int>(std::lround(10 / scale)) - 5;
    frames(remaining - 1, 0.1f);
    EXPECT_TRUE(Tween::isMoving(player));
    EXPECT_LT(player.transform().position().x, 11.0f);
    frames(1, 0.1f);
    EXPECT_NEAR(player.transform().position().x, 11.0f, 1e-4f);
    EXPECT_FALSE(Tween::isMoving(player));
    player.destroy();
    frames(1);
  }
}

TEST_F(PhysicsTest, ANewTweenReplacesTheOldAndStopLeavesTheObjectWhereItIs) {
  GameObject& lift = object("Lift", &object("Shaft"));
  lift.transform().parent()->setPosition({0, 10, 0});  // world positions, whatever the parent
  Tween::moveTo(lift, {0, 20, 0}, 1.0f);
  frames(5, 0.1f);
  EXPECT_NEAR(lift.transform().position().y, 15.0f, 1e-4f);
  Tween::moveTo(lift, {0, 15, 10}, 1.0f);  // from where it is now
  frames(5, 0.1f);
  EXPECT_NEAR(lift.transform().position().z, 5.0f, 1e-4f);
  // The replaced tween would have carried y on towards 20; staying at 15 shows that it is gone.
  EXPECT_NEAR(lift.transform().position().y, 15.0f, 1e-4f);
  Tween::stop(lift);
  frames(5, 0.1f);
  EXPECT_NEAR(lift.transform().position().z, 5.0f, 1e-4f);
  EXPECT_FALSE(Tween::isMoving(lift));

  Tween::moveTo(lift, {0, 0, 0}, 0.0f);
  frames(1);
  EXPECT_EQ(lift.transform().position(), Vec3(0.0f)) << "no time: there in the next frame";
}

TEST_F(PhysicsTest, TweensPauseWhileInactiveAndEndWithTheirObject) {
  GameObject& door = object("Door");
  Tween::moveTo(door, {10, 0, 0}, 1.0f);
  frames(2, 0.1f);
  door.setActive(false);
  frames(5, 0.1f);
  door.setActive(true);
  frames(2, 0.1f);
  // Two frames before the pause and two after it make 0.4 s at 10 m/s; the five inactive frames
  // add nothing.
  EXPECT_NEAR(door.transform().position().x, 4.0f, 1e-4f);
  door.destroy();
  frames(3, 0.1f);  // the tween goes with it

  GameObject& bad = object("Bad");
  EXPECT_THROW(Tween::moveTo(bad, {0, NAN, 0}, 1.0f), EngineFailure);
  EXPECT_THROW(Tween::moveTo(bad, {1, 0, 0}, INFINITY), EngineFailure);
  EXPECT_FALSE(Tween::isMoving(bad));
}

}  // namespace
}  // namespace somnia
