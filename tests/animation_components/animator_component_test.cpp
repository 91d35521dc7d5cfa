/*
 * Runs Animators on a small door controller, then loads Animation and Animator components from
 * scene text and checks how broken or repeated asset loads behave. The fixture's constructor
 * writes the clips and the controller before a test body starts, and animatorOn() puts that
 * controller on an object. Tests then set parameters and step frames, since it is the frames that
 * carry out transitions. The door clips hold constant positions, so a coordinate shows which state
 * is playing or that two are being mixed.
 */
#include "animation_components/animation_fixture.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;
using testing::AnimationComponentTest;

// ---- Animator

class AnimatorTest : public AnimationComponentTest {
 protected:
  AnimatorTest() {
    // These clips give no name of their own, and the controller refers to them by paths relative
    // to its own folder.
    write("anim/door/shut.anim.yaml", "curves: [{ property: position.x, keys: [[0, 0], [1, 0]] }]\n");
    write("anim/door/open.anim.yaml", "curves: [{ property: position.x, keys: [[0, 10], [1, 10]] }]\n");
    write("anim/door/slam.anim.yaml", "curves: [{ property: position.y, keys: [[0, 1], [1, 1]] }]\n");
    write("anim/door/door.controller.yaml", R"(
name: door
parameters:
  - { name: Open, type: bool }
  - { name: Slam, type: trigger }
  - { name: Fear, type: float, default: 0.5 }
layers:
  - name: Base
    states:
      - name: Shut
        clip: shut.anim.yaml
        transitions: [{ to: Opening, conditions: [{ parameter: Open, is: true }], duration: 0.5 }]
      - name: Opening
        clip: open.anim.yaml
      - name: Slammed
        clip: slam.anim.yaml
    any_state_transitions:
      - { to: Slammed, conditions: [{ parameter: Slam }] }
)");
  }
  Animator& animatorOn(GameObject& o) {
    // The controller is assigned while the object is inactive, so the Animator already has it when
    // activation enables it.
    o.setActive(false);
    auto& a = o.addComponent<Animator>();
    a.controller = controller("anim/door/door.controller.yaml");
    o.setActive(true);
    return a;
  }
};

TEST_F(AnimatorTest, BoolTransitionShowsTheNextStateWhileBlendingThenTheCurrent) {
  GameObject& door = object("Door");
  Animator& a = animatorOn(door);
  frames(1);
  EXPECT_TRUE(a.currentStateInfo(0).isName("Shut"));
  EXPECT_FALSE(a.isInTransition(0));
  // Outside a transition the next state's info is blank: its hash is 0, and not even an empty name
  // matches it.
  EXPECT_EQ(a.nextStateInfo(0).shortNameHash, 0u);
  EXPECT_FALSE(a.nextStateInfo(0).isName(""));

  a.setBool("Open", true);
  EXPECT_TRUE(a.getBool("Open"));
  frames(3);  // 0.3 of 0.5 s
  EXPECT_TRUE(a.isInTransition(0));
  EXPECT_TRUE(a.currentStateInfo(0).isName("Shut"));
  EXPECT_TRUE(a.nextStateInfo(0).isName("Opening"));
  // A state answers to its short name and also to the name with its layer in front.
  EXPECT_TRUE(a.nextStateInfo(0).isName("Base.Opening"));
  EXPECT_EQ(a.nextStateInfo(0).shortNameHash, Animator::stringToHash("Opening"));
  // Shut holds x at 0 and Opening holds it at 10, so a value strictly between them shows that both
  // are contributing.
  const float x = door.transform().localPosition().x;
  EXPECT_GT(x, 0.0f);
  EXPECT_LT(x, 10.0f);

  // Three more frames make 0.6 s, past the 0.5 s blend, so Opening becomes current and the next
  // state is blank again.
  frames(3);
  EXPECT_FALSE(a.isInTransition(0));
  EXPECT_EQ(a.currentStateInfo(0).shortNameHash, Animator::stringToHash("Opening"));
  EXPECT_TRUE(a.nextStateInfo(0).name.empty());
  EXPECT_FLOAT_EQ(door.transform().localPosition().x, 10.0f);
}

