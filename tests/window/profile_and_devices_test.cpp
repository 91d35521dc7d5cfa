// Viewer profiles and the devices as input.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>

#include "app/window_run.h"
#include "platform/core/services.h"
#include "platform/input/device_input.h"
#include "platform/render/gl/viewer_profile.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;

TEST(ViewerProfileTest, ReadsTheShippedProfilesAndRefusesBadOnes) {
  // Walks the real content folder, so a newly added profile is checked without touching this test.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOMNIA_CONTENT_DIR) / "viewers")) {
    SCOPED_TRACE(entry.path().string());
    ViewerProfile p = ViewerProfile::load(entry.path());
    EXPECT_FALSE(p.name.empty());
    EXPECT_GT(p.screenToLens, 0);
  }
  ViewerProfile p = ViewerProfile::parse("name: Test\nk1: 0.1\nscreenSize: [0.12, 0.07]\n", "test.yaml");
  EXPECT_EQ("Test", p.name);
  EXPECT_FLOAT_EQ(0.1f, p.k1);
  EXPECT_FLOAT_EQ(0.55f, p.k2) << "a missing key keeps its default";
  EXPECT_FLOAT_EQ(0.07f, p.screenSize.y);
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"k3: 1\n", "v.yaml:1:1: unknown key \"k3\""},
      {"k1: soft\n", "v.yaml:1:5: expected a number for k1"},
      {"eyeSeparation: 2\n", "v.yaml:1:16: eyeSeparation must be between 0.000 and 0.200"},
      {"screenSize: [1]\n", "v.yaml:1:13: screenSize is [width, height] in metres"},
      {"- a\n", "v.yaml:1:1: a viewer profile is a map of settings"},
      {"k1: [\n", "v.yaml:2:1:"},
  };
  for (const Case& c : cases) {
    try {
      ViewerProfile::parse(c.text, "v.yaml");
      // Reached only if parse accepted the bad text. Another exception type would pass the handler
      // below and fail the test as well.
      ADD_FAILURE() << c.text;
    } catch (const ViewerProfileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.error));
    }
  }
  EXPECT_THROW(ViewerProfile::load("/nonexistent/viewer.yaml"), ViewerProfileError);
  EXPECT_THROW(ViewerProfile::load(SOMNIA_CONTENT_DIR), ViewerProfileError) << "a folder is no profile";
}

// The arguments are width, height and whether there is a touch screen. The long side over the
// short side decides: 1700 by 1000 is 1.7 and counts, 1600 by 1000 is 1.6 and does not, so the
// limit lies between them. An empty screen has no ratio and must give false.
TEST(PhoneRuleTest, StereoStartsOnLongTouchScreensEitherWayUp) {
  EXPECT_TRUE(phoneShaped(2340, 1080, true));
  EXPECT_TRUE(phoneShaped(1080, 2340, true));
  EXPECT_TRUE(phoneShaped(1700, 1000, true));
  EXPECT_FALSE(phoneShaped(1600, 1000, true)) << "a tablet";
  EXPECT_FALSE(phoneShaped(2340, 1080, false)) << "a wide desktop monitor";
  EXPECT_FALSE(phoneShaped(0, 0, true));
}


// A sensor at rest reads one g pointing up, away from the pull, while the engine wants gravity
// itself in units of g. So (0, g, 0) in portrait becomes (0, -1, 0). Depth keeps its sign, (0, 0,
// g) giving (0, 0, 1), and the orientation then turns x and y: in Landscape a reading along +x
// becomes down.
TEST(AccelerationTest, ReadingsBecomeGravityInTheScreensAxesAsHeld) {
  const float g = SDL_STANDARD_GRAVITY;
  struct Case {
    const char* what;
    Vec3 reading;
    ScreenOrientation orientation;
    Vec3 expected;
  } cases[] = {
      {"upright in portrait", {0, g, 0}, ScreenOrientation::Portrait, {0, -1, 0}},
      {"flat on its back", {0, 0, g}, ScreenOrientation::Portrait, {0, 0, 1}},
      {"in a headset, right side up", {g, 0, 0}, ScreenOrientation::Landscape, {0, -1, 0}},
      {"in a headset, left side up", {-g, 0, 0}, ScreenOrientation::LandscapeFlipped, {0, -1, 0}},
      {"upside down", {0, -g, 0}, ScreenOrientation::PortraitFlipped, {0, -1, 0}},
      {"in landscape with the screen's right side up", {0, -g, 0}, ScreenOrientation::Landscape, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 a = engineAcceleration(c.reading, c.orientation);
    EXPECT_NEAR(c.expected.x, a.x, 1e-6) << c.what;
    EXPECT_NEAR(c.expected.y, a.y, 1e-6) << c.what;
    EXPECT_NEAR(c.expected.z, a.z, 1e-6) << c.what;
  }
}

class DeviceInputTest : public ::testing::Test {
 protected:
  DeviceInputTest() {
    // Must be set before SDL's video starts, as the driver is chosen then; offscreen needs no
    // display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    devices = std::make_unique<DeviceInput>();
    devices->setScreen(640, 360, 320, 180);  // a HiDPI window: two pixels per window unit
  }
  void key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    devices->handle(e);
  }
  // SDL_Event is a union, so only the members belonging to the given type are filled in. Positions
  // and movements are in window units, with y running downwards.
  void mouse(Uint32 type, int x, int y, int dx = 0, int dy = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy;
    } else {
      e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
    }
    devices->handle(e);
  }
  // One frame of input: fill hands the device state to input, then beginFrame starts the frame
  // that the checks read. Events sent through key() or mouse() therefore show up only after the
  // next step().
  Input step(float dt = 1.0f / 60) {
    devices->fill(input, dt);
    input.beginFrame();
    return input;
  }
  std::unique_ptr<DeviceInput> devices;
  Input input;
};

