// Immediate-mode drawing through Dear ImGui: the calls the recorder keeps are painted where it says.
#include "app/imgui_gui.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_module.h"
#include "support/test_areas.h"
#include "window_fixture.h"

namespace somnia {
namespace {

using testing::Picture;
using testing::WindowTest;

// Draws a titled box and a button below it on every GUI pass, and remembers whether the button was
// ever pressed. Tests move it by writing to box.
class PopupForTest : public Component {
 public:
  // Left, top, width and height in pixels from the top left, so this box ends at (160, 90).
  Vec4 box{40, 30, 120, 60};
  void onGUI() override {
    Gui::box({box.x, box.y, box.z, box.w}, "Hello");
    // The button sits 10 pixels below the box: with the default box it covers x 50 to 130 and y
    // 100 to 124. Gui::button must stand before the ||, since the other order would skip the call
    // after the first press and the button would no longer be drawn.
    pressed = Gui::button({box.x + 10, box.y + box.w + 10, 80, 24}, "Okay") || pressed;
  }
  bool pressed = false;
  static void describe(TypeBuilder<PopupForTest>&) {}
};

class GuiTest : public WindowTest {
 protected:
  void SetUp() override {
    backend = &installWindowUi(*engine.module<UiModule>(), *renderer);
    startScene(R"(
objects:
  - name: Camera
    tag: MainCamera
    components: [{type: Camera, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]
  - name: Popup
    components: [{type: Test_PopupForTest}]
)");
  }
  // Largest r + g + b in the rectangle, from 0 for black to 3 for white. The right and bottom
  // bounds are exclusive.
  static float brightest(const Picture& p, int x0, int y0, int x1, int y1) {
    float best = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) best = std::max(best, p.at(x, y).r + p.at(x, y).g + p.at(x, y).b);
    return best;
  }
  // Not owned: it points at the object installWindowUi returned in SetUp.
  ImGuiGui* backend = nullptr;
};

TEST_F(GuiTest, APopupBoxAppearsWhereTheRecorderSaysItIs) {
  Picture p = frame();
  const auto& calls = backend->recorder().lastFrame();
  // Fatal on failure, because the lines below index into calls. The two are the box and the
  // button, in the order onGUI issues them.
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(GuiDraw::Kind::Box, calls[0].kind);
  const Vec2 tl = calls[0].corners[0], br = calls[0].corners[2];
  EXPECT_EQ(Vec2(40, 30), tl);
  EXPECT_EQ(Vec2(160, 90), br);
  // Inside the box: its fill over the black background, and its title in light text at the top.
  const Color inside = p.at(static_cast<int>(tl.x) + 8, static_cast<int>(br.y) - 8);
  EXPECT_GT(inside.r + inside.g + inside.b, 0.1f);
  EXPECT_GT(brightest(p, static_cast<int>(tl.x), static_cast<int>(tl.y), static_cast<int>(br.x), static_cast<int>(tl.y) + 24), 1.5f);
  // Outside it, nothing.
  EXPECT_LT(brightest(p, 0, 0, 30, 20), 0.01f);
  EXPECT_LT(brightest(p, 170, 20, 300, 90), 0.01f);

  // The new box spans (180, 100) to (280, 140). Its button moves along to y 150, so nothing should
  // be left in the old area checked below.
  find("Popup").getComponent<PopupForTest>()->box = {180, 100, 100, 40};
  p = frame();
  EXPECT_LT(brightest(p, 45, 35, 155, 85), 0.01f) << "the box moved away";
  EXPECT_GT(p.at(190, 135).r + p.at(190, 135).g, 0.05f);
}

TEST_F(GuiTest, AButtonIsPressedWhenThePointerIsReleasedOverIt) {
  bool held = false;
  // The source captures held by reference, so changing the variable between frames is what presses
  // and releases the pointer. The first frame only hovers, the second presses, and the third
  // releases, which is when the button reports its press.
  engine.inputSource = [&](Input& in) {
    // The button's middle is 112 pixels from the top, while the pointer is measured from the
    // bottom.
    in.setPointerPosition({90, kHeight - 112.0f});  // inside "Okay", from the bottom left
    in.setPointerHeld(held);
  };
  frame();
  held = true;
  frame();
  EXPECT_FALSE(find("Popup").getComponent<PopupForTest>()->pressed);
  held = false;
  frame();
  EXPECT_TRUE(find("Popup").getComponent<PopupForTest>()->pressed);
}

class CanvasTest : public WindowTest {
 protected:
  // The board's 200 by 100 units at a scale of 0.01 make 2 by 1 metres. Panel and Label stretch
  // over it, with Label listed second so that its text lands on top of the green.
  void SetUp() override {
    installWindowUi(*engine.module<UiModule>(), *renderer);
    startScene(R"(
objects:
  - name: Camera
    tag: MainCamera
    components: [{type: Camera, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]
  - name: Board
    position: [0, 0, 3]
    scale: [0.01, 0.01, 0.01]
    components:
      - {type: Canvas, renderMode: WorldSpace}
      - {type: UIRect, sizeDelta: [200, 100]}
    children:
      - name: Panel
        components:
          - {type: UIRect, anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - {type: Image, color: [0, 1, 0, 1]}
      - name: Label
        components:
          - {type: UIRect, anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - {type: Text, text: "MMM", fontSize: 40, alignment: MiddleCenter, color: [1, 1, 1, 1]}
  - name: Overlay
    components: [{type: Canvas}]
    children:
      - name: Badge
        components:
          - {type: UIRect, anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [40, 40], sizeDelta: [30, 30]}
          - {type: Image, color: [1, 0, 0, 1]}
)");
  }
};

TEST_F(CanvasTest, WorldAndScreenCanvasesAreDrawn) {
  Picture p = frame();
  // Far enough left of the centre to miss the text and read the plain panel.
  const Color board = p.at(kWidth / 2 - 42, kHeight / 2);
  EXPECT_GT(board.g, 0.9f) << "the world-space image, 2 m by 1 m, 3 m ahead";
  EXPECT_LT(board.r, 0.1f);
  // The panel behind is pure green, so all three channels must be high for a pixel to count as
  // text.
  int white = 0;
  for (int y = kHeight / 2 - 15; y < kHeight / 2 + 15; ++y)
    for (int x = kWidth / 2 - 40; x < kWidth / 2 + 40; ++x) white += p.at(x, y).r > 0.8f && p.at(x, y).g > 0.8f && p.at(x, y).b > 0.8f;
  EXPECT_GT(white, 20) << "the text over it";
  const Color badge = p.at(40, kHeight - 40);  // canvases count from the bottom, pictures from the top
  EXPECT_GT(badge.r, 0.9f);
  EXPECT_LT(badge.g, 0.1f);
  EXPECT_LT(p.at(5, 5).r, 0.05f);
  find("Board").setActive(false);
  EXPECT_LT(frame().at(kWidth / 2 - 42, kHeight / 2).g, 0.05f);
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
// PopupForTest is local to this file, so registration has to happen through this function, and
// before GuiTest loads its scene. The scene refers to the type as Test_PopupForTest, so a rename
// has to change both places.
void registerGuiTestComponents(ComponentRegistry& registry) {
  addTestComponent<PopupForTest>(registry, "PopupForTest");
}
}  // namespace somnia::testing
