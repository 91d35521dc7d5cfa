/*
 * Checks a tween that moves a position in a straight line over a fixed duration. The table feeds
 * time steps to advance() and compares the last position and done() with the expected ones; the
 * second test covers time values that must throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/linear_tween.h"
#include "platform/physics/physics_types.h"

namespace somnia::physics {
namespace {

TEST(LinearTween, MovesInAStraightLineAndStopsAtTheTarget) {
  struct Case {
    const char* name;
    float duration;
    std::vector<float> steps;
    glm::vec3 expected;
    bool done;
  };
  const glm::vec3 from(0, 0, 0), to(4, 0, -2);
  const Case cases[] = {
      {"untouched", 2.0f, {}, from, false},
      {"a quarter", 2.0f, {0.25f, 0.25f}, {1, 0, -0.5f}, false},
      {"zero steps keep it", 2.0f, {0.0f, 0.0f}, from, false},
      {"exactly at the end", 2.0f, {1.0f, 1.0f}, to, true},
      {"overshooting stops at the target", 2.0f, {5.0f}, to, true},
      {"zero duration arrives at once", 0.0f, {}, to, true},
      {"negative duration arrives at once", -1.0f, {0.1f}, to, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinearTween tween{from, to, c.duration};
    glm::vec3 p = tween.position();
    // With no steps, p keeps what position() gave before any advance. Two steps of 0.25 s out of 2
    // s are a quarter of the way: x = 4 / 4 = 1, z = -2 / 4 = -0.5.
    for (float dt : c.steps) p = tween.advance(dt);
    EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f);
    EXPECT_EQ(tween.done(), c.done);
  }
}

TEST(LinearTween, RejectsBadTime) {
  LinearTween tween{{0, 0, 0}, {1, 0, 0}, 1.0f};
  EXPECT_THROW(tween.advance(-0.1f), PhysicsError);
  EXPECT_THROW(tween.advance(std::nanf("")), PhysicsError);
  // A NaN duration passes construction and throws at the first advance().
  LinearTween broken{{0, 0, 0}, {1, 0, 0}, std::nanf("")};
  EXPECT_THROW(broken.advance(0.1f), PhysicsError);
}

}  // namespace
}  // namespace somnia::physics
