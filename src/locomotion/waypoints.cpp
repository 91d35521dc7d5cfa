/*
 * Moves the player by gaze and pointer, either to a waypoint or across a walkable surface. Both
 * components find the player by tag in start() and share ownEventTrigger() to receive pointer
 * events. In a waypoint, PointerEnter() arms a countdown that update() runs down; at its end
 * MovePlayerTo() starts the tween and a delayed routine that swaps the visible waypoints. A
 * surface acts at once on pointer down and leaves the walking to the navigation agent.
 */
#include "locomotion/waypoints.h"

#include "platform/core/field_dump.h"

#include "platform/animation/components/animator_component.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/tween.h"
#include "platform/render/camera.h"
#include "platform/ui/event_trigger.h"

namespace somnia {

namespace {

constexpr float kGazeRayLength = 100;

// Adds an event trigger with entries for enter, exit, click, up and down, in that order, when the object
// has none; returns the object's event trigger.
template <class C>
EventTrigger& ownEventTrigger(C& self, void (C::*enter)(), void (C::*exit)(), void (C::*click)(), void (C::*up)(),
                              void (C::*down)()) {
  // An object that brings its own trigger is left untouched, so events wired in the scene are not
  // answered twice.
  if (auto* existing = self.gameObject().template getComponent<EventTrigger>()) return *existing;
  auto& trigger = self.gameObject().template addComponent<EventTrigger>();
  Ref<C> me = &self;
  for (auto [type, method] : {std::pair{EventTriggerType::PointerEnter, enter}, {EventTriggerType::PointerExit, exit},
                              {EventTriggerType::PointerClick, click}, {EventTriggerType::PointerUp, up},
                              {EventTriggerType::PointerDown, down}})
    trigger.add(type, [me, method](BaseEventData&) { ((*me).*method)(); });
  return trigger;
}

GameObject* playerObject(Engine& engine) { return engine.scene().findWithTag("Player"); }

}  // namespace

namespace {

void readWaypoint(const SceneNode& n, Waypoint& v, FieldContext& ctx) {
  if (isNullNode(n)) { v = {}; return; }
  // Exactly one key is accepted, so a misspelt or additional key raises an error instead of being
  // dropped; a null node has already given an empty waypoint.
  if (!n.isMap() || !n["gameObject"].isDefined() || n.size() != 1)
    throw FieldError("expected a waypoint {gameObject: REFERENCE}, got " + nodeKindName(n), n);
  readField(n["gameObject"], v.gameObject, ctx);
}

void dumpWaypoint(const Waypoint& v, DumpValue& out) { out.json = {{"gameObject", dumpField(v.gameObject)}}; }

}  // namespace

const FieldKind& FieldKindOf<Waypoint>::get() {
  static const StructKind<Waypoint> kind("waypoint {gameObject}", readWaypoint, dumpWaypoint);
  return kind;
}

void VRWaypoint::describe(TypeBuilder<VRWaypoint>& t) {
  t.field("gazeTimer", &VRWaypoint::gazeTimer)
      .field("playerSpeed", &VRWaypoint::playerSpeed)
      .field("playerOffset", &VRWaypoint::playerOffset)
      .field("connectedWaypoints", &VRWaypoint::connectedWaypoints)
      .message("OnPointerEnter", &VRWaypoint::PointerEnter)
      .message("PointerEnter", &VRWaypoint::PointerEnter)
      .message("OnPointerExit", &VRWaypoint::PointerExit)
      .message("PointerExit", &VRWaypoint::PointerExit)
      .message("OnPointerDown", &VRWaypoint::OnPointerDown)
      .message("OnPointerClick", &VRWaypoint::OnPointerClick)
      .message("OnPointerUp", &VRWaypoint::OnPointerUp)
      .message("EnableVisuals", &VRWaypoint::EnableVisuals)
      .message("DisableVisuals", &VRWaypoint::DisableVisuals)
      .message("EnableConnectedWaypoints", [](VRWaypoint& self, const MessageArg& delay) {
        // A message without a number waits one second, the same delay that MovePlayerTo() passes.
        self.startRoutine(self.EnableConnectedWaypoints(delay.number().value_or(1.0f)), "EnableConnectedWaypoints");
      });
}

void VRWaypoint::start() {
  timer_ = gazeTimer;
  player_ = playerObject(engine());
  if (!player_) engine().log().error("Please assign Tag 'Player' to the Main VR Player gameobject.", &gameObject());
  myAnim_ = gameObject().getComponent<Animator>();
  // An animator on this object wins over one on a child; having neither only switches the
  // animation off.
  if (!myAnim_) myAnim_ = gameObject().getComponentInChildren<Animator>();
  hasAnimation_ = bool(myAnim_);
  myTrigger_ = &ownEventTrigger(*this, &VRWaypoint::PointerEnter, &VRWaypoint::PointerExit, &VRWaypoint::OnPointerClick,
                                &VRWaypoint::OnPointerUp, &VRWaypoint::OnPointerDown);
}

void VRWaypoint::update() {
  if (!pointerEnter_) return;
  if (hasAnimation_) myAnim_->setBool("PointerEnter", true);
  timer_ -= engine().time().deltaTime;
  // OnPointerDown() takes 2 off the timer, so with the default `gazeTimer` a press while gazing
  // makes the next update() set off. With a `gazeTimer` of 5 it only shortens the wait.
  if (timer_ < 0) {
    // Cleared before the trip, so the trip starts once and needs a new PointerEnter() to repeat.
    pointerEnter_ = false;
    timer_ = gazeTimer;
    DisableVisuals();
    MovePlayerTo(transform().position(), playerSpeed);
  }
}

void VRWaypoint::PointerExit() {
  pointerEnter_ = false;
  if (hasAnimation_ && myAnim_ && myAnim_->isActiveAndEnabled()) myAnim_->setBool("PointerEnter", false);
  // A broken-off gaze earns no credit: the next one starts from the full time.
  timer_ = gazeTimer;
}

void VRWaypoint::MovePlayerTo(Vec3 coords, float speed) {
  GameObject& player = *player_;
  const float distance = glm::distance(player.transform().position(), coords);
  // The time is the distance to the waypoint itself, not to the offset destination.
  Tween::moveTo(player, coords + playerOffset, distance / speed);
  // The delay does not depend on the trip: 6 units at speed 3 take 2 s, so the connected waypoints
  // appear while the player is still under way.
  startRoutine(EnableConnectedWaypoints(1), "EnableConnectedWaypoints");
}

Routine VRWaypoint::EnableConnectedWaypoints(float waypointEnableDelay) {
  co_await wait(waypointEnableDelay);
  // Hiding has to come first, since the connected waypoints may carry the tag too and would
  // otherwise be switched off again.
  for (GameObject* waypoint : engine().scene().findAllWithTag("Waypoint")) waypoint->setActive(false);
  for (const Waypoint& connected : connectedWaypoints)
    if (connected.gameObject) connected.gameObject->setActive(true);
  // Undoes the DisableVisuals() call made at departure, so this waypoint is complete when another
  // one activates its object later. Only then is the object itself hidden, which works even if it
  // lacks the tag.
  EnableVisuals();
  gameObject().setActive(false);
}

void VRWaypoint::setVisuals(bool shown) {
  Collider* collider = gameObject().getComponent<Collider>();
  // Thrown before anything changes, so the collider and the visuals do not get out of step. The
  // visuals are the first child, which therefore has to exist.
  if (!collider) throw MissingReference("waypoint \"" + gameObject().path() + "\" has no collider");
  collider->setEnabled(shown);
  transform().child(0).gameObject().setActive(shown);
}

void VRWalkableSurface::start() {
  player_ = playerObject(engine());
  navmeshAgent_ = player_->getComponent<NavMeshAgent>();
  myTrigger_ = &ownEventTrigger(*this, &VRWalkableSurface::OnPointerEnter, &VRWalkableSurface::OnPointerExit,
                                &VRWalkableSurface::OnPointerClick, &VRWalkableSurface::OnPointerUp,
                                &VRWalkableSurface::OnPointerDown);
}

void VRWalkableSurface::OnPointerDown() {
  Camera* camera = Camera::main(engine());
  if (!camera) throw MissingReference("the scene has no main camera");
  const Transform& eye = camera->transform();
  auto hit = Physics::raycast(engine(), eye.position(), eye.forward(), kGazeRayLength);
  // With nothing in reach the agent keeps its destination, and `blocked_` keeps its last result.
  if (!hit) return;
  NavMeshAgent& agent = *navmeshAgent_;
  // Tests the straight line from the agent to the hit point. If the mesh ends 4 units along a 10
  // unit line, the agent is sent to the 4 unit mark, even where a way round exists.
  navmeshHit_ = NavMesh::raycast(engine(), agent.transform().position(), hit->point);
  blocked_ = navmeshHit_.blocked;
  agent.setDestination(blocked_ ? navmeshHit_.position : hit->point);
}

}  // namespace somnia
