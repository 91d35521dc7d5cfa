#pragma once
// A call set in a scene: a named message, with an optional argument, sent to a target object. Buttons,
// sliders and event triggers hold lists of them. In a scene file:
//
//   onClick:
//     - {target: {path: Menu}, method: loadLevel1}
//     - {target: {ref: 4}, method: say, text: hello}     # or int: 3, or float: 0.5
#include <string>

#include "platform/core/field_kinds.h"
#include "platform/core/message.h"
#include "platform/core/object.h"

namespace somnia {

struct MessageCall {
  ObjectRef target;
  std::string method;
  MessageArg argument;  // none, or one int, float or text

  // Sends the message to the target, requiring a receiver; raises MissingReference when the target is gone.
  // `fallback` is the argument when the call sets none (a slider's value, for example).
  void invoke(const MessageArg& fallback = {}) const;
};

template <>
struct FieldKindOf<MessageCall> {
  static const FieldKind& get();
};

}  // namespace somnia
