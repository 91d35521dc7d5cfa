/*
 * Enters the physics component types in the registry under fixed names, together with a factory
 * for the module they register with.
 */
#include "platform/physics/components/physics_components.h"

#include "platform/core/registry.h"
#include "platform/physics/components/character_controller.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/nav_mesh.h"
#include "platform/physics/components/physics_module.h"
#include "platform/physics/components/rigidbody.h"

namespace somnia {

void registerPhysicsComponents(ComponentRegistry& registry) {
  registry.add<BoxCollider>("BoxCollider");
  registry.add<NavMeshSurface>("NavMeshSurface");
  registry.add<NavMeshAgent>("NavMeshAgent");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<MeshCollider>("MeshCollider");
  registry.add<Rigidbody>("Rigidbody");
  registry.add<CharacterController>("CharacterController");
  // A function rather than a finished object, so that each engine it runs for gets its own
  // PhysicsModule, the one PhysicsModule::of then finds.
  registry.addModule("physics", [](Engine& e) { e.addModule(std::make_unique<PhysicsModule>(e)); });
}

}  // namespace somnia
