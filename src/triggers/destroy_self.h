#pragma once
// Hides its own object a while after it is enabled on an active object. It destroys nothing, despite the
// name scenes know it by: the object can be shown again and hides itself again `timeout` seconds later.
#include "platform/core/registry.h"

namespace somnia {

class DestroySelf : public Component {
 public:
  float timeout = 0.5f;  // seconds of scaled time

  float elapsed() const { return time_; }
  void setTimeOut(const MessageArg& seconds);
  void resetTime() { time_ = 0; }

  void update() override;

  static void describe(TypeBuilder<DestroySelf>& t) {
    t.field("timeout", &DestroySelf::timeout)
        .message("SetTimeOut", &DestroySelf::setTimeOut)
        .message("ResetTime", &DestroySelf::resetTime);
  }

 private:
  float time_ = 0;
};

}  // namespace somnia
