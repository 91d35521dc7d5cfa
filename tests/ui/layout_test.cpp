// Rect layout on screen-space and world-space canvases, what is drawn (colours and group alpha), world-space
// controls under the pointer, sliders, and the cursor.
#include "platform/ui/cursor.h"
#include "ui_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;

// Works out rectangles on a 1280 x 720 screen. The tests write layout fields and read corners back
// without running a frame, so the helper has to trigger layout itself.
class LayoutTest : public UiTest {
 protected:
  // Screen corners (bottom left and top right) of an object's rectangle after layout.
  std::pair<Vec2, Vec2> screenBox(GameObject& o) {
    // Layout runs on every call, because the callers change anchors, sizes or the screen just
    // before asking and no frame has passed since.
    ui().updateLayout();
    Vec3 c[4];
    o.getComponent<UIRect>()->worldCorners(c);
    return {Vec2(c[0]), Vec2(c[2])};
  }
};

// Compares within a thousandth of a pixel, since corners come from float arithmetic on anchors,
// pivots and parent positions.
void expectBox(std::pair<Vec2, Vec2> box, Vec2 min, Vec2 max) {
  EXPECT_NEAR(box.first.x, min.x, 1e-3f);
  EXPECT_NEAR(box.first.y, min.y, 1e-3f);
  EXPECT_NEAR(box.second.x, max.x, 1e-3f);
  EXPECT_NEAR(box.second.y, max.y, 1e-3f);
}

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceARectangleInItsParent) {
  GameObject& canvas = overlayCanvas();
  // The parent starts at (100, 100) and not at the screen's corner, so a child placed without its
  // parent's offset would fail.
  GameObject& panel = image("Panel", canvas, {300, 200}, {400, 200}, false);  // 100..500 x 100..300
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 min, max;
  };
  // A side is the anchor span times the parent's side plus sizeDelta, and the pivot sits at its
  // share of that span plus anchoredPosition. For the top right corner the anchors meet at (500,
  // 300), the offset moves the pivot to (490, 290), and a 50 x 20 box hangs down and left of it
  // from (440, 270). For the margin case 400 - 20 gives a width of 380 around x = 300, which is
  // 110..490.
  const Case cases[] = {
      {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 175}, {350, 225}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 110}, {490, 290}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {440, 270}, {490, 290}},
      {"a bar across the middle", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {0, 40}, {100, 200}, {500, 240}},
      {"offset from a stretched pivot", {0, 0}, {1, 0}, {0, 0}, {5, 5}, {-10, 30}, {105, 105}, {495, 135}},
  };
  // One child serves all cases. Each case writes all five layout fields, so nothing carries over
  // from the one before; a new field in Case must be written in the loop too.
  GameObject& child = object("Child", &panel);
  UIRect& r = child.addComponent<UIRect>();
  for (const Case& c : cases) {
    // Names the case in a failure, which would otherwise only point into expectBox.
    SCOPED_TRACE(c.what);
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.anchoredPosition;
    r.sizeDelta = c.sizeDelta;
    expectBox(screenBox(child), c.min, c.max);
  }
}

TEST_F(LayoutTest, ScreenSpaceCanvasesFollowTheScreenSize) {
  GameObject& canvas = overlayCanvas();
  GameObject& bar = object("Bar", &canvas);
  UIRect& r = bar.addComponent<UIRect>();
  r.anchorMin = {0, 1};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
  r.sizeDelta = {0, 40};
  expectBox(screenBox(bar), {0, 680}, {1280, 720});
  // Only the screen size changes here, so the next layout must read it afresh. The odd numbers put
  // the canvas centre on half pixels, 1081 / 2 = 540.5, which shows that it is not rounded. The
  // bar keeps its height: 1921 - 40 = 1881.
  engine.screen() = {1081, 1921};
  expectBox(screenBox(bar), {0, 1881}, {1081, 1921});
  EXPECT_EQ(canvas.transform().position(), (Vec3{540.5f, 960.5f, 0}));
}

TEST_F(LayoutTest, MovingTheTransformMovesTheRectangleAndItsAnchoredPosition) {
  GameObject& canvas = overlayCanvas();
  GameObject& panel = image("Tooltip", canvas, {640, 360}, {100, 20}, false);
  UIRect& r = *panel.getComponent<UIRect>();
  // image() runs layout before it sets the anchored position, so this is the first layout with the
  // panel in its place. The write to the transform below then counts as a move away from it.
  ui().updateLayout();
  // A component places the panel relative to the canvas centre, as tooltips do.
  panel.transform().setLocalPosition({-50, 30, 0});
  // The canvas centre (640, 360) plus (-50, 30) puts the panel's centre at (590, 390), with half
  // its size, 50 x 10, on each side.
  expectBox(screenBox(panel), {540, 380}, {640, 400});
  EXPECT_EQ(r.anchoredPosition, (Vec2{590, 390}));  // from the canvas's bottom-left anchor
  // The other direction: a later write to the anchored position wins over the place the transform
  // was given.
  r.anchoredPosition = {100, 100};
  expectBox(screenBox(panel), {50, 90}, {150, 110});
}

