#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace somnia {

class Engine;

// Drives its object's local rotation from the tracked head orientation, every frame, in the input step.
class HeadTracker : public Component {
 public:
  bool trackRotation = true;
  void onEnable() override;
  void onDisable() override;
  template <class B> static void describe(B& t) { t.field("trackRotation", &HeadTracker::trackRotation); }

  static void applyAll(const Engine& engine, const Quat& head);

 private:
  static std::vector<HeadTracker*>& enabledTrackers();
};

}  // namespace somnia
