/*
 * Sets up a running engine with in-memory settings, loads scene text into it, finds objects and
 * drives frames under scripted input.
 */
#include "support/engine_test.h"

#include "platform/scene_file/scene_file.h"

namespace somnia::testing {

// A content root chosen by the caller wins over the temporary folder.
EngineConfig EngineTest::withContent(EngineConfig config, const TempFolder& folder) {
  if (config.contentRoot.empty()) config.contentRoot = folder.path();
  return config;
}

// content is declared before engine, so the folder exists when its path is passed on.
EngineTest::EngineTest(EngineConfig config)
    : content("somnia-engine-test"), engine(withContent(std::move(config), content)), capture(engine.log()) {
  engine.setSettings(SettingsStore::openInMemory());
  engine.startScene(std::make_unique<Scene>("test", 0));
}

EngineTest::~EngineTest() = default;

void EngineTest::startScene(const std::string& yaml, const std::string& sceneName, int buildIndex) {
  engine.startScene(loadSceneText(engine.assets(), yaml, sceneName + ".yaml", sceneName, buildIndex));
}

std::string EngineTest::sceneError(const std::string& yaml, const std::string& sceneName) {
  try {
    loadSceneText(engine.assets(), yaml, sceneName + ".yaml", sceneName, 0);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

GameObject& EngineTest::find(const std::string& name) {
  GameObject* found = nullptr;
  engine.scene().forEach([&](GameObject& o) {
    // The first match is kept; later objects of the same name are ignored.
    if (!found && o.name() == name) found = &o;
  });
  if (!found) throw std::runtime_error("no object " + name);
  return *found;
}

void EngineTest::runTimeline(const std::string& text, float extraSeconds, float dt) {
  auto timeline = std::make_shared<InputTimeline>(InputTimeline::parse(text, "timeline.yaml"));
  engine.inputSource = [this, timeline](Input& in) { timeline->apply(engine, in); };
  std::optional<double> finishedAt;
  for (int guard = 0; guard < 1'000'000; ++guard) {
    // The finish time is noted once, and the extra wait counts unscaled time, so the scene's time
    // scale does not stretch it. The 1e-6 absorbs rounding: 0.5 s at 1/60 takes 30 frames.
    if (!finishedAt && timeline->finished()) finishedAt = engine.time().unscaledTime;
    if (finishedAt && engine.time().unscaledTime - *finishedAt >= extraSeconds - 1e-6) break;
    engine.runFrame(dt);
  }
  // Later frames must not replay the timeline.
  engine.inputSource = nullptr;
}

void EngineTest::expectNoErrors() const {
  for (const LogLine& line : capture.lines())
    if (line.level == LogLevel::Error) ADD_FAILURE() << "logged: " << line.text;
}

}  // namespace somnia::testing
