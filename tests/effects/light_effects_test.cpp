// Flickering, pulsing, blending, blinking and wavering lights; the per-pixel light budget; the fan.
#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "effects/light_effects.h"
#include "effects_fixture.h"
#include "platform/render/render_module.h"

namespace somnia::testing {
namespace {

using Wave = LightFlickerPulse::WaveFunction;
using Use = LightFlickerPulse::UseType;

// Steps light components through frames of fixed length and compares the Light they drive with
// values worked out in the test. For the flicker, lamp() builds the object and leaves its Light in
// the `light` member, which the tests read or tamper with; the flicker records base values,
// multiplies the chosen one by a factor and puts the others back. Blending, blinking and tilting
// lights get objects of their own, configured while switched off. The messages here are compared
// whole, so a change of wording in the component fails the tests.
const std::string kMissing =
    "ERROR MISSING COMPONENT: The gameObject 'Lamp' does not have a Light component attached to it. If you wish to use "
    "a Light from another gameObject, please select the boolean variable 'Use Outside Light' for this feature.";
const std::string kFixedMissing =
    "FIXED MISSING COMPONENT: The missing Light component on the gameObject 'Lamp' has been successfully re-established!";
const std::string kEmptySlot1 =
    "ERROR EMPTY VARIABLE: The gameObject 'Lamp' does not have a Light component attached to the variable 'Outside "
    "Light' index number [ 1 ], to fix this either, assign a gameObject with a Light component in this space or, "
    "lower the size amount to fit your assigned lights. If you do not wish to use this feature, un-tick the boolean "
    "variable 'Use Outside Light.'";
const std::string kFixedEmpty =
    "FIXED EMPTY VARIABLE:  The gameObject 'Lamp' has re-established an index with missing Light component!";

// Each lamp() with a Light repoints `light`. The object owns that Light, so the pointer is stale
// from the time the lamp is destroyed until the next lamp().
class LightTest : public EffectsTest {
 protected:
  // A lamp: a light of colour (1, 0.5, 0.25, 1), intensity 1, range 10, and a flicker set up by `setUp`.
  LightFlickerPulse& lamp(std::function<void(LightFlickerPulse&)> setUp, bool withLight = true) {
    // The object stays off until the Light exists and setUp has run, so the flicker first wakes
    // with both in place.
    GameObject& o = object("Lamp");
    o.setActive(false);
    if (withLight) light = &addLight(o);
    auto& f = o.addComponent<LightFlickerPulse>();
    setUp(f);
    o.setActive(true);
    return f;
  }
  Light& addLight(GameObject& o) {
    // Only the colour is set; intensity 1 and range 10 are the Light's own defaults, which the
    // tests count on.
    Light& l = o.addComponent<Light>();
    l.color = kBase;
    return l;
  }
  std::vector<std::string> lines(LogLevel level) { return capture.texts(level); }
  static constexpr Color kBase{1, 0.5f, 0.25f, 1};
  Light* light = nullptr;
};

TEST(LightMath, WaveFunctionsAtKnownPositions) {
  struct Case {
    Wave wave;
    // x is the position within one period. The triangle climbs from -1 at 0 to 1 in the middle;
    // the square has already dropped at exactly 0.5.
    float x, y;
  } cases[] = {
      {Wave::Tri, 0, -1},    {Wave::Tri, 0.25f, 0},  {Wave::Tri, 0.5f, 1},   {Wave::Tri, 0.75f, 0},
      {Wave::Sqr, 0.25f, 1}, {Wave::Sqr, 0.5f, -1},  {Wave::Sin, 0.25f, 1},  {Wave::Sin, 0.75f, -1},
      {Wave::Saw, 0.3f, 0.3f}, {Wave::SawInv, 0.3f, 0.7f}, {Wave::SawInv, 0, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(LightFlickerPulse::waveAt(c.wave, c.x), c.y, 1e-6f) << int(c.wave) << " at " << c.x;
}

TEST(LightMath, ColoursAreEqualWithinASquaredDistanceOfOneTenBillionth) {
  EXPECT_TRUE(sameColor({1, 1, 1, 1}, {1, 1, 1, 1}));
  // A difference of 9e-6 in one channel squares to 8.1e-11, under the limit of 1e-10; 2e-5 squares
  // to 4e-10, over it.
  EXPECT_TRUE(sameColor({1, 1, 1, 1}, {1, 1, 1, 1 - 9e-6f}));
  EXPECT_FALSE(sameColor({1, 1, 1, 1}, {1, 1, 1, 1 - 2e-5f}));
  EXPECT_FALSE(sameColor({1, 1, 1, 1}, {1, 1, 1, 0}));
  EXPECT_EQ(scaled({1, 0.5f, 0.25f, 1}, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
}

TEST_F(LightTest, EachWaveDrivesItsPropertyFromTheRecordedBaseAtTheSceneTime) {
  struct Case {
    Wave wave;
    Use use;
  } cases[] = {{Wave::Sin, Use::Intensity}, {Wave::Tri, Use::Range}, {Wave::Sqr, Use::Color},
               {Wave::Saw, Use::Intensity}, {Wave::SawInv, Use::Range}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.wave));
    auto& f = lamp([&](LightFlickerPulse& f) {
      f.waveFunction = c.wave;
      f.useType = c.use;
      f.phase = 0.25f;
    });
    for (int i = 0; i < 12; ++i) {
      frames(1, 0.125f);
      // The defaults this relies on are frequency 0.5, amplitude 0.4 and base 0.8. At 0.125 s, t
      // is (0.125 + 0.25) * 0.5 = 0.1875, which for a sawtooth gives 0.1875 * 0.4 + 0.8 = 0.875.
      // Time runs on from case to case, so the wave has to follow the engine clock and not the
      // component's age.
      double t = (engine.time().time + 0.25) * 0.5;
      float z = LightFlickerPulse::waveAt(c.wave, float(t - std::floor(t))) * 0.4f + 0.8f;
      EXPECT_NEAR(f.factor(), z, 1e-5f);
      EXPECT_NEAR(light->intensity, c.use == Use::Intensity ? z : 1.0f, 1e-5f);
      EXPECT_NEAR(light->range, c.use == Use::Range ? z * 10 : 10.0f, 1e-4f);
      EXPECT_TRUE(sameColor(light->color, c.use == Use::Color ? scaled(kBase, z) : kBase));
    }
    f.gameObject().destroy();
    frames(1);
  }
}

TEST_F(LightTest, PhaseIsKeptWithinZeroAndOne) {
  auto& f = lamp([](LightFlickerPulse& f) { f.phase = 3; f.waveFunction = Wave::Saw; });
  frames(1, 0.125f);
  EXPECT_EQ(f.phase, 1.0f);
}

TEST_F(LightTest, DefaultNoiseOnIntensityDrawsAFreshFactorEachFrameWithinBounds) {
  lamp([](LightFlickerPulse& f) { f.useType = Use::Intensity; });
  std::vector<float> seen;
  // Seeding after the lamp is built keeps draws made while waking out of the sequence, so that the
  // reseeding below repeats it from the same point.
  engine.random().seed(7);
  for (int i = 0; i < 200; ++i) {
    frames(1);
    seen.push_back(light->intensity);
    EXPECT_GE(light->intensity, 0.4f);
    EXPECT_LE(light->intensity, 1.2f);
    EXPECT_EQ(light->color, kBase);
    EXPECT_EQ(light->range, 10.0f);
  }
  EXPECT_GT(std::set<float>(seen.begin(), seen.end()).size(), 190u);
  EXPECT_LT(*std::min_element(seen.begin(), seen.end()), 0.45f);
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 1.15f);
  // The same seed gives the same flicker.
  engine.random().seed(7);
  for (int i = 0; i < 5; ++i) {
    frames(1);
    EXPECT_EQ(light->intensity, seen[i]);
  }
}

TEST_F(LightTest, PacedNoiseDrawsInTheFirstFrameThatFindsTheTimerPastTheInterval) {
  auto& f = lamp([](LightFlickerPulse& f) {
    f.useType = Use::Intensity;
    f.noiseUpdatePF = false;
  });
  std::vector<int> changes;
  // An intensity that cannot occur, so frame 1 always counts as a change.
  float last = -1;
  for (int frame = 1; frame <= 18; ++frame) {
    frames(1, 0.125f);  // the timer reaches 0.625 after five frames; the sixth draws and restarts it at 0
    if (light->intensity != last) changes.push_back(frame);
    last = light->intensity;
  }
  // After four frames the timer is at 0.5, and the fifth still does not draw. The frame that draws
  // does not add its own time, which makes the later gaps six frames: 6, 12, 18.
  EXPECT_THAT(changes, ::testing::ElementsAre(1, 6, 12, 18));
  EXPECT_GE(f.factor(), 0.4f);
}

TEST_F(LightTest, SmoothNoiseGlidesTowardsEachValue) {
  auto& f = lamp([](LightFlickerPulse& f) {
    f.useType = Use::Intensity;
    f.noiseSmoothFade = true;
  });
  float previous = 0;
  for (int i = 0; i < 30; ++i) {
    frames(1, 0.05f);  // a fifth of the way each frame
    // The factor starts at 0 and its targets reach at most 1.2, so one step of a fifth moves it by
    // at most 0.24.
    EXPECT_LE(std::abs(f.factor() - previous), 0.2f * 1.2f + 1e-5f);
    previous = f.factor();
  }
}

TEST_F(LightTest, TheEffectPausesWhileTheTimeScaleIsNotAboveTheMinimum) {
  lamp([](LightFlickerPulse& f) { f.useType = Use::Intensity; });
  frames(3);
  float held = light->intensity;
  light->color = {0, 1, 0, 1};
  engine.setTimeScale(0.1f);
  frames(3);
  EXPECT_EQ(light->intensity, held);
  EXPECT_EQ(light->color, kBase);  // what the wave does not drive is still put back
  engine.setTimeScale(0.11f);
  frames(1);
  EXPECT_NE(light->intensity, held);
}

TEST_F(LightTest, OffKeepsTheLightAtItsRecordedValues) {
  lamp([](LightFlickerPulse& f) { f.useType = Use::Off; });
  frames(1);
  // The frame before this lets the flicker record the lamp's own values; only then are they
  // tampered with.
  light->intensity = 3;
  light->range = 1;
  light->color = Color::black();
  frames(1);
  EXPECT_EQ(light->intensity, 1.0f);
  EXPECT_EQ(light->range, 10.0f);
  EXPECT_EQ(light->color, kBase);
}

TEST_F(LightTest, CheckingEveryFrameCompoundsTheFactor) {
  lamp([](LightFlickerPulse& f) {
    // With this set, the base is recorded afresh each frame and so picks up the last frame's
    // output: 1.2, then 1.2 * 1.2 = 1.44, then 1.44 * 1.2 = 1.728.
    f.checkAssigned = true;
    f.useType = Use::Intensity;
    f.waveFunction = Wave::Sqr;
    f.frequency = 0.01f;  // stays in the upper half of the square
  });
  frames(1);
  EXPECT_NEAR(light->intensity, 1.2f, 1e-6f);
  frames(1);
  EXPECT_NEAR(light->intensity, 1.44f, 1e-5f);
  frames(1);
  EXPECT_NEAR(light->intensity, 1.728f, 1e-5f);
}

TEST_F(LightTest, AMissingOwnLightIsReportedOnceAndTheRepairOnce) {
  auto& f = lamp([](LightFlickerPulse& f) { f.useType = Use::Intensity; }, false);
  frames(5);
  EXPECT_THAT(lines(LogLevel::Error), ::testing::ElementsAre(kMissing));
  EXPECT_FALSE(f.running());
  light = &addLight(f.gameObject());
  // The new Light gets its intensity before the next frame, so the flicker records 2 as its base
  // and the bounds double: 0.4 * 2 and 1.2 * 2.
  light->intensity = 2;
  frames(3);
  EXPECT_THAT(lines(LogLevel::Info), ::testing::ElementsAre(kFixedMissing));
  EXPECT_THAT(lines(LogLevel::Error), ::testing::ElementsAre(kMissing));
  EXPECT_TRUE(f.running());
  EXPECT_GE(light->intensity, 0.8f);  // driven from the new base of 2
  EXPECT_LE(light->intensity, 2.4f);
}

TEST_F(LightTest, WithoutErrorDisplayAMissingLightIsOnlyTheEnginesNullReference) {
  lamp([](LightFlickerPulse& f) { f.displayScriptErrors = false; }, false);
  frames(2);
  EXPECT_FALSE(capture.contains("ERROR MISSING COMPONENT"));
  // One report per frame: the engine does not hold back repeats here, unlike the component's own
  // message.
  EXPECT_EQ(capture.count("Missing reference in LightFlickerPulse.update of \"Lamp\""), 2u);
}

TEST_F(LightTest, OutsideLightsWithAnEmptySlotWaitUntilItIsFilled) {
  std::vector<Light*> outside;
  for (int i = 0; i < 3; ++i) {
    Light& l = addLight(object("Bulb " + std::to_string(i)));
    l.intensity = float(i + 1);
    outside.push_back(&l);
  }
  auto& f = lamp([&](LightFlickerPulse& f) {
    f.useOutsideLight = true;
    f.useType = Use::Intensity;
    f.waveFunction = Wave::Sqr;
    f.frequency = 0.01f;  // a factor of 1.2
    // The lamp has no Light of its own, yet kMissing must not appear: with outside lights in use,
    // the list is what gets checked.
    f.outsideLight = {outside[0], nullptr, outside[2]};
  }, false);
  frames(1);
  EXPECT_THAT(lines(LogLevel::Error), ::testing::ElementsAre(kEmptySlot1));
  EXPECT_EQ(f.mainOutValueI, List<float>{1.0f});  // slot 0 was recorded before the empty one
  frames(3);
  EXPECT_EQ(lines(LogLevel::Error).size(), 1u);
  EXPECT_EQ(f.mainOutValueI, List<float>{1.0f});  // emptied and recorded again, silently
  // One empty slot holds back the whole list, even the lights that are assigned.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outside[i]->intensity, float(i + 1));
  f.outsideLight[1] = outside[1];
  frames(1);
  EXPECT_THAT(lines(LogLevel::Info), ::testing::ElementsAre(kFixedEmpty));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(outside[i]->intensity, 1.2f * float(i + 1), 1e-5f);
  // The others are put back to their recorded values.
  outside[2]->range = 4;
  frames(1);
  EXPECT_EQ(outside[2]->range, 10.0f);
  EXPECT_EQ(lines(LogLevel::Info).size(), 1u);
}

TEST_F(LightTest, BlendedLightFadesToTheOtherColourAndBackInOneSecondEach) {
  GameObject& o = object("Blend");
  o.setActive(false);
  Light& l = o.addComponent<Light>();
  l.color = Color::black();
  auto& lerp = o.addComponent<lerpedLight>();
  lerp.distortColor = Color::white();
  o.setActive(true);
  std::vector<float> reds;
  for (int i = 0; i < 12; ++i) {
    frames(1, 0.25f);
    reds.push_back(l.color.r);
  }
  // Going from black to white makes red equal to the blend position. Quarters are exact in binary
  // floating point, so the values can be compared without a tolerance.
  EXPECT_THAT(reds, ::testing::ElementsAre(0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1));
}

TEST_F(LightTest, BlendingToTheSameColourChangesNothing) {
  GameObject& o = object("Blend");
  o.setActive(false);
  Light& l = addLight(o);
  o.addComponent<lerpedLight>().distortColor = kBase;
  o.setActive(true);
  for (int i = 0; i < 20; ++i) {
    frames(1, 0.1f);
    EXPECT_EQ(l.color, kBase);
  }
}

TEST_F(LightTest, DistortedLightSwitchesBetweenHalfAndAllOfItsInterval) {
  GameObject& o = object("Blink");
  o.setActive(false);
  Light& l = addLight(o);
  auto& blink = o.addComponent<distortedLight>();
  blink.distortColor = {0, 0, 1, 1};
  // Used as a duration in seconds: the first switch comes after 2, later ones after 1 to 2.
  blink.blinkFrequency = 2;
  o.setActive(true);
  std::vector<double> switches;
  Color last = l.color;
  for (int i = 0; i < 2400; ++i) {
    frames(1, 0.025f);
    if (!(l.color == last)) switches.push_back(engine.time().time);
    EXPECT_TRUE(l.color == kBase || l.color == blink.distortColor);
    last = l.color;
  }
  // 60 s at the longest gap of 2 s would give about 30 switches, so more than 30 means that
  // shorter gaps occurred.
  ASSERT_GT(switches.size(), 30u);
  EXPECT_NEAR(switches[0], 2.0, 0.03);
  for (size_t i = 1; i < switches.size(); ++i) {
    EXPECT_GE(switches[i] - switches[i - 1], 1.0 - 0.03);
    EXPECT_LE(switches[i] - switches[i - 1], 2.0 + 0.03);
  }
}

TEST_F(LightTest, TiltingLightFollowsItsSines) {
  GameObject& o = object("Tilt");
  o.setActive(false);
  o.transform().setPosition({1, 2, 3});
  Light& l = addLight(o);
  auto& tilt = o.addComponent<LightTilt>();
  tilt.RandomIntensity = 0;
  tilt.PositionRandom = 0;
  tilt.EnableMovement = true;
  tilt.EnableColorChange = true;
  tilt.TiltColor = Color::white();
  tilt.Tempo = 2;
  o.setActive(true);
  for (int i = 1; i <= 24; ++i) {
    frames(1, 0.25f);
    float angle = 0.25f * i * 2;
    EXPECT_NEAR(l.intensity, 1 + std::sin(angle) * 0.2f, 1e-4f);
    EXPECT_NEAR(l.range, 10 + std::sin(angle) * 0.1f, 1e-4f);
    Vec3 offset = o.transform().position() - Vec3(1, 2, 3);
    // The inner sine lies between -1 and 1, so x never returns to its start: the cosine keeps its
    // offset between 0.0054 and 0.01.
    EXPECT_NEAR(offset.x, std::cos(std::sin(angle)) * 0.01f, 1e-5f);
    EXPECT_NEAR(offset.y, std::sin(std::cos(angle)) * 0.01f, 1e-5f);
    EXPECT_NEAR(offset.z, std::sin(std::sin(angle)) * 0.01f, 1e-5f);
    // The colour swings to white over two seconds and back over the next two.
    float t = 0.25f * i, p = std::fmod(t, 4.0f);
    p = p <= 2 ? p : 4 - p;
    // Green is checked because red is already 1 in the base colour and would not move. At t = 2.5,
    // p is 1.5 and green is 0.5 + 0.5 * 0.75 = 0.875.
    EXPECT_NEAR(l.color.g, 0.5f + 0.5f * p / 2, 1e-4f) << t;
  }
}

TEST_F(LightTest, TiltingIntensityNoiseStaysWithinItsRange) {
  GameObject& o = object("Tilt");
  o.setActive(false);
  Light& l = addLight(o);
  o.addComponent<LightTilt>().Fluctuation = 0;
  o.setActive(true);
  for (int i = 0; i < 100; ++i) {
    frames(1);
    EXPECT_GE(l.intensity, 1.0f);
    EXPECT_LE(l.intensity, 1.1f);
  }
}

TEST_F(LightTest, PixelLightBudgetIsSetWhenTheSceneStarts) {
  auto& quality = engine.module<RenderModule>()->quality();
  for (auto [type, budget] : {std::pair{"pixel_light0", 0}, {"pixel_light1", 1}}) {
    // Reset for each type, so that the change comes from the component under test. The count stays
    // 4 until the first frame: the budget is set on start and not when the component is added.
    quality.setPixelLightCount(4);
    GameObject& o = object(type);
    o.addComponent(type);
    EXPECT_EQ(quality.pixelLightCount(), 4);
    frames(1);
    EXPECT_EQ(quality.pixelLightCount(), budget) << type;
  }
}

TEST_F(LightTest, FanTurnsAboutItsOwnAxes) {
  GameObject& o = object("Fan");
  o.transform().setLocalEulerAngles({0, 0, 90});  // lying on its side: its own y is the world's -x
  o.addComponent<fanRotate>().rotationSpeed = {0, 45, 0};
  frames(8, 0.25f);
  Quat expected = quatFromEuler({0, 0, 90}) * quatFromEuler({0, 90, 0});
  // 8 * 0.25 s * 45 gives 90 degrees. The turn multiplies from the right, which applies it about
  // the fan's own axis; abs() accepts both q and -q, which are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(o.transform().localRotation(), expected)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace somnia::testing
