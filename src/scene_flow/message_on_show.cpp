/*
 * Passes one configured message to the target whenever its object is enabled; an empty message
 * only logs a warning.
 */
#include "scene_flow/message_on_show.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace somnia {

void MessageOnShow::onEnable() {
  if (message.empty()) {
    engine().log().warning("MessageOnShow on \"" + gameObject().path() + "\" has no message to send", &gameObject());
    return;
  }
  target->send(message, {}, requireReceiver ? Receiver::Required : Receiver::NotRequired);
}

}  // namespace somnia
