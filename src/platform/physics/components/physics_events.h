#pragma once
// The physics module's callbacks to components, as interfaces a component takes on when it wants them:
//   class Door : public Component, public ITriggerHandler { void onTriggerEnter(Collider&) override; };
// The callbacks are still declared on Component while the engine moves them here; deriving from these
// already keeps a component correct on both sides of that move.
namespace somnia {
class Collider;
struct Collision;

class ITriggerHandler {};
class ICollisionHandler {};
}  // namespace somnia
