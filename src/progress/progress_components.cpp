/*
 * Adds the progress components to the registry under their type names and hooks two process-wide
 * dumps into the state dump. Options come first through their own function; the rest are either
 * single types or families.
 */
#include "progress/progress_components.h"

#include "platform/core/registry.h"
#include "platform/core/state_dump.h"
#include "progress/chapter_timing.h"
#include "progress/countdown_timer.h"
#include "progress/counters.h"
#include "progress/options.h"

namespace somnia {

void registerProgressComponents(ComponentRegistry& registry) {
  registerOptionComponents(registry);
  // A family takes its types from a table: the lambda receives the row of the requested type and
  // builds the component from it, so one class serves several type names.
  registry.addFamily<ChapterTimer>(kChapterTimers, [](const ChapterTimerRow& row) { return std::make_unique<ChapterTimer>(row); });
  registry.addFamily<TimeDisplay>(kTimeDisplays, [](const TimeDisplayRow& row) { return std::make_unique<TimeDisplay>(row); });
  registry.addFamily<Activator>(kActivators, [](const ActivatorRow& row) { return std::make_unique<Activator>(row); });
  registry.add<GameOverManager2>("GameOverManager2");
  registry.add<PosterManager>("PosterManager");
  registry.add<PosterPreCount>("PosterPreCount");
  registry.addFamily<TargetManager>(kTargets, [](const TargetRow& row) { return std::make_unique<TargetManager>(row); });
  registry.add<ScoreManager>("ScoreManager");
  registry.add<CountdownTimer>("CountdownTimer");
  // Class-wide state lives for the process and is never stored: the state dump is where a run shows it.
  addClassWideDump("counters", dumpClassCounters);
  addClassWideDump("timers", &ChapterTimer::dumpTimers);
}

}  // namespace somnia
