// The areas the output binary tests, and its own test components.
#include "platform/audio/components/audio_components.h"
#include "platform/core/core_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerOutputDeviceTestComponents(ComponentRegistry& registry);  // output_device_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerAudioComponents(registry);
  testing::registerOutputDeviceTestComponents(registry);
}

}  // namespace somnia
