#pragma once
// Clip events become named messages on the animated object.
#include "platform/animation/clip.h"
#include "platform/animation/warnings.h"
#include "platform/core/component.h"
#include "platform/core/message.h"

namespace somnia {

MessageArg messageArgOf(const EventArgument& argument);

// The handler the animation components give their players: sends `method` with the event's argument to
// the component's object, logging when nothing answers. Skipped once the component stops being active.
EventHandler eventsAsMessages(Component& owner);

// Sends the layer's warnings to the engine log, with the component's object as context.
WarningSink warningsToLog(Component& owner);

}  // namespace somnia
