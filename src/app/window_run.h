#pragma once
// Plays the game in a window: SDL2 and OpenGL, the devices as input, sound through the audio module.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "platform/core/engine.h"

namespace somnia {

struct WindowOptions {
  HeadlessOptions run;      // scene, frames, seconds, input, settings, seed, content, dump-state
  bool screenGiven = false;  // --screen: the window's size
  bool dtGiven = false;      // --dt: fixed frame times instead of the clock
  enum class View { Auto, Mono, Stereo } view = View::Auto;
  std::string viewerFile;       // --viewer: a viewer profile (YAML)
  std::string screenshotFile;   // --screenshot: draw frames, write a PNG, end
  std::optional<long> benchFrames;  // --bench-frames: draw frames, print the median and 99th percentile
  std::string logFile;          // --log; empty: the default log file
  bool fullscreen = false;
  bool comfort = false;         // --comfort: the comfort vignette from the start (V switches it)
};

// How the run ended: a status to exit with, or no display to open a window on (the caller runs headless).
struct WindowResult {
  int status = 0;
  bool noDisplay = false;
  std::string reason;
};

WindowResult runWindow(const WindowOptions& options);

// Watches the scene builds an engine begins: a background load in progress shows a bar in the window.
// Immediate loads are built and taken within one frame, so only background ones are ever seen pending.
class SceneLoadTracker {
 public:
  // A scene source that reports the builds of `inner` to this tracker (which must outlive it).
  std::unique_ptr<SceneSource> wrap(std::unique_ptr<SceneSource> inner);
  // The progress (0..1) of the oldest build not yet taken and not failed; negative when there is none.
  float pending();

  struct Entry {
    float progress = 0;
    bool live = true;
  };

 private:
  class Source : public SceneSource {
   public:
    Source(SceneLoadTracker& t, std::unique_ptr<SceneSource> inner) : tracker_(t), inner_(std::move(inner)) {}
    std::unique_ptr<SceneBuild> begin(Engine& engine, const BuildScene& entry, int buildIndex) override;

   private:
    SceneLoadTracker& tracker_;
    std::unique_ptr<SceneSource> inner_;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

// The default log file: $XDG_STATE_HOME/somnia/somnia.log, else ~/.local/state/somnia/somnia.log.
std::string defaultLogFile();

// The phone rule for the automatic stereo view: a touch screen whose long side is at least 1.7 times its
// short side (either way up).
bool phoneShaped(int width, int height, bool touch);

}  // namespace somnia
