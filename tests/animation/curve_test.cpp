/*
 * Tests AnimationCurve as a function of time: which value it gives between, on and outside its
 * keys, and which tangents it works out when a smooth key has none. Curves are built directly from
 * Keyframe lists made by key and smoothKey, with no file involved. The table compares single
 * values, and the last test walks whole curves to prove that automatic tangents do not overshoot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/curve.h"

namespace somnia {
namespace {

// Leaves both tangents unset, so with Smooth the curve has to work them out.
Keyframe key(float t, float v, Interpolation mode = Interpolation::Linear) {
  Keyframe k;
  k.time = t;
  k.value = v;
  k.interpolation = mode;
  return k;
}

// Sets both tangents, so nothing is left for the curve to work out.
Keyframe smoothKey(float t, float v, float in, float out) {
  Keyframe k = key(t, v, Interpolation::Smooth);
  k.inTangent = in;
  k.outTangent = out;
  return k;
}

struct CurveCase {
  const char* what;
  std::vector<Keyframe> keys;
  float time;
  float expected;
};
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.what; }

class CurveEvaluation : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluation, GivesExpectedValue) {
  const CurveCase& c = GetParam();
  // The curve is built from the keys as given, in any order or none at all.
  EXPECT_NEAR(AnimationCurve(c.keys).evaluate(c.time), c.expected, 1e-5f) << c.what;
}

constexpr auto S = Interpolation::Smooth;
constexpr auto C = Interpolation::Constant;

INSTANTIATE_TEST_SUITE_P(
    Modes, CurveEvaluation,
    ::testing::Values(
        CurveCase{"linear between keys", {key(0, 0), key(2, 10)}, 0.5f, 2.5f},
        CurveCase{"linear exactly on a key", {key(0, 0), key(1, 4), key(2, 0)}, 1.0f, 4.0f},
        CurveCase{"holds first value before the first key", {key(1, 3), key(2, 5)}, 0.0f, 3.0f},
        CurveCase{"holds last value after the last key", {key(0, 3), key(2, 5)}, 9.0f, 5.0f},
        CurveCase{"single key is constant", {key(1, 7)}, 0.3f, 7.0f},
        CurveCase{"no keys gives zero", {}, 1.0f, 0.0f},
        CurveCase{"NaN time gives the first value", {key(0, 2), key(1, 5)}, std::nanf(""), 2.0f},
        CurveCase{"constant holds until the next key", {key(0, 1, C), key(1, 5)}, 0.999f, 1.0f},
        CurveCase{"constant jumps at the next key", {key(0, 1, C), key(1, 5), key(2, 6)}, 1.0f, 5.0f},
        CurveCase{"smooth with flat tangents eases", {smoothKey(0, 0, 0, 0), smoothKey(1, 1, 0, 0)}, 0.25f, 0.15625f},
        CurveCase{"smooth with matching slopes is a line", {smoothKey(0, 0, 2, 2), smoothKey(1, 2, 2, 2)}, 0.25f, 0.5f},
        CurveCase{"smooth tangents are per second", {smoothKey(0, 0, 0, 1), smoothKey(2, 0, 1, 0)}, 1.0f, 0.0f},
        CurveCase{"smooth tangents are per second, off centre", {smoothKey(0, 0, 0, 1), smoothKey(2, 0, 0, 0)}, 1.0f, 0.25f},
        CurveCase{"mode belongs to the stretch after the key", {key(0, 0, C), key(1, 2), key(2, 4)}, 1.5f, 3.0f},
        CurveCase{"keys given out of order are sorted", {key(2, 10), key(0, 0)}, 0.5f, 2.5f}));

TEST(AutoTangents, AreLevelAtEndsAndPeaksAndFollowNeighboursElsewhere) {
  // Slopes on both sides of the middle key are 1, so its tangent is 1 despite the uneven gaps; end
  // keys stay level.
  const AnimationCurve rising({key(0, 0, S), key(1, 1, S), key(3, 3, S)});
  EXPECT_FLOAT_EQ(rising.outTangent(0), 0.0f);
  EXPECT_FLOAT_EQ(rising.inTangent(1), 1.0f);
  EXPECT_FLOAT_EQ(rising.outTangent(1), 1.0f);
  EXPECT_FLOAT_EQ(rising.inTangent(2), 0.0f);

  // The curve rises by 5 and then falls by 4, so the middle key is a peak and has to be level to
  // avoid passing 5.
  const AnimationCurve peak({key(0, 0, S), key(1, 5, S), key(2, 1, S)});
  EXPECT_FLOAT_EQ(peak.inTangent(1), 0.0f);
  EXPECT_FLOAT_EQ(peak.outTangent(1), 0.0f);

  Keyframe half = key(1, 1, S);
  half.outTangent = 4.0f;  // only one side given: the other is still worked out
  const AnimationCurve mixed({key(0, 0, S), half, key(2, 2, S)});
  EXPECT_FLOAT_EQ(mixed.inTangent(1), 1.0f);
  EXPECT_FLOAT_EQ(mixed.outTangent(1), 4.0f);
}

// A fade written with smooth keys at uneven spacing must not dip below 0 or rise above 1.
TEST(AutoTangents, NeverLeaveTheRangeOfTheKeysAroundThem) {
  // At the second key a plain neighbour-to-neighbour slope would be (1 - 0) / (2 - 0) = 0.5. Over
  // the next 1.9 seconds that carries the curve to about 1.07, above the 1 it is heading for.
  const AnimationCurve curve(
      {key(0, 0, S), key(0.1f, 0.9f, S), key(2, 1, S), key(2.05f, 0.2f, S), key(4, 0, S), key(4.1f, 0.0f, S)});
  const auto& keys = curve.keys();
  // Bounds come from the two keys around each stretch, which is stricter than one range for the
  // whole curve.
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const float lo = std::min(keys[i].value, keys[i + 1].value);
    const float hi = std::max(keys[i].value, keys[i + 1].value);
    for (int step = 0; step <= 200; ++step) {
      const float t = keys[i].time + (keys[i + 1].time - keys[i].time) * static_cast<float>(step) / 200.0f;
      const float v = curve.evaluate(t);
      ASSERT_GE(v, lo - 1e-5f) << "t=" << t;
      ASSERT_LE(v, hi + 1e-5f) << "t=" << t;
    }
  }
}

}  // namespace
}  // namespace somnia
