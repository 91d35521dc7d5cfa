// somnia: plays the game in a window, or headless (--headless, or when there is no display).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_run.h"
#ifdef SOMNIA_WINDOW
#include "app/window_run.h"
#endif

namespace {

const char* kUsage = R"(Usage: somnia [--headless] [options]

Plays Somnia in a window (mono at a desktop, side-by-side stereo on a phone-shaped touch screen). With
--headless, or when there is no display to open a window on, it runs headless: no window, no sound device,
a fixed frame time, and the log and every scene change on standard output.

Options:
  --headless            run without a window
  --scene NAME|FILE     start at this scene of the build list, or at a scene file (default: build index 0)
  --frames N            run N frames
  --seconds S           run S seconds of unscaled time (headless: default 20 when neither is given)
  --dt SECONDS          the fixed unscaled frame time (default 1/60; the window uses the clock unless given)
  --input FILE          an input timeline (YAML): head poses, buttons, axes, acceleration, pointer
  --settings FILE       the settings store file (default in a window: $XDG_DATA_HOME/somnia/settings.db;
                        headless: a temporary store, so your saved game is left as it is)
  --seed N              the seed of the random source (default 1)
  --screen WxH          the screen size in pixels (default 1280x720; the window's size)
  --dump-state FILE     write the state of the run as JSON at its end
  --content DIR         the content folder (default: the one this program was built with)
  --help                show this text

Window options:
  --stereo              side-by-side stereo for a headset viewer, with lens distortion
  --mono                one view, whatever the screen
  --viewer FILE         the headset viewer profile (YAML, see content/viewers/)
  --fullscreen          fill the screen (F11 switches at any time)
  --comfort             darken the edge of the view while the body moves (V switches it at any time)
  --log FILE            also write the log to FILE (default: $XDG_STATE_HOME/somnia/somnia.log)
  --screenshot FILE     draw --frames frames (default 1) without showing a window, write the last as PNG
  --screenshot-every-scene DIR
                        draw without showing a window (until --seconds or --frames, or a quit) and keep one
                        picture of each scene visit, DIR/NN_SCENE.png, taken near its end
  --bench-frames N      draw N frames without showing a window; print the median and 99th percentile frame time

Playing: look around with the mouse (Esc frees it, the right button takes it again; R recentres) and rest
the gaze on a button until its bar is full. Left button, space and enter are Fire1 (in the chapters it walks);
W A S D or the arrows walk in the chapters like a gamepad; T plays a step-in-place motion; V switches the
comfort vignette; F3 shows frame times; F11 switches full screen. SIGINT, SIGTERM and SIGHUP save and end the
game.

Exit status: 0 after the run or a quit, 1 when the first scene or a file cannot be loaded, 2 on bad options.
)";

// The note after a headless run that stood in for a window.
void explainFallback(const std::string& reason, const somnia::HeadlessReport& report) {
  std::fprintf(stderr,
               "somnia: %s, so the game ran headless instead for %.2f s: no window, no sound, no input, the log above.\n"
               "somnia: %s\n"
               "somnia: to play, start somnia where a display is available (a desktop session, or xvfb-run somnia),\n"
               "somnia: or play headless on purpose: somnia --headless --input TIMELINE.yaml (see docs/headless.md).\n",
               reason.c_str(), report.seconds,
               report.temporaryStore ? "It used a temporary settings store: your saved game and settings were not touched."
                                     : "It played on the settings store given with --settings.");
}

}  // namespace

int main(int argc, char** argv) {
  somnia::installStopSignals();
  somnia::CommandLine line = somnia::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.status >= 0) {
    std::fprintf(stderr, "%s\n", line.error.c_str());
    return line.status;
  }
  somnia::HeadlessOptions& options = line.options.run;
#ifdef SOMNIA_WINDOW
  somnia::WindowOptions& window = line.options;
  const bool drawsPictures = !window.screenshotFile.empty() || !window.sceneShotsDir.empty() || window.benchFrames;
  if (!line.headlessAsked) {
    somnia::WindowResult result = somnia::runWindow(window);
    if (!result.noDisplay) return result.status;
    if (drawsPictures) {
      std::fprintf(stderr, "somnia: cannot draw: %s\n", result.reason.c_str());
      return 1;
    }
    if (!options.frames && !options.seconds) options.seconds = 20;
    somnia::HeadlessReport report;
    const int status = somnia::runHeadless(options, &report);
    explainFallback(result.reason, report);
    return status;
  }
#else
  if (line.windowOnly) {
    std::fprintf(stderr, "somnia: this build has no window front end for the window options (see --help)\n");
    return 2;
  }
  if (!line.headlessAsked) std::fprintf(stderr, "somnia: this build has no window front end; running headless (see --help)\n");
#endif
  if (!options.frames && !options.seconds) options.seconds = 20;
  if (options.settingsFile.empty())
    std::fprintf(stderr, "somnia: headless without --settings: playing on a temporary settings store\n");
  return somnia::runHeadless(options);
}
