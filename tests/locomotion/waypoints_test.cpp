// Waypoints and walkable surfaces: the gaze timer and its pointer-down shortcut, the travel by tween and
// the graph shown on arrival, the self-registered event trigger, and the navigation agent sent to the
// looked-at point or to an obstacle's edge.
#include "locomotion/locomotion_fixture.h"
#include "locomotion/waypoints.h"
#include "platform/physics/components/nav_mesh.h"
#include "platform/physics/components/tween.h"
#include "platform/ui/event_trigger.h"

namespace somnia::testing {
namespace {

// Builds waypoints in the fixture's scene and reads back what can be seen of them. The tests call
// the pointer methods directly and then run frames, because a travel begins in a frame and not in
// the call.
class WaypointTest : public LocomotionTest {
 protected:
  // The collider and the marker are in place before the component is added, since a travel
  // switches both off. The marker must stay the first child, which is where markerShown looks.
  VRWaypoint& waypoint(const std::string& name, Vec3 at, bool active = true) {
    GameObject& o = object(name);
    o.setTag("Waypoint");
    o.transform().setPosition(at);
    o.addComponent<SphereCollider>().radius = 0.4f;
    object("Marker", &o);
    auto& w = add<VRWaypoint>(o, "VRWaypoint");
    o.setActive(active);
    return w;
  }
  static void connect(VRWaypoint& from, std::initializer_list<VRWaypoint*> to) {
    for (VRWaypoint* w : to) from.connectedWaypoints.push_back({w ? &w->gameObject() : nullptr});  // null: an empty entry
  }
  // Reads the marker's own flag, not its state in the hierarchy, so the answer still holds for a
  // waypoint that is itself switched off.
  static bool markerShown(const VRWaypoint& w) { return w.gameObject().transform().child(0).gameObject().activeSelf(); }
  // Plays in frames of 1/60 s.
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(WaypointTest, LookingAwayRestartsTheGazeTimeInFull) {
  VRWaypoint& w = waypoint("W", {0, 1, 9});
  frames(1);
  w.PointerEnter();
  seconds(1.5f);
  w.PointerExit();
  EXPECT_FLOAT_EQ(w.timer(), 2.0f);
  w.PointerEnter();
  // Had the first 1.5 s been kept, only 0.5 s would be left and the marker would vanish during
  // these 114 frames. Another 9 frames make 123, just past the 120 of a full 2 s.
  seconds(1.9f);
  EXPECT_TRUE(markerShown(w)) << "1.5 s earlier do not count";
  seconds(0.15f);
  EXPECT_FALSE(markerShown(w));
  EXPECT_TRUE(Tween::isMoving(*player));
}

TEST_F(WaypointTest, APointerDownAtTheStartOfAGazeTravelsInTheNextFrame) {
  VRWaypoint& w = waypoint("W", {0, 1, 9});
  frames(1);
  w.PointerEnter();
  w.OnPointerDown();
  EXPECT_FLOAT_EQ(w.timer(), 0.0f);
  frames(1);
  EXPECT_FALSE(markerShown(w));
  EXPECT_FALSE(w.gameObject().getComponent<Collider>()->enabled());
  EXPECT_TRUE(Tween::isMoving(*player));
}

TEST_F(WaypointTest, TravelTakesDistanceOverSpeedAndTheConnectedWaypointsAppearAfterASecond) {
  VRWaypoint& here = waypoint("Here", {0, 1, 9});
  // Starts switched off, so seeing it active later proves that the travel showed it. The
  // unconnected one starts active for the opposite reason.
  VRWaypoint& next = waypoint("Next", {5, 1, 9}, false);
  VRWaypoint& other = waypoint("Other", {-5, 1, 0});
  connect(here, {&next, nullptr});
  frames(1);
  here.OnPointerDown();  // 9 units away at 3 per second: 3 s from the next frame
  // The press comes before the gaze here, so beginning to gaze must not set the timer back to 2 s.
  here.PointerEnter();
  frames(1);
  seconds(0.9f);
  EXPECT_FALSE(next.gameObject().activeSelf());
  // 1 + 54 + 12 frames make 67, just past one second, while the whole journey needs about 180.
  seconds(0.2f);
  EXPECT_TRUE(next.gameObject().activeSelf()) << "shown while the player is still on the way";
  EXPECT_FALSE(other.gameObject().activeSelf());
  EXPECT_FALSE(here.gameObject().activeSelf());
  EXPECT_TRUE(markerShown(here)) << "ready to be shown again";
  EXPECT_TRUE(here.gameObject().getComponent<Collider>()->enabled());
  EXPECT_TRUE(Tween::isMoving(*player));
  // Frame 175 falls short of 3 s and frame 187 is past them, which pins the speed from both sides.
  seconds(1.8f);
  EXPECT_TRUE(Tween::isMoving(*player));
  seconds(0.2f);
  EXPECT_FALSE(Tween::isMoving(*player));
  EXPECT_NEAR(glm::distance(position(), Vec3(0, 0, 9)), 0.0f, 1e-3f) << "the waypoint plus the offset (0, -1, 0)";

  next.PointerEnter();
  next.OnPointerDown();
  // The 5 units to this waypoint take about 1.7 s, so the player is again still moving when the
  // waypoints change.
  seconds(1.2f);
  EXPECT_FALSE(next.gameObject().activeSelf());
  EXPECT_TRUE(scene().findAllWithTag("Waypoint").empty()) << "no connections: every waypoint is gone";
}

TEST_F(WaypointTest, TheEventTriggerItAddsDrivesItAndAnOwnOneIsLeftAlone) {
  VRWaypoint& w = waypoint("W", {0, 1, 9});
  GameObject& custom = object("Custom");
  custom.addComponent<SphereCollider>();
  object("Marker", &custom);
  // Added before the waypoint component, so the waypoint finds a trigger already there and must
  // not put entries of its own into it.
  custom.addComponent<EventTrigger>();
  add(custom, "VRWaypoint");
  frames(1);
  auto* trigger = w.gameObject().getComponent<EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  std::vector<EventTriggerType> order;
  for (const auto& e : trigger->triggers) order.push_back(e.eventID);
  EXPECT_EQ(order, (std::vector<EventTriggerType>{EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                                 EventTriggerType::PointerClick, EventTriggerType::PointerUp,
                                                 EventTriggerType::PointerDown}));
  EXPECT_TRUE(custom.getComponent<EventTrigger>()->triggers.empty());

  PointerEventData pointer(nullptr);
  // Going through the trigger instead of the waypoint's own methods proves that the entries reach
  // the right handlers.
  trigger->onPointerEnter(pointer);
  EXPECT_TRUE(w.gazed());
  trigger->onPointerDown(pointer);
  EXPECT_FLOAT_EQ(w.timer(), 0.0f);
  trigger->onPointerExit(pointer);
  EXPECT_FALSE(w.gazed());
  EXPECT_FLOAT_EQ(w.timer(), 2.0f);
}

TEST_F(WaypointTest, WithoutAPlayerTheStartLogsAndTheTravelFails) {
  // Has to happen before the first frame, in which the waypoint starts and looks for the player by
  // tag.
  player->setTag("Untagged");
  VRWaypoint& w = waypoint("W", {0, 1, 9});
  frames(1);
  EXPECT_TRUE(capture.contains("Please assign Tag 'Player' to the Main VR Player gameobject."));
  w.PointerEnter();
  w.OnPointerDown();
  frames(1);
  EXPECT_TRUE(capture.contains("Missing reference in VRWaypoint.update of \"W\""));

  // Drops the messages of the first half. The player is still untagged, yet the missing collider
  // has to be reported by the waypoint's name.
  capture.clear();
  GameObject& bare = object("Bare");  // no collider, no marker
  bare.setTag("Waypoint");
  auto& b = add<VRWaypoint>(bare, "VRWaypoint");
  frames(1);
  b.PointerEnter();
  b.OnPointerDown();
  frames(1);
  EXPECT_TRUE(capture.contains("waypoint \"Bare\" has no collider"));
}

// A floor with a navigation mesh and a wall-like crate between the player and the far side.
class WalkableSurfaceTest : public LocomotionTest {
 protected:
  // The crate fills z 4.5 to 5.5 and x -2 to 2 and is 0.5 high. The surface's top lies at -0.45 +
  // 0.5 = 0.05, the height the tests aim at.
  WalkableSurfaceTest() {
    GameObject& level = object("Level");
    auto& mesh = level.addComponent<NavMeshSurface>();
    mesh.agentRadius = 0.3f;
    mesh.cellSize = 0.15f;
    mesh.layers = {8};  // the surface and the crate, not the fixture's wide floor
    crate = &object("Crate");  // low enough for the gaze to pass over it
    crate->transform().setPosition({0, 0.25f, 5});
    crate->addComponent<BoxCollider>().size = {4, 0.5f, 1};
    crate->setLayer(8);
    surface = &object("Surface");
    surface->transform().setPosition({0, -0.45f, 0});
    surface->addComponent<BoxCollider>().size = {24, 1, 24};
    surface->setLayer(8);
    add(*surface, "VRWalkableSurface");
    // The agent must exist before the first frames run, because the walkable surface looks it up
    // when it starts.
    agent = &player->addComponent<NavMeshAgent>();
    agent->radius = 0.3f;
    agent->speed = 3;
    frames(2);
  }
  // Turns the head from the camera's present position towards the point, then runs a frame so the
  // turn takes effect before the press. The point must not coincide with the eye, as a zero vector
  // cannot be normalized.
  void lookAt(Vec3 point) {
    const Vec3 eye = camera->transform().position();
    const Vec3 d = glm::normalize(point - eye);
    head = eulerFromQuat(lookRotation(d));
    frames(1);
  }
  VRWalkableSurface& walkable() { return *surface->getComponent<VRWalkableSurface>(); }
  GameObject* crate;
  GameObject* surface;
  NavMeshAgent* agent;
};

TEST_F(WalkableSurfaceTest, TheAgentWalksToTheLookedAtPoint) {
  lookAt({3, 0.05f, 3});
  walkable().OnPointerDown();
  EXPECT_FALSE(walkable().blocked());
  // The way is about 4.24 units, 1.4 s at speed 3, so 3 s leave ample time to arrive.
  frames(180);
  EXPECT_NEAR(glm::distance(Vec2(position().x, position().z), Vec2(3, 3)), 0.0f, 0.1f);
}

TEST_F(WalkableSurfaceTest, APointBehindTheObstacleSendsTheAgentToItsEdge) {
  lookAt({0, 0.05f, 8});
  walkable().OnPointerDown();
  EXPECT_TRUE(walkable().blocked());
  // The straight line to z = 8 meets the crate at 4.5, so the edge lies near 4.2. The 0.2 of
  // tolerance leaves room for the mesh's 0.15 cells.
  const Vec3 edge = walkable().navmeshHit().position;
  EXPECT_NEAR(edge.z, 4.5f - 0.3f, 0.2f) << "the crate's edge less the agent radius";
  EXPECT_EQ(agent->destination().z, edge.z);
  frames(180);
  EXPECT_LT(position().z, 4.5f - 0.3f) << "in front of the crate";
  EXPECT_GT(position().z, 3.5f);
  EXPECT_NEAR(position().x, 0.0f, 0.2f);
}

TEST_F(WalkableSurfaceTest, BeyondTheGazeRangeOrWithoutAnAgentNothingHappens) {
  surface->transform().setLocalScale({12, 1, 12});  // 288 units across
  lookAt({0, 0.05f, 150});
  walkable().OnPointerDown();
  // Half a second at speed 3 could carry the agent up to 1.5 units, so any walk would show against
  // the 0.05 allowed.
  frames(30);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_NEAR(position().z, 0.0f, 0.05f);

  GameObject& other = object("Other");
  other.addComponent<BoxCollider>().size = {1, 0.1f, 1};
  player->getComponent<NavMeshAgent>()->destroy();
  frames(1);
  // A second surface is needed because the first one found its agent at its start. This one is
  // added only after a frame has passed without the agent.
  auto& lonely = add<VRWalkableSurface>(other, "VRWalkableSurface");
  frames(1);
  lookAt({2, 0.05f, 2});
  // The call is made directly and not from within a frame, so the exception reaches the test
  // instead of the log.
  EXPECT_THROW(lonely.OnPointerDown(), MissingReference) << "started after the agent was gone";
}

}  // namespace
}  // namespace somnia::testing
