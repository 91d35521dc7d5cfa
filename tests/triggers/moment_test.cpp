// The typical scripted moment, played from its one scene file with the real build: the player walks into a
// doorway, the proximity sensor's instruction shows "Scare", whose switches turn on the blood filter and the
// camera shake and slow time, its SHOW_TIMER shows "Whisper" after 5 s of slowed time, Whisper types its text
// and its timed loader loads the prison's loading scene. The same file is the complete example of docs/scripting.md.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "app/game_components.h"
#include "app/headless_run.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/camera_filter.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

using nlohmann::json;

const std::filesystem::path kMoment = std::filesystem::path(MOMENT_DIR) / "scripted_moment.yaml";

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first frame in which each step of the moment could be seen.
struct Steps {
  long scareShown = -1, bloodOn = -1, shakeOn = -1, cameraMoves = -1, slowMotion = -1, whisperShown = -1, loaded = -1;
};

TEST(ScriptedMoment, EachStepHappensInItsFrame) {
  registerGameComponents(ComponentRegistry::instance());
  Engine engine(EngineConfig{SOMNIA_CONTENT_DIR, true, 1, {}});
  LogCapture capture(engine.log());
  engine.setSettings(SettingsStore::openInMemory());
  engine.setBuildList(loadBuildList(std::filesystem::path(SOMNIA_CONTENT_DIR) / "build.yaml"));
  engine.setSceneSource(std::make_unique<FileSceneSource>());
  engine.startScene(loadSceneFile(engine.assets(), kMoment.string(), "scripted_moment", -1));
  Scene* moment = &engine.scene();
  // Look-ups by name see only active objects: the inactive ones are found by a walk.
  auto named = [&](const char* name) {
    GameObject* found = nullptr;
    moment->forEach([&](GameObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  };
  GameObject& scare = *named("Scare");
  GameObject& whisper = *named("Whisper");
  GameObject& camera = *named("Camera");
  Component& shake = *named("Quake")->getComponent("shake");
  Steps seen;
  auto first = [&](long& slot, bool now) {
    if (slot < 0 && now) slot = engine.time().frameCount - 1;  // numbered from 0, as headless runs print them
  };
  while (engine.time().frameCount < 3000) {
    engine.runFrame(1.0f / 60.0f);
    if (engine.scene().name() != "scripted_moment") {
      seen.loaded = engine.time().frameCount - 1;  // the frame at whose end the scene was replaced
      break;
    }
    first(seen.scareShown, scare.activeSelf());
    first(seen.bloodOn, findCameraFilter(camera, "BloodFilter")->enabled());
    first(seen.shakeOn, shake.enabled());
    first(seen.cameraMoves, camera.transform().localPosition().y != 0.6f);
    first(seen.slowMotion, engine.timeScale() == 0.2f);
    first(seen.whisperShown, whisper.activeSelf());
  }
  // Walking at 2 m/s along a view pitched 40 degrees down is 1.53 m/s on the ground: the player's capsule
  // (radius 0.5) touches the doorway's face (z = 3.5) a little under 2 s after the start.
  EXPECT_EQ(seen.scareShown, 118);
  // Everything on Scare starts in the frame it is shown; the shake's first step moves the camera at once.
  EXPECT_EQ(seen.bloodOn, seen.scareShown);
  EXPECT_EQ(seen.shakeOn, seen.scareShown);
  EXPECT_EQ(seen.slowMotion, seen.scareShown);
  EXPECT_LE(seen.cameraMoves - seen.scareShown, 1);
  // The timer's first frame still counts that frame's 1/60 s; then 1/300 s a frame at the time scale of 0.2:
  // the 5 s of scaled time are used up 1495 frames (about 25 s of real time) later.
  EXPECT_EQ(seen.whisperShown - seen.scareShown, 1495);
  // Whisper's loader starts in the next frame and waits 1 s of scaled time, 300 frames; the scene is replaced
  // at the end of the frame in which its countdown falls below zero (frame 1914, as headless runs print it).
  EXPECT_EQ(seen.loaded - seen.whisperShown, 301);
  EXPECT_EQ(seen.loaded, 1914);
  EXPECT_EQ(engine.scene().name(), "Loading_05_1_Prison");
  EXPECT_EQ(engine.timeScale(), 0.2f);  // slow motion carries into the next scene
  EXPECT_THAT(capture.texts(LogLevel::Error), ::testing::IsEmpty());
}

class ScriptedMomentRun : public ::testing::Test {
 protected:
  ScriptedMomentRun() : dir(std::filesystem::temp_directory_path() / ("somnia-moment-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~ScriptedMomentRun() override { std::filesystem::remove_all(dir); }
  // A headless run of the scene file, as `somnia --headless --scene FILE --seconds S --dump-state` does it.
  json run(double seconds, std::string& out, const std::filesystem::path& scene = kMoment,
           const std::filesystem::path& input = {}) {
    HeadlessOptions o;
    o.scene = scene.string();
    o.inputFile = input.string();
    o.seconds = seconds;
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (dir / "settings.db").string();
    o.dumpStateFile = (dir / "state.json").string();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runHeadless(o), 0);
    out = ::testing::internal::GetCapturedStdout();
    return json::parse(readFile(o.dumpStateFile));
  }
  static const json& component(const json& state, const std::string& path, const std::string& type) {
    for (const json& o : state["objects"])
      if (o["path"] == path)
        for (const json& c : o["components"])
          if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + path);
  }
  static bool active(const json& state, const std::string& path) {
    for (const json& o : state["objects"])
      if (o["path"] == path) return o["activeSelf"].get<bool>();
    throw std::runtime_error("no object " + path);
  }
  std::filesystem::path dir;
};

TEST_F(ScriptedMomentRun, TheStateJustBeforeTheLoadAndTheSceneAfterIt) {
  std::string out;
  json before = run(31.5, out);  // Whisper shown in frame 1613, the load in frame 1914
  EXPECT_EQ(before["scene"], "scripted_moment");
  EXPECT_FLOAT_EQ(before["timeScale"].get<float>(), 0.2f);
  EXPECT_TRUE(active(before, "Scare"));
  EXPECT_TRUE(active(before, "Player/Camera/Whisper"));
  // The writer has typed the first words of its text in slow motion, a click a character.
  EXPECT_EQ(component(before, "Player/Camera/Whisper", "TextMesh")["fields"]["text"], "Someone is standing beh");
  EXPECT_TRUE(component(before, "Player/Camera", "BloodFilter")["enabled"].get<bool>());
  EXPECT_TRUE(component(before, "Quake", "shake")["enabled"].get<bool>());
  EXPECT_LT(component(before, "Scare", "SHOW_TIMER")["fields"]["timeLeft"].get<float>(), 0);
  EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("ERROR")));

  json after = run(33, out);
  EXPECT_THAT(out, ::testing::HasSubstr("[frame 1914] scene: Loading_05_1_Prison"));
  EXPECT_EQ(after["scene"], "Loading_05_1_Prison");
  EXPECT_FLOAT_EQ(after["timeScale"].get<float>(), 0.2f);
}