TEST_F(LayoutTest, DrawnColoursCarryTheStateTintAndTheCanvasGroupsAlpha) {
  GameObject& canvas = overlayCanvas();
  GameObject& panel = image("Panel", canvas, {640, 360}, {400, 400}, false);
  // The centre is given in screen pixels although the parent is the panel: image() subtracts the
  // panel's corner (440, 160), which leaves an anchored position of (200, 200).
  GameObject& icon = image("Icon", panel, {640, 360}, {50, 50}, false);
  GameObject& badge = image("Badge", icon, {640, 360}, {10, 10}, false);
  icon.getComponent<Image>()->color = {1, 0.5f, 0, 0.8f};
  panel.addComponent<CanvasGroup>().alpha = 0.5f;
  // This group stops the panel's 0.5 from reaching the badge, which is why its alpha is expected
  // to be 1.
  badge.addComponent<CanvasGroup>().ignoreParentGroups = true;
  GameObject& hidden = image("Hidden", panel, {10, 10}, {5, 5}, false);
  hidden.getComponent<Image>()->setEnabled(false);

  std::vector<CanvasDrawItem> items;
  ui().collectDrawList(items);
  std::vector<std::string> names;
  for (auto& i : items) names.push_back(i.graphic->gameObject().name());
  // The order matters as well as the names: a parent comes before its children, so that children
  // are painted over it. The disabled image must not appear at all.
  EXPECT_THAT(names, ElementsAre("Panel", "Icon", "Badge"));
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  // The icon's own alpha times the panel group's: 0.8 * 0.5 = 0.4. Green stays at 0.5 in the next
  // check, as a group scales alpha and leaves the colour alone.
  EXPECT_FLOAT_EQ(items[1].color.a, 0.4f);
  EXPECT_FLOAT_EQ(items[1].color.g, 0.5f);
  EXPECT_FLOAT_EQ(items[2].color.a, 1.0f);
  EXPECT_NEAR(items[1].corners[0].x, 615, 1e-3f);
  EXPECT_NEAR(items[1].corners[2].y, 385, 1e-3f);
}

// A world-space canvas of 2 x 1 metres, 5 metres in front of the main camera.
class WorldCanvasTest : public UiTest {
 protected:
  // The head keeps its default pose at the origin, so the screen centre (640, 360) looks straight
  // at the board. The panel's anchors stretch it over the whole board, and it holds the only
  // graphic there is to hit.
  WorldCanvasTest() {
    GameObject& head = object("Head");
    head.setTag("MainCamera");
    head.addComponent<Camera>();
    eventSystem();
    board = &object("Board");
    board->transform().setPosition({0, 0, 5});
    board->addComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    board->addComponent<UIRect>().sizeDelta = {2, 1};
    board->addComponent<GraphicRaycaster>();
    GameObject& panel = object("Panel", board);
    UIRect& r = panel.addComponent<UIRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    panel.addComponent<Image>();
    panel.addComponent<EventLog>();
  }
  // Asks the event system's ray casters directly, without a frame or an input module, so no
  // handler is called and the journal stays empty. An event system must exist, which the
  // constructor sees to.
  std::vector<RaycastResult> castAt(Vec2 p) {
    ui().updateLayout();
    PointerEventData data(EventSystem::current(engine));
    data.position = p;
    std::vector<RaycastResult> results;
    EventSystem::current(engine)->raycastAll(data, results);
    return results;
  }
  GameObject* board;
};

TEST_F(WorldCanvasTest, ControlsAreHitThroughTheEventCamerasRay) {
  auto hits = castAt({640, 360});
  // Stops the test here if the count is wrong, because the lines below read hits[0].
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject->name(), "Panel");
  EXPECT_NEAR(hits[0].distance, 4.7f, 1e-3f);  // along the ray, which starts on the near plane (0.3)
  EXPECT_NEAR(hits[0].worldPosition.z, 5.0f, 1e-3f);
  EXPECT_TRUE(castAt({5, 5}).empty());  // the screen corner looks past the board

  board->transform().setEulerAngles({0, 180, 0});  // seen from behind
  EXPECT_TRUE(castAt({640, 360}).empty());
  board->getComponent<GraphicRaycaster>()->ignoreReversedGraphics = false;
  EXPECT_EQ(castAt({640, 360}).size(), 1u);

  board->transform().setEulerAngles({0, 0, 0});
  // The board faces the camera again and reversed graphics are still accepted, so only its place
  // behind the camera can explain the empty result.
  board->transform().setPosition({0, 0, -5});  // behind the camera
  EXPECT_TRUE(castAt({640, 360}).empty());
}

TEST_F(WorldCanvasTest, ThePointerEntersAndClicksWorldControls) {
  pointer = {640, 360};
  held = true;
  frames();
  held = false;
  frames();
  // The first frame both reaches the panel and presses it, and the press is reported before the
  // enter. The second frame releases over the same object, which makes it a click.
  EXPECT_THAT(take(), ElementsAre("Panel:down", "Panel:enter", "Panel:up", "Panel:click"));
}

