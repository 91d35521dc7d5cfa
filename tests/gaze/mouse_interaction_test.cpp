// Look interactions on props: blending, modes, grouping, the distance test, clips, the tooltip panel and
// the tooltip's drawing positions.
#include <gtest/gtest.h>

#include "look_fixture.h"
#include "platform/animation/components/animation_component.h"

namespace somnia::testing {
namespace {

// The same colour that renderedObject gives a material by default, so it is where a prop from
// lookProp starts and where it must return.
const Color kBase{0.2f, 0.2f, 0.2f, 1};
// The highlight a prop uses when a test sets no interactionColor.
const Color kHighlight{0.38f, 0.97f, 0.44f, 1};

class MouseInteractionTest : public LookTest {};

TEST_F(MouseInteractionTest, HighlightBlendsFromTheCurrentColourEveryFrameAndFadesBack) {
  // The colour before the first frame is the one the prop remembers as its own, so each test runs
  // a frame before it sends a look message.
  MouseInteraction& prop = lookProp("Vase", {0, 0, 3});
  frames(1);
  prop.gameObject().send("lookedByCam_enter");
  frames(1);  // the blend factor restarts at 0: the first step changes nothing
  expectColour(colourOf(prop), kBase);
  frames(1);
  // The factor grows by 4 / 60 a frame and is now about 0.067, so red goes from 0.2 to 0.212 and
  // green from 0.2 to about 0.251.
  expectColour(colourOf(prop), lerp(kBase, kHighlight, 4.0f / 60.0f));
  // The factor reaches 1 after 15 steps, so 30 frames leave a wide margin.
  frames(30);
  expectColour(colourOf(prop), kHighlight, 1e-3f);

  prop.gameObject().send("lookedByCam_exit");
  frames(30);
  expectColour(colourOf(prop), kBase, 1e-3f);
}

TEST_F(MouseInteractionTest, EmissionBlendsOnlyWithAPositiveIntensity) {
  MouseInteraction& glowing = lookProp("Glowing", {0, 0, 3});
  glowing.emissionIntensity = 0.5f;
  MouseInteraction& plain = lookProp("Plain", {0, 0, 3});
  frames(1);
  // Painted after the first frame with a colour that no blend would produce: if a prop without
  // intensity touched its emission, the red would be gone.
  drawn(plain.gameObject()).setColor("_EmissionColor", Color{0.3f, 0, 0, 1});
  glowing.gameObject().send("lookedByCam_enter");
  plain.gameObject().send("lookedByCam_enter");
  frames(30);
  // The emission goes to white scaled by the intensity, so 0.5 gives a grey of 0.5 with alpha left
  // at 1.
  expectColour(drawn(glowing.gameObject()).getColor("_EmissionColor"), Color{0.5f, 0.5f, 0.5f, 1}, 1e-3f);
  expectColour(drawn(plain.gameObject()).getColor("_EmissionColor"), Color{0.3f, 0, 0, 1});
  glowing.gameObject().send("lookedByCam_exit");
  frames(30);
  expectColour(drawn(glowing.gameObject()).getColor("_EmissionColor"), Color{0, 0, 0, 1}, 1e-3f);
}

TEST_F(MouseInteractionTest, EveryMaterialBlendsBackToItsOwnStartingColour) {
  // Two slots with different colours: fading both back to one remembered colour would fail on at
  // least one of them.
  GameObject& o = renderedObject("Chest", {0, 0, 3}, nullptr, {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}});
  auto& prop = o.addComponent<MouseInteraction>();
  prop.useCenterScreen = true;
  frames(1);
  o.send("lookedByCam_enter");
  frames(30);
  expectColour(drawn(o, 0).color(), kHighlight, 1e-3f);
  expectColour(drawn(o, 1).color(), kHighlight, 1e-3f);
  o.send("lookedByCam_exit");
  frames(30);
  expectColour(drawn(o, 0).color(), Color{1, 0, 0, 1}, 1e-3f);
  expectColour(drawn(o, 1).color(), Color{0, 0, 1, 1}, 1e-3f);
}

TEST_F(MouseInteractionTest, RepeatedLookMessagesDoNotRestartTheBlend) {
  MouseInteraction& prop = lookProp("Vase", {0, 0, 3});
  frames(1);
  prop.gameObject().send("lookedByCam_enter");
  // Messages keep coming while the gaze rests on a prop. If each one restarted the blend, the
  // factor would stay near 0 and the highlight would never be reached.
  for (int i = 0; i < 5; ++i) {
    frames(1);
    prop.gameObject().send("lookedByCam_enter");
  }
  // Five frames at 4 / 60 each make a third. A restart by the last message would have put it back
  // to 0.
  EXPECT_NEAR(prop.blend(), 5 * 4.0f / 60.0f, 1e-5f);

  // The first exit does restart the factor, since the direction changes; the repeated ones must
  // leave it alone, so the same sum holds again.
  prop.gameObject().send("lookedByCam_exit");
  for (int i = 0; i < 5; ++i) {
    frames(1);
    prop.gameObject().send("lookedByCam_exit");
  }
  EXPECT_FALSE(prop.highlighted());
  EXPECT_NEAR(prop.blend(), 5 * 4.0f / 60.0f, 1e-5f);
}

TEST_F(MouseInteractionTest, EachModeListensOnlyToItsOwnEvents) {
  MouseInteraction& look = lookProp("Look", {0, 0, 3});
  MouseInteraction& pointer = lookProp("Pointer", {0, 0, 3});
  // lookProp sets up look mode; clearing useCenterScreen turns this one into a pointer prop.
  pointer.useCenterScreen = false;
  frames(1);
  // Each prop first gets the event that belongs to the other mode, and neither may react.
  look.onMouseEnter();
  pointer.gameObject().send("lookedByCam_enter");
  EXPECT_FALSE(look.highlighted());
  EXPECT_FALSE(pointer.highlighted());
  pointer.onMouseEnter();
  EXPECT_TRUE(pointer.highlighted());
  pointer.onMouseExit();
  EXPECT_FALSE(pointer.highlighted());
}

struct DistanceCase {
  float distance;
  int interactionDistance;
  bool highlighted;
};

TEST_F(MouseInteractionTest, HighlightingNeedsTheCameraStrictlyNearerThanTheInteractionDistance) {
  // The camera is at the origin and the props lie on its axis, so distance is the z position.
  // Exactly 5 with a limit of 5 is refused, 4.99 is accepted.
  const DistanceCase cases[] = {{5, 5, false}, {4.99f, 5, true}, {5, 6, true}, {1200, 1000, false}};
  for (const DistanceCase& c : cases) {
    MouseInteraction& prop = lookProp("Prop", {0, 0, c.distance});
    prop.interactionDistance = c.interactionDistance;
    frames(1);
    prop.gameObject().send("lookedByCam_enter");
    EXPECT_EQ(prop.highlighted(), c.highlighted) << "at " << c.distance << " with " << c.interactionDistance;
    // A refused look must not leave this flag set; the next test relies on that, since a prop that
    // believed it was being looked at would ignore the repeated message.
    EXPECT_EQ(prop.lookedByCam(), c.highlighted);
    prop.gameObject().destroy();
    // Destroying takes effect at the end of a frame, so one runs before the next prop is made.
    frames(1);
  }
}

TEST_F(MouseInteractionTest, ARefusedLookIsRetriedByTheNextMessage) {
  MouseInteraction& prop = lookProp("Door", {0, 0, 10});
  prop.interactionDistance = 5;
  frames(1);
  prop.gameObject().send("lookedByCam_enter");
  EXPECT_FALSE(prop.highlighted());
  // From 10 units the distance drops to 4, inside the limit of 5, and no exit message is needed
  // before the new attempt.
  camera->transform().setPosition({0, 0, 6});  // walking closer while looking
  frames(1);
  prop.gameObject().send("lookedByCam_enter");
  EXPECT_TRUE(prop.highlighted());
}

TEST_F(MouseInteractionTest, AGroupLightsUpTogetherAndOnlyTheEnteredMemberDrawsTheTooltip) {
  GameObject& shelf = object("Shelf");
  MouseInteraction& left = lookProp("Left", {-1, 0, 3}, &shelf);
  MouseInteraction& right = lookProp("Right", {1, 0, 3}, &shelf);
  // Both members need the flag before the first frame, when the group is collected from their
  // shared parent.
  for (MouseInteraction* m : {&left, &right}) m->groupedInteraction = true;
  frames(1);
  ASSERT_EQ(left.group().size(), 2u);

  left.gameObject().send("lookedByCam_enter");
  EXPECT_TRUE(left.highlighted());
  EXPECT_TRUE(right.highlighted());
  EXPECT_TRUE(right.lookedByCam());
  // otherGroupedObj marks members lit by someone else. It is what keeps Right from drawing its own
  // tooltip although it is highlighted.
  EXPECT_FALSE(left.otherGroupedObj());
  EXPECT_TRUE(right.otherGroupedObj());
  frames(30);
  expectColour(colourOf(left), kHighlight, 1e-3f);
  expectColour(colourOf(right), kHighlight, 1e-3f);
  std::vector<GuiDraw> drawnLabels = labels();
  // One member draws two labels; if Right drew as well there would be four.
  ASSERT_EQ(drawnLabels.size(), 2u);  // shadow, then text
  EXPECT_EQ(drawnLabels[0].text, "Left tip");
  EXPECT_EQ(drawnLabels[1].text, "Left tip");

  // Looking on to the other member: one exit ends the whole group, the enter lights it again.
  left.gameObject().send("lookedByCam_exit");
  EXPECT_FALSE(right.highlighted());
  EXPECT_FALSE(right.otherGroupedObj());
  right.gameObject().send("lookedByCam_enter");
  EXPECT_TRUE(left.highlighted());
  // The roles swap: the member entered last owns the tooltip, and the other one is now marked.
  EXPECT_TRUE(left.otherGroupedObj());
  frames(1);
  drawnLabels = labels();
  ASSERT_EQ(drawnLabels.size(), 2u);
  EXPECT_EQ(drawnLabels[1].text, "Right tip");
}

TEST_F(MouseInteractionTest, TheGroupRootIsTheAncestorSoManyLevelsUpOrTheTopmostOne) {
  GameObject& house = object("House");
  GameObject& room = object("Room", &house);
  MouseInteraction& lamp = lookProp("Lamp", {0, 0, 3}, &room);
  MouseInteraction& houseSign = lookProp("Sign", {0, 0, 3}, &house);
  MouseInteraction& roomLight = lookProp("Light", {0, 0, 3}, &room);
  for (MouseInteraction* m : {&lamp, &houseSign, &roomLight}) m->groupedInteraction = true;
  lamp.numberOfAscent = 5;   // more levels than there are: the topmost ancestor
  roomLight.numberOfAscent = 0;  // itself
  frames(1);
  // From the house the group holds Lamp, Sign and Light, which sit at two different depths.
  EXPECT_EQ(lamp.group().size(), 3u);
  ASSERT_EQ(roomLight.group().size(), 1u);
  EXPECT_EQ(roomLight.group()[0].get(), &roomLight);
}

struct ClipCase {
  bool loop, reset;
  bool playingAfterExit;
  float speedAfterExit;
};

TEST_F(MouseInteractionTest, OnlyALoopedClipStopsOnUnHighlightAndResetHoldsItsFirstFrame) {
  // The columns are loop, reset, whether the clip still plays after the exit, and its speed then.
  // A loop is stopped, or with reset kept playing at speed 0 so that its first frame stays
  // applied. Reset makes no difference to a clip played once.
  const ClipCase cases[] = {
      {true, false, false, 1},
      {true, true, true, 0},
      {false, false, true, 1},  // a clip played once keeps playing to its end
      {false, true, true, 1},
  };
  // The clip itself is marked to play once, so the wrap mode checked below must come from the
  // prop's animationLoop and not from the asset.
  auto clip = std::make_shared<AnimationClipAsset>(AnimationClip("wave", {}, {}, WrapMode::Once, 2.0f));
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "loop " << c.loop << ", reset " << c.reset);
    MouseInteraction& prop = lookProp("Toy", {0, 0, 3});
    auto& animation = prop.gameObject().addComponent<Animation>();
    prop.interactionAnim = Asset<AnimationClipAsset>(clip, "anim/wave.anim.yaml");
    prop.animationLoop = c.loop;
    prop.animationReset = c.reset;
    frames(1);
    prop.gameObject().send("lookedByCam_enter");
    ASSERT_TRUE(animation.isPlaying("wave"));
    EXPECT_EQ(animation.state("wave").wrapMode(), c.loop ? WrapMode::Loop : WrapMode::Once);
    // Half a second of a 2 s clip, so a clip played once still has time to run after the exit.
    frames(30);
    prop.gameObject().send("lookedByCam_exit");
    EXPECT_EQ(animation.isPlaying("wave"), c.playingAfterExit);
    EXPECT_EQ(animation.state("wave").speed(), c.speedAfterExit);
    if (c.loop && c.reset) {
      EXPECT_EQ(animation.state("wave").time(), 0.0f);
    }
    if (!c.loop) {
      // The playing flag alone would also hold for a frozen clip; the time must really advance.
      float before = animation.state("wave").time();
      frames(6);
      EXPECT_GT(animation.state("wave").time(), before);
    }
    prop.gameObject().destroy();
    frames(1);
  }
}

