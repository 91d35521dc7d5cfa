#pragma once
#include <string>
#include <string_view>

#include "platform/core/message.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace somnia {

class ComponentType;
class Engine;
class GameObject;
class Transform;

// A behaviour on a scene object. Subclasses override only the callbacks they need; the engine calls a frame
// callback only for types that override it. Modules' own callbacks (triggers and collisions, the pointer over a
// collider, audio sample filters) come with their handler interfaces, which a component also derives from.
class Component : public Lifetime {
 public:
  static constexpr const char* kRefWhat = "component";
  Component() = default;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;
  const ComponentType& type() const { return *type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Life cycle and frame callbacks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onGUI() {}
  virtual void onDestroy() {}

  // Waiting routines owned by this component. The first step runs inside the call.
  RoutineHandle startRoutine(Routine routine, std::string_view name = {});
  void stopRoutine(std::string_view name);
  void stopRoutine(const RoutineHandle& handle);
  void stopAllRoutines();

  // Delayed calls of this component's declared messages, by name, in scaled seconds.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float rate);
  void cancelInvoke(std::string_view method);
  void cancelInvoke();
  bool isInvoking(std::string_view method) const;

  // Asks for this component's destruction at the end of the frame.
  void destroy();
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;
  GameObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroyRequested_ = false;
  bool startQueued_ = false;
};

}  // namespace somnia
