// The ventriloquist's cycle on its animator, the microphone through a looping clip, and the ambisonic filter.
#include <gmock/gmock.h>

#include "effects/sound_sequences.h"
#include "effects_fixture.h"
#include "platform/animation/components/animator_component.h"
#include "platform/audio/components/audio_module.h"
#include "platform/audio/microphone.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pointwise;
using ::testing::FloatEq;

TEST(Ambisonics, CapsuleGroupsBecomeHalvedComponents) {
  struct Case {
    std::vector<float> in, out;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f}},
      {{1, 2, 3, 4}, {5, -1, 0, -2}},
      {{0.2f, 0.2f, 0.2f, 0.2f}, {0.4f, 0, 0, 0}},                   // the same on every capsule is all W
      {{1, 1, 1, 1, 7, 8}, {2, 0, 0, 0, 7, 8}},                       // a part group at the end stays
      {{3, 5, 7}, {3, 5, 7}},
      {{}, {}},
  };
  for (Case& c : cases) {
    std::vector<float> block = c.in;
    AmbsionicsFilter::convert(block);
    EXPECT_THAT(block, Pointwise(FloatEq(), c.out));
  }
}

TEST(Ambisonics, TheChannelCountDoesNotChangeTheGrouping) {
  AmbsionicsFilter filter;
  std::vector<float> stereo = {1, 0, 0, 0, 0, 0, 0, 1};
  filter.onAudioFilterRead(stereo, 2);
  EXPECT_THAT(stereo, Pointwise(FloatEq(), std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f}));
}

class SoundTest : public EffectsTest {
 protected:
  SoundTest() {
    // Sitting, then leaning (a trigger, at once), standing up and the last scare (each a one-second blend).
    write("anim/dummy.controller.yaml", R"(
name: dummy
parameters:
  - { name: Lean, type: trigger }
  - { name: Stand, type: trigger }
  - { name: Haunt, type: trigger }
  - { name: Sit, type: trigger }
layers:
  - name: Base
    states:
      - name: "Creepiness#1 PART 1"
        transitions: [{ to: Creepiness2, conditions: [{ parameter: Lean }], duration: 0 }]
      - name: Creepiness2
        transitions: [{ to: STAND UP, conditions: [{ parameter: Stand }], duration: 1 }]
      - name: STAND UP
        transitions: [{ to: "Creepiness#3", conditions: [{ parameter: Haunt }], duration: 1 }]
      - name: "Creepiness#3"
        transitions: [{ to: "Creepiness#1 PART 1", conditions: [{ parameter: Sit }], duration: 0 }]
)");
  }
  AudioModule& audio() { return *engine.module<AudioModule>(); }
};

struct Began {
  int clip;
  double at;
  bool operator==(const Began&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Began& b) { return o << "clip " << b.clip << " at " << b.at; }

class VentriloquistTest : public SoundTest {
 protected:
  VentriloquistTest() {
    GameObject& o = object("Dummy");
    o.setActive(false);
    animator = &o.addComponent<Animator>();
    animator->controller = engine.assets().load<AnimatorControllerAsset>("anim/dummy.controller.yaml");
    source = &o.addComponent<AudioSourceComponent>();
    source->playOnAwake = false;
    voice = &o.addComponent<HauntedVentriloquistSound>();
    for (int i = 0; i < 4; ++i) {
      clips.push_back(AudioClipAsset::fromClip(AudioClip::fromSamples("voice" + std::to_string(i), 1, 8000,
                                                                       std::vector<float>(2000, 0.1f))));  // 0.25 s
      voice->sounds.push_back(clips.back());
    }
    o.setActive(true);
  }
  // Frames of 1/8 s for `seconds`, noting when each clip began (in seconds of scene time).
  void run(double seconds) {
    for (double end = engine.time().time + seconds - 1e-9; engine.time().time < end;) {
      bool was = source->isPlaying();
      frames(1, 0.125f);
      if (source->isPlaying() && !was) {
        for (int i = 0; i < 4; ++i)
          if (source->clip.get() == clips[size_t(i)].get()) began.push_back({i, engine.time().time});
      }
    }
  }
  Animator* animator = nullptr;
  AudioSourceComponent* source = nullptr;
  HauntedVentriloquistSound* voice = nullptr;
  std::vector<Asset<AudioClipAsset>> clips;
  std::vector<Began> began;
};


TEST_F(VentriloquistTest, TheCycleFollowsTheAnimatorWithItsFixedDelays) {
  run(1);
  // Sitting from the start (the first frame, at 0.125 s): clip 0 0.4 s later (the first frame at or after it).
  ASSERT_THAT(began, ElementsAre(Began{0, 0.625}));
  EXPECT_EQ(voice->step(), 1);
  // The lean comes at 2 s; the check for it comes 3.6 s after clip 0, at about 4.25 s.
  run(1);
  animator->setTrigger("Lean");
  run(3);
  ASSERT_EQ(began.size(), 2u);
  EXPECT_EQ(began[1].clip, 1);
  EXPECT_GE(began[1].at - 0.625, 3.6);
  EXPECT_LE(began[1].at - 0.625, 3.6 + 4 * 0.125);  // and a few frames of hand-over
  EXPECT_EQ(voice->step(), 2);
  // Being in "STAND UP" is not enough: only a transition towards it counts.
  animator->play("STAND UP");
  run(1);
  EXPECT_EQ(began.size(), 2u);
  animator->play("Creepiness2");
  run(0.25);
  animator->setTrigger("Stand");
  run(0.25);
  ASSERT_EQ(began.size(), 3u);
  EXPECT_EQ(began[2].clip, 2);
  // The last scare waits 0.5 s after its transition begins.
  run(1);
  double haunt = engine.time().time;
  animator->setTrigger("Haunt");
  run(1);
  ASSERT_EQ(began.size(), 4u);
  EXPECT_EQ(began[3].clip, 3);
  EXPECT_NEAR(began[3].at - haunt, 0.5 + 0.125, 0.13);
  // Back to the start of the cycle: waits for the sitting state again.
  run(1);
  EXPECT_EQ(voice->step(), 0);
  EXPECT_EQ(began.size(), 4u);
  animator->setTrigger("Sit");
  run(1);
  ASSERT_EQ(began.size(), 5u);
  EXPECT_EQ(began[4].clip, 0);
}

TEST_F(VentriloquistTest, ABusySourceDelaysTheStepUntilItIsFree) {
  source->clip = AudioClipAsset::fromClip(AudioClip::fromSamples("long", 1, 8000, std::vector<float>(8000, 0.1f)));
  source->play();  // one second of something else
  run(0.75);
  EXPECT_TRUE(began.empty());
  run(1);
  ASSERT_EQ(began.size(), 1u);
  EXPECT_NEAR(began[0].at, 1.0 + 0.4, 0.26);
}

TEST_F(SoundTest, AShortListOfSoundsEndsTheCycleWithAnError) {
  GameObject& o = object("Dummy");
  o.setActive(false);
  auto& animator = o.addComponent<Animator>();
  animator.controller = engine.assets().load<AnimatorControllerAsset>("anim/dummy.controller.yaml");
  o.addComponent<AudioSourceComponent>().playOnAwake = false;
  o.addComponent<HauntedVentriloquistSound>().sounds = {AudioClipAsset::fromClip(AudioClip::fromSamples("x", 1, 8000, std::vector<float>(800)))};
  o.setActive(true);
  frames(10, 0.125f);  // clip 0 plays; clip 1 is needed once the dummy leans
  animator.setTrigger("Lean");
  EXPECT_EQ(capture.count("HauntedVentriloquistSound.routine _kinorSound of \"Dummy\""), 0u);
  frames(40, 0.125f);
  EXPECT_EQ(capture.count("HauntedVentriloquistSound.routine _kinorSound of \"Dummy\""), 1u);
  frames(40, 0.125f);
  EXPECT_EQ(capture.count("HauntedVentriloquistSound.routine _kinorSound of \"Dummy\""), 1u);  // the routine ended
}

TEST_F(SoundTest, WithoutAnAnimatorTheCycleEndsWithAnError) {
  GameObject& o = object("Dummy");
  o.addComponent<AudioSourceComponent>().playOnAwake = false;
  o.addComponent<HauntedVentriloquistSound>();
  frames(3);
  EXPECT_EQ(capture.count("Missing reference in HauntedVentriloquistSound.routine _kinorSound of \"Dummy\""), 1u);
}

// Hands out `perRead` samples (as it is at each read) of a fixed value.
class SteadyFeed : public SampleFeed {
 public:
  explicit SteadyFeed(const size_t& perRead) : perRead_(perRead) {}
  void read(std::vector<float>& out) override { out.insert(out.end(), perRead_, 0.5f); }