TEST_F(AnimatorTest, TriggerTransitionFiresOnceAndIsConsumed) {
  GameObject& door = object("Door");
  Animator& a = animatorOn(door);
  a.setTrigger("Slam");
  // A trigger that is set but not yet used reads as true. The transition to Slammed clears it.
  EXPECT_TRUE(a.getBool("Slam"));
  frames(1);
  EXPECT_TRUE(a.currentStateInfo().isName("Slammed"));
  EXPECT_FALSE(a.getBool("Slam"));
  EXPECT_FLOAT_EQ(door.transform().localPosition().y, 1.0f);
}

TEST_F(AnimatorTest, SpeedScalesTheStepAndDisablingReturnsToTheDefaultUnlessKept) {
  GameObject& door = object("Door");
  Animator& a = animatorOn(door);
  a.speed = 2.0f;
  frames(2);
  // Two 0.1 s frames at speed 2 cover 0.4 of the 1 s clip. The state still reports its own speed
  // of 1, because the Animator's factor is kept apart.
  EXPECT_NEAR(a.currentStateInfo().normalizedTime, 0.4f, 1e-5);
  EXPECT_FLOAT_EQ(a.currentStateInfo().speed, 1.0f);

  a.setTrigger("Slam");
  frames(1);
  // State and parameter are both off their defaults before disabling, so the checks below show
  // both being reset: Slammed to Shut, and Fear from 0.9 to 0.5.
  a.setFloat("Fear", 0.9f);
  a.setEnabled(false);
  frames(2);
  EXPECT_TRUE(a.currentStateInfo().isName("Shut"));
  EXPECT_FLOAT_EQ(a.getFloat("Fear"), 0.5f);

  a.keepStateOnDisable = true;
  a.setEnabled(true);
  a.setTrigger("Slam");
  frames(1);
  a.setEnabled(false);
  // With the flag set, the same disabling leaves the state where it was.
  EXPECT_TRUE(a.currentStateInfo().isName("Slammed"));
}

TEST_F(AnimatorTest, WrongParametersLayersAndAMissingControllerAreLoggedOnce) {
  GameObject& door = object("Door");
  Animator& a = animatorOn(door);
  a.setBool("Fear", true);
  // Repeating the same mistake must add no second line to the log.
  a.setBool("Fear", true);
  a.setInteger("Knocks", 2);
  EXPECT_EQ(capture.count("parameter 'Fear' is a float, not a bool"), 1u);
  EXPECT_EQ(capture.count("there is no parameter named 'Knocks'"), 1u);
  // A layer other than 0 gives blank info, not that of layer 0.
  EXPECT_TRUE(a.currentStateInfo(1).name.empty());
  EXPECT_EQ(capture.count("plays layer 0 only; asked for layer 1"), 1u);

  GameObject& bare = object("Bare");
  auto& none = bare.addComponent<Animator>();
  // Without a controller, setting and reading parameters or state does no harm and gives false or
  // blank results. The calls and the frame together log one warning.
  none.setTrigger("Slam");
  EXPECT_FALSE(none.getBool("Slam"));
  EXPECT_TRUE(none.currentStateInfo().name.empty());
  frames(1);
  EXPECT_EQ(capture.count("The Animator of \"Bare\" has no controller"), 1u);
}

// ---- assets and scene files

