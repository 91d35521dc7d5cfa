// The comfort vignette darkens only while the view moves through the world, eases in and out, and stays off
// unless asked for.
#include <gtest/gtest.h>

#include "locomotion/comfort_vignette.h"

namespace somnia {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Moves the view at `speed` along z for `seconds`; returns the last strength.
float move(ComfortVignette& v, Vec3& at, float speed, float seconds) {
  float s = 0;
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
    at.z += speed * kFrame;
    s = v.update(at, kFrame);
  }
  return s;
}

TEST(ComfortVignette, DarkensWithTheBodysSpeedAndClearsWhenItStops) {
  ComfortVignette v;
  Vec3 at{0, 1.7f, 0};
  EXPECT_EQ(move(v, at, 3, 1), 0.0f) << "off by default";
  v.setEnabled(true);
  struct Case {
    float speed, strength;
  };
  for (Case c : {Case{0, 0}, Case{0.1f, 0}, Case{0.7f, 0.375f}, Case{1.5f, 0.75f}, Case{3, 0.75f}, Case{0, 0}}) {
    SCOPED_TRACE(c.speed);
    EXPECT_NEAR(move(v, at, c.speed, 1.5f), c.strength, 1e-3f);
  }
}

TEST(ComfortVignette, EasesInQuicklyOutSlowlyAndIgnoresCuts) {
  ComfortVignette v;
  v.setEnabled(true);
  Vec3 at{0, 0, 0};
  v.update(at, kFrame);
  EXPECT_NEAR(move(v, at, 3, 0.1f), 0.4f, 0.02f) << "4 per second up";
  move(v, at, 3, 1);
  EXPECT_NEAR(move(v, at, 0, 0.2f), 0.45f, 0.02f) << "1.5 per second down";
  move(v, at, 0, 1);
  at.z += 500;  // a new scene or a cut
  EXPECT_EQ(v.update(at, kFrame), 0.0f);
  v.setEnabled(false);
  EXPECT_EQ(v.strength(), 0.0f);
}

}  // namespace
}  // namespace somnia
