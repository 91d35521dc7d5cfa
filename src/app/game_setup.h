#pragma once
// What the headless run and the window run share: the game's engine made ready to play (components
// registered, build list, scene source, settings store, input timeline) and its first scene started.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/headless_run.h"
#include "platform/core/engine.h"
#include "platform/input/input_timeline.h"

namespace somnia {

// A set-up step failed; what() is the message printed after "somnia: " (exit status 1).
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GameSetup {
  std::unique_ptr<Engine> engine;
  std::optional<InputTimeline> timeline;
  bool temporaryStore = false;  // no --settings on a headless run: a store that is dropped at the end
};

// The content folder of the options, else the one this program was built with.
std::filesystem::path contentFolder(const HeadlessOptions& options);

// Makes the engine, prints its log to standard output and scene changes as "[frame N] scene: NAME".
// `wrapSource` may wrap the file scene source (the window watches background loads through it).
// A headless run without --settings plays on a temporary store in memory, so the player's own settings
// stay as they are; a window run uses the player's store. Throws SetupError.
GameSetup setUpGame(const HeadlessOptions& options, bool headless, Screen screen,
                    const std::function<std::unique_ptr<SceneSource>(std::unique_ptr<SceneSource>)>& wrapSource = {});

// Starts the scene the options name (a build-list name or alias, a scene file), else build index 0.
// Throws SetupError("the scene cannot be loaded: ...").
void startFirstScene(Engine& engine, const std::string& scene);

}  // namespace somnia
