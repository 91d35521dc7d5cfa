// somnia: plays the game. Without a window front end in this build, it runs the game headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/headless_run.h"

namespace {

const char* kUsage = R"(Usage: somnia [--headless] [options]

Plays Somnia. In this build the game runs headless: it prints the log and every scene change.

Options:
  --headless            run without a window (the default in this build)
  --scene NAME|FILE     start at this scene of the build list, or at a scene file (default: build index 0)
  --frames N            run N frames
  --seconds S           run S seconds of unscaled time (default 20 when neither is given)
  --dt SECONDS          the fixed unscaled frame time (default 1/60)
  --input FILE          an input timeline (YAML): head poses, buttons, axes, acceleration, pointer
  --settings FILE       the settings store file (default: $XDG_DATA_HOME/somnia/settings.db)
  --seed N              the seed of the random source (default 1)
  --screen WxH          the screen size in pixels (default 1280x720)
  --dump-state FILE     write the state of the run as JSON at its end
  --content DIR         the content folder (default: the one this program was built with)
  --help                show this text

Exit status: 0 after the run or a quit, 1 when the first scene or a file cannot be loaded, 2 on bad options.
)";

bool parseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  somnia::HeadlessOptions options;
  bool headlessAsked = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "somnia: %s needs %s (see --help)\n", arg.c_str(), what);
        std::exit(2);
      }
      return argv[++i];
    };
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
      if (n != static_cast<double>(static_cast<long>(n))) {
        std::fprintf(stderr, "somnia: --frames expects a whole number of frames\n");
        return 2;
      }
      options.frames = static_cast<long>(n);
    } else if (arg == "--seconds") {
      options.seconds = numberOf("a number of seconds");
    } else if (arg == "--dt") {
      options.dt = static_cast<float>(numberOf("a frame time in seconds"));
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
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "somnia: --screen expects WIDTHxHEIGHT, got \"%s\"\n", v.c_str());
        return 2;
      }
      options.screen = {w, h};
    } else if (arg == "--dump-state") {
      options.dumpStateFile = value("a file");
    } else if (arg == "--content") {
      options.contentDir = value("a folder");
    } else {
      std::fprintf(stderr, "somnia: unknown option \"%s\" (see --help)\n", arg.c_str());
      return 2;
    }
  }
  if (!headlessAsked) std::fprintf(stderr, "somnia: this build has no window front end; running headless (see --help)\n");
  if (!options.frames && !options.seconds) options.seconds = 20;
  return somnia::runHeadless(options);
}