TEST_F(MouseInteractionTest, ResetRewindsTheClipAndRestoresItsSpeedOnHighlight) {
  auto clip = std::make_shared<AnimationClipAsset>(AnimationClip("spin", {}, {}, WrapMode::Loop, 1.0f));
  MouseInteraction& prop = lookProp("Top", {0, 0, 3});
  auto& animation = prop.gameObject().addComponent<Animation>();
  prop.interactionAnim = Asset<AnimationClipAsset>(clip, "anim/spin.anim.yaml");
  prop.animationReset = true;
  frames(1);
  prop.gameObject().send("lookedByCam_enter");
  frames(20);
  prop.gameObject().send("lookedByCam_exit");
  // A clip still running would be well past its start after these frames.
  frames(10);
  EXPECT_EQ(animation.state("spin").time(), 0.0f);  // frozen at its start
  prop.gameObject().send("lookedByCam_enter");
  // The highlight has to restore the speed as well as play the clip; with speed 0 left over from
  // the exit, the clip would stay at its first frame.
  EXPECT_EQ(animation.state("spin").speed(), 1.0f);
  frames(10);
  // Ten frames are about 0.17 s from the start.
  EXPECT_GT(animation.state("spin").time(), 0.1f);
}

TEST_F(MouseInteractionTest, TheTooltipPanelFollowsTheHighlightAfterADelay) {
  GameObject& panel = object("Panel");
  MouseInteraction& prop = lookProp("Vase", {0, 0, 3});
  prop.tooltipUIPanel = &panel;
  frames(1);
  EXPECT_FALSE(panel.activeSelf());  // hidden at start

  prop.gameObject().send("lookedByCam_enter");
  // The panel follows the highlight 0.05 s later, so two frames are too early and four are enough.
  frames(2);  // 0.033 s
  EXPECT_FALSE(panel.activeSelf());
  frames(2);  // 0.067 s
  EXPECT_TRUE(panel.activeSelf());

  // Each delayed call runs at its own time, even when the highlight has changed back in between: hide due
  // at 0.05 s, show at 0.07 s, hide at 0.09 s.
  prop.gameObject().send("lookedByCam_exit");
  frames(2, 0.01f);
  prop.gameObject().send("lookedByCam_enter");
  frames(2, 0.01f);
  prop.gameObject().send("lookedByCam_exit");
  // The first hide fell due at 0.05 s although a show had been asked for since. Cancelling the
  // older calls would leave the panel visible here.
  frames(2, 0.01f);  // 0.06 s
  EXPECT_FALSE(panel.activeSelf());
  frames(2, 0.01f);  // 0.08 s
  EXPECT_TRUE(panel.activeSelf());
  frames(2, 0.01f);  // 0.10 s
  EXPECT_FALSE(panel.activeSelf());
}

