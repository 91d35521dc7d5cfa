/*
 * Covers what a clip does once loaded: mapping running time into its length, splitting property
 * names into targets, working out its length and writing its curves to a binder. The wrap and name
 * functions are called directly with tables of cases, while the Clip tests build clips from YAML
 * through clipFrom. Sampling joins the parts: time is wrapped first, then the curves are evaluated
 * at that time and their values reach the RecordingBinder under a path:property name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/test_support.h"
#include "platform/animation/clip.h"

namespace somnia {
namespace {

using testing::clipFrom;
using testing::RecordingBinder;

struct WrapCase {
  WrapMode mode;
  double time;
  double expected;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << wrapModeName(c.mode) << " at " << c.time; }

class WrapTime : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTime, MapsRunningTimeIntoTheClip) {
  const WrapCase& c = GetParam();
  // The clip length is fixed at 2 here, so every expected value in the table depends on it.
  EXPECT_NEAR(wrapTime(c.time, 2.0, c.mode), c.expected, 1e-9)
      << wrapModeName(c.mode) << " at " << c.time;
}

// A remainder of infinity is NaN, so looping forever needs an answer of its own: the end of the
// clip.
constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    LengthTwo, WrapTime,
    ::testing::Values(WrapCase{WrapMode::Once, 1.5, 1.5}, WrapCase{WrapMode::Once, 3.0, 2.0},
                      WrapCase{WrapMode::Once, -1.0, 0.0}, WrapCase{WrapMode::ClampForever, 7.0, 2.0},
                      WrapCase{WrapMode::Loop, 2.5, 0.5}, WrapCase{WrapMode::Loop, 2.0, 0.0},
                      WrapCase{WrapMode::Loop, 6.25, 0.25}, WrapCase{WrapMode::Loop, -0.5, 1.5},
                      WrapCase{WrapMode::Loop, inf, 2.0}, WrapCase{WrapMode::PingPong, 1.5, 1.5},
                      WrapCase{WrapMode::PingPong, 2.5, 1.5}, WrapCase{WrapMode::PingPong, 4.0, 0.0},
                      WrapCase{WrapMode::PingPong, 5.0, 1.0}, WrapCase{WrapMode::PingPong, -0.5, 0.5},
                      WrapCase{WrapMode::Loop, std::nan(""), 0.0}));

TEST(WrapTimeOfEmptyClip, IsAlwaysZero) {
  for (WrapMode mode : {WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever}) {
    // A zero length would make looping divide by zero, so each mode must answer 0 before doing any
    // such arithmetic.
    EXPECT_EQ(wrapTime(3.0, 0.0, mode), 0.0) << wrapModeName(mode);
  }
}

TEST(PropertyNames, AreTakenApart) {
  struct Case {
    const char* text;
    PropertyKind kind;
    int channel;
    const char* owner;
    const char* field;
  };
  const Case cases[] = {
      {"position.x", PropertyKind::Position, 0, "", ""},
      {"rotation.z", PropertyKind::Rotation, 2, "", ""},
      {"scale.y", PropertyKind::Scale, 1, "", ""},
      {"material._Color.a", PropertyKind::MaterialColor, 3, "_Color", ""},
      {"material._EmissionColor.r", PropertyKind::MaterialColor, 0, "_EmissionColor", ""},
      {"Light.intensity", PropertyKind::Field, 0, "Light", "intensity"},
      {"AudioSource.volume", PropertyKind::Field, 0, "AudioSource", "volume"},
  };
  // Channels run x, y, z or r, g, b, a from 0. A material colour keeps its name in owner and
  // leaves field empty; a component field fills both and has channel 0.
  for (const Case& c : cases) {
    const auto target = parsePropertyTarget(c.text);
    ASSERT_TRUE(target) << c.text;
    EXPECT_EQ(target->kind, c.kind) << c.text;
    EXPECT_EQ(target->channel, c.channel) << c.text;
    EXPECT_EQ(target->owner, c.owner) << c.text;
    EXPECT_EQ(target->field, c.field) << c.text;
  }
  // Near misses: a missing, unknown or doubled channel, and empty parts at the start, middle or
  // end.
  for (const char* bad : {"", "position", "position.w", "rotation.xy", "material._Color", "material._Color.q",
                          "material..a", ".x", "Light.", "Light..intensity"}) {
    EXPECT_FALSE(parsePropertyTarget(bad)) << "'" << bad << "'";
  }
}

TEST(Clip, LastsUntilItsLastKeyUnlessGivenALength) {
  const auto clip = clipFrom(R"(
curves:
  - { property: position.x, keys: [[0, 0], [1.5, 1]] }
  - { path: Lid, property: rotation.x, keys: [[0, 0], [2.5, 90]] }
)");
  // The latest last key of all curves counts, 2.5 rather than 1.5. A written length wins over the
  // keys, and a clip with events alone lasts until its event.
  EXPECT_FLOAT_EQ(clip->length(), 2.5f);
  EXPECT_FLOAT_EQ(clipFrom("length: 4\ncurves: [{property: position.x, keys: [[0, 0], [1, 1]]}]")->length(), 4.0f);
  EXPECT_FLOAT_EQ(clipFrom("events: [{time: 0.75, method: Ping}]")->length(), 0.75f);
}

TEST(Clip, SampleWritesEveryCurveAtTheWrappedTime) {
  const auto clip = clipFrom(R"(
wrap: loop
curves:
  - { property: position.y, keys: [[0, 0], [2, 4]] }
  - { path: Bulb, property: Light.intensity, keys: [[0, 1], [2, 3]] }
)");
  RecordingBinder binder;
  clip->sample(2.5, binder);  // loops to 0.5
  // At 0.5 of 2 seconds a quarter of the way is done: 4 * 0.25 = 1 here, and 1 + 2 * 0.25 = 1.5
  // for the light.
  EXPECT_FLOAT_EQ(binder.value("position.y"), 1.0f);
  EXPECT_FLOAT_EQ(binder.value("Bulb:Light.intensity"), 1.5f);
  // Two curves were written but samples is 1: it goes up per sample, not per property.
  EXPECT_EQ(binder.samples, 1);

  clip->sample(2.5, binder, WrapMode::Once);  // clamps to the end instead
  EXPECT_FLOAT_EQ(binder.value("position.y"), 4.0f);
}

}  // namespace
}  // namespace somnia
