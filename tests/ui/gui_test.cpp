// Immediate-mode drawing: what the recording backend sees, the GUI matrix, buttons pressed by the pointer
// and by input timelines.
#include "platform/input/input_timeline.h"
#include "support/test_areas.h"
#include "ui_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;

// Runs the drawing it is given in the engine's onGUI pass (and, if asked, in update).
class GuiScript : public Component {
 public:
  std::function<void()> draw;
  std::function<void()> onUpdate;
  void onGUI() override {
    // Calling an empty std::function throws std::bad_function_call, so a script made with nullptr
    // skips its drawing.
    if (draw) draw();
  }
  void update() override {
    if (onUpdate) onUpdate();
  }
  static void describe(TypeBuilder<GuiScript>&) {}
};

class GuiTest : public UiTest {
 protected:
  // Returns the component so that a test can set onUpdate as well. The drawing usually captures
  // locals of the test by reference, so frames must be run while those are alive.
  GuiScript& script(std::function<void()> draw) {
    GuiScript& s = object("Script").addComponent<GuiScript>();
    s.draw = std::move(draw);
    return s;
  }
  // Fetch this again after running frames; a reference to one of its entries is meant for the
  // frame it was taken in.
  const std::vector<GuiDraw>& calls() { return ui().guiRecorder()->lastFrame(); }
};

// Corners go clockwise on screen from the top left, with y growing downwards. The tolerance
// absorbs the rounding of turned corners.
void expectCorners(const GuiDraw& call, std::array<Vec2, 4> want) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(call.corners[i].x, want[static_cast<size_t>(i)].x, 1e-3f) << "corner " << i;
    EXPECT_NEAR(call.corners[i].y, want[static_cast<size_t>(i)].y, 1e-3f) << "corner " << i;
  }
}

