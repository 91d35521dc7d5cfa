// somnia: plays the game in a window, or headless (--headless, or when there is no display).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/headless_run.h"
#ifdef SOMNIA_WINDOW
#include "app/window_run.h"
#endif

namespace {

// Some defaults named here are set elsewhere: the 20 seconds in main, the frame time and the seed
// in HeadlessOptions. A change there needs one in this text.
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
  --bench-frames N      draw N frames without showing a window; print the median and 99th percentile frame time

Playing: look around with the mouse (Esc frees it, the right button takes it again; R recentres) and rest
the gaze on a button until its bar is full. Left button, space and enter are Fire1 (in the chapters it walks);
W A S D or the arrows walk in the chapters like a gamepad; T plays a step-in-place motion; V switches the
comfort vignette; F3 shows frame times; F11 switches full screen. SIGINT, SIGTERM and SIGHUP save and end the
game.

Exit status: 0 after the run or a quit, 1 when the first scene or a file cannot be loaded, 2 on bad options.
)";

// Accepts a string only when strtod consumes all of it: "1.5" and "1e3" pass, while "1.5s" stops
// at the s and fails. An empty string needs its own test, because there the end equals the start.
// The output is written even when the result is false.
bool parseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// The note after a headless run that stood in for a window.
void explainFallback(const std::string& reason, const somnia::HeadlessReport& report) {
  // Standard error keeps this note apart from the log and scene changes on standard output.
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

// Reads the options in one pass, a repeated option replacing its earlier value, and then chooses
// the run. The signal handlers go in first, so a signal that arrives during start-up is remembered
// until a loop asks for it.
int main(int argc, char** argv) {
  somnia::installStopSignals();
  somnia::HeadlessOptions options;
  bool headlessAsked = false;
  bool windowOnly = false;  // an option that needs the window was given
#ifdef SOMNIA_WINDOW
  somnia::WindowOptions window;
#endif
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the following argument and moves i past it, so the loop does not read it as an option.
    // Whatever follows is taken, even with dashes: "--scene --headless" asks for a scene named
    // "--headless". With nothing left to take, the program exits with 2.
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "somnia: %s needs %s (see --help)\n", arg.c_str(), what);
        std::exit(2);
      }
      return argv[++i];
    };
    // Negative numbers are refused here, so the callers test only what is narrower, such as whole
    // or above 0.
    auto numberOf = [&](const char* what) {
      std::string v = value(what);
      double d = 0;
      if (!parseNumber(v, d) || d < 0) {
        std::fprintf(stderr, "somnia: %s expects %s, got \"%s\"\n", arg.c_str(), what, v.c_str());
        std::exit(2);
      }
      return d;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--headless") {
      headlessAsked = true;
    } else if (arg == "--scene") {
      options.scene = value("a scene name or file");
    } else if (arg == "--frames") {
      double n = numberOf("a whole number of frames");
      // The cast to long drops the fraction, so 2.5 becomes 2 and differs, while 1e3 stays 1000
      // and passes. Zero is let through.
      if (n != static_cast<double>(static_cast<long>(n))) {
        std::fprintf(stderr, "somnia: --frames expects a whole number of frames\n");
        return 2;
      }
      options.frames = static_cast<long>(n);
    } else if (arg == "--seconds") {
      options.seconds = numberOf("a number of seconds");
    } else if (arg == "--dt") {
      options.dt = static_cast<float>(numberOf("a frame time in seconds"));
#ifdef SOMNIA_WINDOW
      // dt has a value even when the option is absent, so this flag is what tells the window run
      // to use it instead of the clock.
      window.dtGiven = true;
#endif
      // Zero gets past numberOf, but time would stand still and a limit in seconds would not be
      // reached. Testing after the cast to float also catches a value such as 1e-50, which has
      // become 0.
      if (options.dt <= 0) {
        std::fprintf(stderr, "somnia: --dt must be more than 0\n");
        return 2;
      }
    } else if (arg == "--input") {
      options.inputFile = value("a timeline file");
    } else if (arg == "--settings") {
      options.settingsFile = value("a file");
    } else if (arg == "--seed") {
      options.seed = static_cast<unsigned>(numberOf("a seed"));
    } else if (arg == "--screen") {
      std::string v = value("WIDTHxHEIGHT");
      int w = 0, h = 0;
      char rest = 0;
      // The trailing %c catches leftovers: "1280x720" fills two fields and passes, "1280x720p"
      // fills three and "1280" only one, so both are refused.
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "somnia: --screen expects WIDTHxHEIGHT, got \"%s\"\n", v.c_str());
        return 2;
      }
      options.screen = {w, h};
