#pragma once
#include <optional>
#include <string>

#include "platform/core/services.h"

namespace somnia {

struct HeadlessOptions {
  std::string scene;  // empty: build index 0
  std::optional<long> frames;
  std::optional<double> seconds;
  float dt = 1.0f / 60.0f;
  std::string inputFile, settingsFile, dumpStateFile, contentDir;
  unsigned seed = 1;
  Screen screen;
};

// Runs the game without a window, printing the log, scene changes and quitting to standard output.
int runHeadless(const HeadlessOptions& options);

}  // namespace somnia
