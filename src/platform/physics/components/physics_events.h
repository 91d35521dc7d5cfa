#pragma once
// The physics module's callbacks to components, as interfaces a component takes on when it wants them:
//   class Door : public Component, public ITriggerHandler { void onTriggerEnter(Collider&) override; };
// The module delivers them to the components of both objects of a contact that derive from the interface.
namespace somnia {
class Collider;
struct Collision;

class ITriggerHandler {
 public:
  virtual ~ITriggerHandler() = default;
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
};

class ICollisionHandler {
 public:
  virtual ~ICollisionHandler() = default;
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
};
}  // namespace somnia
