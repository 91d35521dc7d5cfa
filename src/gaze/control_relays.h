#pragma once
// Small components around the gaze pointer for controls: a click relay to actor-name receivers, the switch
// that sends an icon away on "Fire1", and the empty mouse-look placeholder scenes still carry.
#include "platform/core/registry.h"

namespace somnia {

// Relays a click (bound in the scene, e.g. to an on-screen button's click) as "Execute" with each entry's
// object name, to its own object: the actor-name receivers there act for the entries named like them.
class Button2016 : public Component {
 public:
  List<Ref<Component>> scriptToRun;

  void onClick() { nonChronology(); }
  void nonChronology();

  static void describe(TypeBuilder<Button2016>& t) {
    t.field("scriptToRun", &Button2016::scriptToRun)
        .message("OnClick", &Button2016::onClick)
        .message("NonChronology", &Button2016::nonChronology);
  }
};

// On a press of "Fire1", enables the self-hiding component on `otherObject`, which hides that object after
// its time-out.
class stop_icon_touch : public Component {
 public:
  ObjectRef otherObject;

  void update() override;

  static void describe(TypeBuilder<stop_icon_touch>& t) { t.field("otherObject", &stop_icon_touch::otherObject); }
};

// Does nothing: head tracking turns the camera. Kept so that scenes naming it load.
class VRMouseLook : public Component {
 public:
  static void describe(TypeBuilder<VRMouseLook>&) {}
};

}  // namespace somnia
