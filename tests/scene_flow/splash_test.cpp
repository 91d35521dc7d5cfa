/*
 * Plays whole splash scenes in the engine and checks what a viewer would notice: which scene
 * follows and when, the screens' turns, the fade, the skip control, the sounds and the loading
 * indicator. A test edits the field maps of a SplashScene, start turns them into scene text and
 * loads it, and frames or secondsUntilSwitch advance time in steps of kFrame. The next scene comes
 * through SlowScenes, which can delay it. Pointers and references into the splash scene must not
 * be used once the engine has switched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/components/audio_module.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/engine.h"
#include "platform/core/field_dump.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_module.h"
#include "progress/settings_keys.h"
#include "scene_flow/splash_screens.h"
#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;

constexpr float kFrame = 1.0f / 60.0f;
// Used both for the WAV header and for the number of samples written, so the two agree on the
// clip's length.
constexpr int kRate = 48000;

// Draws a label after the loading indicator, to see the GUI matrix it leaves behind.
class LaterLabel : public Component {
 public:
  void onGUI() override { Gui::label(Rect(0, 0, 10, 10), "later"); }
  static void describe(TypeBuilder<LaterLabel>&) {}
};

// The scene files of the build, with their background loads made slower by `extraSteps` frames, noting the
// frame in which a build completes.
class SlowScenes : public SceneSource {
 public:
  int extraSteps = 0;
  // Stays -1 until a build finishes, then holds the frame count read during the step that finished
  // it.
  long completedAt = -1;

  // Wraps the build that the file source makes. The wrapper keeps plain pointers to the engine and
  // to this source, so both must outlive it.
  std::unique_ptr<SceneBuild> begin(Engine& engine, const BuildScene& entry, int index) override {
    struct Build : SceneBuild {
      std::unique_ptr<SceneBuild> inner;
      Engine* engine;
      SlowScenes* owner;
      int waited = 0;
      float step() override {
        // The real build is not stepped while the wrapper waits, so the delay adds to its own
        // steps instead of overlapping them. With extraSteps at 40 the reported progress climbs
        // from 0.01 to 0.40 first.
        if (waited < owner->extraSteps) {
          ++waited;
          return 0.01f * static_cast<float>(waited);
        }
        float p = inner->step();
        if (inner->done()) owner->completedAt = engine->time().frameCount;
        return p;
      }
      // Both conditions are needed: the extra frames must have passed and the real build must have
      // finished.
      bool done() const override { return waited >= owner->extraSteps && inner->done(); }
      std::unique_ptr<Scene> take() override { return inner->take(); }
    };
    auto b = std::make_unique<Build>();
    b->inner = files_.begin(engine, entry, index);
    b->engine = &engine;
    b->owner = this;
    return b;
  }

 private:
  FileSceneSource files_;
};

// Writes a mono 16-bit WAV file holding one level for `seconds`.
void writeWav(const std::filesystem::path& file, float level, double seconds) {
  const auto frames = static_cast<uint32_t>(seconds * kRate);
  std::ofstream out(file, std::ios::binary);
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  out << "RIFF";
  // The size counts everything after this field: 36 bytes of headers plus two per sample, so 96036
  // for one second.
  put(36 + frames * 2, 4);
  out << "WAVEfmt ";
  // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second, two
  // bytes per sample frame and 16 bits per sample.
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  out << "data";
  put(frames * 2, 4);
  // A level of 0.25 becomes 8191. Going through int16_t first keeps the bit pattern of a negative
  // level, which a direct cast from float to an unsigned type would not guarantee.
  const auto sample = static_cast<uint16_t>(static_cast<int16_t>(level * 32767));
  for (uint32_t i = 0; i < frames; ++i) put(sample, 2);
}

// The event halfway through asks for sound index 1, which the animation event test relies on.
const char* kShowClip = R"(length: 1
curves:
  - property: position.x
    keys: [[0, 0], [1, 1]]
events:
  - { time: 0.5, method: PlaySound, int: 1 }
)";

// Its length of one second is what the tests add to a screen's m_time to find when the screen
// disappears.
const char* kHideClip = R"(length: 1
curves:
  - property: position.x
    keys: [[0, 1], [1, 0]]
)";

// Fields written one per line, under a component at the scene's usual indentation; an empty value leaves
// the field out.
std::string fieldLines(const std::map<std::string, std::string>& fields, const std::string& indent) {
  std::string out;
  // The map yields its keys in alphabetical order, so the text does not depend on the order in
  // which a test set them. A value of ~ is not empty and is written out as a null, unlike an empty
  // string, which drops the line.
  for (const auto& [key, value] : fields)
    if (!value.empty()) out += indent + key + ": " + value + "\n";
  return out;
}

// A splash scene: a camera, a canvas with the black image, progress bar, skip control and loading
// indicator, two screens (Logo, animated; Studio, plain; both inactive) and the sequencer "Splash".
struct SplashScene {
  // Two screens of 2 s, each followed by a wait of 1 s, put the start of the fade at 6 s. Tests
  // replace single entries and keep the rest.
  std::map<std::string, std::string> sequencer = {
      {"NextLevel", "Level2"},
      {"m_SplashScreens", "[{SplashUI: {ref: logo}, m_time: 2, WaitForNext: 1}, {SplashUI: {ref: studio}, m_time: 2, WaitForNext: 1}]"},
      {"Black", "{ref: black}"},
      {"ProgreesSlider", "{ref: progress}"},
      {"SkipUI", "{ref: skip}"},
      {"Loading", "{ref: spinner}"},
  };
  // The animation reference points at the screen's own object, which carries the Show and Hide
  // clips.
  std::map<std::string, std::string> logo = {{"m_animation", "{ref: logo}"}};
  std::map<std::string, std::string> studio;
  std::map<std::string, std::string> spinner = {{"Loading", "true"}};
  std::string spinnerImageColour = "[1, 1, 1, 1]";
  // Inserted after Plain as further children of Canvas, so each object's dash needs six spaces in
  // front of it.
  std::string extraObjects;

  std::string text() const {
    // Matches the depth of component fields under the children of Canvas. The sequencer sits on a
    // top-level object and therefore gets eight spaces instead.
    const std::string in = "            ";
    return R"(objects:
  - name: Main Camera
    tag: MainCamera
    position: [1, 2, 3]
    components:
      - type: Camera
  - name: Canvas
    components:
      - type: Canvas
    children:
      - name: Black
        id: black
        components:
          - type: Image
            color: [0, 0, 0, 0]
      - name: Progress
        id: progress
        components:
          - type: Slider
      - name: SkipButton
        id: skip
      - name: Spinner
        id: spinner
        components:
          - type: Image
            color: )" + spinnerImageColour + R"(
          - type: CanvasGroup
          - type: VTLoadingEffect
)" + fieldLines(spinner, in) +
           R"(      - name: Logo
        id: logo
        active: false
        components:
          - type: Animation
            clips: [anim/Show.anim.yaml, anim/Hide.anim.yaml]
            playAutomatically: false
          - type: Vantra
)" + fieldLines(logo, in) +
           R"(      - name: Studio
        id: studio
        active: false
        components:
          - type: CanvasGroup
          - type: Vantra
)" + fieldLines(studio, in) +
           R"(      - name: Plain
        id: plain
        active: false
)" + extraObjects +
           R"(  - name: Splash
    components:
      - type: VantraScreenUI
)" + fieldLines(sequencer, "        ");
  }
};

class SplashTest : public testing::EngineTest {
 protected:
  SplashTest() {
    // The clips, sounds and scene files are written before any scene is loaded, because the scene
    // text refers to them by path.
    write("anim/Show.anim.yaml", kShowClip);
    write("anim/Hide.anim.yaml", kHideClip);
    std::filesystem::create_directories(root / "sounds");
    writeWav(root / "sounds/tone.wav", 0.25f, 1.0);
    writeWav(root / "sounds/other.wav", 0.25f, 0.5);
    BuildList list;
    for (const char* name : {"splash", "tutorial", "02_Beach_MainMenu", "Level2"}) {
      write(std::string("scenes/") + name + ".yaml", "objects: []\n");
      list.scenes.push_back({name, std::string("scenes/") + name + ".yaml", {}});
    }
    engine.setBuildList(list);
    auto source = std::make_unique<SlowScenes>();
    // The plain pointer is taken before ownership moves to the engine, so tests can still set
    // extraSteps and read completedAt.
    scenes = source.get();
    engine.setSceneSource(std::move(source));
  }
  void start(const SplashScene& s) {
    // The splash scene is built directly from text and not through the scene source, so extraSteps
    // delays only what the sequencer loads.
    engine.startScene(loadSceneText(engine.assets(), s.text(), "splash.yaml", "splash", 0));
    startedAt = engine.time().time;
  }
  // Scaled seconds since the scene started (the engine's clock runs on across scenes).
  float elapsed() const { return static_cast<float>(engine.time().time - startedAt); }
  // Hides the fixture's own frames so that every call here uses the same frame length.
  void frames(int n) { EngineTest::frames(n, kFrame); }
  // Runs frames until the scene is replaced; returns the seconds of scaled time it took, or nothing.
  std::optional<float> secondsUntilSwitch(float limit = 30) {
    while (elapsed() < limit) {
      // The name is tested after each frame, so the result includes the frame in which the switch
      // happened.
      engine.runFrame(kFrame);
      if (engine.scene().name() != "splash") return elapsed();
    }
    return std::nullopt;
  }
  // Any object of that name, active or not.
  GameObject& object(const std::string& name) {
    GameObject* found = nullptr;
    engine.scene().forEach([&](GameObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  // Looked up anew at each call and dereferenced without a check, so it may be called only while
  // the splash scene is current.
  VantraScreenUI& sequencer() { return *object("Splash").getComponent<VantraScreenUI>(); }
  float blackAlpha() { return object("Black").getComponent<Image>()->color.a; }
  std::vector<AudioSourceComponent*> oneShots() {
    std::vector<AudioSourceComponent*> out;
    engine.scene().forEach([&](GameObject& o) {
      // An object already asked to go can still be found in the scene, so it is left out of the
      // count.
      if (o.name() == "One shot audio" && !o.destroyRequested()) out.push_back(o.getComponent<AudioSourceComponent>());
    });
    return out;
  }
  float mixPeak() {
    float peak = 0;
    // Takes absolute values, so a negative half-wave counts as much as a positive one; an empty
    // mix gives 0.
    for (float s : engine.module<AudioModule>()->lastMix()) peak = std::max(peak, std::abs(s));
    return peak;
  }
  std::vector<std::string> errors() const { return capture.texts(LogLevel::Error); }

  SlowScenes* scenes = nullptr;
  double startedAt = 0;
};

// --- which scene follows, and when ---

TEST_F(SplashTest, TheCompletedTutorialLeadsToTheMainMenuWhateverNextLevelHolds) {
  const std::pair<std::optional<int>, const char*> cases[] = {
      {std::nullopt, "Level2"}, {0, "Level2"}, {2, "Level2"}, {-1, "Level2"}, {1, "02_Beach_MainMenu"}};
  for (auto [value, target] : cases) {
    engine.setSettings(SettingsStore::openInMemory());
    if (value) engine.settings().setInt(keys::tutorial, *value);
    SplashScene s;
    // With no screens to wait for, Skip alone brings on the fade and the switch.
    s.sequencer["m_SplashScreens"] = "[]";
    start(s);
    engine.scene().find("Splash")->send("Skip");
    ASSERT_TRUE(secondsUntilSwitch()) << target;
    EXPECT_EQ(engine.scene().name(), target);
  }
}

TEST_F(SplashTest, TheLoadedSceneWaitsForTheFadeToReachFullAlpha) {
  start(SplashScene{});
  // Logo 2 s + 1 s, Studio 2 s + 1 s, then one second of fade; the load was ready after three frames.
  float lastAlpha = -1;
  bool heldSeen = false;
  while (engine.scene().name() == "splash" && elapsed() < 20) {
    // Sampled before each frame, because the image is gone after the switch. What remains at the
    // end is the alpha with which the last splash frame began, and it must already be full.
    lastAlpha = blackAlpha();
    // A value of 0.9 more than a second in means that the load is finished and only held back, not
    // still on its way.
    if (sequencer().load() && sequencer().load()->progress() == 0.9f && elapsed() > 1) heldSeen = true;
    engine.runFrame(kFrame);
    if (engine.scene().name() == "splash") {
      EXPECT_FALSE(sequencer().load()->isDone());
      // Stops just short of the 6 s at which the fade begins, leaving room for frame rounding.
      if (elapsed() < 5.95f) {
        EXPECT_EQ(blackAlpha(), 0.0f) << elapsed();
      }
    }
  }
  EXPECT_TRUE(heldSeen);
  EXPECT_EQ(engine.scene().name(), "Level2");
  EXPECT_GE(lastAlpha, 1.0f);
  EXPECT_NEAR(elapsed(), 7.0f, 0.1f);
}

TEST_F(SplashTest, AFadeDoneBeforeTheLoadSwitchesInTheFrameTheLoadCompletes) {
  scenes->extraSteps = 40;
  SplashScene s;
  s.sequencer["m_SplashScreens"] = "[]";
  // At this speed the fade is over within the two frames run below, long before the 40 extra steps
  // of the load.
  s.sequencer["SkipFadeSpeed"] = "1000";
  start(s);
  frames(1);
  engine.scene().find("Splash")->send("Skip");
  frames(2);
  ASSERT_GE(blackAlpha(), 1.0f);
  long switchedAt = -1;
  for (int i = 0; i < 100 && switchedAt < 0; ++i) {
    // Read before the frame runs, to give the number that the build sees while stepping in that
    // frame.
    long frame = engine.time().frameCount;
    engine.runFrame(kFrame);
    if (engine.scene().name() != "splash") switchedAt = frame;
  }
  // Shows that the delay really took effect; without it the comparison below could pass with an
  // ordinary fast load.
  ASSERT_GT(scenes->completedAt, 40);
  EXPECT_EQ(switchedAt, scenes->completedAt);
}

TEST_F(SplashTest, WithoutBlackTheSplashStillGoesOnAndSaysWhy) {
  SplashScene s;
  // An empty string leaves the field out of the scene text altogether.
  s.sequencer["Black"] = "";
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 0.5, WaitForNext: 0.5}]";
  start(s);
  engine.scene().find("Splash")->send("Skip");  // a second fade: still one error
  auto at = secondsUntilSwitch();
  ASSERT_TRUE(at);
  EXPECT_EQ(engine.scene().name(), "Level2");
  EXPECT_THAT(errors(), ::testing::ElementsAre(HasSubstr("has no Black image to fade")));
}

// --- the screens ---

TEST_F(SplashTest, ScreensShowAndHideInTurn) {
  start(SplashScene{});
  GameObject& logo = object("Logo");
  GameObject& studio = object("Studio");
  std::optional<float> logoOff, studioOn, fadeStart;
  while (engine.scene().name() == "splash" && elapsed() < 20) {
    engine.runFrame(kFrame);
    // The references to Logo and Studio belong to the old scene, so nothing below may run after
    // the switch.
    if (engine.scene().name() != "splash") break;
    float t = elapsed();
    if (!logoOff && !logo.activeSelf()) logoOff = t;
    if (!studioOn && studio.activeSelf()) studioOn = t;
    if (!fadeStart && blackAlpha() > 0) fadeStart = t;
    if (t < 2.9f) {
      EXPECT_TRUE(logo.activeSelf()) << t;
      EXPECT_FALSE(studio.activeSelf()) << t;
    }
  }
  ASSERT_TRUE(logoOff && studioOn && fadeStart);
  EXPECT_NEAR(*logoOff, 3.0f, 0.05f);  // hidden at 2 s, its 1 s hide clip played out
  // Studio comes on at 2 s of m_time plus 1 s of WaitForNext, the same moment at which Logo's hide
  // clip ends. Its own 2 s and 1 s then put the fade at 6 s.
  EXPECT_NEAR(*studioOn, 3.0f, 0.05f);
  EXPECT_NEAR(*fadeStart, 6.0f, 0.05f);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(SplashTest, AHideClipKeepsTheScreenForItsNominalLengthAtAnySpeed) {
  for (float speed : {0.5f, 1.0f, 2.0f}) {
    SplashScene s;
    s.logo["HideAnimSpeed"] = std::to_string(speed);
    s.logo["DelayStart"] = "0";  // the show clip plays at once, not over the hide clip
    // Hidden at 0.5 s, the screen must go at 1.5 s for each speed. If the speed counted, it would
    // go at 1.0 s for speed 2 and at 2.5 s for speed 0.5. The long WaitForNext keeps the sequence
    // from moving on meanwhile.
    s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: logo}, m_time: 0.5, WaitForNext: 5}]";
    start(s);
    GameObject& logo = object("Logo");
    while (elapsed() < 0.55f) frames(1);
    Animation& animation = *logo.getComponent<Animation>();
    EXPECT_TRUE(animation.isPlaying("Hide")) << speed;
    EXPECT_EQ(animation.state("Hide").speed(), speed);
    while (elapsed() < 1.45f) frames(1);
    EXPECT_TRUE(logo.activeSelf()) << speed;
    while (elapsed() < 1.55f) frames(1);
    EXPECT_FALSE(logo.activeSelf()) << speed;
  }
}

TEST_F(SplashTest, AScreenWithoutAnimationStaysUpAfterHiding) {
  SplashScene s;
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 0.5, WaitForNext: 5}]";
  start(s);
  // Three seconds: well past the hiding at 0.5 s, but still within the 5 s wait, so the scene has
  // not changed.
  frames(180);
  EXPECT_TRUE(object("Studio").activeSelf());
}

TEST_F(SplashTest, AMovieScreenWarnsAndFadesItsControlsOut) {
  SplashScene s;
  // The whole map is replaced, and CanvasAlpha points at the group on the screen's own object,
  // whose alpha is watched below.
  s.studio = {{"m_Type", "Movie"}, {"CanvasAlpha", "{ref: studio}"}};
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 10, WaitForNext: 2}]";
  start(s);
  CanvasGroup& group = *object("Studio").getComponent<CanvasGroup>();
  frames(2);  // a movie screen is hidden one frame after it is shown
  EXPECT_LT(group.alpha, 1.0f);
  // After 27 frames, 0.45 s, the warning is still due; after 37, about 0.62 s, it must have come
  // exactly once.
  frames(25);
  EXPECT_EQ(capture.count("IOS and Android doesn't support movie texture!"), 0u);
  frames(10);  // the warning comes after DelayStart
  EXPECT_EQ(capture.count("IOS and Android doesn't support movie texture!"), 1u);
  frames(40);
  EXPECT_LE(group.alpha, 0.0f);
  // The fade may overshoot a little below zero, so the check is that the value has stopped
  // changing, not that it equals 0.
  float settled = group.alpha;
  frames(10);
  EXPECT_EQ(group.alpha, settled);
  EXPECT_TRUE(secondsUntilSwitch());  // the fade follows WaitForNext
}

TEST_F(SplashTest, AnEntryWithoutVantraStopsTheSequenceThere) {
  SplashScene s;
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: plain}, m_time: 1, WaitForNext: 1}, {SplashUI: {ref: studio}}]";
  start(s);
  // Ten seconds, several times what the entries would need. The scene stays because the failed
  // sequence never reaches its fade, although Plain was shown before it stopped.
  frames(600);
  EXPECT_EQ(engine.scene().name(), "splash");
  EXPECT_TRUE(object("Plain").activeSelf());
  EXPECT_FALSE(object("Studio").activeSelf());
  EXPECT_EQ(blackAlpha(), 0.0f);
  EXPECT_THAT(errors(), ::testing::ElementsAre(HasSubstr("VantraScreenUI.routine Sequence")));
}

// --- skip control and loading indicator ---

TEST_F(SplashTest, CountSkipShowsTheSkipControlAfterWholeSeconds) {
  // The control appears on whole-second ticks: 2.5 is covered only by the third, 2 by the second,
  // and 0 still has to wait for the first.
  const std::pair<const char*, float> cases[] = {{"2.5", 3.0f}, {"2", 2.0f}, {"1", 1.0f}, {"0", 1.0f}};
  for (auto [timeForSkip, shownAt] : cases) {
    SplashScene s;
    // Turned off so that the finished load cannot show the control before the countdown does.
    s.sequencer["SkipWhenLoadLevel"] = "false";
    s.sequencer["TimeForSkip"] = timeForSkip;
    start(s);
    GameObject& skip = object("SkipButton");
    ASSERT_TRUE(skip.activeSelf());
    frames(1);
    EXPECT_FALSE(skip.activeSelf());  // hidden when the sequencer starts
    std::optional<float> at;
    while (!at && elapsed() < 10) {
      frames(1);
      if (skip.activeSelf()) at = elapsed();
    }
    ASSERT_TRUE(at) << timeForSkip;
    EXPECT_NEAR(*at, shownAt, 0.02f) << timeForSkip;
    // The repeating call has to end once the control is shown.
    EXPECT_FALSE(sequencer().isInvoking("CountSkip"));
  }
}

struct LoadedCase {
  const char* name;
  std::map<std::string, std::string> fields;
  bool skipShown, spinnerOn;
  size_t errorCount;
};

TEST_F(SplashTest, CompletedLoadingShowsTheSkipControlAndStopsTheIndicator) {
  // Without a progress bar the loading never counts as complete, so the control stays hidden and
  // the indicator keeps running. Without an indicator the control still appears, at the price of
  // one error.
  const LoadedCase cases[] = {
      {"defaults", {}, true, false, 0},
      {"indicator kept", {{"HideLoadingWhenLoad", "false"}}, true, true, 0},
      {"no progress bar", {{"ProgreesSlider", "~"}}, false, true, 0},
      {"no indicator", {{"Loading", "~"}}, true, true, 1},
  };
  for (const LoadedCase& c : cases) {
    // Captured messages carry over between cases, so they are cleared to keep errorCount a count
    // for one case.
    capture.clear();
    SplashScene s;
    for (const auto& [k, v] : c.fields) s.sequencer[k] = v;
    // The first screen lasts 100 s, so the scene is still there when the fields are read after 5.5
    // s.
    s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 100}]";
    start(s);
    frames(30);
    // At half a second the file load has had ample frames, but the bar, which eases towards its
    // target, has not caught up yet.
    EXPECT_FALSE(sequencer().loadingComplete()) << c.name;
    frames(300);
    EXPECT_EQ(sequencer().loadingComplete(), c.fields.count("ProgreesSlider") == 0) << c.name;
    EXPECT_EQ(object("SkipButton").activeSelf(), c.skipShown) << c.name;
    EXPECT_EQ(object("Spinner").getComponent<VTLoadingEffect>()->Loading, c.spinnerOn) << c.name;
    EXPECT_EQ(errors().size(), c.errorCount) << c.name;
  }
}

TEST_F(SplashTest, TheProgressBarAimsPastTheHeldProgress) {
  SplashScene s;
  s.sequencer["m_SplashScreens"] = "[]";
  start(s);
  Slider& bar = *object("Progress").getComponent<Slider>();
  frames(1);
  // Each frame covers 2 * kFrame of the remaining distance, so the first moves the bar by 0.1 /
  // 30, about 0.0033.
  EXPECT_NEAR(bar.value, 0.1f * 2 * kFrame, 1e-5f);  // the first frame aims at 0 + 0.1
  frames(600);
  EXPECT_FLOAT_EQ(sequencer().load()->progress(), 0.9f);
  // The held progress of 0.9 plus 0.1 gives a target of 1, which the bar comes close to without
  // passing it. Aiming at 0.9 itself would leave it short.
  EXPECT_GT(bar.value, 0.99f);
  EXPECT_LE(bar.value, 1.0f);
}

// --- sounds ---

struct VolumeCase {
  const char* volume;
  bool heard;
};

TEST_F(SplashTest, ScreenSoundsPlayFromTheCameraAtTheScreensVolume) {
  for (VolumeCase c : {VolumeCase{"0", false}, VolumeCase{"1", true}}) {
    SplashScene s;
    s.studio = {{"ShowSound", "sounds/tone.wav"}, {"DelayStart", "0"}, {"m_volume", c.volume}};
    s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 100}]";
    start(s);
    frames(1);  // the sequencer starts and shows the screen
    auto shots = oneShots();
    ASSERT_EQ(shots.size(), 1u) << c.volume;
    // The same position as Main Camera in the scene text, not that of the screen.
    EXPECT_EQ(shots[0]->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(shots[0]->clip.path(), "sounds/tone.wav");
    float loudest = 0;
    // Half a second of listening lies within the one-second tone. The threshold of 0.05 is well
    // under the tone's level of 0.25, so it asks only whether the sound is heard.
    for (int i = 0; i < 30; ++i) {
      frames(1);
      loudest = std::max(loudest, mixPeak());
    }
    if (c.heard) {
      EXPECT_GT(loudest, 0.05f);
    } else {
      EXPECT_EQ(loudest, 0.0f);
    }
  }
}

TEST_F(SplashTest, AOneShotObjectGoesAfterTheClipLengthCountedFromTheCall) {
  SplashScene s;
  s.studio = {{"ShowSound", "sounds/tone.wav"}, {"DelayStart", "0"}, {"m_volume", "1"}, {"ShowSoundDelay", "0.5"}};
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 100}]";
  start(s);
  int heardFrames = 0, framesAlive = 0;  // counted from the first frame, which plays the sound
  // Two seconds are enough to tell the cases apart: an object whose life began after the 0.5 s
  // delay would be counted for 90 frames, not 60.
  for (int i = 0; i < 120; ++i) {
    frames(1);
    if (!oneShots().empty()) ++framesAlive;
    if (mixPeak() > 0.05f) ++heardFrames;
  }
  EXPECT_NEAR(framesAlive, 60, 2);
  EXPECT_NEAR(heardFrames, 30, 3);  // the delay ate half of the one-second clip
}

TEST_F(SplashTest, PlaySoundPlaysOnlyValidIndices) {
  // The list holds two sounds, so 2 and -1 lie just outside it at either end. They are ignored
  // without a sound, while a missing value also logs a message.
  const std::pair<MessageArg, const char*> cases[] = {
      {0, "sounds/tone.wav"}, {1, "sounds/other.wav"}, {2, nullptr}, {-1, nullptr}, {MessageArg(), nullptr}};
  SplashScene s;
  s.studio = {{"SoundAnimation", "[sounds/tone.wav, sounds/other.wav]"}, {"m_volume", "1"}};
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: studio}, m_time: 100}]";
  start(s);
  frames(1);  // the screen is shown, so it receives messages
  for (const auto& [index, clip] : cases) {
    // No frame runs inside the loop, so sounds from earlier cases are still in the scene and only
    // the increase tells what this message did.
    size_t before = oneShots().size();
    object("Studio").send("PlaySound", index);
    auto shots = oneShots();
    if (clip) {
      ASSERT_EQ(shots.size(), before + 1) << index.describe();
      EXPECT_EQ(shots.back()->clip.path(), clip);
    } else {
      EXPECT_EQ(shots.size(), before) << index.describe();
    }
  }
  EXPECT_EQ(capture.count("Vantra.PlaySound on \"Canvas/Studio\" needs a whole-number index, got no value"), 1u);
}

TEST_F(SplashTest, AnimationEventsPlayScreenSounds) {
  SplashScene s;
  s.logo["SoundAnimation"] = "[sounds/tone.wav, sounds/other.wav]";
  s.logo["DelayStart"] = "0";
  start(s);
  // Twenty frames are 0.33 s, before the event at 0.5 s; twenty more reach 0.67 s, after it.
  frames(20);
  EXPECT_TRUE(oneShots().empty());
  frames(20);  // the show clip's event at 0.5 s asks for index 1
  auto shots = oneShots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->clip.path(), "sounds/other.wav");
}

// --- the loading indicator ---

TEST_F(SplashTest, TheDrawnIndicatorTurnsItsPictureAboutItsCentre) {
  for (float size : {50.0f, 80.0f}) {
    SplashScene s;
    s.spinner = {{"m_Type", "1"}, {"Loading", "true"}, {"m_Size", std::to_string(size)}};
    s.extraObjects = "      - name: After\n        components:\n          - type: Test_LaterLabel\n";
    start(s);
    VTLoadingEffect& spinner = *object("Spinner").getComponent<VTLoadingEffect>();
    // The texture is made in memory and assigned directly, so the path is only a label and no
    // image file is needed.
    spinner.LoadingTex = Asset<Texture2D>(std::make_shared<Texture2D>(4, 4), "textures/spinner.png");
    frames(50);  // 500 degrees a second: 416.7 degrees, drawn as 56.7
    const auto& calls = engine.module<UiModule>()->guiRecorder()->lastFrame();
    ASSERT_EQ(calls.size(), 3u);
    const float h = 720;
    EXPECT_EQ(calls[0].kind, GuiDraw::Kind::Label);
    EXPECT_EQ(calls[0].text, "Loading...");
    // For a size of 50 the label starts at (70, 695) and the picture fills (10, 670) to (60, 720),
    // with its centre at (35, 695).
    EXPECT_EQ(calls[0].rect, Rect(size + 20, h - 25, 200, 30));
    EXPECT_EQ(calls[0].rotation, 0.0f);
    EXPECT_EQ(calls[1].kind, GuiDraw::Kind::Texture);
    EXPECT_EQ(calls[1].rect, Rect(10, h - size, size, size));
    EXPECT_NEAR(spinner.angle(), 500.0f * 50 * kFrame, 1e-2f);
    EXPECT_NEAR(calls[1].rotation, std::fmod(spinner.angle(), 360.0f), 1e-2f);
    const Vec2 pivot(10 + size / 2, h - size / 2);
    // A rotation leaves only its own centre in place, so the pivot mapping to itself shows that
    // the picture turns about its middle.
    const Vec2 turned = Gui::transformPoint(calls[1].matrix, pivot);
    EXPECT_NEAR(turned.x, pivot.x, 1e-3f);
    EXPECT_NEAR(turned.y, pivot.y, 1e-3f);
    EXPECT_EQ(calls[2].text, "later");
    EXPECT_EQ(calls[2].rotation, 0.0f);  // the matrix was put back

    spinner.Loading = false;
    frames(1);
    // Only the later label is left: the indicator draws neither its text nor its picture once
    // Loading is off.
    EXPECT_EQ(engine.module<UiModule>()->guiRecorder()->lastFrame().size(), 1u);
  }
}

TEST_F(SplashTest, TheImageIndicatorSpinsAndFades) {
  for (bool withGroup : {true, false}) {
    SplashScene s;
    // The image starts transparent so that the fade-in can be seen when there is no group to fade.
    s.spinnerImageColour = "[1, 1, 1, 0]";
    s.spinner = {{"m_Speed", "90"}, {"Loading", "true"}};
    if (withGroup) s.spinner["m_Alpha"] = "{ref: spinner}";
    start(s);
    GameObject& spinner = object("Spinner");
    CanvasGroup& group = *spinner.getComponent<CanvasGroup>();
    Image& image = *spinner.getComponent<Image>();
    if (withGroup) group.alpha = 0;
    auto alpha = [&] { return withGroup ? group.alpha : image.color.a; };
    frames(60);
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 90.0f, 0.5f);
    // Each frame closes 2 * kFrame, a thirtieth, of the gap to 1, so after 60 frames about 0.87 is
    // reached. Fading out shrinks the alpha by the same factor per frame, which leaves about 0.11.
    const float expected = 1 - std::pow(1 - 2 * kFrame, 60.0f);
    EXPECT_NEAR(alpha(), expected, 1e-3f) << withGroup;
    EXPECT_EQ(withGroup ? image.color.a : group.alpha, withGroup ? 0.0f : 1.0f);  // the other one is left alone
    spinner.getComponent<VTLoadingEffect>()->Loading = false;
    frames(60);
    // The angle is unchanged after another second, so turning Loading off stops the spin at once
    // while the alpha still fades.
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 90.0f, 0.5f);
    EXPECT_NEAR(alpha(), expected * std::pow(1 - 2 * kFrame, 60.0f), 1e-3f) << withGroup;
  }
}

// --- scene files ---

TEST_F(SplashTest, BadScreenEntriesAreSceneErrors) {
  // One case each for an unknown key, an entry that is not a mapping, a value of the wrong type
  // and a reference to an id that does not exist.
  const std::pair<const char*, const char*> cases[] = {
      {"[{SplashUI: {ref: logo}, m_tme: 2}]", "unknown key \"m_tme\" (expected SplashUI, m_time, WaitForNext)"},
      {"[3]", "expected a splash screen {SplashUI, m_time, WaitForNext}, got \"3\""},
      {"[{m_time: soon}]", "expected a number, got \"soon\""},
      {"[{SplashUI: {ref: nowhere}}]", "no object with id \"nowhere\""},
  };
  for (auto [entries, message] : cases) {
    SplashScene s;
    s.sequencer["m_SplashScreens"] = entries;
    try {
      start(s);
      // Reached only if loading did not throw, which would mean the bad entry was taken silently.
      ADD_FAILURE() << entries << " was accepted";
    } catch (const SceneFileError& e) {
      const std::string text = static_cast<const std::exception&>(e).what();
      EXPECT_THAT(text, HasSubstr(message));
      // The message must also name the field, so that a scene's author can find the entry.
      EXPECT_THAT(text, HasSubstr("m_SplashScreens"));
    }
  }
}

TEST_F(SplashTest, ScreenEntriesReadTheirDefaultsAndShowInStateDumps) {
  SplashScene s;
  // The first entry leaves out both times to show their defaults; the second gives both and has a
  // null object, for which Splash() is false.
  s.sequencer["m_SplashScreens"] = "[{SplashUI: {ref: logo}}, {SplashUI: ~, m_time: 4, WaitForNext: 0.5}]";
  start(s);
  const List<VTS>& entries = sequencer().m_SplashScreens;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].SplashUI.get(), &object("Logo"));
  EXPECT_EQ(entries[0].m_time, 2.0f);
  EXPECT_EQ(entries[0].WaitForNext, 1.0f);
  EXPECT_TRUE(entries[0].Splash());
  EXPECT_FALSE(entries[1].Splash());
  EXPECT_EQ(entries[1].m_time, 4.0f);
  const FieldInfo* field = sequencer().type().findField("m_SplashScreens");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->kind, "list of splash screen");
  // Index 1 picks the second entry: a null reference is dumped as null, and 4.0 and 0.5 have exact
  // binary forms, so comparing for equality works.
  EXPECT_EQ(dumpField(*field, sequencer())[1], nlohmann::json({{"SplashUI", nullptr}, {"m_time", 4.0}, {"WaitForNext", 0.5}}));
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerSplashTestComponents(ComponentRegistry& registry) {
  // Scene text refers to this component as Test_LaterLabel, with a prefix that is not part of the
  // name given here.
  addTestComponent<LaterLabel>(registry, "LaterLabel");
}
}  // namespace somnia::testing
