// The camera's look-at messages, driven by real colliders, and the props that answer them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gaze/camera_raycast.h"
#include "look_fixture.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "support/test_areas.h"

namespace somnia::testing {
namespace {

// Turns a camera towards box colliders and records which objects are told that they are looked at
// or no longer looked at. Watchers on the solids append to the global list heard, stamped with the
// frame number, and the fixture reads it back through lastFrame() and count(). A test places
// solids, aims, runs frames, and compares the messages with the ray's current object and the
// props' highlights.
struct Heard {
  long frame;
  std::string what;
};
// Global because the watchers hold no pointer to the fixture. It keeps the order of arrival, which
// the tests compare within a frame.
std::vector<Heard> heard;

// Notes the look-at messages its object gets.
class LookTestWatcher : public Component {
 public:
  void entered() { heard.push_back({engine().time().frameCount, "enter " + gameObject().name()}); }
  void exited() { heard.push_back({engine().time().frameCount, "exit " + gameObject().name()}); }
  static void describe(TypeBuilder<LookTestWatcher>& t) {
    // These names must match the messages the camera sends, or the watcher hears nothing.
    t.message("lookedByCam_enter", &LookTestWatcher::entered).message("lookedByCam_exit", &LookTestWatcher::exited);
  }
};

class CameraRaycastTest : public LookTest {
 protected:
  CameraRaycastTest() {
    // The list outlives each test, so messages from an earlier one would spoil the counts.
    heard.clear();
    ray = &camera->addComponent<CameraRaycast>();
  }
  // A look-mode prop with a unit box collider.
  MouseInteraction& solidProp(const std::string& name, Vec3 position) {
    MouseInteraction& m = lookProp(name, position);
    m.gameObject().addComponent<BoxCollider>();
    m.gameObject().addComponent<LookTestWatcher>();
    return m;
  }
  GameObject& plainSolid(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
    GameObject& o = object(name, parent);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>();
    o.addComponent<LookTestWatcher>();
    return o;
  }
  // Positive yaw turns towards +x and negative pitch looks up: 45 faces a prop at (5, 0, 5), and
  // -80 faces the sky.
  void aim(float yaw, float pitch = 0) { camera->transform().setLocalEulerAngles({pitch, yaw, 0}); }
  // What was heard in the last frame.
  std::vector<std::string> lastFrame() const {
    std::vector<std::string> out;
    for (const Heard& h : heard)
      if (h.frame == engine.time().frameCount - 1) out.push_back(h.what);
    return out;
  }
  size_t count(const std::string& what) const {
    size_t n = 0;
    for (const Heard& h : heard) n += h.what == what;
    return n;
  }
  CameraRaycast* ray = nullptr;
};

TEST_F(CameraRaycastTest, LookingFromOnePropOntoAnotherExitsTheFirstAndEntersTheNextInTheSameFrame) {
  MouseInteraction& a = solidProp("A", {0, 0, 5});
  MouseInteraction& b = solidProp("B", {5, 0, 5});
  frames(2);
  EXPECT_EQ(lastFrame(), (std::vector<std::string>{"enter A"}));
  EXPECT_TRUE(a.highlighted());
  frames(30);

  aim(45);
  frames(1);
  // The order counts too: the old prop is released before the new one is told.
  EXPECT_EQ(lastFrame(), (std::vector<std::string>{"exit A", "enter B"}));
  EXPECT_EQ(ray->currentObject(), &b.gameObject());
  EXPECT_FALSE(a.highlighted());
  EXPECT_TRUE(b.highlighted());
  frames(30);
  expectColour(colourOf(a), Color{0.2f, 0.2f, 0.2f, 1}, 1e-3f);
  expectColour(colourOf(b), Color{0.38f, 0.97f, 0.44f, 1}, 1e-3f);
  EXPECT_EQ(lastFrame(), (std::vector<std::string>{"enter B"}));  // every frame while hit
}

TEST_F(CameraRaycastTest, LookingAtTheSkyRepeatsTheExitEveryFrameAndUnHighlightsOnce) {
  MouseInteraction& a = solidProp("A", {0, 0, 5});
  frames(5);
  aim(0, -80);
  frames(4);
  EXPECT_EQ(count("exit A"), 4u);
  // The ray keeps A while it hits nothing, which is why A goes on getting exits.
  EXPECT_EQ(ray->currentObject(), &a.gameObject());  // kept
  EXPECT_FALSE(a.highlighted());
  // The bound is about 0.133 after four frames; a fade restarted by every exit would stay near its
  // first step.
  EXPECT_GT(a.blend(), 2 * 4.0f / 60.0f);  // one un-highlight: the fade was not restarted

  aim(0);
  frames(1);
  EXPECT_EQ(lastFrame(), (std::vector<std::string>{"enter A"}));
  EXPECT_TRUE(a.highlighted());
}

TEST_F(CameraRaycastTest, LookingAtANonInteractiveObjectExitsThePropOnce) {
  MouseInteraction& a = solidProp("A", {0, 0, 5});
  plainSolid("C", {-5, 0, 5});
  frames(3);
  aim(-45);
  frames(4);
  // C became the current object in the first of the four frames, so A is not told again, while C
  // is told in each.
  EXPECT_EQ(count("exit A"), 1u);
  EXPECT_EQ(count("enter C"), 4u);
  EXPECT_FALSE(a.highlighted());
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

TEST_F(CameraRaycastTest, TheMessagesGoToTheColliderObjectNotItsRigidBody) {
  GameObject& cart = object("Cart");
  cart.transform().setPosition({0, 0, 5});
  // The cart listens as well, so a message sent to the body would show up as "enter Cart".
  cart.addComponent<LookTestWatcher>();
  auto& body = cart.addComponent<Rigidbody>();
  // Without gravity, and kinematic, the cart stays in front of the camera.
  body.useGravity = false;
  body.isKinematic = true;
  plainSolid("Wheel", {0, 0, 5}, &cart);
  frames(2);
  EXPECT_EQ(lastFrame(), (std::vector<std::string>{"enter Wheel"}));
}

TEST_F(CameraRaycastTest, ADestroyedCurrentObjectGetsNoExit) {
  GameObject& c = plainSolid("C", {0, 0, 5});
  frames(2);
  // The reference c is not used after this; the checks go by the name stored in heard.
  c.destroy();
  frames(3);
  EXPECT_EQ(ray->currentObject(), nullptr);
  EXPECT_EQ(count("exit C"), 0u);
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

TEST_F(CameraRaycastTest, WithoutACameraOnItsObjectEachFrameReportsTheMissingCamera) {
  GameObject& stray = object("Stray");
  stray.addComponent<CameraRaycast>();
  // Two frames give two reports, so the component keeps running after the first. The fixture's own
  // ray is on the camera and adds none.
  frames(2);
  EXPECT_EQ(capture.count("Missing reference in CameraRaycast.update of \"Stray\""), 2u);
}

TEST_F(CameraRaycastTest, ThePointerOverAPropsColliderDrivesPointerAndTapModes) {
  Vec2 pointer{400, 300};  // the centre of the 800 x 600 screen, on to the prop
  bool held = false;
  // Both locals are captured by reference, so assigning them steers the next frame.
  engine.inputSource = [&](Input& in) {
    in.setPointerPosition(pointer);
    in.setPointerHeld(held);
  };
  // The prop is straight ahead, so the camera's look-at messages would reach it as well; with the
  // ray off, only the pointer can highlight it.
  camera->getComponent<CameraRaycast>()->setEnabled(false);
  MouseInteraction& hover = solidProp("Hover", {0, 0, 5});
  hover.useCenterScreen = false;
  frames(1);
  EXPECT_TRUE(hover.highlighted());
  pointer = {10, 10};
  frames(1);
  EXPECT_FALSE(hover.highlighted());

  hover.useTouchClick = true;  // now a tap prop
  pointer = {400, 300};
  frames(1);
  // The pointer is over the prop again, but in tap mode hovering alone does nothing.
  EXPECT_FALSE(hover.highlighted());
  held = true;
  frames(1);
  // Takes effect in the ten frames below, so that the later hold counts as a new press.
  held = false;
  EXPECT_TRUE(hover.highlighted());
  pointer = {10, 10};
  frames(10);
  held = true;  // a press anywhere, 0.1 s on
  frames(1);
  EXPECT_FALSE(hover.highlighted());
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// Outside the unnamed namespace so that areas.cpp can link to it, yet in the same source file,
// where LookTestWatcher is still visible.
void registerCameraRaycastTestComponents(ComponentRegistry& registry) {
  addTestComponent<LookTestWatcher>(registry, "LookTestWatcher");
}
}  // namespace somnia::testing
