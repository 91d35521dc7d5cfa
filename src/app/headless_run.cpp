#include "app/headless_run.h"

#include "app/game_components.h"
#include "platform/core/registry.h"

#include <cstdio>
#include <fstream>

#include "platform/core/safe_text.h"
#include "platform/core/state_dump.h"
#include "platform/input/input_timeline.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

#ifndef SOMNIA_CONTENT_DIR
#define SOMNIA_CONTENT_DIR "content"
#endif

namespace somnia {

int runHeadless(const HeadlessOptions& o) {
  std::filesystem::path content = o.contentDir.empty() ? std::filesystem::path(SOMNIA_CONTENT_DIR) : std::filesystem::path(o.contentDir);
  registerGameComponents(ComponentRegistry::instance());
  EngineConfig config{content, true, o.seed, o.screen};
  Engine engine(config);
  engine.log().addSink(stdoutSink());
  try {
    engine.setBuildList(loadBuildList(content / "build.yaml"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: the build list cannot be read: %s\n", printable(e.what()).c_str());
    return 1;
  }
  engine.setSceneSource(std::make_unique<FileSceneSource>());
  try {
    std::filesystem::path file = o.settingsFile.empty() ? SettingsStore::defaultPath() : std::filesystem::path(o.settingsFile);
    engine.setSettings(SettingsStore::open(file));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: %s\n", printable(e.what()).c_str());
    return 1;
  }
  std::optional<InputTimeline> timeline;
  if (!o.inputFile.empty()) {
    try {
      timeline = InputTimeline::load(o.inputFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "somnia: %s\n", printable(e.what()).c_str());
      return 1;
    }
    engine.inputSource = [&](Input& input) { timeline->apply(engine, input); };
  }
  engine.onSceneChanged = [&](const Scene& s) {
    std::printf("[frame %ld] scene: %s\n", engine.time().frameCount, s.name().c_str());
    std::fflush(stdout);
  };
  try {
    std::error_code fileError;
    bool isFile = o.scene.ends_with(".yaml") && std::filesystem::is_regular_file(o.scene, fileError);
    if (isFile) {
      auto scene = loadSceneFile(engine.assets(), std::filesystem::absolute(o.scene).string(),
                                 std::filesystem::path(o.scene).stem().string(), -1);
      engine.startScene(std::move(scene));
    } else if (o.scene.empty()) {
      if (engine.buildList().scenes.empty()) throw SceneLoadError("the build list has no scenes");
      engine.startScene(engine.buildList().scenes[0].name);
    } else {
      engine.startScene(o.scene);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: the scene cannot be loaded: %s\n", printable(e.what()).c_str());
    return 1;
  }
  const long maxFrames = o.frames ? *o.frames : -1;
  const double maxSeconds = o.seconds ? *o.seconds : -1;
  for (long frame = 0;; ++frame) {
    if (maxFrames >= 0 && frame >= maxFrames) break;
    if (maxSeconds >= 0 && engine.time().unscaledTime + 1e-9 >= maxSeconds) break;
    engine.runFrame(o.dt);
    if (engine.quitRequested()) {
      std::printf("[frame %ld] quit\n", engine.time().frameCount - 1);
      break;
    }
  }
  if (!o.dumpStateFile.empty()) {
    std::ofstream out(o.dumpStateFile);
    out << stateDumpText(engine);
    if (!out) {
      std::fprintf(stderr, "somnia: cannot write %s\n", o.dumpStateFile.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace somnia