TEST_F(GuiTest, TheRecorderKeepsEveryCallOfThePassWithItsRectangleAndStyle) {
  GuiStyle bold = GuiStyle::label();
  bold.fontStyle = FontStyle::Bold;
  bold.fontSize = 20;
  script([&] {
    Gui::box({100, 100, 100, 120}, "Title here");
    Gui::label({110, 170, 90, 60}, "Text to show here", bold);
    // The colour applies from here on, so the button takes it while the box and label above are
    // already recorded.
    Gui::setColor({1, 0, 0, 0.5f});
    Gui::button({110, 195, 80, 20}, "Okay");
  });
  frames();
  // Stops the test on a wrong count, because the lines below index into the list.
  ASSERT_EQ(calls().size(), 3u);
  const GuiDraw& box = calls()[0];
  EXPECT_EQ(box.kind, GuiDraw::Kind::Box);
  EXPECT_EQ(box.text, "Title here");
  EXPECT_EQ(box.style.alignment, TextAnchor::UpperCenter);
  // The corners are the rectangle's edges: 100 + 100 = 200 across and 100 + 120 = 220 down, with
  // no matrix in force.
  expectCorners(box, {Vec2{100, 100}, {200, 100}, {200, 220}, {100, 220}});
  EXPECT_EQ(calls()[1].style, bold);
  EXPECT_EQ(calls()[1].rect, (Rect{110, 170, 90, 60}));
  const GuiDraw& button = calls()[2];
  EXPECT_EQ(button.kind, GuiDraw::Kind::Button);
  EXPECT_EQ(button.style.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(button.color, (Color{1, 0, 0, 0.5f}));
  EXPECT_FALSE(button.pressed);
  // Frames are counted from 0, so the first one run has number 0.
  EXPECT_EQ(ui().guiRecorder()->lastFrameNumber(), 0);

  frames();  // the colour is back to white at the start of every pass
  EXPECT_EQ(calls()[0].color, Color::white());
}

TEST_F(GuiTest, ARotatedPictureTurnsClockwiseAboutItsPivot) {
  // A 50-pixel loading picture in the lower left corner of a 720-pixel-high screen, about its own centre.
  struct Case {
    float degrees;
    std::array<Vec2, 4> corners;  // top left, top right, bottom right, bottom left after the turn
    float rotation;
  };
  // The top left corner (10, 670) lies 25 left of and 25 above the pivot (35, 695). A quarter turn
  // clockwise takes it 25 right and 25 above, to (60, 670), as the second row has it. The last row
  // is a full turn more, 450 = 360 + 90, and must give the same picture.
  const Case cases[] = {
      {0, {Vec2{10, 670}, {60, 670}, {60, 720}, {10, 720}}, 0},
      {90, {Vec2{60, 670}, {60, 720}, {10, 720}, {10, 670}}, 90},
      {180, {Vec2{60, 720}, {10, 720}, {10, 670}, {60, 670}}, 180},
      {450, {Vec2{60, 670}, {60, 720}, {10, 720}, {10, 670}}, 90},
  };
  auto texture = std::make_shared<Texture2D>(32, 32, Color::white());
  float angle = 0;
  // The angle is captured by reference, so one script draws every row as the loop changes it.
  script([&] {
    GuiMatrixScope scope;
    Gui::rotateAroundPivot(angle, {35, 695});
    Gui::drawTexture({10, 670, 50, 50}, texture);
  });
  for (const Case& c : cases) {
    angle = c.degrees;
    frames();
    ASSERT_EQ(calls().size(), 1u);
    SCOPED_TRACE(c.degrees);
    expectCorners(calls()[0], c.corners);
    // Compared as a difference of angles, so that whole turns do not matter.
    EXPECT_NEAR(deltaAngle(calls()[0].rotation, c.rotation), 0, 1e-3f);
    EXPECT_EQ(calls()[0].rect, (Rect{10, 670, 50, 50}));  // as given, before the matrix
  }
}

TEST_F(GuiTest, MatrixChangesLastUntilPoppedAndThePassStartsFromTheIdentity) {
  script([&] {
    Gui::pushMatrix();
    Gui::scaleAroundPivot({2, 2}, {0, 0});
    Gui::label({10, 10, 10, 10}, "scaled");
    Gui::popMatrix();
    Gui::label({10, 10, 10, 10}, "plain");
    Gui::rotateAroundPivot(30, {0, 0});  // left turned at the end of the pass
  });
  // The second frame is the one that counts: had the rotation left over from the first survived,
  // both labels would come out turned.
  frames(2);
  ASSERT_EQ(calls().size(), 2u);
  // Scaling by 2 about the origin takes the edges 10 and 20 to 20 and 40, while the label after
  // the pop keeps its own.
  expectCorners(calls()[0], {Vec2{20, 20}, {40, 20}, {40, 40}, {20, 40}});
  expectCorners(calls()[1], {Vec2{10, 10}, {20, 10}, {20, 20}, {10, 20}});
}

TEST_F(GuiTest, PicturesAreFittedOrCroppedByScaleMode) {
  auto wide = std::make_shared<Texture2D>(200, 100, Color::white());
  script([&] {
    Gui::drawTexture({0, 0, 100, 100}, wide, ScaleMode::StretchToFill);
    Gui::drawTexture({0, 0, 100, 100}, wide, ScaleMode::ScaleToFit);
    Gui::drawTexture({0, 0, 100, 100}, wide, ScaleMode::ScaleAndCrop);
    Gui::drawTexture({0, 0, 100, 100}, std::shared_ptr<Texture2D>());  // nothing: warned once
  });
  // Two frames give the call without a texture two chances to warn, and the count of 1 below shows
  // that the second stays quiet.
  frames(2);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].imageRect, (Rect{0, 0, 100, 100}));
  // The picture is 200 by 100. To fit it is halved to 100 by 50, leaving 25 above and below. To
  // crop it keeps its full height, and the middle 100 of its 200 columns show: u starts at 0.25
  // and spans 0.5.
  EXPECT_EQ(calls()[1].imageRect, (Rect{0, 25, 100, 50}));
  EXPECT_EQ(calls()[2].imageRect, (Rect{0, 0, 100, 100}));
  EXPECT_EQ(calls()[2].uvRect, (Vec4{0.25f, 0, 0.5f, 1}));
  EXPECT_EQ(capture.count("Gui::drawTexture was given no texture; nothing is drawn"), 1u);
}

TEST_F(GuiTest, CallsOutsideTheGuiPassAreRefusedAndLogged) {
  GuiScript& s = script(nullptr);
  s.onUpdate = [] { Gui::label({0, 0, 10, 10}, "too early"); };
  frames();
  // The refusal ends the update as a failure, which the engine logs with the component, method and
  // object instead of letting it stop the frame.
  EXPECT_EQ(capture.count("Failure in Test_GuiScript.update of \"Script\": Gui calls are only allowed inside onGUI"), 1u);
  EXPECT_FALSE(Gui::inPass());
}

