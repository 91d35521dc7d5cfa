/*
 * Runs whole scenes through the engine in fixed steps of 1/60 s and checks what the mixer put out.
 * The fixture writes clips of constant level into the content folder, starts a scene from YAML
 * text, steps frames and then reads the last mixed block, the state of the source and the captured
 * log. Each step mixes 800 sample frames, so clip lengths turn into exact step counts. Two small
 * components, one filtering audio and one writing pitch, must be registered before a scene names
 * them. The last test builds its own engine to cover a machine without an output device.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "platform/audio/components/audio_clip_asset.h"
#include "platform/audio/components/audio_filter_handler.h"
#include "platform/audio/components/audio_listener.h"
#include "platform/audio/components/audio_module.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/engine.h"
#include "platform/core/field_dump.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;

// Whatever the machine offers, no system output is tried here: window engines must fall back to loopback.
const bool noSystemOutput = [] { return setenv("ALSOFT_DRIVERS", "none-for-tests", 1) == 0; }();

// One step is 48000 / 60 = 800 sample frames; the frame counts expected in the tests rest on this.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRate = 48000;  // the headless mixer's rate
// Each sample of a written clip has this value, so a peak does not depend on which part of the
// clip was mixed.
constexpr float kLevel = 0.25f;
constexpr float kHeard = 0.05f;  // a mono clip at kLevel, centred, peaks near 0.15 in each output channel

// Notes every block it is handed, and can scale the block or throw.
class BlockProbe : public Component, public IAudioFilterHandler {
 public:
  // Factor applied in place to each sample; 0 silences the source and so shows whether the filter
  // is in the path.
  float gain = 1.0f;
  bool fail = false;
  int blocks = 0;
  long frames = 0;
  std::vector<int> channelCounts;
  float peakSeen = 0.0f;
  std::vector<std::string>* order = nullptr;

  void onAudioFilterRead(std::span<float> samples, int channels) override {
    if (order) order->push_back(gameObject().name() + "." + std::to_string(slot));
    ++blocks;
    // samples is interleaved, so 1600 values in stereo are 800 frames.
    frames += static_cast<long>(samples.size()) / channels;
    channelCounts.push_back(channels);
    for (float& s : samples) {
      // Taken before the gain, so in a chain it shows the level left by the filters ahead of this
      // one.
      peakSeen = std::max(peakSeen, std::abs(s));
      s *= gain;
    }
    // Thrown last, so a failing block has already been counted and scaled.
    if (fail) throw std::runtime_error("probe failed");
  }
  int slot = 0;
  static void describe(TypeBuilder<BlockProbe>& t) { t.field("gain", &BlockProbe::gain).field("fail", &BlockProbe::fail); }
};

// Writes its source's pitch every frame, as a component following the time scale would.
class PitchWriter : public Component {
 public:
  float pitch = 1.0f;
  void update() override {
    if (auto* s = gameObject().getComponent<AudioSourceComponent>()) s->pitch = pitch;
  }
  static void describe(TypeBuilder<PitchWriter>& t) { t.field("pitch", &PitchWriter::pitch); }
};

// The shared engine fixture with a few generated clips in its content folder.
class AudioComponentTest : public testing::EngineTest {
 protected:
  // The files must exist before a scene that names them is started. Mono and stereo last 1 s, or
  // 60 steps; short lasts 0.5 s, or 30.
  AudioComponentTest() {
    writeClip("sounds/mono.wav", 1, 1.0);
    writeClip("sounds/stereo.wav", 2, 1.0);
    writeClip("sounds/short.wav", 1, 0.5);
  }

  void writeClip(const std::string& rel, int channels, double seconds) {
    // The cast makes a whole number of frames before the channels are multiplied in: 1 s of stereo
    // is 48000 * 2 = 96000 samples.
    const auto samples = std::vector<float>(static_cast<size_t>(seconds * kRate) * channels, kLevel);
    const auto bytes = test::makeWav(test::kWavFloat, channels, kRate, 32, samples);
    // The length is passed because the bytes contain zeros, which would end a C string.
    write(rel, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  void start(const std::string& yaml) { startScene(yaml); }
  // A scene of one object "Speaker" with an AudioSource written as `fields`, and more components after it.
  void startSpeaker(const std::string& fields, const std::string& moreComponents = "") {
    // The callers' text is pasted in as it is, so fields need eight spaces of indent, further
    // components six before the dash, and each line its own newline.
    start("objects:\n  - name: Speaker\n    components:\n      - type: AudioSource\n" + fields + moreComponents);
  }
  void frames(int n) { EngineTest::frames(n, kFrame); }
  AudioModule& audio() { return *engine.module<AudioModule>(); }
  // Looks the source up on each call and dereferences it unchecked, so the scene must hold a
  // Speaker with an AudioSource.
  AudioSourceComponent& speaker() { return *find("Speaker").getComponent<AudioSourceComponent>(); }
  Asset<AudioClipAsset> clip(const std::string& rel) { return engine.assets().load<AudioClipAsset>(rel); }
  float lastPeak() { return test::peak(audio().lastMix(), 2); }
  // The same past the mixer's short fade after a change of level.
  float settledPeak() { return test::peak(audio().lastMix(), 2, 256); }
  // Frames run until the source stops playing, up to `limit`.
  int framesUntilSilent(AudioSourceComponent& s, int limit = 1000) {
    // Steps first and checks after, so the result includes the frame in which the source stopped;
    // a source that is already silent gives 1. One still playing after limit frames gives -1.
    for (int i = 1; i <= limit; ++i) {
      frames(1);
      if (!s.isPlaying()) return i;
    }
    return -1;
  }
  std::vector<std::string> warnings() const { return capture.texts(LogLevel::Warning); }
  std::vector<std::string> errors() const { return capture.texts(LogLevel::Error); }
};

// --- playing from scene files ---

// The YAML fields of a case on one line, for its test name.
std::string fieldsName(const std::string& fields) {
  // Drops spaces and joins lines with commas: the case with volume 0.5 and mute false becomes
  // volume:0.5,mute:false. The comma from the final newline is removed again, and empty fields
  // read as defaults.
  std::string out;
  for (char ch : fields) {
    if (ch == '\n' && !out.empty()) out += ",";
    else if (ch != ' ' && ch != '\n') out += ch;
  }
  if (!out.empty() && out.back() == ',') out.pop_back();
  return out.empty() ? "defaults" : out;
}

struct LengthCase {
  std::string fields;
  int framesPlaying;  // at 1/60 s a frame and 48000 Hz, a 1 s clip is 60 frames of 800
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << fieldsName(c.fields) << ", " << c.framesPlaying << " frames"; }

// The leading :: is needed: inside somnia, plain testing finds somnia::testing, the namespace of
// EngineTest, and not googletest. WithParamInterface adds only the parameter, as the fixture is
// already a test class.
class PlayLength : public AudioComponentTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PlayLength, PlayOnAwakeSourcePlaysForTheClipLengthOverPitch) {
  startSpeaker("        clip: sounds/mono.wav\n" + GetParam().fields);
  EXPECT_TRUE(speaker().isPlaying());
  frames(1);
  EXPECT_GT(lastPeak(), kHeard);
  // One frame has already run for the level check, hence minus 1: at normal pitch 59 of the 60 are
  // left.
  EXPECT_EQ(framesUntilSilent(speaker()), GetParam().framesPlaying - 1);
  // googletest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

// Pitch 2 uses 1600 clip frames per step, and 48000 / 1600 = 30 steps; pitch 0.5 uses 400, which
// makes 120.
INSTANTIATE_TEST_SUITE_P(AudioSource, PlayLength,
                         ::testing::Values(LengthCase{"", 60}, LengthCase{"        pitch: 2\n", 30},
                                           LengthCase{"        pitch: 0.5\n", 120}));

TEST_F(AudioComponentTest, SourceWithoutPlayOnAwakeWaitsForPlay) {
  startSpeaker("        clip: sounds/mono.wav\n        playOnAwake: false\n");
  frames(2);
  EXPECT_FALSE(speaker().isPlaying());
  EXPECT_EQ(lastPeak(), 0.0f);
  speaker().play();
  EXPECT_TRUE(speaker().isPlaying());
  EXPECT_EQ(framesUntilSilent(speaker()), 60);
}

TEST_F(AudioComponentTest, HeadlessFramesMixTheUnscaledDelta) {
  startSpeaker("        clip: sounds/mono.wav\n");
  engine.setTimeScale(0.25f);
  long mixed = 0;
  audio().onMix = [&](std::span<const float> samples, int channels) { mixed += static_cast<long>(samples.size()) / channels; };
  // Time scaled by 0.25 would mix 200 frames per step and take 240 steps; 60 shows that the scale
  // is ignored.
  EXPECT_EQ(framesUntilSilent(speaker()), 60);
  EXPECT_EQ(mixed, kRate);
  EXPECT_EQ(audio().outputSampleRate(), kRate);
}

TEST_F(AudioComponentTest, LoopingSourceNeverEnds) {
  startSpeaker("        clip: sounds/short.wav\n        loop: true\n");
  frames(600);
  EXPECT_TRUE(speaker().isPlaying());
  EXPECT_GT(lastPeak(), kHeard);
  speaker().loop = false;  // the current pass is the last
  EXPECT_LE(framesUntilSilent(speaker()), 30);
}

TEST_F(AudioComponentTest, PlayDelayedWaitsInMixedTime) {
  startSpeaker("        clip: sounds/short.wav\n        playOnAwake: false\n");
  speaker().playDelayed(0.5f);
  for (int i = 0; i < 30; ++i) {
    // A source waiting out its delay already counts as playing, though the mix stays at exactly
    // zero for 0.5 * 48000 = 24000 frames, or 30 steps.
    EXPECT_TRUE(speaker().isPlaying());
    frames(1);
    EXPECT_EQ(lastPeak(), 0.0f) << "frame " << i;
  }
  frames(1);
  EXPECT_GT(lastPeak(), kHeard);
  EXPECT_EQ(framesUntilSilent(speaker()), 29);
}

TEST_F(AudioComponentTest, FieldWrittenMidPlayTakesEffectInThatFrame) {
  startSpeaker("        clip: sounds/mono.wav\n");
  frames(15);  // a quarter of the clip
  speaker().pitch = 2.0f;
  // The other 36000 clip frames at double speed take 18000 mixed frames: 22.5 frames.
  EXPECT_EQ(framesUntilSilent(speaker()), 23);
}

TEST_F(AudioComponentTest, PitchWrittenEveryFrameIsFollowed) {
  startSpeaker("        clip: sounds/mono.wav\n", "      - type: Test_PitchWriter\n        pitch: 2\n");
  // The pitch must hold from the first mixed block. One step at normal speed would leave 47200
  // clip frames, 29.5 steps at double speed, and the count would be 31.
  EXPECT_EQ(framesUntilSilent(speaker()), 30);
}

TEST_F(AudioComponentTest, TimeSetBeforePlayIsWhereItStarts) {
  startSpeaker("        clip: sounds/mono.wav\n        playOnAwake: false\n");
  speaker().setTime(0.5f);
  speaker().play();
  frames(6);
  // Six steps are 0.1 s after the start at 0.5 s; the 0.4 s left make the 24 steps expected next.
  EXPECT_NEAR(speaker().time(), 0.6f, 1e-3f);
  EXPECT_EQ(framesUntilSilent(speaker()), 24);
}

TEST_F(AudioComponentTest, SetClipReplacesThePlayingClip) {
  startSpeaker("        clip: sounds/mono.wav\n");
  frames(10);
  speaker().setClip(clip("sounds/short.wav"));
  EXPECT_FALSE(speaker().isPlaying());
  speaker().play();
  EXPECT_EQ(framesUntilSilent(speaker()), 30);
}

// --- one-shots ---

TEST_F(AudioComponentTest, OneShotsOverlapAndEndOnTheirOwn) {
  startSpeaker("        playOnAwake: false\n");
  const auto shot = clip("sounds/short.wav");
  speaker().playOneShot(shot);
  frames(1);
  const float single = lastPeak();
  EXPECT_GT(single, kHeard);
  speaker().playOneShot(shot);
  frames(1);
  EXPECT_EQ(speaker().oneShotsPlaying(), 2);
  // Both shots carry the same constant level, so their sum is double wherever each of them stands
  // in the clip.
  EXPECT_NEAR(lastPeak(), 2 * single, 1e-3f);
  EXPECT_FALSE(speaker().isPlaying());  // one-shots are not the main clip
  frames(28);                           // the first has played its 30 frames
  EXPECT_EQ(speaker().oneShotsPlaying(), 1);
  // The second shot started one frame later and ends here, in frame 31. That block still holds its
  // last samples, so silence is checked one frame on.
  frames(1);
  EXPECT_EQ(speaker().oneShotsPlaying(), 0);
  frames(1);
  EXPECT_EQ(lastPeak(), 0.0f);
}

TEST_F(AudioComponentTest, OneShotVolumeScaleAndMissingClip) {
  startSpeaker("        playOnAwake: false\n");
  speaker().playOneShot(clip("sounds/short.wav"));
  frames(1);
  const float full = lastPeak();
  frames(40);
  speaker().playOneShot(clip("sounds/short.wav"), 0.5f);
  frames(1);
  EXPECT_NEAR(lastPeak(), full / 2, 1e-3f);
  speaker().playOneShot({});
  EXPECT_THAT(warnings(), ::testing::Contains(HasSubstr("was given no audio clip")));
}

TEST_F(AudioComponentTest, MixerProblemsBecomeWarnings) {
  startSpeaker("        playOnAwake: false\n");
  const auto shot = clip("sounds/short.wav");
  // One more than the 32 that may sound at once; the extra shot is dropped with a single warning.
  for (int i = 0; i < 33; ++i) speaker().playOneShot(shot);
  frames(1);
  EXPECT_EQ(speaker().oneShotsPlaying(), 32);
  EXPECT_EQ(capture.count("one-shots playing"), 1u);
}

// --- level: volume and mute ---

struct LevelCase {
  std::string fields;
  bool heard;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << fieldsName(c.fields) << (c.heard ? ", heard" : ", silent"); }

class SourceLevel : public AudioComponentTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SourceLevel, PlayingSourceIsHeardUnlessSilenced) {
  startSpeaker("        clip: sounds/mono.wav\n" + GetParam().fields);
  frames(3);
  EXPECT_TRUE(speaker().isPlaying());
  if (GetParam().heard)
    EXPECT_GT(lastPeak(), kHeard);
  else
    EXPECT_EQ(lastPeak(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(AudioSource, SourceLevel,
                         ::testing::Values(LevelCase{"", true}, LevelCase{"        volume: 0\n", false},
                                           LevelCase{"        mute: true\n", false},
                                           LevelCase{"        volume: 0.5\n        mute: false\n", true}));

TEST_F(AudioComponentTest, MuteAndVolumeWrittenAtRunTime) {
  startSpeaker("        clip: sounds/mono.wav\n        loop: true\n");
  frames(1);
  const float full = lastPeak();
  speaker().mute = true;
  frames(1);
  EXPECT_EQ(settledPeak(), 0.0f);
  speaker().mute = false;
  speaker().volume = 0.5f;
  frames(1);
  EXPECT_NEAR(settledPeak(), full / 2, 1e-3f);
}

// --- stopping with the object ---

TEST_F(AudioComponentTest, DeactivatingOrDisablingStopsAndEnablingPlaysOnAwake) {
  startSpeaker("        clip: sounds/mono.wav\n");
  GameObject& holder = find("Speaker");
  AudioSourceComponent& s = speaker();
  const auto shot = clip("sounds/short.wav");
  struct Way {
    const char* name;
    std::function<void(bool)> set;
  };
  // Both ways switch the same source, and the second round relies on the first having turned it
  // back on. The callbacks hold references, so the Speaker must not be destroyed meanwhile.
  const Way ways[] = {{"object", [&](bool on) { holder.setActive(on); }},
                      {"component", [&](bool on) { s.setEnabled(on); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Moves the play position to about 0.17 s, so the check for time 0 can tell a restart from a
    // resume.
    frames(10);
    s.playOneShot(shot);
    way.set(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    frames(1);
    EXPECT_EQ(lastPeak(), 0.0f);
    way.set(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.0f, 1e-6f);
    frames(1);
    EXPECT_GT(lastPeak(), kHeard);
  }
}

TEST_F(AudioComponentTest, PlayOnAnInactiveSourceWarnsAndDoesNothing) {
  start(R"(
objects:
  - name: Speaker
    active: false
    components:
      - type: AudioSource
        clip: sounds/mono.wav
)");
  // find also returns inactive objects. Play on awake has not started this source, so a sound
  // could come only from the two calls that follow.
  auto& s = *find("Speaker").getComponent<AudioSourceComponent>();
  s.play();
  s.playOneShot(clip("sounds/short.wav"));
  EXPECT_FALSE(s.isPlaying());
  EXPECT_THAT(warnings(), ::testing::Contains(HasSubstr("Cannot play the AudioSource of \"Speaker\"")));
}

TEST_F(AudioComponentTest, DestroyedSourceFallsSilent) {
  startSpeaker("        clip: sounds/mono.wav\n        loop: true\n");
  frames(2);
  speaker().playOneShot(clip("sounds/short.wav"));
  find("Speaker").destroy();
  // Two steps, so that the block measured was mixed wholly after the object had gone; the clip
  // loops, so it cannot have ended by itself.
  frames(1);
  frames(1);
  EXPECT_EQ(lastPeak(), 0.0f);
}

// --- filters ---

TEST_F(AudioComponentTest, FilterComponentSeesEveryBlockOfTheClip) {
  for (const char* file : {"sounds/mono.wav", "sounds/stereo.wav"}) {
    SCOPED_TRACE(file);
    startSpeaker(std::string("        clip: ") + file + "\n", "      - type: Test_BlockProbe\n");
    auto& probe = *find("Speaker").getComponent<BlockProbe>();
    EXPECT_EQ(framesUntilSilent(speaker()), 60);
    EXPECT_TRUE(speaker().filtered());
    const int channels = clip(file)->channels();
    // Exactly 48000 frames: the clip passes the filter once, with nothing skipped or repeated and
    // no padding counted at the end.
    EXPECT_EQ(probe.frames, kRate);
    EXPECT_GT(probe.blocks, 40);
    // The filter gets the clip's own channel count, 1 or 2, not the two channels of the output.
    EXPECT_THAT(probe.channelCounts, ::testing::Each(channels));
  }
}

TEST_F(AudioComponentTest, FiltersRunInComponentOrderAndTheirChangesAreMixed) {
  startSpeaker("        clip: sounds/mono.wav\n        playOnAwake: false\n");
  frames(1);
  speaker().play();
  frames(2);
  const float plain = lastPeak();
  std::vector<std::string> order;
  auto& first = find("Speaker").addComponent<BlockProbe>();
  auto& second = find("Speaker").addComponent<BlockProbe>();
  first.order = second.order = &order;
  first.slot = 1;
  second.slot = 2;
  first.gain = 2.0f;
  frames(10);  // the blocks queued before the filters came are played first
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order[0], "Speaker.1");
  EXPECT_EQ(order[1], "Speaker.2");
  // The second probe sees 0.25 * 2 = 0.5 and the first still sees 0.25: each filter gets the
  // output of the one before.
  EXPECT_NEAR(second.peakSeen, 2 * kLevel, 1e-6f);
  EXPECT_NEAR(first.peakSeen, kLevel, 1e-6f);
  EXPECT_NEAR(lastPeak(), 2 * plain, 1e-3f);
}

TEST_F(AudioComponentTest, DisabledOrDestroyedFilterIsNoLongerCalled) {
  // Gain 0 makes the filter's presence measurable: a zero peak means it is in the chain, a normal
  // peak that it is not.
  startSpeaker("        clip: sounds/mono.wav\n        loop: true\n", "      - type: Test_BlockProbe\n        gain: 0\n");
  auto& probe = *find("Speaker").getComponent<BlockProbe>();
  frames(5);
  EXPECT_EQ(lastPeak(), 0.0f);
  probe.setEnabled(false);
  frames(1);
  const int seen = probe.blocks;
  frames(10);
  EXPECT_EQ(probe.blocks, seen);
  EXPECT_FALSE(speaker().filtered());
  EXPECT_GT(lastPeak(), kHeard);
  EXPECT_TRUE(speaker().isPlaying());

  probe.setEnabled(true);
  frames(10);
  EXPECT_TRUE(speaker().filtered());
  EXPECT_EQ(lastPeak(), 0.0f);
  probe.destroy();  // leaves the chain before it is freed at the end of the frame
  frames(10);
  EXPECT_FALSE(speaker().filtered());
  EXPECT_GT(lastPeak(), kHeard);
  speaker().stop();
  speaker().play();  // streams nothing through the destroyed filter
  frames(2);
  EXPECT_GT(lastPeak(), kHeard);
}

TEST_F(AudioComponentTest, ThrowingFilterIsReportedOncePerFrameAndTheRestGoOn) {
  startSpeaker("        clip: sounds/mono.wav\n        loop: true\n",
               "      - type: Test_BlockProbe\n        fail: true\n      - type: Test_BlockProbe\n");
  auto probes = find("Speaker").getComponents<BlockProbe>();
  frames(30);
  // Equal counts show that a throw by the first probe does not keep the block from the second.
  EXPECT_EQ(probes[1]->blocks, probes[0]->blocks);
  EXPECT_GT(probes[0]->blocks, 20);
  const auto lines = errors();
  ASSERT_FALSE(lines.empty());
  // At most one report for each of the 30 steps, although the probe throws for every block it
  // gets.
  EXPECT_LE(lines.size(), 30u);
  EXPECT_THAT(lines.front(), HasSubstr("Failure in Test_BlockProbe.onAudioFilterRead of \"Speaker\": probe failed"));
  EXPECT_TRUE(speaker().isPlaying());
  EXPECT_GT(lastPeak(), kHeard);
}

// --- listener ---

struct EarsCase {
  const char* name;
  std::string objects;  // the listening object(s), at the origin
  bool rightLouder;     // the source stands at +x
};
void PrintTo(const EarsCase& c, std::ostream* os) { *os << c.name; }

class Ears : public AudioComponentTest, public ::testing::WithParamInterface<EarsCase> {};

TEST_P(Ears, SceneIsHeardFromTheListenerOrTheMainCamera) {
  start(R"(
objects:
  - name: Speaker
    position: [5, 0, 0]
    components:
      - type: AudioSource
        clip: sounds/mono.wav
        spatialBlend: 1
        loop: true
)" + GetParam().objects);
  frames(3);
  const auto mix = audio().lastMix();
  const double left = test::channelRms(mix, 0), right = test::channelRms(mix, 1);
  EXPECT_GT(left + right, 0.0);
  if (GetParam().rightLouder)
    EXPECT_GT(right, 2 * left);
  else
    EXPECT_GT(left, 2 * right);
}

// The half turn about y swaps the sides, so the louder side tells whose ears were used. With
// listener and camera together the right side wins, as only the camera is turned; with an inactive
// camera first, the left side shows that the later, active one was taken. The camera objects hold
// no component: the MainCamera tag is enough.
INSTANTIATE_TEST_SUITE_P(AudioListener, Ears,
                         ::testing::Values(EarsCase{"listener", R"(
  - name: Ears
    components:
      - type: AudioListener
)", true},
                                           EarsCase{"turned listener", R"(
  - name: Ears
    rotation: [0, 180, 0]
    components:
      - type: AudioListener
)", false},
                                           EarsCase{"main camera", R"(
  - name: Camera
    tag: MainCamera
    rotation: [0, 180, 0]
)", false},
                                           EarsCase{"listener before camera", R"(
  - name: Camera
    tag: MainCamera
    rotation: [0, 180, 0]
  - name: Ears
    components:
      - type: AudioListener
)", true},
                                           EarsCase{"inactive camera", R"(
  - name: Off
    tag: MainCamera
    active: false
  - name: Camera
    tag: MainCamera
    rotation: [0, 180, 0]
)", false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST_F(AudioComponentTest, SourcesAndListenerFollowTheirObjects) {
  start(R"(
objects:
  - name: Speaker
    position: [5, 0, 0]
    components:
      - type: AudioSource
        clip: sounds/mono.wav
        spatialBlend: 1
        loop: true
  - name: Camera
    tag: MainCamera
)");
  frames(2);
  EXPECT_GT(test::channelRms(audio().lastMix(), 1), 2 * test::channelRms(audio().lastMix(), 0));
  find("Speaker").transform().setPosition({-5, 0, 0});
  frames(2);
  EXPECT_GT(test::channelRms(audio().lastMix(), 0), 2 * test::channelRms(audio().lastMix(), 1));
  find("Camera").transform().setPosition({-10, 0, 0});  // the speaker is now to the right again
  frames(2);
  EXPECT_GT(test::channelRms(audio().lastMix(), 1), 2 * test::channelRms(audio().lastMix(), 0));
  EXPECT_EQ(audio().listenerObject(), &find("Camera"));
}

TEST_F(AudioComponentTest, SecondListenerIsWarnedAbout) {
  start(R"(
objects:
  - name: A
    components:
      - type: AudioListener
  - name: B
    components:
      - type: AudioListener
)");
  // Checked before any frame runs: the warning comes while the scene starts.
  EXPECT_EQ(capture.count("2 audio listeners are enabled; the scene is heard from \"A\""), 1u);
  EXPECT_EQ(audio().listenerObject(), &find("A"));
  find("A").setActive(false);
  EXPECT_EQ(audio().listenerObject(), &find("B"));
}

// --- clips as assets ---

TEST_F(AudioComponentTest, BrokenOrMissingClipFileIsALoadErrorNamingIt) {
  // Sixteen bytes with RIFF and WAVE in their places but no complete chunk; absent.wav is not
  // written at all.
  write("sounds/broken.wav", "RIFF....WAVEjunk");
  for (const char* file : {"sounds/broken.wav", "sounds/absent.wav"}) {
    SCOPED_TRACE(file);
    try {
      startSpeaker(std::string("        clip: ") + file + "\n");
      FAIL() << "the scene loaded";
    } catch (const SceneLoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr(file));
      EXPECT_THAT(e.what(), HasSubstr("test.yaml:"));
    }
  }
}

TEST_F(AudioComponentTest, ClipAssetsAreSharedAndDumpTheirPath) {
  startSpeaker("        clip: sounds/mono.wav\n");
  EXPECT_EQ(clip("sounds/mono.wav").get(), speaker().clip.get());
  EXPECT_DOUBLE_EQ(speaker().clip->length(), 1.0);
  const auto* type = ComponentRegistry::instance().find("AudioSource");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(dumpField(*type->findField("clip"), speaker()), "sounds/mono.wav");
  EXPECT_EQ(type->findField("clip")->kind, "audio clip");
  EXPECT_EQ(defaultsOf(*type)["playOnAwake"], true);
  EXPECT_EQ(defaultsOf(*type)["maxDistance"], 500.0f);
}

// --- microphones ---

TEST_F(AudioComponentTest, MicrophoneWithoutADeviceFailsCleanly) {
  const auto recording = audio().startMicrophone("no such microphone", true, 10, audio().outputSampleRate());
  EXPECT_FALSE(recording);
  EXPECT_FALSE(audio().isMicrophoneRecording("no such microphone"));
  EXPECT_EQ(audio().microphonePosition("no such microphone"), 0);
  EXPECT_THAT(warnings(), ::testing::Contains(HasSubstr("'no such microphone'")));
  // Ending a recording that was not started has to be harmless, both for a name that failed and
  // for one not seen before.
  audio().endMicrophone("no such microphone");
  audio().endMicrophone("never started");
}

// Hands out `perRead` samples of a fixed value at every read.
class SteadyFeed : public SampleFeed {
 public:
  explicit SteadyFeed(size_t perRead) : perRead_(perRead) {}
  void read(std::vector<float>& out) override { out.insert(out.end(), perRead_, 0.5f); }

 private:
  size_t perRead_;
};

TEST_F(AudioComponentTest, RecordingPlaysThroughASource) {
  // 800 samples per read are one step at 48000 Hz, provided the feed is read once per step; the
  // positions checked later confirm it.
  audio().simulateMicrophones({"Desk mic"}, [](const std::string&) { return std::make_unique<SteadyFeed>(800); });
  EXPECT_THAT(audio().microphoneDevices(), ::testing::ElementsAre("Desk mic"));
  startSpeaker("        playOnAwake: false\n        loop: true\n");
  const auto recording = audio().startMicrophone("", true, 10, audio().outputSampleRate());
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->frames(), 10 * kRate);
  EXPECT_TRUE(audio().isMicrophoneRecording("Desk mic"));
  frames(3);
  EXPECT_EQ(audio().microphonePosition(""), 2400);
  speaker().clip = recording;
  speaker().play();
  // The first 800 samples are already recorded, so playing from the start is heard while the
  // recording goes on.
  frames(1);
  EXPECT_GT(lastPeak(), 0.2f);
  audio().endMicrophone("Desk mic");
  EXPECT_FALSE(audio().isMicrophoneRecording(""));
  frames(1);
  // 2400 plus the 800 of the step spent playing; the step after the end adds nothing.
  EXPECT_EQ(audio().microphonePosition(""), 3200);
  EXPECT_FALSE(audio().startMicrophone("Other mic", true, 1, kRate));
  EXPECT_FALSE(audio().startMicrophone("", true, 0, kRate));
  // One for the unknown device and one for the length of 0; nothing before them has warned.
  EXPECT_EQ(warnings().size(), 2u);
}

TEST(WindowEngineWithoutOutput, FallsBackToLoopbackWithOneWarning) {
  ASSERT_TRUE(noSystemOutput);
  EngineConfig config;
  config.headless = false;
  Engine engine(config);
  LogCapture capture(engine.log());
  engine.setSettings(SettingsStore::openInMemory());
  engine.startScene(std::make_unique<Scene>("test", 0));
  auto& audio = *engine.module<AudioModule>();
  ASSERT_NE(audio.device(), nullptr);
  EXPECT_TRUE(audio.device()->isLoopback());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_THAT(capture.lines()[0].text, HasSubstr("no audio output device could be opened; mixing without sound output"));

  // Frames are still mixed, so sounds end on time.
  auto& s = engine.scene().createObject("Speaker").addComponent<AudioSourceComponent>();
  s.setClip(AudioClipAsset::fromClip(test::constantClip(kLevel, 0.5)));
  s.play();
  // Half a second is 30 steps: after 29 the sound must still play, and the 30th ends it.
  for (int i = 0; i < 29; ++i) engine.runFrame(kFrame);
  EXPECT_TRUE(s.isPlaying());
  engine.runFrame(kFrame);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
// Stands outside the unnamed namespace so that other files can call it, while it can still see the
// component types of this one. Scenes use the names with a Test_ prefix, as in Test_BlockProbe.
void registerAudioComponentTestComponents(ComponentRegistry& registry) {
  addTestComponent<BlockProbe>(registry, "BlockProbe");
  addTestComponent<PitchWriter>(registry, "PitchWriter");
}
}  // namespace somnia::testing
