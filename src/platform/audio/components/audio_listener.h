#pragma once
// The ears of the scene: the mix is heard from this component's object. Without one, the main camera hears.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace somnia {

class AudioListener : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<AudioListener>&) {}
};

}  // namespace somnia
