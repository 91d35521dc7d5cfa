#pragma once
// The "active_action" show/hide receiver that the chapters' gameplay-mode start talks to.
#include "platform/core/registry.h"

namespace somnia {

// On each "active_action": counts one frame's scaled delta off timeLeft; once below zero, shows every object
// of objectToShow, then hides every object of objectToHide, on this and every later message.
class ACTIVE_ACTION_VELK : public Component {
 public:
  List<ObjectRef> objectToShow;
  List<ObjectRef> objectToHide;
  float timeLeft = 0;
  void active_action();
  static void describe(TypeBuilder<ACTIVE_ACTION_VELK>& t) {
    t.field("objectToShow", &ACTIVE_ACTION_VELK::objectToShow)
        .field("objectToHide", &ACTIVE_ACTION_VELK::objectToHide)
        .field("timeLeft", &ACTIVE_ACTION_VELK::timeLeft)
        .message("active_action", &ACTIVE_ACTION_VELK::active_action);
  }
};

}  // namespace somnia
