/*
 * Accumulates play time and shows it as text. Timers add each frame's time to a float shared by
 * their class and write it to the settings store, while displays read the stored value under their
 * own key and never touch the floats. Start must load the stored time before the first update, or
 * the first save would overwrite the total.
 */
#include "progress/chapter_timing.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "platform/render/text_mesh.h"
#include "platform/store/settings_store.h"
#include "progress/settings_keys.h"
#include "progress/texts.h"

namespace somnia {

const ChapterTimerRow kChapterTimers[6] = {
    {"ScoreboardTotaltime", keys::totaltime},
    {"ScoreboardTotaltime_chap1", keys::totaltimeChap[0]},
    {"ScoreboardTotaltime_chap2", keys::totaltimeChap[1]},
    {"ScoreboardTotaltime_chap3", keys::totaltimeChap[2]},
    {"ScoreboardTotaltime_chap4", keys::totaltimeChap[3]},
    {"ScoreboardTotaltime_chap5", keys::totaltimeChap[4]},
};

const TimeDisplayRow kTimeDisplays[6] = {
    {"scoreboardTimeText", keys::totaltime},
    {"scoreboardTimeTextChap1", keys::totaltimeChap[0]},
    {"scoreboardTimeTextChap2", keys::totaltimeChap[1]},
    {"scoreboardTimeTextChap3", keys::totaltimeChap[2]},
    {"scoreboardTimeTextChap4", keys::totaltimeChap[3]},
    {"scoreboardTimeTextChap5", keys::totaltimeChap[4]},
};

float& ChapterTimer::timerOf(std::string_view type) {
  // Slot i belongs to row i of kChapterTimers, so a new row gets its slot without further changes.
  static std::array<float, std::size(kChapterTimers)> timers{};  // created with the process, never reset
  for (size_t i = 0; i < timers.size(); ++i)
    if (type == kChapterTimers[i].type) return timers[i];
  throw std::out_of_range("no chapter timer class " + std::string(type));
}

nlohmann::json ChapterTimer::dumpTimers() {
  nlohmann::json all = nlohmann::json::object();
  for (const ChapterTimerRow& row : kChapterTimers) all[row.type] = timerOf(row.type);
  return all;
}

void ChapterTimer::start() { timer() = engine().settings().getFloat(row_.key, 0.0f); }

// Each running instance adds the frame time to the shared float, so two of one class in a scene
// count twice as fast.
void ChapterTimer::update() {
  timer() += engine().time().deltaTime;
  SettingsStore& store = engine().settings();
  store.setFloat(row_.key, timer());
  store.save();
}

namespace {

// At least two digits, the minus sign before them: 7 -> "07", -1 -> "-01".
std::string twoDigits(std::int64_t n) {
  std::string digits = std::to_string(std::llabs(n));
  if (digits.size() < 2) digits.insert(0, "0");
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

// 3725.5 s becomes 3725500 ms, then 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds:
// "01h:02m:05s".
std::string formatPlayTime(float seconds) {
  // Rounded in double precision under the default rounding mode: an exact half goes to the even neighbour.
  const double milliseconds = std::nearbyint(static_cast<double>(seconds) * 1000.0);
  // The negated test also catches NaN, whose comparisons are false. The limit lies just under
  // 2^63, so the cast below stays in range.
  if (!(std::abs(milliseconds) < 9.2e18))
    throw EngineFailure("the stored time " + floatText(seconds) + " s is not a time that can be shown");
  const auto whole = static_cast<std::int64_t>(milliseconds);
  const std::int64_t hours = whole / 3'600'000 % 24;  // whole days dropped
  const std::int64_t minutes = whole / 60'000 % 60;
  const std::int64_t secs = whole / 1000 % 60;
  return twoDigits(hours) + "h:" + twoDigits(minutes) + "m:" + twoDigits(secs) + "s";
}

void TimeDisplay::update() {
  timerFormatted_ = formatPlayTime(engine().settings().getFloat(row_.key, 0.0f));
  textMeshOn(gameObject()).text = timerFormatted_;
}

}  // namespace somnia
