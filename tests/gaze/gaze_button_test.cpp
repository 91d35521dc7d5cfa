/*
 * Runs gaze buttons frame by frame and checks when they fire, whom they call and what they show
 * meanwhile. A test builds buttons with the fixture's helpers and turns the head with look or
 * lookAway, which takes effect in the next frame's input; the ray then finds the button and adds
 * up gaze time until the button calls its function on the target. The target logs each call with
 * its frame number, and the captured log holds the warnings. Engine, ray and target are shared by
 * the cases of a table, so loops clear the logs and remove their button before the next case.
 */
#include <gmock/gmock.h>

#include "gaze_fixture.h"
#include "platform/render/renderer.h"
#include "support/test_areas.h"

namespace somnia::testing {

namespace {

using ::testing::ElementsAre;

// Takes the fixture's default ray type, the one for which the reticle gets a sprite. With another
// type reticleSprite stays null, and the toggling test writes through it.
class GazeButtonTest : public GazeTest {};

TEST_F(GazeButtonTest, FiresInTheFrameTheSumOfScaledDeltasReachesTheThreshold) {
  struct Case {
    const char* what;
    float timeToActivate, timeScale, dt;
    int firingFrame;  // 1 = the first frame of gaze
  };
  const Case cases[] = {
      {"one second at quarter frames", 1, 1, 0.25f, 4},
      {"reached exactly counts", 0.5f, 1, 0.25f, 2},
      {"passed in between", 0.3f, 1, 0.125f, 3},
      {"zero fires in the first frame of gaze", 0, 1, 0.25f, 1},
      {"half speed time doubles the frames", 1, 0.5f, 0.25f, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine& e = engine;
    e.setTimeScale(c.timeScale);
    GazeButton& b = button(std::string("B ") + c.what);
    b.timeToActivate = c.timeToActivate;
    look(b.gameObject());
    target->frames.clear();
    // Read between frames, the counter already has the number the next frame will record, so a
    // button firing in its first frame of gaze logs exactly this value.
    const long first = e.time().frameCount;
    // Stops one frame short of the expected one, so that firing too early and firing too late fail
    // separately.
    frames(c.firingFrame - 1, c.dt);
    EXPECT_TRUE(target->frames.empty()) << "fired early";
    frames(1, c.dt);
    ASSERT_EQ(target->frames.size(), 1u);
    EXPECT_EQ(target->frames[0], first + c.firingFrame - 1);
    EXPECT_FALSE(b.canActivate);
    EXPECT_TRUE(b.isActivated);
    EXPECT_EQ(ray->timeOnButton, 0.0f);
    // The gaze leaves in a frame of its own before the button is destroyed, so the next case
    // starts with a ray that holds no target.
    lookAway();
    frames(1, c.dt);
    b.gameObject().destroy();
    frames(1, c.dt);
    e.setTimeScale(1);
  }
}

// Both clocks run on scaled time. Two frames before the freeze and two after it make up the 1 s of
// gaze, and the 20 frozen frames between add nothing.
TEST_F(GazeButtonTest, TimeScaleZeroFreezesGazeTimeAndCoolDown) {
  GazeButton& b = button("B");
  b.waitTime = 1;
  look(b.gameObject());
  quarters(2);
  EXPECT_EQ(ray->timeOnButton, 0.5f);
  engine.setTimeScale(0);
  quarters(20);
  EXPECT_EQ(ray->timeOnButton, 0.5f);
  EXPECT_TRUE(target->calls.empty());
  engine.setTimeScale(1);
  quarters(2);
  ASSERT_EQ(target->calls.size(), 1u);
  lookAway();
  engine.setTimeScale(0);
  // Ten seconds of unscaled time would end the 1 s cool-down many times over; afterwards four
  // scaled frames are enough to end it, even with no gaze on the button.
  quarters(40);
  EXPECT_FALSE(b.canActivate) << "the cool-down ended in frozen time";
  engine.setTimeScale(1);
  quarters(4);
  EXPECT_TRUE(b.canActivate);
}

TEST_F(GazeButtonTest, LookingAwayOneFrameBeforeTheThresholdLosesAllProgress) {
  GazeButton& b = button("B");
  // The explicit this is needed: the new local is already in scope in its own initializer and
  // hides the fixture's method of the same name.
  GameObject& bar = this->bar(b.gameObject(), "HorizontalFillBar");
  look(b.gameObject());
  quarters(3);
  EXPECT_TRUE(bar.activeSelf());
  // The fill is scaled along x by gaze time over threshold, here 0.75 s of 1 s.
  EXPECT_EQ(bar.transform().find("fill")->localScale().x, 0.75f);
  lookAway();
  quarters(1);
  EXPECT_FALSE(bar.activeSelf());
  EXPECT_EQ(ray->timeOnButton, 0.0f);
  EXPECT_FALSE(ray->onButton);
  look(b.gameObject());
  // If the earlier 0.75 s had been kept, the first of these frames would fire. Only the fourth
  // may.
  quarters(3);
  EXPECT_TRUE(target->calls.empty());
  quarters(1);
  EXPECT_THAT(target->calls, ElementsAre("activate"));
}

// Traces one uninterrupted gaze through activation, cool-down, deactivation and activation again.
// The two thresholds differ, 1 s and 0.5 s, so the frame numbers show which of them was in use.
TEST_F(GazeButtonTest, AStayingGazeKeepsTogglingWithCoolDowns) {
  GazeButton& b = button("Toggle");
  b.timeToActivate = 1;
  b.timeToDeactivate = 0.5f;
  b.waitTime = 1;
  b.CallFunctionOnDeactivate = "deactivate";
  b.GameObjectToDeactivate = &target->gameObject();
  GameObject& tip = object("Tooltip", &b.gameObject());
  b.tooltipGameObject = &tip;
  GameObject& bar = this->bar(b.gameObject(), "HorizontalFillBar");
  // Hover colour and own colour must differ, since the reticle's colour is what tells timing from
  // cooling down below.
  ray->colorOnHover = Color(1, 0, 0, 1);
  reticleSprite->color = Color(0, 0, 1, 1);
  look(b.gameObject());

  quarters(3);
  EXPECT_TRUE(tip.activeSelf());
  EXPECT_EQ(reticleSprite->color, Color(1, 0, 0, 1));
  quarters(1);  // 1 s of gaze: activates
  EXPECT_THAT(target->calls, ElementsAre("activate"));
  EXPECT_FALSE(bar.activeSelf());
  EXPECT_FALSE(tip.activeSelf());

  // Cooling down for 1 s while the gaze stays: no feedback, the reticle in its own colour.
  for (int i = 0; i < 4; ++i) {
    quarters(1);
    EXPECT_FALSE(ray->onButton);
    EXPECT_FALSE(bar.activeSelf());
    EXPECT_FALSE(tip.activeSelf());
    EXPECT_EQ(reticleSprite->color, Color(0, 0, 1, 1));
  }
  // The cool-down ends within the fourth frame, but that frame does not count as gaze yet; timing
  // begins with the next one.
  EXPECT_TRUE(b.canActivate);
  quarters(1);  // timing again from 0 towards timeToDeactivate
  EXPECT_EQ(ray->timeOnButton, 0.25f);
  EXPECT_TRUE(ray->onButton);
  // Reaches 0.5 s in frame 9: activation in frame 3, cooling in frames 4 to 7, gaze in frames 8
  // and 9.
  quarters(1);
  EXPECT_THAT(target->calls, ElementsAre("activate", "deactivate"));
  EXPECT_FALSE(b.isActivated);
  // Cooling takes frames 10 to 13 and the full 1 s of gaze frames 14 to 17, so the third call
  // lands in frame 17.
  quarters(4 + 4);
  EXPECT_THAT(target->calls, ElementsAre("activate", "deactivate", "activate"));
  // Activation, 1 s cool-down (4 frames), then 4 frames of gaze: every 8 frames, or 6 after a deactivation.
  EXPECT_THAT(target->frames, ElementsAre(3, 9, 17));
}

TEST_F(GazeButtonTest, MovingStraightFromOneButtonOntoTheNextKeepsTheFirstAsTarget) {
  GazeButton& a = button("A");
  GazeButton& b = button("B");
  // The second button calls a different function, so the target's log shows which button fired.
  b.CallFunctionOnActivate = "deactivate";
  GameObject& barA = bar(a.gameObject(), "HorizontalFillBar");
  look(a.gameObject());
  quarters(2);
  look(b.gameObject());
  quarters(1);
  // The ray keeps its target apart from the object it currently hits. Since the gaze never left
  // buttons, the time goes on counting for the first: 0.5 s on A and 0.25 s on B fill A's bar to
  // 0.75.
  EXPECT_EQ(ray->target(), &a.gameObject());
  EXPECT_EQ(ray->currentGameObject(), &b.gameObject());
  EXPECT_EQ(barA.transform().find("fill")->localScale().x, 0.75f);
  quarters(1);
  EXPECT_THAT(target->calls, ElementsAre("activate"));
  EXPECT_TRUE(a.isActivated);
  EXPECT_FALSE(b.isActivated);
}

TEST_F(GazeButtonTest, APushButtonThatHidesItsMenuIsReadyAtOnceOneWhoseMenuStaysWaits) {
  struct Case { const char* what; bool hides; bool readyAtOnce; };
  const Case cases[] = {{"menu hidden by the call", true, true}, {"menu stays", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& menu = object(std::string("Menu ") + c.what);
    // The button is a child of the menu, so hiding the menu takes the button out of the active
    // scene as well.
    GazeButton& b = button("Push", "QRV_ZapperAction", &menu);
    b.resetOnActivate = true;
    b.timeToActivate = 0.25f;
    // Much longer than the frames that follow, so a second call can only come from a cool-down
    // that was skipped.
    b.waitTime = 3;
    b.CallFunctionOnActivate = "hideMenu";
    target->hideOnCall = c.hides ? &menu : nullptr;
    target->calls.clear();
    look(b.gameObject());
    quarters(1);
    ASSERT_THAT(target->calls, ElementsAre("hideMenu"));
    EXPECT_FALSE(b.isActivated) << "a push button never stays activated";
    EXPECT_EQ(b.canActivate, c.readyAtOnce);
    // Shows the menu again in the case that hid it; where the menu stayed this changes nothing.
    // One more frame meets the 0.25 s threshold, so a ready button fires again.
    menu.setActive(true);
    quarters(1);
    EXPECT_EQ(target->calls.size(), c.readyAtOnce ? 2u : 1u);
    lookAway();
    quarters(1);
    // Takes the button with it, as its child.
    menu.destroy();
    quarters(1);
  }
}

TEST_F(GazeButtonTest, OneTimeButtonMovesToTheIgnoredLayerOnlyWhenItCalledSomething) {
  GazeButton& used = button("Used");
  used.oneTimeUse = true;
  used.timeToActivate = 0.25f;
  used.waitTime = 0.25f;
  GazeButton& behind = button("Behind");
  // The first button stands straight ahead at x = 0, so a place 2 units farther along z is on the
  // same line of sight and covered by it.
  behind.transform().setPosition(used.transform().position() + Vec3(0, 0, 2));
  behind.CallFunctionOnActivate = "deactivate";
  behind.timeToActivate = 1;
  look(used.gameObject());
  quarters(1);
  EXPECT_EQ(used.gameObject().layer(), 2);
  // The ray now passes through it: it lets go of the cooling one-time button, takes the button behind and
  // fills it for 1 s.
  quarters(4);
  EXPECT_EQ(ray->target(), &behind.gameObject());
  EXPECT_THAT(target->calls, ElementsAre("activate"));
  // Of the four frames before, the first went into letting go of the used button, so the one
  // behind has 0.75 s and reaches 1 s only now.
  quarters(1);
  EXPECT_THAT(target->calls, ElementsAre("activate", "deactivate"));

  GazeButton& empty = button("Empty");
  empty.oneTimeUse = true;
  // The function name stays set while its target is missing. Nothing can be called, so the button
  // is not used up, keeps layer 0 and goes on toggling.
  empty.GameObjectToActivate = nullptr;
  empty.timeToActivate = 0.25f;
  empty.timeToDeactivate = 0.25f;
  empty.waitTime = 0.25f;
  look(empty.gameObject());
  capture.clear();
  quarters(12);
  EXPECT_EQ(empty.gameObject().layer(), 0);
  const std::string warning =
      "You have entered a function to call on Empty but forgot to set the game object that the function resides. "
      "Drag your game object with the correct function into the Game Object to Activate slot.";
  // Fires every other frame (the cool-down ends in the frame after firing), toggling each time: six firings,
  // and the warning comes with each of the three activations, not with the deactivations between.
  EXPECT_EQ(capture.count(warning), 3u);
  // Counts warnings of every text, so an extra one from the deactivations would show here.
  EXPECT_EQ(capture.texts(LogLevel::Warning).size(), 3u);
}

// An empty function name gives the same warning whether or not a target is set, so the name alone
// decides which text is used.
TEST_F(GazeButtonTest, ActivationWarningsNameTheButton) {
  struct Case { const char* function; bool targetSet; const char* warning; };
  const Case cases[] = {
      {"", true,
       "This object, Lonely, does not have a function or game object attached to it and therefore will do "
       "nothing. Consider adding a function call and game object."},
      {"", false,
       "This object, Lonely, does not have a function or game object attached to it and therefore will do "
       "nothing. Consider adding a function call and game object."},
  };
  for (const Case& c : cases) {
    GazeButton& b = button("Lonely");
    b.CallFunctionOnActivate = c.function;
    if (!c.targetSet) b.GameObjectToActivate = nullptr;
    b.timeToActivate = 0;
    look(b.gameObject());
    capture.clear();
    // A threshold of 0 makes set-up and firing fall into this one frame, and the exact match below
    // also rules out warnings from the set-up.
    frames(1);
    EXPECT_THAT(capture.texts(LogLevel::Warning), ElementsAre(c.warning));
    EXPECT_TRUE(b.isActivated) << "the state changes all the same";
    EXPECT_FALSE(b.canActivate) << "and it cools down";
    lookAway();
    frames(1);
    b.gameObject().destroy();
    frames(1);
  }
}

// Each case gives a button both functions and lets it fire twice, so an ordinary button activates
// and then deactivates. The two logs show who received what: the deactivation target comes first,
// then the activation target, and with neither nothing is sent.
TEST_F(GazeButtonTest, DeactivationFunctionGoesToTheDeactivationTargetElseTheActivationTarget) {
  GameObject& other = object("Other");
  auto* otherTarget = static_cast<GazeTarget*>(&other.addComponent("Test_GazeTarget"));
  struct Case {
    const char* what;
    const char* activateFunction;
    bool deactivationTarget, activationTarget, oneTime, push;
    std::vector<std::string> atTarget, atOther;
    const char* warning;
  };
  const std::string missing =
      "This object, T, is Active, but you forgot to set the game object that the function resides. Drag your "
      "game object with the correct function into the Game Object to Deactivate slot.";
  const Case cases[] = {
      {"deactivation target set", "activate", true, true, false, false, {"activate"}, {"deactivate"}, nullptr},
      {"falls back to the activation target", "activate", false, true, false, false, {"activate", "deactivate"}, {}, nullptr},
      {"neither target: nothing sent", "activate", false, false, false, false, {}, {}, nullptr},
      {"one-time buttons never deactivate", "activate", true, true, true, false, {"activate"}, {}, nullptr},
      {"push buttons never deactivate", "activate", true, true, false, true, {"activate", "activate"}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GazeButton& b = button("T");
    b.CallFunctionOnActivate = c.activateFunction;
    b.GameObjectToActivate = c.activationTarget ? &target->gameObject() : nullptr;
    b.CallFunctionOnDeactivate = "deactivate";
    b.GameObjectToDeactivate = c.deactivationTarget ? &other : nullptr;
    b.oneTimeUse = c.oneTime;
    b.resetOnActivate = c.push;
    b.timeToActivate = b.timeToDeactivate = 0.25f;
    b.waitTime = 0.25f;
    // Both receivers outlive the cases, so calls from the previous button must go before the next
    // is timed.
    target->calls.clear();
    otherTarget->calls.clear();
    look(b.gameObject());
    quarters(4);  // fires twice: frames 1 and 4
    EXPECT_EQ(target->calls, c.atTarget);
    EXPECT_EQ(otherTarget->calls, c.atOther);
    lookAway();
    quarters(1);
    b.gameObject().destroy();
    quarters(1);
  }
  // With no activation function either, the deactivation has nowhere to go.
  GazeButton& b = button("T");
  // The helper has set an activation target, yet it does not serve as the fallback here: without
  // an activation function the deactivation is reported instead of sent.
  b.CallFunctionOnActivate = "";
  b.CallFunctionOnDeactivate = "deactivate";
  b.timeToActivate = b.timeToDeactivate = 0.25f;
  b.waitTime = 0.25f;
  look(b.gameObject());
  capture.clear();
  quarters(4);
  // Four frames hold one activation and one deactivation, and only the second gives this text.
  EXPECT_EQ(capture.count(missing), 1u);
}

TEST_F(GazeButtonTest, UnansweredFunctionsAreAnErrorOnlyWithDebugSendMessage) {
  for (bool debug : {false, true}) {
    GazeButton& b = button("Nobody");
    b.CallFunctionOnActivate = "nobodyAnswersThis";
    b.debugSendMessage = debug;
    b.timeToActivate = 0;
    look(b.gameObject());
    // Without this the second pass would start with the log of the first, and the count would not
    // belong to one setting of the flag.
    capture.clear();
    frames(1);
    EXPECT_EQ(capture.count("SendMessage nobodyAnswersThis has no receiver!"), debug ? 1u : 0u);
    lookAway();
    frames(1);
    b.gameObject().destroy();
    frames(1);
  }
}

// A horizontal bar rules out the menu bar by merely existing, even when inactive, but only an
// active bar is used. With an inactive horizontal, an active menu and an active vertical bar, the
// menu bar is skipped and the vertical one taken. The circle comes last, and only the plain button
// accepts it as a timer.
TEST_F(GazeButtonTest, FillBarLookUpOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> children;  // name, active at start
    const char* plainBar;    // the bar the plain button uses, or null
    const char* headsetBar;  // the headset button's timer bar, or null
  };
  const Case cases[] = {
      {"horizontal", {{"HorizontalFillBar", true}}, "HorizontalFillBar", "HorizontalFillBar"},
      {"menu bar when there is no horizontal bar", {{"HorizontalFillBarForMenu", true}}, "HorizontalFillBarForMenu",
       "HorizontalFillBarForMenu"},
      {"an inactive horizontal bar hides an active menu bar",
       {{"HorizontalFillBar", false}, {"HorizontalFillBarForMenu", true}}, nullptr, nullptr},
      {"then the vertical bar",
       {{"HorizontalFillBar", false}, {"HorizontalFillBarForMenu", true}, {"VerticalFillBar", true}}, "VerticalFillBar",
       "VerticalFillBar"},
      {"then the circular fill", {{"HorizontalFillBar", false}, {"CircularFill", true}}, "CircularFill", nullptr},
      {"inactive bars give no timer", {{"VerticalFillBar", false}, {"CircularFill", false}}, nullptr, nullptr},
      {"other names are no bars", {{"horizontalfillbar", true}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    for (const char* type : {"QRV_ZapperAction", "QRV_ZapperAction_Grvr"}) {
      SCOPED_TRACE(std::string(c.what) + " / " + type);
      GazeButton& b = button("B", type);
      for (auto& [name, active] : c.children) bar(b.gameObject(), name, active);
      // The bar is looked up during set-up, so the children must be in place, with their active
      // states, before this first frame.
      frames(1);
      const char* expected = std::string(type) == "QRV_ZapperAction" ? c.plainBar : c.headsetBar;
      EXPECT_EQ(b.requiresTimer(), expected != nullptr);
      if (expected) {
        EXPECT_EQ(b.bar()->name(), expected);
        EXPECT_FALSE(b.bar()->activeSelf()) << "hidden until gazed at";
      }
      b.gameObject().destroy();
      frames(1);
    }
  }
}

// The cutoff runs against the progress, as 1 minus gaze time over threshold: 0.25 s of 1 s gives
// 0.75, and 0.75 s gives 0.25.
TEST_F(GazeButtonTest, CircularFillShowsProgressThroughCutoff) {
  GazeButton& b = button("Round");
  b.timeToActivate = 1;
  GameObject& circle = bar(b.gameObject(), "CircularFill");
  auto& fillRenderer = circle.transform().find("fill")->gameObject().addComponent<SpriteRenderer>();
  frames(1);
  EXPECT_EQ(fillRenderer.material().getFloat("_Cutoff"), 0.0f);
  look(b.gameObject());
  quarters(1);
  EXPECT_TRUE(circle.activeSelf());
  EXPECT_EQ(fillRenderer.material().getFloat("_Cutoff"), 0.75f);
  quarters(2);
  EXPECT_EQ(fillRenderer.material().getFloat("_Cutoff"), 0.25f);

  // The headset button prepares the circle but never shows it: the ring shows the progress.
  GazeButton& h = button("RoundHeadset", "QRV_ZapperAction_Grvr");
  GameObject& hc = bar(h.gameObject(), "CircularFill");
  auto& hr = hc.transform().find("fill")->gameObject().addComponent<SpriteRenderer>();
  // Starts from a value other than 0 so that the reset during set-up can be seen.
  hr.material().setFloat("_Cutoff", 0.7f);
  frames(1);
  EXPECT_EQ(hr.material().getFloat("_Cutoff"), 0.0f);
  // The helper created the circle active, so it was the set-up that hid it.
  EXPECT_FALSE(hc.activeSelf());
  EXPECT_FALSE(h.requiresTimer());
}

TEST_F(GazeButtonTest, ABarWithoutItsFillIsReportedAndStillShown) {
  GazeButton& b = button("NoFill");
  // Built by hand because the bar helper would add the "fill" child whose absence is tested.
  GameObject& bare = object("HorizontalFillBar", &b.gameObject());
  capture.clear();
  frames(1);
  EXPECT_THAT(capture.texts(LogLevel::Warning),
              ElementsAre("NoFill: the fill bar HorizontalFillBar has no child named \"fill\", so it cannot show the "
                          "progress."));
  look(b.gameObject());
  frames(1);
  EXPECT_TRUE(bare.activeSelf());
}

TEST_F(GazeButtonTest, TintsReplacementSpriteAndRestoresThem) {
  GazeButton& b = button("Tinted");
  auto* sprite = b.gameObject().getComponent<SpriteRenderer>();
  const auto normal = std::make_shared<Sprite>(), pressed = std::make_shared<Sprite>();
  sprite->setSprite(normal);
  sprite->color = Color(0.5f, 0.5f, 0.5f, 1);
  b.changeColorOnHover = true;
  b.changeColorOnActivate = true;
  b.newColorOnHover = Color(0, 1, 0, 1);
  b.ReplacementSprite = Asset<Sprite>(pressed, {});
  b.timeToActivate = b.timeToDeactivate = 0.5f;
  b.waitTime = 0.25f;
  b.CallFunctionOnDeactivate = "deactivate";
  // Set-up stores the colour to restore later, so the sprite has to be given its normal colour
  // before this frame.
  frames(1);
  EXPECT_EQ(b.originalColor, Color(0.5f, 0.5f, 0.5f, 1));

  look(b.gameObject());
  quarters(1);
  EXPECT_EQ(sprite->color, Color(0, 1, 0, 1)) << "tinted while gazed at";
  lookAway();
  quarters(1);
  EXPECT_EQ(sprite->color, Color(0.5f, 0.5f, 0.5f, 1)) << "untinted when the gaze leaves";

  look(b.gameObject());
  quarters(2);  // activates
  EXPECT_TRUE(b.isActivated);
  EXPECT_EQ(sprite->sprite.get(), pressed.get());
  lookAway();
  // Two frames away also outlast the 0.25 s cool-down, so the next gaze is timed from its first
  // frame.
  quarters(2);
  EXPECT_EQ(sprite->color, Color(0, 1, 0, 1)) << "stays tinted while activated";

  look(b.gameObject());
  quarters(2);  // deactivates
  EXPECT_FALSE(b.isActivated);
  EXPECT_EQ(sprite->sprite.get(), normal.get());
  // The gaze still rests on the button, so the colour was restored by the deactivation and not by
  // looking away.
  EXPECT_EQ(sprite->color, Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(GazeButtonTest, SetUpWarnsAboutAMissingCameraAndAddsAMissingCollider) {
  camera->setTag("Untagged");
  // Built without the button helper, which would add a collider and leave nothing to warn about.
  GameObject& o = object("Bare");
  auto& b = static_cast<GazeButton&>(o.addComponent("QRV_ZapperAction"));
  b.rotateObjectWithCamera = true;
  frames(1);
  EXPECT_THAT(capture.texts(LogLevel::Warning),
              ElementsAre("NO CAMERA WAS FOUND ON YOUR SCENE. DID YOU FORGET TO ADD A PLAYER PREFAB?",
                          "Bare: Did not detect Physics Collider. Adding box collider for you."));
  ASSERT_NE(o.getComponent<BoxCollider>(), nullptr);
  EXPECT_TRUE(b.canActivate);
  EXPECT_FALSE(b.isActivated);
}

// The camera keeps its tag here; being inactive is enough for the search to miss it.
TEST_F(GazeButtonTest, AnInactiveCameraCountsAsNone) {
  camera->setActive(false);
  GazeButton& b = button("B");
  b.rotateTooltipAndTimerOnHover = true;
  frames(1);
  EXPECT_EQ(capture.count("NO CAMERA WAS FOUND ON YOUR SCENE. DID YOU FORGET TO ADD A PLAYER PREFAB?"), 1u);
}

TEST_F(GazeButtonTest, FollowsTheCameraYawKeepingItsOwnPitchAndRoll) {
  GazeButton& whole = button("Whole");
  whole.rotateObjectWithCamera = true;
  whole.gameObject().transform().setEulerAngles({20, 0, 10});
  GazeButton& parts = button("Parts");
  parts.rotateTooltipAndTimerOnHover = true;
  GameObject& tip = object("Tip", &parts.gameObject());
  parts.tooltipGameObject = &tip;
  GameObject& bar = this->bar(parts.gameObject(), "HorizontalFillBar");
  GazeButton& still = button("Still");
  frames(1);
  // Pitch 30 differs from the pitches of the followers, 20 and 0, so a copied camera pitch would
  // show. Only the yaw of 75 may be taken over.
  head = quatFromEuler({30, 75, 0});
  frames(1);
  const Vec3 e = whole.transform().eulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-3);
  EXPECT_NEAR(e.y, 75, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
  EXPECT_NEAR(tip.transform().eulerAngles().y, 75, 1e-3);
  EXPECT_NEAR(bar.transform().eulerAngles().y, 75, 1e-3);
  EXPECT_NEAR(tip.transform().eulerAngles().x, 0, 1e-3);
  // With this option the tooltip and bar turn in place while the button that carries them keeps
  // its own yaw.
  EXPECT_NEAR(parts.transform().eulerAngles().y, 0, 1e-3);
  EXPECT_NEAR(still.transform().eulerAngles().y, 0, 1e-3);
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// The fixture and the deactivation test create this component by name, as "Test_GazeTarget", so a
// change to the name here has to be matched there.
void registerGazeButtonTestComponents(ComponentRegistry& registry) {
  addTestComponent<GazeTarget>(registry, "GazeTarget");
}
}  // namespace somnia::testing
