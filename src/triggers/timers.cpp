/*
 * Shows and hides objects once timeLeft has dropped below zero; exactly zero still waits.
 * ShowHideCountdown takes its variations from its row's flags, read in update().
 * HIDE_SHOW_TIMER_NEW makes its one check in start().
 */
#include "triggers/timers.h"

#include <memory>

#include "triggers/show_hide.h"

namespace somnia {

void ShowHideCountdown::update() {
  timeLeft -= engine().time().deltaTime;
  if (!(timeLeft < 0)) return;
  if (row_->hideFirst) {
    // An object named by both references ends up shown here, but hidden by the order below.
    objectToHide->setActive(false);
    objectToShow->setActive(true);
    return;
  }
  if (row_->shows) objectToShow->setActive(true);
  if (row_->hides) objectToHide->setActive(false);
}

void HIDE_SHOW_TIMER_NEW::start() {
  timeLeft -= engine().time().deltaTime;
  if (!(timeLeft < 0)) return;
  showAll(objectToShow);
  hideAll(objectToHide);
}

void registerTimers(ComponentRegistry& registry) {
  registry.addFamily<ShowHideCountdown>(kCountdownRows, [](const CountdownRow& row) { return std::make_unique<ShowHideCountdown>(row); });
  registry.add<HIDE_SHOW_TIMER_NEW>("HIDE_SHOW_TIMER_NEW");
}

}  // namespace somnia
