/*
 * Registers one switch type per row of kTimeScaleRows, plus the component that ties audio pitch to
 * the scale.
 */
#include "triggers/time_scale.h"

#include <memory>

namespace somnia {

void registerTimeScale(ComponentRegistry& registry) {
  registry.addFamily<TimeScaleSwitch>(kTimeScaleRows, [](const TimeScaleRow& row) { return std::make_unique<TimeScaleSwitch>(row); });
  registry.add<Audio_Automatic_Timescale>("Audio_Automatic_Timescale");
}

}  // namespace somnia
