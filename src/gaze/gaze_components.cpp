/*
 * Gives the registry the gaze and look components under their type names, so that one call makes
 * them all available.
 */
#include "gaze/gaze_components.h"

#include "platform/core/registry.h"
#include "gaze/camera_raycast.h"
#include "gaze/control_relays.h"
#include "gaze/gaze_button.h"
#include "gaze/gaze_input_module.h"
#include "gaze/gaze_ray.h"
#include "gaze/gaze_sounds.h"
#include "gaze/interaction_ray.h"
#include "gaze/look_props.h"
#include "gaze/mouse_interaction.h"

namespace somnia {

void registerGazeComponents(ComponentRegistry& registry) {
  registry.add<InteractionRay>("InteractionRay");
  registry.add<MouseInteraction>("MouseInteraction");
  registry.add<InteractObject>("InteractObject");
  registry.add<RaycastEmission>("RaycastEmission");
  registry.add<LookAtGiven>("LookAtGiven");
  registry.add<CameraRaycast>("CameraRaycast");
  registry.add<VRGazeInputModule>("VRGazeInputModule");
  registry.add<Button2016>("Button2016");
  registry.add<stop_icon_touch>("stop_icon_touch");
  registry.add<VRMouseLook>("VRMouseLook");
  // Rays and buttons register through their own functions because their type names come from kind
  // records, and the shared classes need such a record to be constructed.
  registerGazeRays(registry);
  registerGazeButtons(registry);
  registry.add<GazeConfirmSound>("GazeConfirmSound");
}

}  // namespace somnia
