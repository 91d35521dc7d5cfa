#include "triggers/timers.h"

#include <utility>

#include "triggers/show_hide.h"

namespace somnia {

void TimedShowHide::update() {
  timeLeft -= engine().time().deltaTime;
  if (!(timeLeft < 0)) return;
  if (row_->hideFirst) {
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

namespace {
template <size_t... Rows>
void registerCountdowns(ComponentRegistry& registry, std::index_sequence<Rows...>) {
  (registry.add<CountdownMember<Rows>>(kCountdownRows[Rows].type), ...);
}
}  // namespace

void registerTimers(ComponentRegistry& registry) {
  registerCountdowns(registry, std::make_index_sequence<kCountdownRows.size()>());
  registry.add<HIDE_SHOW_TIMER_NEW>("HIDE_SHOW_TIMER_NEW");
}

}  // namespace somnia
