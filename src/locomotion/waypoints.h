#pragma once
// Gaze-driven travel. VRWaypoint carries the player (the object tagged "Player") to itself by a straight
// tween after `gazeTimer` seconds of gaze; a second after setting off, every waypoint (tag "Waypoint") hides
// and the connected ones appear. VRWalkableSurface sends the player's navigation agent to the point of the
// surface under the gaze when the pointer goes down, stopping at an obstacle's edge on the navigation mesh.
//
// Both hear the pointer through an event trigger on their own object: when the object has none at start,
// they add one with their own entries; a scene that gives the object its own event trigger calls the
// messages below from it instead.
#include "platform/core/registry.h"
#include "platform/physics/components/nav_mesh.h"

namespace somnia {

class Animator;
class EventTrigger;

// One connected waypoint (its object may be left empty).
struct Waypoint {
  ObjectRef gameObject;
};

template <>
struct FieldKindOf<Waypoint> {
  static const FieldKind& get();
};

class VRWaypoint : public Component {
 public:
  float gazeTimer = 2;
  float playerSpeed = 3;
  Vec3 playerOffset{0, -1, 0};
  List<Waypoint> connectedWaypoints;

  float timer() const { return timer_; }
  bool gazed() const { return pointerEnter_; }

  void start() override;
  void update() override;

  void PointerEnter() { pointerEnter_ = true; }
  void PointerExit();
  void OnPointerDown() { timer_ -= 2; }
  void OnPointerClick() {}
  void OnPointerUp() {}
  void MovePlayerTo(Vec3 coords, float speed);
  Routine EnableConnectedWaypoints(float waypointEnableDelay);
  void EnableVisuals() { setVisuals(true); }
  void DisableVisuals() { setVisuals(false); }

  static void describe(TypeBuilder<VRWaypoint>& t);

 private:
  void setVisuals(bool shown);
  float timer_ = 2;
  bool pointerEnter_ = false;
  ObjectRef player_;
  Ref<Animator> myAnim_;
  bool hasAnimation_ = false;
  Ref<EventTrigger> myTrigger_;
};

class VRWalkableSurface : public Component {
 public:
  void start() override;

  void OnPointerDown();
  void OnPointerEnter() {}
  void OnPointerExit() {}
  void OnPointerClick() {}
  void OnPointerUp() {}

  bool blocked() const { return blocked_; }
  const NavMeshRayHit& navmeshHit() const { return navmeshHit_; }

  static void describe(TypeBuilder<VRWalkableSurface>& t) {
    t.message("OnPointerDown", &VRWalkableSurface::OnPointerDown)
        .message("OnPointerEnter", &VRWalkableSurface::OnPointerEnter)
        .message("OnPointerExit", &VRWalkableSurface::OnPointerExit)
        .message("OnPointerClick", &VRWalkableSurface::OnPointerClick)
        .message("OnPointerUp", &VRWalkableSurface::OnPointerUp);
  }

 private:
  ObjectRef player_;
  Ref<NavMeshAgent> navmeshAgent_;
  Ref<EventTrigger> myTrigger_;
  NavMeshRayHit navmeshHit_;
  bool blocked_ = false;
};

}  // namespace somnia
