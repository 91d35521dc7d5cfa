// The pointer over 3D objects: the per-collider mouse messages, and pointer events through the physics ray
// caster. The physics world is stood in for by spheres, so that these tests see only the pointer's rules.
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/ui/mouse_handler.h"
#include "support/test_areas.h"
#include "ui_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MouseLog : public Component, public IMouseHandler {
 public:
  void onMouseEnter() override { note("enter"); }
  void onMouseExit() override { note("exit"); }
  void onMouseDown() override { note("down"); }
  void onMouseUp() override { note("up"); }
  void onMouseDrag() override { note("drag"); }
  // Writes into the same journal as EventLog, so take() returns both kinds in the order they came.
  // The word "mouse" tells these messages from pointer events.
  void note(const char* what) { EventLog::journal.push_back(gameObject().name() + ":mouse " + what); }
  static void describe(TypeBuilder<MouseLog>&) {}
};

// Puts a main camera at the origin and replaces the world ray cast with a test against a list of
// spheres. Props join that list through prop(), and step() plays one frame with a given pointer.
class WorldPointerTest : public UiTest {
 protected:
  struct Sphere {
    GameObject* object;
    // The object that owns the rigid body, or null where the collider's own object stands in for
    // it.
    GameObject* body;
    float radius;
  };
  WorldPointerTest() {
    GameObject& head = object("Head");
    head.setTag("MainCamera");
    camera = &head.addComponent<Camera>();
    ui().setWorldRaycast([this](const Ray& ray, float reach, std::uint32_t mask, std::vector<WorldHit>& hits) {
      // Counted so that a test can tell a ray that hit nothing from no ray at all.
      ++casts;
      for (const Sphere& s : spheres) {
        if (!s.object->activeInHierarchy() || !(mask & (1u << s.object->layer()))) continue;
        Vec3 to = s.object->transform().position() - ray.origin;
        // The distance along the ray to the point nearest the sphere's centre, which relies on a
        // direction of length 1. The sphere is hit if that point lies within its radius. The hit
        // is reported there and not on the surface: a centre 4.7 ahead on the ray gives a distance
        // of 4.7.
        float along = glm::dot(to, ray.direction);
        float miss = glm::length(to - ray.direction * along);
        if (along > 0 && along <= reach && miss <= s.radius)
          hits.push_back({s.object, s.body ? s.body : s.object, along, ray.point(along), -ray.direction});
      }
      // Hits are handed over nearest first, whatever order the props were made in.
      std::sort(hits.begin(), hits.end(), [](const WorldHit& a, const WorldHit& b) { return a.distance < b.distance; });
    });
  }
  GameObject& prop(const std::string& name, Vec3 at, GameObject* body = nullptr) {
    GameObject& o = object(name);
    o.transform().setPosition(at);
    spheres.push_back({&o, body, 0.5f});
    return o;
  }
  Vec2 onScreen(GameObject& o) { return Vec2(camera->worldToScreenPoint(o.transform().position())); }
  void step(Vec2 at, bool down) {
    pointer = at;
    held = down;
    frames();
  }
  Camera* camera;
  std::vector<Sphere> spheres;
  int casts = 0;
};

