#pragma once
// Sends a named message, without argument, to a target object each time its own object is shown (and
// when the scene starts with it shown). A menu uses it to pair one choice with several effects: a gaze
// button shows a hidden object whose MessageOnShow asks the level manager for an outward link while a
// SHOW_TIMER beside it brings the menu back a few seconds later.
//
//   - name: FullGameOpened
//     active: false
//     components:
//       - type: MessageOnShow
//         target: {ref: manager}
//         message: loadURL
#include <string>

#include "platform/core/registry.h"

namespace somnia {

class MessageOnShow : public Component {
 public:
  ObjectRef target;
  std::string message;
  bool requireReceiver = true;  // a message no component of the target answers is logged as an error

  void onEnable() override;

  static void describe(TypeBuilder<MessageOnShow>& t) {
    t.field("target", &MessageOnShow::target).field("message", &MessageOnShow::message).field("requireReceiver", &MessageOnShow::requireReceiver);
  }
};

}  // namespace somnia
