/*
 * Builds an engine that is ready to play, then starts its first scene in a separate call.
 * Component registration comes before the engine is made, and the build list, scene source and
 * settings store are in place before any scene starts. Failures to read the build list, open the
 * store, load the timeline or start the scene leave as SetupError, so callers need to catch just
 * that type.
 */
#include "app/game_setup.h"

#include <cstdio>

#include "app/game_components.h"
#include "platform/core/registry.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

#ifndef SOMNIA_CONTENT_DIR
// Used when the build names no folder; being relative, it is looked up from the working directory.
#define SOMNIA_CONTENT_DIR "content"
#endif
#ifndef SOMNIA_COMPILED_DIR
#define SOMNIA_COMPILED_DIR ""
#endif

namespace somnia {

std::filesystem::path contentFolder(const HeadlessOptions& o) {
  return o.contentDir.empty() ? std::filesystem::path(SOMNIA_CONTENT_DIR) : std::filesystem::path(o.contentDir);
}

GameSetup setUpGame(const HeadlessOptions& o, bool headless, Screen screen,
                    const std::function<std::unique_ptr<SceneSource>(std::unique_ptr<SceneSource>)>& wrapSource) {
  const std::filesystem::path content = contentFolder(o);
  registerGameComponents(ComponentRegistry::instance());
  GameSetup setup;
  setup.engine = std::make_unique<Engine>(EngineConfig{content, headless, o.seed, screen});
  Engine& engine = *setup.engine;
  engine.log().addSink(stdoutSink());
  try {
    engine.setBuildList(loadBuildList(content / "build.yaml"));
  } catch (const std::exception& e) {
    throw SetupError(std::string("the build list cannot be read: ") + e.what());
  }
  // The build's compiled trees stand in for parsing unchanged text, but only for the build's own content.
  std::unique_ptr<SceneSource> source = std::make_unique<FileSceneSource>(
      o.contentDir.empty() ? std::filesystem::path(SOMNIA_COMPILED_DIR) : std::filesystem::path());
  // A wrapper takes ownership of the file source and hands back the one the engine will own.
  engine.setSceneSource(wrapSource ? wrapSource(std::move(source)) : std::move(source));
  try {
    if (headless && o.settingsFile.empty()) {
      engine.setSettings(SettingsStore::openInMemory());
      setup.temporaryStore = true;
    } else {
      // Only a window run can reach defaultPath(), since a headless run without a settings file
      // took the branch above.
      engine.setSettings(SettingsStore::open(o.settingsFile.empty() ? SettingsStore::defaultPath() : std::filesystem::path(o.settingsFile)));
    }
  } catch (const std::exception& e) {
    throw SetupError(e.what());
  }
  if (!o.inputFile.empty()) {
    try {
      setup.timeline = InputTimeline::load(o.inputFile);
    } catch (const std::exception& e) {
      throw SetupError(e.what());
    }
  }
  // The captured reference stays valid after the return: moving GameSetup moves the pointer, while
  // the engine stays where it is on the heap.
  engine.onSceneChanged = [&engine](const Scene& s) {
    std::printf("[frame %ld] scene: %s\n", engine.time().frameCount, s.name().c_str());
    // Flushed so that the line appears at once even when output goes to a pipe or file.
    std::fflush(stdout);
  };
  return setup;
}

void startFirstScene(Engine& engine, const std::string& scene) {
  try {
    std::error_code error;
    // The error_code overload makes a failed lookup give false instead of throwing, and the text
    // is then tried as a scene name. An existing "rooms/hall.yaml" is loaded under the name
    // "hall".
    if (scene.ends_with(".yaml") && std::filesystem::is_regular_file(scene, error)) {
      engine.startScene(loadSceneFile(engine.assets(), std::filesystem::absolute(scene).string(), std::filesystem::path(scene).stem().string(), -1));
    } else if (scene.empty()) {
      if (engine.buildList().scenes.empty()) throw SceneLoadError("the build list has no scenes");
      engine.startScene(engine.buildList().scenes[0].name);
    } else {
      engine.startScene(scene);
    }
  } catch (const SetupError&) {
    // SetupError is itself a std::exception, so it must be caught first to pass on without a
    // second prefix.
    throw;
  } catch (const std::exception& e) {
    throw SetupError(std::string("the scene cannot be loaded: ") + e.what());
  }
}

}  // namespace somnia