TEST_F(DeviceInputTest, KeysAndTheMouseBecomeButtonsAxesAndThePointer) {
  key(SDL_SCANCODE_W, true);
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_SPACE, true);
  // Window unit (100, 30) is pixel (200, 60) from the top left, which makes (200, 360 - 60) =
  // (200, 300) from the bottom left.
  mouse(SDL_MOUSEMOTION, 100, 30, 10, -5);
  step();
  EXPECT_FLOAT_EQ(1, input.getAxis("Vertical"));
  EXPECT_FLOAT_EQ(-1, input.getAxis("Horizontal"));
  EXPECT_TRUE(input.getButtonDown("Fire1"));
  EXPECT_FLOAT_EQ(2.0f, input.getAxis("Mouse X")) << "10 window units are 20 pixels, 0.1 per pixel";
  EXPECT_FLOAT_EQ(1.0f, input.getAxis("Mouse Y")) << "moving up is positive";
  EXPECT_EQ(Vec2(200, 300), input.mousePosition()) << "pixels from the bottom left";
  // A takes over from the left arrow, so left stays held by a different key while D adds right.
  key(SDL_SCANCODE_A, true);
  key(SDL_SCANCODE_LEFT, false);
  key(SDL_SCANCODE_D, true);
  key(SDL_SCANCODE_SPACE, false);
  step();
  EXPECT_FLOAT_EQ(0, input.getAxis("Horizontal")) << "left and right together cancel";
  EXPECT_FLOAT_EQ(0, input.getAxis("Mouse X")) << "no movement since the last frame";
  EXPECT_TRUE(input.getButtonUp("Fire1"));
  mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  step();
  EXPECT_TRUE(input.getButton("Fire1"));
  EXPECT_TRUE(input.getMouseButtonDown());
}

TEST_F(DeviceInputTest, MouseLookTurnsTheHeadAndTheKeyRecentres) {
  devices->setMouseLook(true);
  // Screen y runs downwards, so a movement of -100 looks up by 15 degrees, which reads back as 360
  // - 15 = 345.
  mouse(SDL_MOUSEMOTION, 0, 0, 200, -100);  // 0.15 degrees per unit: right 30, up 15
  step();
  Vec3 e = eulerFromQuat(input.headRotation());
  EXPECT_NEAR(30, e.y, 1e-3);
  EXPECT_NEAR(345, e.x, 1e-3) << "looking up is a negative pitch";
  EXPECT_EQ(Vec2(320, 180), input.mousePosition()) << "the pointer rests at the centre while the mouse looks";
  // 2000 units would turn the head by 300 degrees; the pitch is held at 89 degrees up, read back
  // as 271.
  mouse(SDL_MOUSEMOTION, 0, 0, 0, -2000);
  step();
  EXPECT_NEAR(271, eulerFromQuat(input.headRotation()).x, 1e-2) << "pitch stops short of straight up";
  key(SDL_SCANCODE_R, true);
  step();
  EXPECT_NEAR(0, glm::angle(input.headRotation()), 1e-5);
  devices->setMouseLook(false);
}

TEST_F(DeviceInputTest, TheSteppingKeyBobsTheAccelerationAroundOneG) {
  EXPECT_EQ(Vec3(0, -1, 0), step().acceleration());
  // A press toggles the stepping, so it continues after the key is released.
  key(SDL_SCANCODE_T, true);
  key(SDL_SCANCODE_T, false);
  // Both start outside the expected band of -1.45 to -0.55, so the first sample replaces them.
  float low = 0, high = -2;
  for (int i = 0; i < 60; ++i) {  // one second: two steps
    float y = step().acceleration().y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  // Past the walking filters' limits (-1.3 and -0.7 g, which a step must cross strictly), far below a jump.
  EXPECT_NEAR(-1.45f, low, 0.01f);
  EXPECT_NEAR(-0.55f, high, 0.01f);
  key(SDL_SCANCODE_T, true);
  EXPECT_EQ(Vec3(0, -1, 0), step().acceleration()) << "the key switches it off again";
}

TEST_F(DeviceInputTest, TouchIsThePrimaryPointer) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  // Finger positions are fractions of the screen from the top left: 0.25 of 640 is 160, and 0.75
  // down leaves a quarter of 360, 90, from the bottom.
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.75f;
  devices->handle(e);
  step();
  EXPECT_TRUE(input.getMouseButtonDown());
  EXPECT_TRUE(input.getButton("Fire1")) << "a tap is the headset's button";
  EXPECT_EQ(Vec2(160, 90), input.mousePosition());
  // The same event is reused, so the release carries the finger id of the press.
  e.type = SDL_FINGERUP;
  devices->handle(e);
  step();
  EXPECT_TRUE(input.getMouseButtonUp());
}

}  // namespace
}  // namespace somnia
