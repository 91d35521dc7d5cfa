#pragma once
// Slow motion: switches that set the engine's global time scale when they start (it carries over into later
// scenes until another switch sets it), and a component that keeps an audio source's pitch on it.
#include <array>

#include "platform/audio/components/audio_source_component.h"
#include "platform/core/registry.h"

namespace somnia {

struct TimeScaleRow {
  const char* type;
  float scale;
};

inline constexpr std::array<TimeScaleRow, 4> kTimeScaleRows{{
    {"Slow_Timescale", 0.2f},
    {"Stop_Timescale", 0.2f},  // slow motion too, never a full stop
    {"Slow_Timescale_egout", 0.5f},
    {"Normal_Timescale", 1.0f},
}};

class TimeScaleSwitch : public Component {
 public:
  explicit TimeScaleSwitch(const TimeScaleRow& row) : row_(&row) {}
  void start() override { engine().setTimeScale(row_->scale); }
  static void describe(TypeBuilder<TimeScaleSwitch>&) {}

 private:
  const TimeScaleRow* row_;
};

// Every frame: the pitch of the audio source on its object is the current time scale.
class Audio_Automatic_Timescale : public Component {
 public:
  Ref<AudioSourceComponent> audio;
  void start() override { audio = gameObject().getComponent<AudioSourceComponent>(); }
  void update() override { audio->pitch = engine().timeScale(); }
  static void describe(TypeBuilder<Audio_Automatic_Timescale>&) {}
};

void registerTimeScale(ComponentRegistry& registry);

}  // namespace somnia
