/*
 * Checks the reticle's mesh, built from a segment count, and the ring whose diameters ease towards
 * angles given in degrees. The ring tests set a goal with growTowards or shrinkToRest, step update
 * with a frame time and then read the diameters. An expected diameter is the one at unit distance
 * times the ring's distance, 10 here.
 */
#include "gaze/reticle_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace somnia {
namespace {

// n segments give n + 1 vertex pairs and six indices per pair: 2 * 21 = 42 and 6 * 21 = 126. The
// last six indices stay 0, two triangles without area.
TEST(ReticleMesh, TwentySegmentsGiveFortyTwoVerticesAndOneHundredTwentySixIndices) {
  ReticleMesh m = buildReticleMesh(20);
  ASSERT_EQ(m.vertices.size(), 42u);
  ASSERT_EQ(m.indices.size(), 126u);
  for (size_t k = 120; k < 126; ++k) EXPECT_EQ(m.indices[k], 0) << "index " << k;
  // The first segment and the last one that is drawn.
  EXPECT_EQ((std::vector<int>(m.indices.begin(), m.indices.begin() + 6)), (std::vector<int>{1, 0, 2, 1, 2, 3}));
  // Segment s starts at vertex 2s, so segment 19 uses 38 to 41: the ring closes on its own last
  // pair instead of wrapping to vertex 0.
  EXPECT_EQ((std::vector<int>(m.indices.begin() + 114, m.indices.begin() + 120)),
            (std::vector<int>{39, 38, 40, 39, 40, 41}));
}

TEST(ReticleMesh, VertexPairsWalkTheUnitCircleClockwiseFromTheTop) {
  const int segments = 4;
  ReticleMesh m = buildReticleMesh(segments);
  struct Case { int i; float x, y; };
  // Pair 4 lies where pair 0 does, which closes the circle.
  const Case cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, -1}, {3, -1, 0}, {4, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    const Vec3 inner = m.vertices[2 * c.i], outer = m.vertices[2 * c.i + 1];
    EXPECT_NEAR(inner.x, c.x, 1e-6f);
    EXPECT_NEAR(inner.y, c.y, 1e-6f);
    EXPECT_EQ(inner.z, 0.0f);
    EXPECT_EQ(outer.x, inner.x);
    EXPECT_EQ(outer.y, inner.y);
    EXPECT_EQ(outer.z, 1.0f);
  }
  for (int idx : m.indices) EXPECT_LT(idx, static_cast<int>(m.vertices.size()));
}

TEST(ReticleMesh, OneSegmentIsTheSmallestMeshAndStaysInRange) {
  ReticleMesh m = buildReticleMesh(kMinReticleSegments);
  EXPECT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.indices, (std::vector<int>{1, 0, 2, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

// Steps the ring for `seconds` at 60 frames per second.
void run(ReticleRing& ring, float seconds, float dt = 1.0f / 60.0f) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) ring.update(dt);
}

TEST(ReticleRing, RestsAsADotAndWidensOnAButtonAtTenUnits) {
  ReticleRing ring;
  EXPECT_EQ(ring.innerDiameter(), 0.0f);
  EXPECT_EQ(ring.outerDiameter(), 0.0f);
  ring.shrinkToRest(8);
  run(ring, 3);
  EXPECT_NEAR(ring.innerDiameter(), 0.0f, 1e-6f);
  EXPECT_NEAR(ring.outerDiameter(), 0.0873f, 1e-4f);
  EXPECT_EQ(ring.distance(), 10.0f);

  // The outer goal is 0.5 degrees wider than the inner one: 2 * tan(0.75°) * 10 = 0.2618 and 2 *
  // tan(1°) * 10 = 0.3491.
  ring.growTowards(1.5f, 8);
  run(ring, 3);
  EXPECT_NEAR(ring.innerDiameter(), 0.2618f, 1e-4f);
  EXPECT_NEAR(ring.outerDiameter(), 0.3491f, 1e-4f);
}

TEST(ReticleRing, EachFrameMovesTheShareDeltaTimesSpeedOfTheRemainingWay) {
  struct Case { const char* what; float speed, dt, share; };
  // The share is speed * dt held to 0..1, so 8 * 0.25 = 2 counts as 1. Infinity times 0 is NaN in
  // floating point, and that product must not reach the diameters.
  const Case cases[] = {
      {"button of 2 s: half a unit per second", 0.5f, 0.1f, 0.05f},
      {"button of 1 s", 1.0f, 0.1f, 0.1f},
      {"shrinking at 8", 8.0f, 0.1f, 0.8f},
      {"factor above 1 is clamped", 8.0f, 0.25f, 1.0f},
      {"frozen time moves nothing", 8.0f, 0.0f, 0.0f},
      {"an instant speed in a frozen frame moves nothing", std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
      {"an instant speed completes in one frame", std::numeric_limits<float>::infinity(), 0.01f, 1.0f},
      {"a negative speed moves nothing", -1.0f, 0.1f, 0.0f},
  };
  const float target = ReticleRing::diameterAtUnitDistance(2.0f) * 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReticleRing ring;
    ring.growTowards(1.5f, c.speed);
    ring.update(c.dt);
    EXPECT_NEAR(ring.outerDiameter(), target * c.share, 1e-6f);
    EXPECT_FALSE(std::isnan(ring.innerDiameter()));
  }
}

TEST(ReticleRing, AnglesBelowRestAreRaisedToRest) {
  ReticleRing ring;
  ring.growTowards(-5.0f, 1000);
  ring.update(0.1f);
  EXPECT_EQ(ring.innerAngle(), 0.0f);
  EXPECT_EQ(ring.outerAngle(), 0.5f);
  EXPECT_NEAR(ring.outerDiameter(), 0.0873f, 1e-4f);
  // Comparisons with NaN are false, so a plain "below rest" test would let it through; the goal
  // must still come out as rest.
  ring.growTowards(std::numeric_limits<float>::quiet_NaN(), 1000);
  ring.update(0.1f);
  EXPECT_NEAR(ring.outerDiameter(), 0.0873f, 1e-4f);
}

TEST(ReticleRing, DiameterIsTwiceTheTangentOfHalfTheAngle) {
  EXPECT_EQ(ReticleRing::diameterAtUnitDistance(0), 0.0f);
  EXPECT_NEAR(ReticleRing::diameterAtUnitDistance(90), 2.0f, 1e-5f);
  EXPECT_NEAR(ReticleRing::diameterAtUnitDistance(0.5f), 0.00872665f, 1e-7f);
}

}  // namespace
}  // namespace somnia
