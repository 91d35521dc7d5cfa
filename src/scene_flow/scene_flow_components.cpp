#include "scene_flow/scene_flow_components.h"

#include "platform/core/registry.h"
#include "scene_flow/message_on_show.h"

namespace somnia {

// The scene-flow components written with explicit registration; the others still register themselves when
// the library is linked.
void registerSceneFlowComponents(ComponentRegistry& registry) { registry.add<MessageOnShow>("MessageOnShow"); }

}  // namespace somnia
