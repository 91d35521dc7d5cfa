// Camera shake: decaying periods, every way to start, and the exact return to the rest pose.
#include <gmock/gmock.h>

#include <cmath>

#include "effects/camera_shake.h"
#include "effects_fixture.h"

namespace somnia::testing {
namespace {

// Drives a Vibration frame by frame and judges the shake by what happens to the object's
// transform. camera() puts the object in a known rest pose and configures the component before it
// wakes. peaksUntilStill() then advances time and reduces the y offset to one peak per period, so
// the number of peaks gives the length and their heights give the decay; expectAtRest() checks the
// return. The trigger tests reach the shake through a second object.
constexpr float kStep = 0.001f;  // fine frames sample each sine period's peak closely

class ShakeTest : public EffectsTest {
 protected:
  Vibration& camera(std::function<void(Vibration&)> setUp) {
    return make<Vibration>("Camera", [&](Vibration& v) {
      v.transform().setLocalPosition(rest);
      v.transform().setLocalRotation(restRotation);
      setUp(v);
    });
  }
  // The positive peak of the y offset in each period (a period begins where the offset turns positive).
  std::vector<float> peaksUntilStill(Vibration& v, int maxFrames = 5000) {
    std::vector<float> peaks;
    float last = 0;
    for (int i = 0; i < maxFrames && v.shaking(); ++i) {
      // One sample per frame: a period of 2π / 60 s is about 105 frames of kStep, so the highest
      // sample lies close to the true peak.
      frames(1, kStep);
      float y = v.transform().localPosition().y - rest.y;
      if (y > 0 && last <= 0) peaks.push_back(0);
      if (!peaks.empty()) peaks.back() = std::max(peaks.back(), y);
      last = y;
    }
    // The frame that ends the last period samples just past 2π, a sliver of a period that is not one.
    if (peaks.size() >= 2 && peaks.back() < 0.2f * peaks[peaks.size() - 2]) peaks.pop_back();
    // The 0.2 cut-off has to stay below the strongest decay in use: StartPaths has a shake that
    // fades to 0.25 per period, and its real last peak, a quarter of the one before, must be kept.
    return peaks;
  }
  // The position must match exactly. The rotation is compared per component, so a quaternion with
  // all signs flipped would fail although it is the same rotation.
  void expectAtRest(Vibration& v) {
    EXPECT_EQ(v.transform().localPosition(), rest);
    Quat q = v.transform().localRotation();
    EXPECT_NEAR(q.x, restRotation.x, 1e-6f);
    EXPECT_NEAR(q.y, restRotation.y, 1e-6f);
    EXPECT_NEAR(q.z, restRotation.z, 1e-6f);
    EXPECT_NEAR(q.w, restRotation.w, 1e-6f);
  }
  Vec3 rest{1, 2, 3};
  Quat restRotation = quatFromEuler({10, 20, 0});
};

TEST_F(ShakeTest, AmplitudeHalvesEachPeriodAndTheObjectEndsExactlyAtRest) {
  auto& v = camera([](Vibration& v) { v.startingShakeDistance = {0, 0.1f, 0}; });
  std::vector<float> peaks = peaksUntilStill(v);
  ASSERT_EQ(peaks.size(), 8u);
  // The tolerance shrinks with the peak and stays at 2 % of it: 0.1 within 0.002 at first, 0.00078
  // within 0.000016 for the eighth.
  for (size_t k = 0; k < peaks.size(); ++k) EXPECT_NEAR(peaks[k], 0.1f * std::pow(0.5f, float(k)), 0.002f * std::pow(0.5f, float(k))) << k;
  EXPECT_FALSE(v.shaking());
  expectAtRest(v);
  // The whole shake lasts eight periods of 2π / 60 s.
  EXPECT_NEAR(engine.time().time, 8 * 6.2831855 / 60, 0.01);
}

TEST_F(ShakeTest, RotationAmplitudeMovesTheQuaternionAndIsRestored) {
  auto& v = camera([](Vibration& v) { v.startingRotationAmount = {0.05f, 0, 0, 0}; });
  float widest = 0;
  while (v.shaking()) {
    frames(1, kStep);
    widest = std::max(widest, std::abs(v.transform().localRotation().x - restRotation.x));
  }
  EXPECT_GT(widest, 0.03f);
  expectAtRest(v);
}

TEST_F(ShakeTest, DefaultsShakeEightPeriodsWithoutMovingAnything) {
  auto& v = camera([](Vibration&) {});
  EXPECT_TRUE(v.shaking());
  // 20 frames are 0.33 s, inside the 0.84 s shake; the 60 that follow take it to 1.33 s, past the
  // end.
  frames(20, 1.0f / 60);
  EXPECT_TRUE(v.shaking());
  expectAtRest(v);
  frames(60, 1.0f / 60);
  EXPECT_FALSE(v.shaking());
}

TEST_F(ShakeTest, StartPaths) {
  struct Case {
    const char* name;
    std::function<void(Vibration&)> start;
    float firstPeak;
    size_t periods;
  };
  const Case cases[] = {
      {"own settings on demand", [](Vibration& v) { v.StartShaking(); }, 0.2f, 3},
      {"settings passed in", [](Vibration& v) { v.StartShaking({0, 0.4f, 0}, {0, 0, 0, 0}, 60, 0.5f, 2); }, 0.4f, 2},
      {"own settings, slower and gentler", [](Vibration& v) { v.StartShaking({0, 0.1f, 0}, {0, 0, 0, 0}, 30, 0.25f, 4); }, 0.1f, 4},
  };
  // The passed-in cases differ from the component's own 0.2 and 3 in both height and count, so the
  // peaks show which settings were used.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& v = camera([](Vibration& v) {
      v.vibrateOnAwake = false;
      v.startingShakeDistance = {0, 0.2f, 0};
      v.numberOfShakes = 3;
    });
    EXPECT_FALSE(v.shaking());
    c.start(v);
    std::vector<float> peaks = peaksUntilStill(v, 20000);
    ASSERT_EQ(peaks.size(), c.periods);
    EXPECT_NEAR(peaks[0], c.firstPeak, 0.01f);
    expectAtRest(v);
    // The parameters stay as the scene set them.
    EXPECT_EQ(v.startingShakeDistance, Vec3(0, 0.2f, 0));
    v.gameObject().destroy();
    frames(1);
  }
}