TEST_F(GuiTest, AButtonIsPressedWhenThePointerIsReleasedOverIt) {
  int pressedInFrame = -1, presses = 0;
  script([&] {
    Gui::rotateAroundPivot(90, {150, 150});  // the button stands on its side: 20 wide, 80 high on screen
    // Gives true in the pass where the release is seen, so the count rises once per click however
    // many frames are drawn.
    if (Gui::button({110, 140, 80, 20}, "Okay")) {
      ++presses;
      pressedInFrame = static_cast<int>(engine.time().frameCount);
    }
  });
  // Pixels from the bottom left: the turned button covers x 140..160, y (from the top) 110..190.
  struct Step {
    Vec2 at;
    bool down;
  };
  // Plays one frame per step and returns the presses of this run alone. The steps measure y from
  // the top, as the GUI does, while the pointer measures it from the bottom: 120 becomes 720 - 120
  // = 600.
  auto run = [&](std::initializer_list<Step> steps) {
    presses = 0;
    for (const Step& s : steps) {
      pointer = {s.at.x, 720 - s.at.y};
      held = s.down;
      frames();
    }
    return presses;
  };
  // Both points lie outside the unturned button, whose y runs from 140 to 160, so this passes only
  // if the pointer is tested against the turned shape. Pressed in frame 0, released in frame 1.
  EXPECT_EQ(run({{{150, 120}, true}, {{150, 180}, false}}), 1);
  EXPECT_EQ(pressedInFrame, 1);
  EXPECT_EQ(run({{{150, 120}, true}, {{300, 300}, false}}), 0);  // released elsewhere
  EXPECT_EQ(run({{{300, 300}, true}, {{150, 150}, false}}), 0);  // pressed elsewhere
  EXPECT_EQ(run({{{120, 150}, true}, {{120, 150}, false}}), 0);  // inside the unturned rectangle only
  EXPECT_TRUE(calls()[0].kind == GuiDraw::Kind::Button);
}

TEST_F(GuiTest, AnInputTimelinePressesTheFirstButtonWithItsTextInThatFrame) {
  InputTimeline timeline = InputTimeline::parse(
      "- frame: 3\n"
      "  gui_press: Okay\n"
      "- frame: 5\n"
      "  gui_press: Nope\n",
      "press.yaml");
  // Replaces the fixture's input source, so no pointer takes part and presses can come from the
  // timeline alone.
  engine.inputSource = [&](Input& in) { timeline.apply(engine, in); };
  std::vector<std::string> pressed;
  script([&] {
    for (const char* text : {"Cancel", "Okay", "Okay"})
      if (Gui::button({0, 0, 80, 20}, text)) pressed.push_back(std::to_string(engine.time().frameCount) + " " + text);
  });
  // Runs frames 0 to 6, which takes in both entries, at 3 and 5.
  frames(7);
  EXPECT_THAT(pressed, ElementsAre("3 Okay"));  // once, though two buttons read Okay
  EXPECT_EQ(capture.count("Input timeline line 3: no GUI button \"Nope\" was drawn to press"), 1u);
}

TEST_F(GuiTest, TimelinesRefuseAGuiPressWithoutText) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The place in the message is line and column: a bad value is reported at column 14, where the
  // value starts, an unknown key at column 3, where the key starts.
  const Case cases[] = {
      {"- frame: 1\n  gui_press: [Okay]\n", "bad.yaml:2:14: gui_press is the text of a GUI button"},
      {"- frame: 1\n  gui_press: \"\"\n", "bad.yaml:2:14: gui_press is the text of a GUI button"},
      {"- frame: 1\n  gui_pres: Okay\n", "bad.yaml:2:3: unknown key \"gui_pres\""},
  };
  for (const Case& c : cases) {
    try {
      InputTimeline::parse(c.text, "bad.yaml");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const TimelineError& e) {
      // Compares the whole message, so the wording and the place are both fixed by these rows.
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// Outside the unnamed namespace for the sake of linking; the log then shows the class as
// Test_GuiScript.
void registerGuiTestComponents(ComponentRegistry& registry) {
  addTestComponent<GuiScript>(registry, "GuiScript");
}
}  // namespace somnia::testing
