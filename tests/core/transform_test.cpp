/*
 * Pins down the rotation convention and the link between local and world values of transforms. The
 * Euler tests need no engine: they turn angles into a quaternion and compare rotated axes or the
 * angles read back. The transform tests build small hierarchies in a scene and check that setting
 * a world value adjusts the local one, that reparenting keeps the world pose, and that look-ups
 * respect activity.
 */
#include <gtest/gtest.h>

#include "support/engine_test.h"

namespace somnia {
namespace {

// Compares each axis on its own, so a failure names the component that is off; the tolerance
// absorbs float rounding.
void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(Euler, AxesFollowTheLeftHandedConvention) {
  struct Case {
    Vec3 euler;
    Vec3 forward, up, right;
  } cases[] = {
      {{30, 0, 0}, {0, -0.5f, 0.8660254f}, {0, 0.8660254f, 0.5f}, {1, 0, 0}},  // pitch down
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},                          // yaw right
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},                          // roll: right axis rises
  };
  for (auto& c : cases) {
    Quat q = quatFromEuler(c.euler);
    expectVec(q * axis::forward, c.forward);
    expectVec(q * axis::up, c.up);
    expectVec(q * axis::right, c.right);
  }
}

TEST(Euler, ReadBackIntoZeroTo360) {
  Vec3 cases[] = {{30, 0, 0}, {-30, 0, 0}, {0, -90, 0}, {10, 200, 350}, {0, 359.5f, 0}, {45, 45, 45}, {-10, -20, -30}};
  for (Vec3 e : cases) {
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      // The range is half open: -30 must come back as 330, and a full turn as 0, not 360.
      EXPECT_LT(back[i], 360.0f);
    }
    // The same rotation, whichever angles represent it.
    Quat a = quatFromEuler(e), b = quatFromEuler(back);
    // q and -q are the same rotation, so a dot product of -1 is as good as 1.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
  EXPECT_NEAR(eulerFromQuat(quatFromEuler({-30, 0, 0})).x, 330.0f, 1e-3f);
}

using TransformTest = testing::EngineTest;

TEST_F(TransformTest, WorldValuesFollowTheParentAndSettingThemAdjustsLocal) {
  GameObject& parent = object("P");
  GameObject& child = object("C", &parent);
  parent.transform().setPosition({1, 2, 3});
  parent.transform().setEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  // Local (0, 0, 1) doubles to (0, 0, 2), the yaw of 90 turns it to (2, 0, 0), and the parent's
  // (1, 2, 3) is added.
  expectVec(child.transform().position(), {3, 2, 3});
  child.transform().setPosition({1, 2, 5});
  // The way back: the offset (0, 0, 2) turned by -90 is (-2, 0, 0), and halving it gives -1.
  expectVec(child.transform().localPosition(), {-1, 0, 0});
  child.transform().setRotation(quatFromEuler({0, 0, 0}));
  // No world rotation under a parent yawed by 90 needs a local yaw of -90, read back as 270.
  expectVec(child.transform().localEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPose) {
  GameObject& a = object("A");
  GameObject& b = object("B");
  a.transform().setPosition({5, 0, 0});
  b.transform().setPosition({1, 1, 1});
  b.transform().setParent(&a.transform());
  expectVec(b.transform().position(), {1, 1, 1});
  expectVec(b.transform().localPosition(), {-4, 1, 1});
  EXPECT_EQ(b.path(), "A/B");
  EXPECT_EQ(scene().find("A/B"), &b);
}

TEST_F(TransformTest, LookUpsByNameTagAndPathSeeOnlyActiveObjects) {
  GameObject& a = object("A");
  GameObject& b = object("B", &a);
  b.setTag("Player");
  EXPECT_EQ(scene().findWithTag("Player"), &b);
  EXPECT_EQ(scene().find("B"), &b);
  // Only the parent is switched off; b disappears from the scene's look-ups through its hierarchy.
  a.setActive(false);
  EXPECT_EQ(scene().findWithTag("Player"), nullptr);
  EXPECT_EQ(scene().find("A/B"), nullptr);
  EXPECT_NE(a.transform().find("B"), nullptr);  // a transform's own look-up sees inactive children
}

}  // namespace
}  // namespace somnia