TEST_F(MouseInteractionTest, ATapHighlightsAndTheNextPressFromATenthOfASecondLaterEndsIt) {
  bool held = false;
  engine.inputSource = [&](Input& in) { in.setPointerHeld(held); };
  // Held for one frame and released for the next, so that each call is seen as a new press and not
  // as one long hold.
  auto press = [&] {
    held = true;
    frames(1);
    held = false;
    frames(1);
  };
  MouseInteraction& prop = lookProp("Box", {0, 0, 3});
  prop.useCenterScreen = false;
  prop.useTouchClick = true;
  frames(1);

  held = true;
  // The button is held in the same frame as the tap, so the press that starts the highlight must
  // not also count as the one that ends it.
  prop.onMouseDown();  // the event system's press on the collider comes before the frame's updates
  frames(1);
  held = false;
  EXPECT_TRUE(prop.highlighted());
  frames(1);
  // This press comes about 0.03 s after the tap, too early to end the highlight.
  press();  // within 0.1 s of the tap
  EXPECT_TRUE(prop.highlighted());
  // Eight frames, about 0.13 s, have now passed since the tap, which is beyond the tenth of a
  // second.
  frames(4);
  EXPECT_TRUE(prop.clickDelayed());
  // Just the held state changes and onMouseDown is not called, so the press need not land on the
  // prop.
  press();  // anywhere
  EXPECT_FALSE(prop.highlighted());
  EXPECT_FALSE(prop.clickDelayed());
}

