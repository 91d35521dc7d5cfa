#include "gaze/control_relays.h"

#include "triggers/destroy_self.h"

namespace somnia {


namespace {
const MessageId kExecute("Execute");
}

void Button2016::nonChronology() {
  // By index: a receiver may change the list. Empty or destroyed entries are skipped.
  for (size_t i = 0; i < scriptToRun.size(); ++i)
    if (Component* entry = scriptToRun[i].get()) gameObject().send(kExecute, entry->gameObject().name());
}

void stop_icon_touch::update() {
  if (!engine().input().getButtonDown("Fire1")) return;
  auto* hider = otherObject->getComponent<DestroySelf>();
  if (!hider) throw EngineFailure("\"" + otherObject->path() + "\" has no DestroySelf to enable");
  hider->setEnabled(true);
}

}  // namespace somnia
