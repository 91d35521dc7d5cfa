/*
 * Checks a camera's conversions between world, viewport and screen, its matrices, its pixel
 * rectangle and the choice of the main camera. Each test creates cameras through the fixture's
 * camera() and compares results with values worked out by hand, with the inverse conversion or
 * with the matrices. The pixel values assume the fixture's 1280 x 720 screen unless a test changes
 * it.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "platform/render/camera.h"
#include "render_fixture.h"

namespace somnia {
namespace {

using testing::RenderTest;

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public RenderTest {
 protected:
  // Adds a new object to the scene on each call and leaves the earlier ones there. The scene keeps
  // the camera, so the reference is good only until its object is destroyed.
  Camera& camera(Vec3 position = {}, Vec3 euler = {}, Vec4 rect = {0, 0, 1, 1}) {
    GameObject& o = engine.scene().createObject("Cam" + std::to_string(++count));
    o.transform().setLocalPosition(position);
    o.transform().setLocalEulerAngles(euler);
    Camera& c = o.addComponent<Camera>();
    c.rect = rect;
    return c;
  }
  int count = 0;
};

struct Pose {
  Vec3 position, euler;
  Vec4 rect;
  Vec2 centre;  // the rectangle's centre in pixels on a 1280 x 720 screen
};

TEST_F(CameraTest, PointStraightAheadMapsToTheCentreOfItsRectangleAtItsDistance) {
  const Pose poses[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}, {640, 360}},
      {{3, 1.6f, -2}, {0, 90, 0}, {0, 0, 1, 1}, {640, 360}},
      {{0, 2, 0}, {30, 200, 10}, {0, 0, 1, 1}, {640, 360}},
      {{1, 1, 1}, {-20, 45, 0}, {0, 0, 0.5f, 1}, {320, 360}},   // left eye
      {{1, 1, 1}, {-20, 45, 0}, {0.5f, 0, 0.5f, 1}, {960, 360}},  // right eye
  };
  for (const Pose& p : poses) {
    Camera& c = camera(p.position, p.euler, p.rect);
    for (float d : {0.5f, 2.0f, 40.0f}) {
      Vec3 ahead = p.position + c.transform().forward() * d;
      // The z of a screen or viewport point is the distance ahead of the camera in world units,
      // not a 0 to 1 depth.
      expectNear(c.worldToScreenPoint(ahead), {p.centre.x, p.centre.y, d}, 2e-3f);
      expectNear(c.worldToViewportPoint(ahead), {0.5f, 0.5f, d});
      expectNear(c.screenToWorldPoint({p.centre.x, p.centre.y, d}), ahead);
    }
    Ray ray = c.screenPointToRay({p.centre.x, p.centre.y, 0});
    expectNear(ray.direction, c.transform().forward());
    // Rays start on the near plane, not at the camera's position.
    expectNear(ray.origin, p.position + c.transform().forward() * c.nearClipPlane);
  }
}

TEST_F(CameraTest, ScreenAndWorldConversionsRoundTrip) {
  Camera& c = camera({2, 1, -3}, {15, -40, 5}, {0.25f, 0.1f, 0.5f, 0.8f});
  c.fieldOfView = 75;
  for (Vec3 world : {Vec3(2, 1, 5), Vec3(-4, 3, 8), Vec3(6, -2, 1)}) {
    Vec3 s = c.worldToScreenPoint(world);
    expectNear(c.screenToWorldPoint(s), world, 2e-3f);
    Vec3 v = c.worldToViewportPoint(world);
    expectNear(c.viewportToWorldPoint(v), world, 2e-3f);
    expectNear(c.viewportToScreenPoint(v), s, 2e-3f);
    // The ray through a point's screen position passes through the point.
    Ray ray = c.screenPointToRay(s);
    // Measured from the ray's origin. A point behind the camera would give the opposite direction,
    // so points added to the list must lie in front.
    Vec3 towards = glm::normalize(world - ray.origin);
    expectNear(towards, ray.direction);
  }
}

TEST_F(CameraTest, ViewportCornersLieOnTheEdgesOfTheFieldOfView) {
  Camera& c = camera();
  // The field of view is vertical and 60 degrees by default, so half is 30. At distance 10 the
  // half height is about 5.77 and the half width, times 16 / 9, about 10.26.
  const float d = 10, halfHeight = d * std::tan(glm::radians(30.0f)), halfWidth = halfHeight * 1280.0f / 720.0f;
  expectNear(c.viewportToWorldPoint({0, 0, d}), {-halfWidth, -halfHeight, d});
  expectNear(c.viewportToWorldPoint({1, 1, d}), {halfWidth, halfHeight, d});
  expectNear(c.viewportToWorldPoint({1, 0, d}), {halfWidth, -halfHeight, d});
  // Screen y counts upwards from the bottom, so the top left corner is (0, 720).
  expectNear(c.worldToScreenPoint({-halfWidth, halfHeight, d}), {0, 720, d}, 0.05f);
  // Up on the screen is up in the world, right is right.
  EXPECT_GT(c.worldToScreenPoint({0, 1, 5}).y, 360);
  EXPECT_GT(c.worldToScreenPoint({1, 0, 5}).x, 640);
}

TEST_F(CameraTest, PixelRectangleFollowsTheScreenAndIsClampedToIt) {
  Camera& c = camera({}, {}, {0.5f, 0, 0.5f, 1});
  EXPECT_EQ(640, c.pixelWidth());
  EXPECT_EQ(720, c.pixelHeight());
  // The same camera follows the new size at once: half of 1920 is 960.
  engine.screen() = {1920, 1080};
  EXPECT_EQ(960, c.pixelWidth());
  EXPECT_FLOAT_EQ(960.0f / 1080.0f, c.aspect());
  c.rect = {0.75f, -0.5f, 1, 1};  // hangs off the right and bottom edges
  // x starts at 0.75 * 1920 = 1440, leaving 480 of the width. y would run from -540 to 540, and
  // the part below 0 is cut off.
  EXPECT_EQ(Vec4(1440, 0, 480, 540), c.pixelRect());
  c.rect = {2, 0, 1, 1};
  EXPECT_EQ(0, c.pixelWidth());
  // With no pixels left the aspect falls back to 1, as a zero aspect would make the projection
  // divide by zero.
  EXPECT_FLOAT_EQ(1.0f, c.aspect());
}

TEST_F(CameraTest, UnusableSettingsStillGiveFiniteResults) {
  Camera& c = camera();
  // Covers zero, negative and NaN values, and a near plane beyond the far one (10 and 5). Just
  // finiteness is required, not particular substitute values.
  const Vec3 settings[] = {{0, 0, 0}, {-5, -1, -2}, {200, 10, 5}, {NAN, NAN, INFINITY}};  // fov, near, far
  for (const Vec3& s : settings) {
    c.fieldOfView = s.x, c.nearClipPlane = s.y, c.farClipPlane = s.z;
    Mat4 p = c.projectionMatrix();
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j])) << s.x << " " << s.y << " " << s.z;
    Vec3 screen = c.worldToScreenPoint({1, 1, 5});
    Ray ray = c.screenPointToRay({100, 100, 0});
    EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y) && std::isfinite(ray.direction.x));
  }
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
  Camera& c = camera({1, 2, 3}, {10, 30, 0});
  Vec3 world(4, 1, 12);
  // Clip w equals the distance ahead, which is what the viewport point returns as z.
  Vec4 clip = c.projectionMatrix() * c.worldToCameraMatrix() * Vec4(world, 1);
  Vec3 v = c.worldToViewportPoint(world);
  EXPECT_NEAR((clip.x / clip.w + 1) / 2, v.x, 1e-4f);
  EXPECT_NEAR((clip.y / clip.w + 1) / 2, v.y, 1e-4f);
  EXPECT_NEAR(clip.w, v.z, 1e-4f);
  // Depth runs from -1 on the near plane to 1 on the far plane.
  auto depthAt = [&](float d) {
    // Camera space looks along +z, so a point d ahead is (0, 0, d).
    Vec4 p = c.projectionMatrix() * Vec4(0, 0, d, 1);
    return p.z / p.w;
  };
  EXPECT_NEAR(-1, depthAt(c.nearClipPlane), 1e-4f);
  EXPECT_NEAR(1, depthAt(c.farClipPlane), 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCameraOnAnActiveObject) {
  EXPECT_EQ(nullptr, Camera::main(engine));
  Camera& untagged = camera();
  EXPECT_EQ(nullptr, Camera::main(engine));
  Camera& a = camera();
  Camera& b = camera();
  a.gameObject().setTag("MainCamera");
  b.gameObject().setTag("MainCamera");
  EXPECT_EQ(&a, Camera::main(engine));
  a.setEnabled(false);
  EXPECT_EQ(&b, Camera::main(engine));
  // Order follows enabling, not creation: switching a off and on moves it behind b.
  a.setEnabled(true);  // enabled again: now after b
  EXPECT_EQ(&b, Camera::main(engine));
  b.gameObject().setActive(false);
  EXPECT_EQ(&a, Camera::main(engine));
  untagged.gameObject().setTag("MainCamera");
  // This camera has been enabled since before a was enabled again, so it comes first once tagged.
  EXPECT_EQ(&untagged, Camera::main(engine));
  // b is left out because its object is inactive, though the component itself is still enabled.
  EXPECT_EQ(2u, Camera::allCameras(engine).size());
  a.gameObject().destroy();
  // The checks come after a frame has run, by which time the destroyed camera has left the list.
  frames(1);
  EXPECT_EQ(&untagged, Camera::main(engine));
  EXPECT_EQ(1u, Camera::allCameras(engine).size());
}

}  // namespace
}  // namespace somnia
