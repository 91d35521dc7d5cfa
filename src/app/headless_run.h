#pragma once
#include <optional>
#include <string>

#include "platform/core/services.h"

namespace somnia {

class Engine;

struct HeadlessOptions {
  std::string scene;  // empty: build index 0
  std::optional<long> frames;
  std::optional<double> seconds;
  float dt = 1.0f / 60.0f;
  std::string inputFile, settingsFile, dumpStateFile, contentDir;
  unsigned seed = 1;
  Screen screen;
};

// What a headless run did, for the note of the no-display fall-back.
struct HeadlessReport {
  bool temporaryStore = false;  // played on a store in memory (no --settings)
  double seconds = 0;           // unscaled seconds played
};

// Runs the game without a window, printing the log, scene changes and quitting to standard output.
// Without --settings the run plays on a temporary store and the player's own is left untouched.
int runHeadless(const HeadlessOptions& options, HeadlessReport* report = nullptr);

// Writes the state dump; false (with the message on standard error) when the file cannot be written.
bool writeStateDump(Engine& engine, const std::string& file);

// SIGTERM, SIGINT and SIGHUP end a run like the end of its time: the loop stops, the store is saved and
// closed, and the program exits 0.
void installStopSignals();
bool stopRequested();

}  // namespace somnia
