#pragma once
// The somnia command's options, parsed into the runs' settings with every number checked: whole decimal
// numbers within a range, finite decimal seconds, sizes a screen can have. Outside text never reaches a
// float-to-integer conversion it could make undefined.
#include <string>
#include <vector>

#include "app/window_run.h"

namespace somnia {

inline constexpr long kMaxFrames = 1'000'000'000;  // more than six months at 60 frames per second
inline constexpr double kMaxSeconds = 10'000'000;  // nearly four months
inline constexpr double kMinFrameTime = 1e-6, kMaxFrameTime = 1;
inline constexpr long kMaxBenchFrames = 1'000'000;
inline constexpr int kMaxScreenSide = 16384;

struct CommandLine {
  WindowOptions options;      // options.run: what a headless run uses too
  bool headlessAsked = false;
  bool windowOnly = false;    // an option that needs the window was given
  bool help = false;
  int status = -1;            // 0 or more: end at once with this status (2: bad options), after printing `error`
  std::string error;          // "somnia: ..." for standard error
};

// `args` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace somnia
