// The areas the filter binary tests, and its own test components.
#include "platform/audio/components/audio_components.h"
#include "platform/core/core_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerAudioFilterTestComponents(ComponentRegistry& registry);  // audio_filter_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerAudioComponents(registry);
  testing::registerAudioFilterTestComponents(registry);
}

}  // namespace somnia