// A timeline clicks twice at the centre of the screen: the poster's click sensor hides it, and the second
// click reaches the link behind it, whose web action prefixes, logs and opens its address once.
TEST_F(ScriptedMomentRun, ClicksFromAnInputTimelineTearThePosterDownAndReachTheLinkBehindIt) {
  const std::filesystem::path moment = MOMENT_DIR;
  std::string out;
  json state = run(1.5, out, moment / "poster_wall.yaml", moment / "poster_wall_clicks.yaml");
  EXPECT_FALSE(active(state, "Poster"));
  EXPECT_THAT(out, ::testing::HasSubstr("[frame 65] INFO: http://example.org/somnia-behind-the-poster\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("[frame 65] INFO: Open URL: http://example.org/somnia-behind-the-poster\n"));
  for (const json& o : state["objects"]) EXPECT_NE(o["path"], "HiddenLink");  // destroyed after its action
  EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("ERROR")));
}

TEST(ScriptedMomentDocs, TheGuideShowsTheSceneFileAsItIs) {
  std::string guide = readFile(std::filesystem::path(SOMNIA_SOURCE_DIR) / "docs" / "scripting.md");
  EXPECT_THAT(guide, ::testing::HasSubstr(readFile(kMoment)));
}

}  // namespace
}  // namespace somnia
