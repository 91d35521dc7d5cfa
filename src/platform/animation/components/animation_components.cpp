/*
 * Hooks animation into the engine by registering the component types under their names, then the
 * asset loaders, then a factory lambda that builds the module only once it is given an Engine.
 */
#include "platform/animation/components/animation_components.h"

#include "platform/core/registry.h"
#include "platform/animation/components/animation_component.h"
#include "platform/animation/components/animation_module.h"
#include "platform/animation/components/animator_component.h"

namespace somnia {

void registerClipLoaders();  // clip_assets.cpp

void registerAnimationComponents(ComponentRegistry& registry) {
  registry.add<Animation>("Animation");
  registry.add<Animator>("Animator");
  registerClipLoaders();
  registry.addModule("animation", [](Engine& e) { e.addModule(std::make_unique<AnimationModule>(e)); });
}

}  // namespace somnia