TEST_F(WorldPointerTest, MouseMessagesFollowThePointerAndTheReleaseGoesToWhatWasPressed) {
  GameObject& crate = prop("Crate", {0, 0, 5});
  crate.addComponent<MouseLog>();
  GameObject& barrel = prop("Barrel", {2, 0, 5});
  barrel.addComponent<MouseLog>();
  struct Step {
    Vec2 at;
    bool down;
    std::vector<std::string> events;
  };
  // While the button is held, drags stay with the crate even on the frame the pointer moves to the
  // barrel, and the drag comes before the exit and the enter. The release goes to the crate as
  // well. Each row is one frame, and rows depend on those before them, so their order must be
  // kept.
  const std::vector<Step> steps = {
      {onScreen(crate), false, {"Crate:mouse enter"}},
      {onScreen(crate), true, {"Crate:mouse down"}},
      {onScreen(crate), true, {"Crate:mouse drag"}},
      {onScreen(barrel), true, {"Crate:mouse drag", "Crate:mouse exit", "Barrel:mouse enter"}},
      {onScreen(barrel), false, {"Crate:mouse up"}},  // wherever the pointer is now
      {{5, 5}, false, {"Barrel:mouse exit"}},
      {{5, 5}, true, {}},  // a press over nothing: no drags, no release
      {{5, 5}, true, {}},
      {{5, 5}, false, {}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    step(steps[i].at, steps[i].down);
    EXPECT_EQ(take(), steps[i].events) << "step " << i;
  }
}

TEST_F(WorldPointerTest, MouseMessagesSkipLayerTwoAndReachEveryComponentOfTheBodysObject) {
  GameObject& cart = object("Cart");
  MouseLog& log = cart.addComponent<MouseLog>();
  log.setEnabled(false);  // disabled components are told too, as with named messages
  cart.addComponent<MouseLog>();
  // The wheel has no log of its own: it names the cart as its body, and the cart gets one message
  // for each of its two components.
  GameObject& wheel = prop("Wheel", {0, 0, 5}, &cart);
  // Lies on the same line of sight and nearer than the wheel, so it would take the enter if its
  // layer were not skipped.
  GameObject& ghost = prop("Ghost", {0, 0, 3});
  ghost.setLayer(2);
  ghost.addComponent<MouseLog>();
  step(onScreen(wheel), false);
  EXPECT_THAT(take(), ElementsAre("Cart:mouse enter", "Cart:mouse enter"));
  EXPECT_EQ(engine.module<PointerMessagesModule>()->hovered(), &cart);
}

TEST_F(WorldPointerTest, ThePhysicsRaycasterGivesThePointerEventsForColliders) {
  camera->gameObject().addComponent<PhysicsRaycaster>();
  eventSystem();
  GameObject& door = prop("Door", {0, 0, 5});
  door.addComponent<EventLog>();
  // Its front hides the door from the ray. The event stops at this nearest hit and does not fall
  // through to what is behind.
  prop("Handle", {0, 0, 4.5f});  // in front of the door, with no handler and no parent that has one
  step(onScreen(door), true);
  step(onScreen(door), false);
  EXPECT_THAT(take(), IsEmpty());  // the handle is the nearest hit and handles nothing

  // Takes out the handle, the last prop added. Its object stays in the scene, but the ray no
  // longer finds it.
  spheres.pop_back();
  step(onScreen(door), true);
  step(onScreen(door), false);
  EXPECT_THAT(take(), ElementsAre("Door:down", "Door:enter", "Door:up", "Door:click"));
}

TEST_F(WorldPointerTest, OverlayControlsAreHitBeforeTheWorld) {
  camera->gameObject().addComponent<PhysicsRaycaster>();
  eventSystem();
  prop("Door", {0, 0, 5}).addComponent<EventLog>();
  GameObject& canvas = overlayCanvas();
  image("Crosshair", canvas, {640, 360}, {20, 20});
  step({640, 360}, false);
  EXPECT_THAT(take(), ElementsAre("Crosshair:enter"));
  canvas.getComponent<GraphicRaycaster>()->setEnabled(false);
  // One pixel on is still within the 20-pixel crosshair (630..650), so its exit is due to the
  // disabled ray caster and not to the move.
  step({641, 360}, false);
  EXPECT_THAT(take(), ElementsAre("Crosshair:exit", "Door:enter"));
}

TEST_F(WorldPointerTest, NoRaysWithoutAMainCamera) {
  prop("Crate", {0, 0, 5}).addComponent<MouseLog>();
  // The camera still exists and only loses its tag, so the tag is what decides whether rays are
  // cast.
  camera->gameObject().setTag("Untagged");
  step({640, 360}, true);
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_EQ(casts, 0);
}

// The same through the physics world's colliders.
class PhysicsPointerTest : public UiTest {
 protected:
  // Leaves the world ray cast as the engine set it up, unlike the fixture above, so hits come from
  // real colliders.
  PhysicsPointerTest() {
    GameObject& head = object("Head");
    head.setTag("MainCamera");
    camera = &head.addComponent<Camera>();
  }
  GameObject& box(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
    GameObject& o = object(name, parent);
    // Sets the world position after parenting, so a box given a parent still ends up at the stated
    // place.
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>();
    return o;
  }
  Camera* camera;
};

TEST_F(PhysicsPointerTest, CollidersGetMouseMessagesOnTheirBodysObject) {
  GameObject& crate = box("Crate", {0, 0, 5});
  crate.addComponent<MouseLog>();
  GameObject& cart = object("Cart");
  cart.transform().setPosition({3, 0, 8});
  cart.addComponent<Rigidbody>().isKinematic = true;
  cart.addComponent<MouseLog>();
  // Carries a log too, which must stay silent: mouse messages go to the object with the rigid
  // body, here the cart.
  GameObject& wheel = box("Wheel", {3, 0, 8}, &cart);
  wheel.addComponent<MouseLog>();
  // One frame passes with the pointer still off the screen at (-100, -100), so the press begins on
  // the crate in the next one.
  frames();
  pointer = Vec2(camera->worldToScreenPoint({0, 0, 5}));
  held = true;
  frames();
  pointer = Vec2(camera->worldToScreenPoint({3, 0, 8}));
  frames();
  held = false;
  frames();
  EXPECT_THAT(take(), ElementsAre("Crate:mouse down", "Crate:mouse enter", "Crate:mouse drag", "Crate:mouse exit",
                                  "Cart:mouse enter", "Crate:mouse up"));
}

TEST_F(PhysicsPointerTest, ThePhysicsRaycasterFindsTheCollidersOwnObject) {
  camera->gameObject().addComponent<PhysicsRaycaster>();
  eventSystem();
  GameObject& door = object("Door");
  door.addComponent<Rigidbody>().isKinematic = true;
  door.addComponent<EventLog>();
  box("Panel", {0, 0, 5}, &door).addComponent<EventLog>();
  pointer = {640, 360};
  held = true;
  frames();
  held = false;
  frames();
  // Pointer events differ from mouse messages here: the collider's own object gets the press and
  // the click although its parent has a body and a handler. Only the enter reaches the door as
  // well, since the pointer is then inside the parent too.
  EXPECT_THAT(take(), ElementsAre("Panel:down", "Panel:enter", "Door:enter", "Panel:up", "Panel:click"));
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// Has to stay in this file, because MouseLog is in an unnamed namespace and cannot be named
// elsewhere. The function itself lies outside it, so that other files can call it.
void registerPointerMessagesTestComponents(ComponentRegistry& registry) {
  addTestComponent<MouseLog>(registry, "MouseLog");
}
}  // namespace somnia::testing
