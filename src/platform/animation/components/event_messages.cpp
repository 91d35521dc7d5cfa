#include "platform/animation/components/event_messages.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace somnia {

MessageArg messageArgOf(const EventArgument& argument) {
  if (const int* i = std::get_if<int>(&argument)) return MessageArg(*i);
  if (const float* f = std::get_if<float>(&argument)) return MessageArg(*f);
  if (const std::string* s = std::get_if<std::string>(&argument)) return MessageArg(*s);
  return MessageArg();
}

EventHandler eventsAsMessages(Component& owner) {
  return [&owner](std::string_view method, const EventArgument& argument) {
    // An earlier event of the same advance may have deactivated the object or disabled the component.
    if (!owner.isActiveAndEnabled()) return;
    owner.gameObject().send(MessageId(method), messageArgOf(argument), Receiver::Required);
  };
}

WarningSink warningsToLog(Component& owner) {
  return [&owner](std::string_view message) { owner.engine().log().warning(message, &owner.gameObject()); };
}

}  // namespace somnia