 private:
  const size_t& perRead_;
};
const size_t kMixRate = 800;  // samples a frame of 1/60 s at 48 kHz

TEST_F(SoundTest, TheMicrophonePlaysThroughALoopingClipOnceRecordingHasBegun) {
  size_t perRead = 40;
  audio().simulateMicrophones({"Desk mic"}, [&](const std::string&) { return std::make_unique<SteadyFeed>(perRead); });
  GameObject& o = object("Mic");
  o.setActive(false);
  auto& source = o.addComponent<AudioSourceComponent>();
  source.playOnAwake = false;
  o.addComponent<SetupMicrophone>();
  o.setActive(true);
  frames(1);
  ASSERT_TRUE(source.clip);
  EXPECT_EQ(source.clip->frames(), 10 * audio().outputSampleRate());
  EXPECT_TRUE(audio().isMicrophoneRecording(""));
  frames(1);
  EXPECT_FALSE(source.isPlaying());  // 40 samples are not yet more than 50
  perRead = 800;  // from now on, as fast as the mix
  frames(1);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(source.clip->clip->isRuntime());
  frames(2);
  EXPECT_GT(*std::max_element(audio().lastMix().begin(), audio().lastMix().end()), 0.1f);
}

TEST_F(SoundTest, WithoutAMicrophoneNothingHappensAndNothingIsReported) {
  audio().simulateMicrophones({}, [](const std::string&) { return std::make_unique<SteadyFeed>(kMixRate); });
  GameObject& o = object("Mic");
  auto& source = o.addComponent<AudioSourceComponent>();
  source.playOnAwake = false;
  o.addComponent<SetupMicrophone>();
  frames(5);
  EXPECT_FALSE(source.clip);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SoundTest, TheFilterConvertsWhatTheSourcePlays) {
  // A stereo clip of left 0.5, right 0: groups (0.5, 0, 0.5, 0) become (0.5, 0.5, 0, 0), so both sides sound.
  std::vector<float> samples;
  for (int i = 0; i < 4800; ++i) samples.insert(samples.end(), {0.5f, 0});
  GameObject& o = object("Speaker");
  o.setActive(false);
  auto& source = o.addComponent<AudioSourceComponent>();
  source.clip = AudioClipAsset::fromClip(AudioClip::fromSamples("left", 2, 48000, samples));
  o.addComponent<AmbsionicsFilter>();
  o.setActive(true);
  frames(2);
  EXPECT_TRUE(source.filtered());
  float right = 0;
  auto mix = audio().lastMix();
  for (size_t i = 1; i < mix.size(); i += 2) right = std::max(right, std::abs(mix[i]));
  EXPECT_GT(right, 0.1f);
}

}  // namespace
}  // namespace somnia::testing