TEST_F(ShakeTest, RandomShakesLastSixToNinePeriods) {
  std::set<size_t> seen;
  auto& v = camera([](Vibration& v) { v.vibrateOnAwake = false; });
  for (int run = 0; run < 40; ++run) {
    v.StartShakingRandom(0.1f, 0.2f, 0, 0);
    std::vector<float> peaks = peaksUntilStill(v, 20000);
    seen.insert(peaks.size());
    ASSERT_FALSE(peaks.empty());
    EXPECT_GE(peaks[0], 0.095f);
    EXPECT_LE(peaks[0], 0.2f);
    expectAtRest(v);
  }
  // The set is sorted, so its first and last entries are the shortest and longest shake; both ends
  // of the range have to turn up within the 40 runs.
  EXPECT_EQ(*seen.begin(), 6u);
  EXPECT_EQ(*seen.rbegin(), 9u);
}

TEST_F(ShakeTest, AStartDuringAShakeRestoresTheRestPoseAndStartsAtFullAmplitude) {
  auto& v = camera([](Vibration& v) { v.startingShakeDistance = {0, 0.1f, 0}; });
  frames(20, kStep);  // part way up the first period
  // After 0.02 s the sine stands at 1.2 rad, so the offset is about 0.093, well clear of the 0.05
  // asked for.
  ASSERT_GT(v.transform().localPosition().y, rest.y + 0.05f);
  v.StartShaking();
  // The rest pose is not taken from the displaced position.
  EXPECT_EQ(v.transform().localPosition(), rest);
  std::vector<float> peaks = peaksUntilStill(v);
  ASSERT_EQ(peaks.size(), 8u);
  EXPECT_NEAR(peaks[0], 0.1f, 0.002f);
  expectAtRest(v);
}

