// Light and camera effects as the window draws them: a flickering light changes the picture's brightness
// over frames; a shaken camera moves the picture and puts it back.
#include <gtest/gtest.h>

#include "effects/camera_shake.h"
#include "window_fixture.h"

namespace somnia::testing {
namespace {

class EffectsWindowTest : public WindowTest {
 protected:
  EffectsWindowTest() {
    write("materials/matte.yaml", "shader: standard\ncolors:\n  _Color: [0.8, 0.8, 0.8]\n");
  }
  // A grey room seen by a camera on a rig; `lamp` holds the lamp's components.
  void room(const std::string& lamp, const std::string& rig = "") {
    startScene(R"(
objects:
  - name: Rig
    components: [)" + rig + R"(]
    children:
      - name: Eye
        position: [0, 1.5, -2]
        components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]
  - name: Floor
    scale: [1, 1, 1]
    components: [{type: MeshFilter, mesh: Plane}, {type: MeshRenderer, materials: [materials/matte.yaml]}]
  - name: Wall
    position: [0, 2, 3]
    scale: [8, 4, 0.2]
    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer, materials: [materials/matte.yaml]}]
  - name: Post
    position: [-0.8, 0.75, 1.5]
    scale: [0.4, 1.5, 0.4]
    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer, materials: [materials/matte.yaml]}]
  - name: Lamp
    position: [0, 2.5, 1]
    components:
      - {type: Light, lightType: Point, color: [1, 1, 1], intensity: 1.5, range: 8})" + lamp + R"(
)");
  }
  static double brightness(const Picture& p) {
    double sum = 0;
    for (size_t i = 0; i < p.rgba.size(); ++i)
      if (i % 4 != 3) sum += p.rgba[i];
    return sum / (static_cast<double>(p.rgba.size()) * 0.75 * 255.0);
  }
};

TEST_F(EffectsWindowTest, AFlickeringLightChangesThePicturesBrightnessOverFrames) {
  // A square wave of one cycle a second: half a second at 1.4 times the lamp, half at 0.2 times.
  room(R"(
      - {type: LightFlickerPulse, useType: Intensity, waveFunction: Sqr, frequency: 1, coreBase: 0.8, amplitude: 0.6})");
  std::vector<double> seen;
  for (int i = 0; i < 8; ++i) seen.push_back(brightness(frame(0.25f)));
  // Frames at 0.25, 0.5, ... s: bright, dark, dark, bright, bright, dark, dark, bright.
  for (int i : {0, 3, 4, 7})
    for (int j : {1, 2, 5, 6}) EXPECT_GT(seen[size_t(i)], seen[size_t(j)] * 1.5) << i << " against " << j;
  EXPECT_NEAR(seen[0], seen[3], 0.01);
  EXPECT_NEAR(seen[1], seen[2], 0.01);
}

TEST_F(EffectsWindowTest, AShakenCameraMovesThePictureAndReturns) {
  room("", R"({type: Vibration, vibrateOnAwake: false, startingShakeDistance: [0.2, 0.15, 0], shakeSpeed: 30, numberOfShakes: 4})");
  frame();
  const Picture still = frame();
  find("Rig").getComponent<Vibration>()->StartShaking();
  double widest = 0;
  for (int i = 0; i < 30; ++i) widest = std::max(widest, frame().difference(still));
  EXPECT_GT(widest, 0.01);
  for (int i = 0; i < 40; ++i) frame();  // four shakes of 2π/30 s are over after about 0.84 s
  EXPECT_FALSE(find("Rig").getComponent<Vibration>()->shaking());
  EXPECT_LT(frame().difference(still), 1e-4);
}

}  // namespace
}  // namespace somnia::testing
