#include "gaze/gaze_components.h"

#include "gaze/gaze_sounds.h"
#include "platform/core/registry.h"

namespace somnia {

// The gaze components written with explicit registration; the others still register themselves when the
// library is linked.
void registerGazeComponents(ComponentRegistry& registry) { registry.add<GazeConfirmSound>("GazeConfirmSound"); }

}  // namespace somnia