class SliderTest : public UiTest {
 protected:
  SliderTest() {
    GameObject& canvas = overlayCanvas();
    eventSystem();
    GameObject& bar = image("Progress", canvas, {640, 100}, {400, 20}, false);  // 440..840
    slider = &bar.addComponent<Slider>();
    GameObject& fill = object("Fill", &bar);
    slider->fillRect = &fill.addComponent<UIRect>();
    // With no size of its own the fill is exactly as large as its anchors span, and those are what
    // the slider moves.
    fill.getComponent<UIRect>()->sizeDelta = {0, 0};
    fill.addComponent<Image>().raycastTarget = false;
    slider->onValueChanged.push_back(MessageCall{});  // no target: the failure is logged, the others still run
    slider->addListener([this](float v) { changes.push_back(v); });
  }
  Slider* slider;
  std::vector<float> changes;
};

TEST_F(SliderTest, TheFillFollowsTheValueWithinItsLimits) {
  struct Case {
    float written;
    float value, fillEnd;
  };
  // Each value differs from the one before it even after clamping, so each row causes one change:
  // 1.5 becomes 1, and -3 becomes 0.
  const Case cases[] = {{0.25f, 0.25f, 0.25f}, {1.5f, 1, 1}, {-3, 0, 0}, {0.5f, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    slider->value = c.written;  // written straight into the field, as the splash's progress bar does
    frames();
    EXPECT_FLOAT_EQ(slider->value, c.value);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, c.fillEnd);
  }
  // Listeners get the clamped value and not the one written, once per change.
  EXPECT_THAT(changes, ElementsAre(0.25f, 1.0f, 0.0f, 0.5f));
  EXPECT_EQ(capture.count("Missing reference in Slider.onValueChanged"), 4u);

  slider->direction = Slider::Direction::RightToLeft;
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  slider->setValue(2.6f);
  EXPECT_FLOAT_EQ(slider->value, 3);
  // 2.6 is rounded to 3, which is 0.3 of the range 0..10. From right to left the fill covers the
  // last 0.3, from 0.7 to 1. setValue takes effect at once, with no frame in between.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMin.x, 0.7f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.0f);
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueUnlessGroupsForbidIt) {
  pointer = {540, 100};
  held = true;
  frames();
  // The bar starts at 440 and is 400 wide, so 540 gives 100 / 400 = 0.25, and 740 below gives 300
  // / 400 = 0.75.
  EXPECT_FLOAT_EQ(slider->value, 0.25f);
  pointer = {740, 110};
  frames();
  EXPECT_FLOAT_EQ(slider->value, 0.75f);
  pointer = {2000, 110};  // dragged past the end
  frames();
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  // Ends the drag first, so that the press after the group is added is a new one. It would set
  // 0.25 if the slider still took input.
  held = false;
  frames();
  slider->gameObject().addComponent<CanvasGroup>().interactable = false;
  pointer = {540, 100};
  held = true;
  frames();
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
}

class CursorTest : public UiTest {};

TEST_F(CursorTest, ChangesAreKeptWithTheirFrameAndHotspotsStayInsideTheImage) {
  auto arrow = std::make_shared<Texture2D>(32, 32, Color::white());
  // Frames count from 0, so after two of them the next change is kept with frame 2, and after one
  // more with frame 3.
  frames(2);
  Cursor::setCursor(engine, arrow, {40, 4});
  EXPECT_EQ(capture.count("Cursor hotspot (40, 4) lies outside the 32x32 cursor image; it is moved to (31, 4)"), 1u);
  // Equal to the hotspot as it was stored after the move to (31, 4), not as it was first asked
  // for.
  Cursor::setCursor(engine, arrow, {31, 4});  // no change: not recorded again
  frames();
  Cursor::setCursor(engine, Asset<Texture2D>{});
  ASSERT_EQ(ui().cursorChanges().size(), 2u);
  EXPECT_EQ(ui().cursorChanges()[0].frame, 2);
  EXPECT_EQ(ui().cursorChanges()[0].state.texture, arrow);
  EXPECT_EQ(ui().cursorChanges()[0].state.hotspot, (Vec2{31, 4}));
  EXPECT_EQ(ui().cursorChanges()[1].frame, 3);
  EXPECT_EQ(Cursor::state(engine).texture, nullptr);
}

TEST_F(CursorTest, ALockedCursorPointsAtNothing) {
  GameObject& canvas = overlayCanvas();
  eventSystem();
  image("Centre", canvas, {640, 360}, {100, 100});
  Cursor::setLockState(engine, CursorLockMode::Locked);
  pointer = {640, 360};
  frames();
  EXPECT_TRUE(take().empty());
  // The pointer has not moved, so the enter that follows comes from the unlocking alone.
  Cursor::setLockState(engine, CursorLockMode::None);
  frames();
  EXPECT_THAT(take(), ElementsAre("Centre:enter"));
}

}  // namespace
}  // namespace somnia::testing