TEST_F(AnimatorTest, SceneFilesPlayAnimationsAndAnimatorsFromTheirAssets) {
  auto scene = loadSceneText(engine.assets(), R"(
objects:
  - name: Door
    components:
      - type: Animation
        clip: anim/slide.anim.yaml
        clips: [anim/lift.anim.yaml]
        wrapMode: Loop
  - name: Gate
    components:
      - type: Animator
        controller: anim/door/door.controller.yaml
        speed: 0.5
)",
                             "scene.yaml", "s", 0);
  engine.startScene(std::move(scene));
  frames(3);
  GameObject* door = engine.scene().find("Door");
  ASSERT_NE(door, nullptr);
  auto* animation = door->getComponent<Animation>();
  // The clip field names the default, which starts by itself; the clips list only makes more
  // available.
  EXPECT_TRUE(animation->isPlaying("slide"));
  EXPECT_TRUE(animation->hasClip("lift"));
  EXPECT_NEAR(door->transform().localPosition().x, 3.0f, 1e-4);
  auto* animator = engine.scene().find("Gate")->getComponent<Animator>();
  // Three frames at speed 0.5 cover 0.3 x 0.5 = 0.15 of the clip.
  EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 0.15f, 1e-5);
}

TEST_F(AnimatorTest, BrokenAnimationFilesAreSceneErrorsNamingTheFileAndLine) {
  // The unknown property is on the third line of this text, and the errors below must name that
  // line.
  write("anim/bad.anim.yaml", "name: bad\ncurves:\n  - property: position.w\n    keys: [[0, 0]]\n");
  write("anim/broken/missing.controller.yaml",
        "layers: [{ name: Base, states: [{ name: A, clip: nowhere.anim.yaml }] }]\n");
  // The path climbs from anim/broken to the bad clip written above in anim.
  write("anim/broken/bad.controller.yaml", "layers: [{ name: Base, states: [{ name: A, clip: ../bad.anim.yaml }] }]\n");
  write("anim/broken/typo.controller.yaml", "layerz: []\n");

  const std::string badClip = sceneError("objects: [{ name: D, components: [{ type: Animation, clip: anim/bad.anim.yaml }] }]", "scene");
  // The message must give both places: the scene line that asked for the clip and the clip line
  // that is wrong.
  EXPECT_THAT(badClip, HasSubstr("scene.yaml:1:"));
  EXPECT_THAT(badClip, HasSubstr("bad.anim.yaml:3:"));
  EXPECT_THAT(badClip, HasSubstr("unknown property 'position.w'"));

  auto controllerError = [&](const std::string& file) {
    return sceneError("objects: [{ name: D, components: [{ type: Animator, controller: " + file + " }] }]", "scene");
  };
  EXPECT_THAT(controllerError("anim/broken/missing.controller.yaml"),
              HasSubstr("state 'A': clip 'nowhere.anim.yaml': "));
  EXPECT_THAT(controllerError("anim/broken/missing.controller.yaml"), HasSubstr("cannot open the file"));
  EXPECT_THAT(controllerError("anim/broken/bad.controller.yaml"), HasSubstr("bad.anim.yaml:3:"));
  EXPECT_THAT(controllerError("anim/broken/typo.controller.yaml"), HasSubstr("typo.controller.yaml:1:"));
  // Loaded directly, with no scene around it, a missing clip raises AssetError.
  EXPECT_THROW(clip("anim/none.anim.yaml"), AssetError);
}

TEST_F(AnimatorTest, ControllerClipsAreReadOncePerAssetAndNamedAsWritten) {
  auto c = controller("anim/door/door.controller.yaml");
  EXPECT_EQ(c->name(), "door");
  // Clips are found by the text the controller uses for them, not by their full path, and a name
  // it does not use gives null.
  ASSERT_NE(c->clip("open.anim.yaml"), nullptr);
  // The clip file has no name entry, so its name comes from the file name.
  EXPECT_EQ(c->clip("open.anim.yaml")->name(), "open");
  EXPECT_EQ(c->clip("other.anim.yaml"), nullptr);
  // Loading the same path while the first asset is held gives the same object, not a second copy.
  EXPECT_EQ(controller("anim/door/door.controller.yaml").get(), c.get());
}

}  // namespace
}  // namespace somnia