TEST_F(MouseInteractionTest, ATapRefusedForDistanceDoesNotArmTheNextHighlightsEnd) {
  bool held = false;
  engine.inputSource = [&](Input& in) { in.setPointerHeld(held); };
  MouseInteraction& prop = lookProp("Box", {0, 0, 10});
  prop.useCenterScreen = false;
  prop.useTouchClick = true;
  prop.interactionDistance = 5;
  frames(1);
  prop.onMouseDown();  // too far
  // Twelve frames are 0.2 s, twice the delay, so a refused tap that had started the wait would
  // show it by now.
  frames(12);
  EXPECT_FALSE(prop.clickDelayed());
  camera->transform().setPosition({0, 0, 8});
  // The press and the tap arrive together. If the refused tap had armed the end, this press would
  // switch off the highlight it has just started.
  held = true;
  prop.onMouseDown();
  frames(1);
  EXPECT_TRUE(prop.highlighted());
}

TEST_F(MouseInteractionTest, PointerModeShowsItsCursorWhileThePointerRests) {
  auto hand = std::make_shared<Texture2D>(16, 16);
  MouseInteraction& prop = lookProp("Knob", {0, 0, 3});
  prop.useCenterScreen = false;
  prop.mouseCursor = Asset<Texture2D>(hand, "ui/hand.png");
  frames(1);
  prop.onMouseEnter();
  // The cursor changes within the event itself, without a frame in between.
  EXPECT_EQ(ui().cursor().texture, hand);
  EXPECT_EQ(ui().cursor().hotspot, Vec2(0, 0));
  prop.onMouseExit();
  // No texture means the platform's default cursor, so a prop must clear it when the pointer
  // leaves.
  EXPECT_EQ(ui().cursor().texture, nullptr);
}