#ifdef SOMNIA_WINDOW
      window.screenGiven = true;
#endif
    } else if (arg == "--dump-state") {
      options.dumpStateFile = value("a file");
    } else if (arg == "--content") {
      options.contentDir = value("a folder");
#ifdef SOMNIA_WINDOW
    } else if (arg == "--stereo") {
      // This and --mono write the same field, so the later of the two wins.
      window.view = somnia::WindowOptions::View::Stereo;
      windowOnly = true;
    } else if (arg == "--mono") {
      window.view = somnia::WindowOptions::View::Mono;
      windowOnly = true;
    } else if (arg == "--viewer") {
      window.viewerFile = value("a viewer profile file");
      windowOnly = true;
    } else if (arg == "--fullscreen") {
      window.fullscreen = true;
      windowOnly = true;
    } else if (arg == "--comfort") {
      window.comfort = true;
      windowOnly = true;
    } else if (arg == "--log") {
      window.logFile = value("a file");
    } else if (arg == "--screenshot") {
      window.screenshotFile = value("a PNG file");
      windowOnly = true;
    } else if (arg == "--bench-frames") {
      double n = numberOf("a whole number of frames");
      // Unlike --frames, 0 is refused: a benchmark without frames has no times to report.
      if (n < 1 || n != static_cast<double>(static_cast<long>(n))) {
        std::fprintf(stderr, "somnia: --bench-frames expects a whole number of frames, 1 or more\n");
        return 2;
      }
      window.benchFrames = static_cast<long>(n);
      windowOnly = true;
#endif
    } else {
      std::fprintf(stderr, "somnia: unknown option \"%s\" (see --help)\n", arg.c_str());
      return 2;
    }
  }
#ifdef SOMNIA_WINDOW
  const bool drawsPictures = !window.screenshotFile.empty() || window.benchFrames;
  // A headless run draws nothing, so the two requests contradict each other and count as bad
  // options.
  if (headlessAsked && drawsPictures) {
    std::fprintf(stderr, "somnia: --screenshot and --bench-frames draw frames; they cannot be used with --headless\n");
    return 2;
  }
  if (!headlessAsked) {
    // Copied only after the whole command line is read, because the window run and the headless
    // one share these options.
    window.run = options;
    somnia::WindowResult result = somnia::runWindow(window);
    // Only a missing display leads on to the headless run. A window run that failed for another
    // reason, such as a bad scene, ends the program with its own status.
    if (!result.noDisplay) return result.status;
    // Falling back would play the game but leave no picture or frame times, so this is an error
    // instead.
    if (drawsPictures) {
      std::fprintf(stderr, "somnia: cannot draw: %s\n", result.reason.c_str());
      return 1;
    }
    if (!options.frames && !options.seconds) options.seconds = 20;
    somnia::HeadlessReport report;
    // The report carries the seconds played and the kind of store to the note printed afterwards.
    const int status = somnia::runHeadless(options, &report);
    explainFallback(result.reason, report);
    return status;
  }
  (void)windowOnly;
#else
  if (windowOnly) return 2;
  // Such a build runs headless either way; the note is for those who did not ask for it.
  if (!headlessAsked) std::fprintf(stderr, "somnia: this build has no window front end; running headless (see --help)\n");
#endif
  // Either limit is enough: with --frames 100 alone no limit in seconds is added.
  if (!options.frames && !options.seconds) options.seconds = 20;
  if (options.settingsFile.empty())
    std::fprintf(stderr, "somnia: headless without --settings: playing on a temporary settings store\n");
  return somnia::runHeadless(options);
}