TEST_F(ShakeTest, ContinuousShakeKeepsHalvingUntilStopped) {
  auto& v = camera([](Vibration& v) {
    v.startingShakeDistance = {0, 0.1f, 0};
    v.shakeContinuous = true;
  });
  std::vector<float> peaks = peaksUntilStill(v, 1200);  // about eleven periods
  ASSERT_GE(peaks.size(), 10u);
  // Index 8 is the ninth period, one more than a shake with the default count has: 0.1 halved
  // eight times is 0.1 / 256.
  EXPECT_NEAR(peaks[8], 0.1f / 256, 0.1f / 256 * 0.01f);
  EXPECT_TRUE(v.shaking());
  v.StopShaking();
  EXPECT_FALSE(v.shaking());
  expectAtRest(v);
}

TEST_F(ShakeTest, NoShakesEndsAtOnceWithThePoseRestored) {
  auto& v = camera([](Vibration& v) {
    v.startingShakeDistance = {0, 0.1f, 0};
    v.numberOfShakes = 0;
  });
  // No frame has run yet, so the shake must end during activation itself.
  EXPECT_FALSE(v.shaking());
  expectAtRest(v);
}

TEST_F(ShakeTest, DeactivatingEndsTheShakeWhereItIs) {
  auto& v = camera([](Vibration& v) { v.startingShakeDistance = {0, 0.1f, 0}; });
  frames(20, kStep);
  Vec3 moved = v.transform().localPosition();
  v.gameObject().setActive(false);
  frames(5, kStep);
  EXPECT_FALSE(v.shaking());
  // Unlike StopShaking(), switching the object off does not put the rest pose back.
  EXPECT_EQ(v.transform().localPosition(), moved);
}

TEST_F(ShakeTest, TriggerComponentsStartTheVibrationOfTheirObjectOnceInTheirLife) {
  for (const char* type : {"shake", "shake2"}) {
    SCOPED_TRACE(type);
    auto& v = camera([](Vibration& v) {
      v.vibrateOnAwake = false;
      v.startingShakeDistance = {0, 0.1f, 0};
    });
    GameObject& trigger = object(std::string("Quake ") + type);
    trigger.setActive(false);
    // Both types are handled as a shake, so shake2 has to derive from it for this cast to hold.
    auto& s = static_cast<shake&>(trigger.addComponent(type));
    s.Obj = &v.gameObject();
    trigger.setActive(true);
    frames(1, kStep);
    EXPECT_TRUE(v.shaking());
    peaksUntilStill(v);
    // Switching the trigger off and on does not repeat its start; the direct call to shacker()
    // below is what shakes the object again.
    trigger.setActive(false);
    trigger.setActive(true);
    frames(1, kStep);
    EXPECT_FALSE(v.shaking());
    s.shacker();
    EXPECT_TRUE(v.shaking());
    v.StopShaking();
    v.gameObject().destroy();
    trigger.destroy();
    frames(1);
  }
}

TEST_F(ShakeTest, ATriggerWithoutAVibrationIsReportedByTheEngine) {
  GameObject& target = object("Nothing here");
  GameObject& trigger = object("Quake");
  trigger.setActive(false);
  trigger.addComponent<shake>().Obj = &target;
  trigger.setActive(true);
  frames(1);
  EXPECT_TRUE(capture.contains("Vibration")) ;
  GameObject& unset = object("Unset");
  unset.addComponent<shake>();
  frames(1);
  EXPECT_TRUE(capture.contains("GameObject")) ;
}

}  // namespace
}  // namespace somnia::testing
