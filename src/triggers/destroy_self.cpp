/*
 * Adds up scaled frame time and deactivates the object once the total passes the timeout, which a
 * message can change mid-count.
 */
#include "triggers/destroy_self.h"

#include <cmath>

namespace somnia {


void DestroySelf::setTimeOut(const MessageArg& seconds) {
  std::optional<float> value = seconds.number();
  if (!value || !std::isfinite(*value)) {
    engine().log().error("DestroySelf.SetTimeOut needs a number of seconds, got " + seconds.describe(), &gameObject());
    return;
  }
  timeout = *value;
}

void DestroySelf::update() {
  time_ += engine().time().deltaTime;
  if (time_ > timeout) {
    // Cleared before hiding, so the next showing counts from zero.
    time_ = 0;
    gameObject().setActive(false);
  }
}

}  // namespace somnia
