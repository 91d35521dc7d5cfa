#pragma once
// Timed show/hide: a countdown in scaled seconds that shows and hides objects once it has run out.
//
//   - name: NextScare            # inactive in the scene until something shows it
//     active: false
//     components:
//       - type: SHOW_TIMER
//         objectToShow: {ref: ghost}
//         timeLeft: 5
#include <array>

#include "platform/core/registry.h"

namespace somnia {

// One member of the countdown family: which references it has, the order it acts in, its default time.
struct CountdownRow {
  const char* type;
  bool shows;         // has `objectToShow`
  bool hides;         // has `objectToHide`
  bool hideFirst;     // hides before it shows
  float defaultTime;  // `timeLeft` at construction
};

inline constexpr std::array<CountdownRow, 4> kCountdownRows{{
    {"HIDE_SHOW_TIMER", true, true, false, 5},
    {"HIDE_TIMER", false, true, false, 5},
    {"SHOW_TIMER", true, false, false, 5},
    {"ACTION_LOOK_VELK", true, true, true, 0},
}};

// Every frame while active: timeLeft falls by the scaled delta; once below zero the timer acts, and keeps
// acting every later frame (there is no latch). A deactivated timer keeps what is left and resumes from it.
class ShowHideCountdown : public Component {
 public:
  explicit ShowHideCountdown(const CountdownRow& row) : timeLeft(row.defaultTime), row_(&row) {}
  ObjectRef objectToShow;
  ObjectRef objectToHide;
  float timeLeft;

  void update() override;

  // Each member declares only the references it has.
  static void describe(TypeBuilder<ShowHideCountdown>& t, const CountdownRow& row) {
    if (row.shows) t.field("objectToShow", &ShowHideCountdown::objectToShow);
    if (row.hides) t.field("objectToHide", &ShowHideCountdown::objectToHide);
    t.field("timeLeft", &ShowHideCountdown::timeLeft);
  }

 private:
  const CountdownRow* row_;
};

// Acts at most once, when it starts: takes that frame's delta off timeLeft and, only if the result is below
// zero, shows every object of objectToShow, then hides every object of objectToHide. It never looks at the
// time again, so a scene makes it act by setting timeLeft to 0 or below.
class HIDE_SHOW_TIMER_NEW : public Component {
 public:
  List<ObjectRef> objectToHide;
  List<ObjectRef> objectToShow;
  float timeLeft = 5;

  void start() override;

  static void describe(TypeBuilder<HIDE_SHOW_TIMER_NEW>& t) {
    t.field("objectToHide", &HIDE_SHOW_TIMER_NEW::objectToHide)
        .field("objectToShow", &HIDE_SHOW_TIMER_NEW::objectToShow)
        .field("timeLeft", &HIDE_SHOW_TIMER_NEW::timeLeft);
  }
};

void registerTimers(ComponentRegistry& registry);

}  // namespace somnia
