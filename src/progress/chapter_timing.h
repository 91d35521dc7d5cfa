#pragma once
// Play times of the run and of five chapters: timers that add the scaled frame time to a class-wide time
// and save it every frame, and scoreboard displays that show a stored time as hours, minutes and seconds.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/registry.h"

namespace somnia {

// A timer class and the settings key it keeps its time under.
struct ChapterTimerRow {
  const char* type;
  const char* key;
};
// ScoreboardTotaltime and ScoreboardTotaltime_chap1 to _chap5.
extern const ChapterTimerRow kChapterTimers[6];

// One timer class per row. All instances of a class share its class-wide `timer`, which lives for the
// process; each start reloads it from the store, so the store carries the time across scenes and runs.
class ChapterTimer : public Component {
 public:
  explicit ChapterTimer(const ChapterTimerRow& row) : row_(row) {}
  void start() override;
  void update() override;
  // The class-wide time of this component's class, in seconds.
  float& timer() const { return timerOf(row_.type); }
  // The class-wide time of a timer class ("ScoreboardTotaltime_chap3"); throws std::out_of_range for others.
  static float& timerOf(std::string_view type);
  // Every timer class's time by class name, for state dumps.
  static nlohmann::json dumpTimers();
  static void describe(TypeBuilder<ChapterTimer>&) {}

 private:
  const ChapterTimerRow& row_;
};

// A display class and the key whose stored time it shows.
struct TimeDisplayRow {
  const char* type;
  const char* key;
};
// scoreboardTimeText and scoreboardTimeTextChap1 to Chap5.
extern const TimeDisplayRow kTimeDisplays[6];

// "{0:D2}h:{1:D2}m:{2:D2}s" of a time in seconds: rounded to whole milliseconds (half to even), whole days
// dropped, negative parts with a minus sign ("00h:-01m:-01s"). A time that is not a number or beyond about
// 292 000 years raises the engine's failure, as there is no such time to show.
std::string formatPlayTime(float seconds);

// Every frame: reads its key's stored time and shows it on the 3D text of its own object.
class TimeDisplay : public Component {
 public:
  explicit TimeDisplay(const TimeDisplayRow& row) : row_(row) {}
  void update() override;
  const std::string& timerFormatted() const { return timerFormatted_; }
  static void describe(TypeBuilder<TimeDisplay>&) {}

 private:
  const TimeDisplayRow& row_;
  std::string timerFormatted_;  // the text last shown
};

}  // namespace somnia