// --- tooltip drawing ---

struct PlacementCase {
  // Screen pixels count down from the top while the panel's local y counts up from the centre, so
  // the same offset of 30 moves the label down and the panel up.
  const char* name;
  bool look, fixed;
  Vec2 label;     // top-left pixels of the text label
  Vec3 panel;     // the panel's local position
};

// Taking 50 from x centres the label's 100 pixels on its anchor. In look mode that is the screen
// centre, which gives (350, 330). At the pointer, x is 100 - 50 = 50 and y is 430, while the
// panel, measured from the centre, lands at (-350, -70). When fixed to the object the panel also
// takes the prop's distance of 20 as its z.
TEST_F(MouseInteractionTest, TheTooltipIsDrawnAtTheObjectTheScreenCentreOrThePointer) {
  // 800 x 600, the prop 20 units ahead in the centre of the view, the pointer at (100, 200) from the bottom left.
  const PlacementCase cases[] = {
      {"fixed to the object", false, true, {400 - 50, 300 + 30 / 2.0f}, {-50, 15, 20}},
      {"look mode", true, false, {400 - 50, 300 + 30}, {-50, 30, 0}},
      {"at the pointer", false, false, {100 - 50, 400 + 30}, {100 - 50 - 400, 30 - 400 + 300, 0}},
  };
  // Input counts y from the bottom, so 200 here is 600 - 200 = 400 from the top.
  engine.inputSource = [](Input& in) { in.setPointerPosition({100, 200}); };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& panel = object("Panel");
    MouseInteraction& prop = lookProp("Lamp", {0, 0, 20});
    prop.useCenterScreen = c.look;
    prop.fixedToTheObject = c.fixed;
    prop.tooltipUIPanel = &panel;
    frames(1);
    if (c.look) prop.gameObject().send("lookedByCam_enter");
    else prop.onMouseEnter();
    frames(1);
    std::vector<GuiDraw> drawnLabels = labels();
    ASSERT_EQ(drawnLabels.size(), 2u);
    const GuiDraw& shadow = drawnLabels[0];
    const GuiDraw& text = drawnLabels[1];
    EXPECT_EQ(text.rect, Rect(c.label.x, c.label.y, 100, 20));
    // The shadow lies two pixels right and down and is drawn first, so the text covers it.
    EXPECT_EQ(shadow.rect, Rect(c.label.x + 2, c.label.y + 2, 100, 20));
    EXPECT_EQ(text.text, "Lamp tip");
    expectColour(text.style.textColor, Color{0.9f, 0.9f, 0.9f, 1});
    expectColour(shadow.style.textColor, Color{0.1f, 0.1f, 0.1f, 1});
    EXPECT_EQ(text.style.fontStyle, FontStyle::Bold);
    EXPECT_EQ(text.style.alignment, TextAnchor::UpperCenter);
    EXPECT_EQ(text.style.fontSize, 20);
    Vec3 local = panel.transform().localPosition();
    EXPECT_NEAR(local.x, c.panel.x, 1e-3f);
    EXPECT_NEAR(local.y, c.panel.y, 1e-3f);
    EXPECT_NEAR(local.z, c.panel.z, 1e-3f);

    // Both exits are sent whatever the mode; the prop ignores the one that is not its own.
    prop.gameObject().send("lookedByCam_exit");
    prop.onMouseExit();
    frames(1);
    EXPECT_TRUE(labels().empty());
    // A prop left behind from one case could add labels to the next, where exactly two are
    // expected.
    prop.gameObject().destroy();
    panel.destroy();
    frames(1);
  }
}

