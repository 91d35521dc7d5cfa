/*
 * Plays the game without a window, one fixed time step per frame, until a limit, a stop request or
 * the game's own quit ends the loop. The report and the state dump follow the last frame. A failed
 * set-up or dump returns 1, and other endings return 0.
 */
#include "app/headless_run.h"

#include <cstdio>
#include <fstream>

#include "app/game_setup.h"
#include "platform/core/state_dump.h"
#include "platform/store/settings_store.h"

namespace somnia {

bool writeStateDump(Engine& engine, const std::string& file) {
  std::ofstream out(file);
  out << dumpState(engine).dump(2) << "\n";
  // Writing to a stream that failed to open leaves it failed, so this one test covers both errors.
  if (out) return true;
  std::fprintf(stderr, "somnia: cannot write %s\n", file.c_str());
  return false;
}

int runHeadless(const HeadlessOptions& o, HeadlessReport* report) {
  GameSetup setup;
  try {
    setup = setUpGame(o, true, o.screen);
    if (setup.timeline) setup.engine->inputSource = [&](Input& input) { setup.timeline->apply(*setup.engine, input); };
    startFirstScene(*setup.engine, o.scene);
  } catch (const SetupError& e) {
    std::fprintf(stderr, "somnia: %s\n", e.what());
    return 1;
  }
  Engine& engine = *setup.engine;
  if (report) report->temporaryStore = setup.temporaryStore;
  // A limit of -1 means none, while 0 ends the loop before its first frame.
  const long maxFrames = o.frames ? *o.frames : -1;
  const double maxSeconds = o.seconds ? *o.seconds : -1;
  for (long frame = 0;; ++frame) {
    if (maxFrames >= 0 && frame >= maxFrames) break;
    // The small margin absorbs rounding in the summed time: 0.9999999999 counts as 1 second and no
    // extra frame runs.
    if (maxSeconds >= 0 && engine.time().unscaledTime + 1e-9 >= maxSeconds) break;
    if (stopRequested()) break;
    engine.runFrame(o.dt);
    if (engine.quitRequested()) {
      std::printf("[frame %ld] quit\n", engine.time().frameCount - 1);
      break;
    }
  }
  if (stopRequested()) engine.settings().save();
  if (report) report->seconds = engine.time().unscaledTime;
  if (!o.dumpStateFile.empty() && !writeStateDump(engine, o.dumpStateFile)) return 1;
  return 0;
}

}  // namespace somnia
