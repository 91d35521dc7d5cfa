#include "app/game_components.h"

#include "effects/effects_components.h"
#include "gaze/gaze_components.h"
#include "locomotion/locomotion_components.h"
#include "platform/animation/components/animation_components.h"
#include "platform/audio/components/audio_components.h"
#include "platform/core/core_components.h"
#include "platform/core/registry.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "progress/progress_components.h"
#include "scene_flow/scene_flow_components.h"
#include "triggers/triggers_components.h"
#if SOMNIA_SPLASH
#include "scene_flow/splash_components.h"
#endif

namespace somnia {

void registerEngineComponents(ComponentRegistry& registry) {
  // The order of the areas is the order of their modules within each phase of the frame: physics steps and
  // syncs first, then audio and animation, then rendering, and the UI's pointer work last.
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerAudioComponents(registry);
  registerAnimationComponents(registry);
  registerRenderComponents(registry);
  registerUiComponents(registry);
}

void registerGameComponents(ComponentRegistry& registry) {
  registerEngineComponents(registry);
  registerSceneFlowComponents(registry);
#if SOMNIA_SPLASH
  registerSplashComponents(registry);
#endif
  registerProgressComponents(registry);
  registerGazeComponents(registry);
  registerLocomotionComponents(registry);
  registerTriggersComponents(registry);
  registerEffectsComponents(registry);
}

}  // namespace somnia