TEST_F(MouseInteractionTest, ResizedTextShrinksWithDistanceRoundingHalvesToEven) {
  // The size is 20 minus a third of the distance, rounded. 4.5 gives 18.5 and 7.5 gives 17.5, and
  // both go to the even 18; rounding halves up would give 19 for the first. The size is not
  // limited below, so 60 gives 0 and 90 gives -10.
  const std::pair<float, int> cases[] = {{4.5f, 18}, {7.5f, 18}, {30, 10}, {60, 0}, {90, -10}};
  for (auto [distance, size] : cases) {
    MouseInteraction& prop = lookProp("Sign", {0, 0, distance});
    prop.textResized = true;
    prop.tooltipAlignment = TooltipAlignment::Right;
    frames(1);
    prop.gameObject().send("lookedByCam_enter");
    frames(1);
    std::vector<GuiDraw> drawnLabels = labels();
    ASSERT_EQ(drawnLabels.size(), 2u);
    EXPECT_EQ(drawnLabels[0].style.fontSize, size) << "at " << distance;
    EXPECT_EQ(drawnLabels[1].style.fontSize, size) << "at " << distance;
    EXPECT_EQ(drawnLabels[1].style.alignment, TextAnchor::UpperRight);
    prop.gameObject().destroy();
    frames(1);
  }
}

TEST_F(MouseInteractionTest, NoTooltipWhenTurnedOffOrNotHighlighted) {
  MouseInteraction& quiet = lookProp("Quiet", {0, 0, 3});
  quiet.showTooltip = false;
  // This prop may show a tooltip but is never looked at, while the other is looked at but has its
  // tooltip turned off.
  lookProp("Idle", {0, 0, 3});
  frames(1);
  quiet.gameObject().send("lookedByCam_enter");
  frames(1);
  EXPECT_TRUE(quiet.highlighted());
  EXPECT_TRUE(labels().empty());
}

TEST_F(MouseInteractionTest, APropWithoutRendererOrAnimationStillHighlights) {
  GameObject& bare = object("Bare");
  bare.transform().setPosition({0, 0, 3});
  auto& prop = bare.addComponent<MouseInteraction>();
  prop.useCenterScreen = true;
  // A clip with no Animation to play it, on top of the missing renderer, so both messages are
  // expected from one object.
  prop.interactionAnim =
      Asset<AnimationClipAsset>(std::make_shared<AnimationClipAsset>(AnimationClip("x", {}, {}, WrapMode::Once, 1.0f)), "x");
  frames(1);
  EXPECT_TRUE(capture.contains("MouseInteraction on \"Bare\" has no renderer"));
  EXPECT_TRUE(capture.contains("MouseInteraction on \"Bare\" has a clip but no Animation"));
  bare.send("lookedByCam_enter");
  // The blend and the clip now run with nothing to act on; they must skip the work without logging
  // errors.
  frames(2);
  EXPECT_TRUE(prop.highlighted());
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

TEST_F(MouseInteractionTest, WithoutAMainCameraTheDistanceTestFailsWithAClearError) {
  MouseInteraction& prop = lookProp("Vase", {0, 0, 3});
  // The camera itself stays in the scene. Losing the tag is enough, because the distance is
  // measured from the camera found by that tag.
  camera->setTag("Untagged");
  frames(1);
  prop.gameObject().send("lookedByCam_enter");
  // Without a distance the look is refused, just as if the prop were too far away.
  EXPECT_FALSE(prop.highlighted());
  EXPECT_TRUE(capture.contains("there is no camera tagged MainCamera to measure the distance from"));
}

}  // namespace
}  // namespace somnia::testing
