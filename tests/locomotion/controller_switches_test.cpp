// The demonstration scenes' controller components: setting up once, switching the player and the gaze
// reach, the fixed player names, the jump and spin and its messages, and the teleport.
#include "gaze/gaze_ray.h"
#include "locomotion/controller_switches.h"
#include "locomotion/locomotion_fixture.h"

namespace somnia::testing {
namespace {

// A demonstration player's own controller: notes the messages it gets.
class DemoPlayerController : public Component {
 public:
  // Kept in order of arrival, since the jump test compares the whole list. The argument is noted
  // through describe(), which is why a text argument shows up in quotes.
  std::vector<std::string> got;
  static void describe(TypeBuilder<DemoPlayerController>& t) {
    t.message("jumpAndSpin", [](DemoPlayerController& c, const MessageArg& a) { c.got.push_back("jumpAndSpin " + a.describe()); })
        .message("disableC", [](DemoPlayerController& c) { c.got.push_back("disableC"); })
        .message("enableC", [](DemoPlayerController& c) { c.got.push_back("enableC"); });
  }
};

// Puts a gaze ray with a reach of 12 on a crosshair under the camera and adds the toggle under
// test. Players are left to the tests, because which ones exist and are active decides what setup
// finds.
class DemoTest : public LocomotionTest {
 protected:
  DemoTest() {
    // Must come before demoPlayer, which adds this component by its registered name.
    ComponentRegistry::instance().add<DemoPlayerController>("TestDemoPlayerController");
    GameObject& crosshair = object("Crosshair", camera);
    // The cast is unchecked, so the name QRV_Zapper has to stand for GazeRay or a type derived
    // from it.
    ray = static_cast<GazeRay*>(&crosshair.addComponent("QRV_Zapper"));
    ray->rayLength = 12;
    toggle = &add<QRV_ToggleCharacterController>(object("Toggle"), "QRV_ToggleCharacterController");
  }
  // A demonstration player with a controller and its walk button under "UI ELEMENTS".
  GameObject& demoPlayer(const std::string& name) {
    // The toggle is given no reference to the player or its button, so the object names used here
    // matter: tests pass the fixed player names, and the button is looked up by the path "UI
    // ELEMENTS/walkBtn".
    GameObject& p = object(name);
    p.addComponent<CharacterController>();
    p.addComponent("TestDemoPlayerController");
    object("walkBtn", &object("UI ELEMENTS", &p));
    return p;
  }
  GazeRay* ray;
  QRV_ToggleCharacterController* toggle;
};

TEST_F(DemoTest, SetupRunsOnceAndTheGazeReachShrinksWhileThePlayerIsOff) {
  GameObject& p = demoPlayer("Player for VR");
  frames(1);
  toggle->setupCC();
  EXPECT_EQ(capture.count("Character Controller has been successfully setup."), 1u);
  toggle->setupCC();
  EXPECT_EQ(capture.count("Character Controller has been successfully setup."), 1u) << "the second call does nothing";
  EXPECT_EQ(toggle->setups(), 1);

  ray->rayLength = 20;  // whatever it reads meanwhile, enabling restores the reach saved at setup
  // Disabling sets the reach to 5 whatever it was, and enabling brings back the 12 from setup, not
  // the 20 written just above. The controller component and the walk button go off and on with it.
  toggle->disablePlayer();
  EXPECT_FALSE(toggle->isEnabled);
  EXPECT_FLOAT_EQ(ray->rayLength, 5);
  EXPECT_FALSE(p.getComponent<CharacterController>()->enabled());
  EXPECT_FALSE(p.transform().find("UI ELEMENTS/walkBtn")->gameObject().activeSelf());
  EXPECT_TRUE(capture.contains("DISABLING PLAYER CONTROLLER"));
  toggle->enablePlayer();
  EXPECT_TRUE(toggle->isEnabled);
  EXPECT_FLOAT_EQ(ray->rayLength, 12);
  EXPECT_TRUE(p.getComponent<CharacterController>()->enabled());
  EXPECT_TRUE(p.transform().find("UI ELEMENTS/walkBtn")->gameObject().activeSelf());
  EXPECT_TRUE(capture.contains("ENABLING PLAYER CONTROLLER"));
}

TEST_F(DemoTest, TheNonVRPlayerWinsAndWithoutAnyPlayerSetupIsTriedAgain) {
  frames(1);
  toggle->setupCC();
  EXPECT_TRUE(capture.contains("No Active Player Found on this Scene. Please activate one of the Players (NON VR PLAYER or Player for VR)"));
  // A failed search does not count as a setup, so the same toggle can succeed below once players
  // exist.
  EXPECT_EQ(toggle->setups(), 0);

  demoPlayer("Player for VR");
  // Created second and still chosen, so the order of creation does not decide between two active
  // players.
  GameObject& nonVR = demoPlayer("NON VR PLAYER");
  frames(1);
  toggle->setupCC();
  EXPECT_EQ(toggle->setups(), 1);
  EXPECT_EQ(QRV_ToggleCharacterController::shared().player.get(), &nonVR);
  EXPECT_EQ(QRV_ToggleCharacterController::shared().controller.get(), nonVR.getComponent<CharacterController>());
}

TEST_F(DemoTest, JumpAndSpinAsksTheChosenPlayerAndSpinsItAbout200Degrees) {
  struct Case {
    const char* chosen;
    std::vector<std::string> messages;
  };
  // Both players get jumpAndSpin with the text "Demo", which is also the demo object's name. Only
  // the VR player is sent disableC and enableC as well, in that order.
  for (const Case& c : {Case{"NON VR PLAYER", {"jumpAndSpin \"Demo\""}},
                        Case{"Player for VR", {"jumpAndSpin \"Demo\"", "disableC", "enableC"}}}) {
    SCOPED_TRACE(c.chosen);
    GameObject& vr = demoPlayer("Player for VR");
    GameObject& nonVR = demoPlayer("NON VR PLAYER");
    GameObject& demoObject = object("Demo");
    auto& demo = add<QRV_charControllerDemo>(demoObject, "QRV_charControllerDemo");
    demo.VRPlayer = &vr;
    demo.nonVRPlayer = &nonVR;
    (std::string(c.chosen) == "NON VR PLAYER" ? vr : nonVR).setActive(false);
    // One of the two players is already inactive when this step runs, which leaves the demo a
    // single candidate.
    steps(1);
    GameObject& chosen = *demo.chosenPlayer();
    EXPECT_EQ(chosen.name(), c.chosen);
    demo.jumpAndSpin();
    // The spin is still running after 0.5 seconds and has ended by 1.1. The final yaw reads as
    // 200, not as -160, because the angle is not given as a signed one.
    play(0.5f);
    EXPECT_TRUE(demo.shouldRotate);
    play(0.6f);
    EXPECT_FALSE(demo.shouldRotate);
    EXPECT_NEAR(chosen.transform().eulerAngles().y, 200.0f, 4.1f);
    EXPECT_EQ(chosen.getComponent<DemoPlayerController>()->got, c.messages);
    // The next case creates objects with the same names, so these have to be gone first.
    for (GameObject* o : {&vr, &nonVR, &demoObject}) o->destroy();
    steps(1);
  }
}

TEST_F(DemoTest, WithNoActivePlayerTheDemoWarns) {
  auto& demo = add<QRV_charControllerDemo>(object("Demo"), "QRV_charControllerDemo");
  GameObject& vr = demoPlayer("Player for VR");
  vr.setActive(false);
  // nonVRPlayer stays unset and VRPlayer is inactive; neither counts as a choice, so
  // chosenPlayer() returns null.
  demo.VRPlayer = &vr;
  steps(1);
  EXPECT_TRUE(capture.contains("NO ACTIVE PLAYER. Character Controller demo will not function."));
  EXPECT_EQ(demo.chosenPlayer(), nullptr);
}

TEST_F(DemoTest, TeleportPutsThePlayerThereEnablesItAndClosesTheMenu) {
  GameObject& p = demoPlayer("Player for VR");
  frames(1);
  toggle->setupCC();
  // The player is switched off first so that the check after the teleport shows it being enabled
  // again.
  toggle->disablePlayer();
  GameObject& spot = object("Spot");
  spot.transform().setPosition({7, 0, -3});
  GameObject& menu = object("Menu");
  auto& teleport = add<demoTeleport>(object("Teleporter"), "demoTeleport");
  teleport.newPos = &spot;
  teleport.Player = &p;
  teleport.ReferenceToToggleCharController = &toggle->gameObject();
  teleport.menuToClose = &menu;
  teleport.gameObject().send("teleport");
  EXPECT_EQ(p.transform().position(), Vec3(7, 0, -3));
  EXPECT_TRUE(p.getComponent<CharacterController>()->enabled());
  EXPECT_FALSE(menu.activeSelf());

  // The menu object has no toggle component: a reference that is set but leads to an object
  // without it still counts as missing.
  teleport.ReferenceToToggleCharController = &menu;
  EXPECT_THROW(teleport.teleport(), MissingReference);
}

}  // namespace
}  // namespace somnia::testing
