// Mono and side-by-side stereo views.
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "window_fixture.h"

namespace somnia {
namespace {

using testing::Picture;
using testing::WindowTest;

class StereoTest : public WindowTest {
 protected:
  void SetUp() override {
    write("materials/red.yaml", "shader: unlit\ncolors:\n  _Color: [1, 0, 0]\n");
    startScene(R"(
objects:
  - name: Head
    tag: MainCamera
    components: [{type: Camera, fieldOfView: 60, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]
  - name: Post
    position: [0, 0, 2]
    scale: [0.05, 1, 0.05]
    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer, materials: [materials/red.yaml]}]
)");
  }
  // The mean column of red pixels on the middle row, between two columns.
  static float redColumn(const Picture& p, int from, int to) {
    double sum = 0;
    int n = 0;
    for (int x = from; x < to; ++x)
      if (p.at(x, p.height / 2).r > 0.5f) sum += x, ++n;
    return n ? static_cast<float>(sum / n) : -1.0f;
  }
};

TEST_F(StereoTest, TheTwoHalvesDifferByTheEyeOffset) {
  Picture mono = frame();
  EXPECT_NEAR(kWidth / 2.0f, redColumn(mono, 0, kWidth), 1.0f);

  renderer->viewMode = ViewMode::Stereo;
  renderer->lensDistortion = false;
  renderer->viewer.eyeSeparation = 0.1f;
  Picture stereo = frame();
  const int eye = kWidth / 2;
  const float left = redColumn(stereo, 0, eye), right = redColumn(stereo, eye, kWidth) - eye;
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  // Each eye sits half the separation aside, so the post 2 m ahead shifts by separation/2 / 2 m in tangent
  // units: the left eye sees it right of its centre, the right eye left of it.
  const float perTangent = (eye / 2.0f) / (std::tan(3.14159265f / 6) * eye / kHeight);
  EXPECT_NEAR(eye / 2.0f + 0.025f * perTangent, left, 1.5f);
  EXPECT_NEAR(eye / 2.0f - 0.025f * perTangent, right, 1.5f);
  EXPECT_NEAR(-0.05f, renderer->eyePosition(0).x, 1e-5f);
  EXPECT_NEAR(0.05f, renderer->eyePosition(1).x, 1e-5f);
}

TEST_F(StereoTest, EyeCamerasOfTheRigAreUsedWithTheirOwnFilters) {
  startScene(R"(
objects:
  - name: Head
    tag: MainCamera
    components: [{type: Camera, clearFlags: SolidColor, backgroundColor: [0, 0, 1]}]
    children:
      - name: CameraLeft
        position: [-0.03, 0, 0]
        components:
          - {type: Camera, stereoEye: Left, clearFlags: SolidColor, backgroundColor: [0, 1, 0]}
          - type: HorrorFilter
      - name: CameraRight
        position: [0.03, 0, 0]
        components: [{type: Camera, stereoEye: Right, clearFlags: SolidColor, backgroundColor: [0, 1, 0]}]
)");
  find("CameraLeft").getComponent<CameraFilter>()->setEnabled(false);
  Picture mono = frame();
  EXPECT_GT(mono.centre().b, 0.9f) << "mono draws the main camera";
  EXPECT_EQ(0, renderer->stats().filterPasses);
  find("CameraLeft").getComponent<CameraFilter>()->setEnabled(true);
  frame();
  EXPECT_EQ(1, renderer->stats().filterPasses) << "and the left eye's filters, where the game switches them";
  renderer->viewMode = ViewMode::Stereo;
  Picture stereo = frame();
  const Color left = stereo.at(kWidth / 4, kHeight / 2), right = stereo.at(kWidth * 3 / 4, kHeight / 2);
  EXPECT_GT(right.g, 0.9f);
  EXPECT_LT(right.b, 0.1f);
  EXPECT_GT(std::abs(left.g - right.g) + std::abs(left.r - right.r), 0.1f) << "only the left eye has the filter";
  EXPECT_EQ(1, renderer->stats().filterPasses);
  // The lenses bend the picture: the corners of each half lie outside the lens and stay black.
  Color corner = stereo.at(kWidth - 2, 1);
  EXPECT_LT(corner.r + corner.g + corner.b, 0.01f);
  renderer->lensDistortion = false;
  corner = frame().at(kWidth - 2, 1);
  EXPECT_GT(corner.g, 0.5f);
}

TEST_F(StereoTest, WithoutCamerasThePictureIsBlack) {
  find("Head").setActive(false);
  for (ViewMode mode : {ViewMode::Mono, ViewMode::Stereo}) {
    renderer->viewMode = mode;
    Picture p = frame();
    EXPECT_LT(p.centre().r + p.at(3, 3).r, 0.01f);
  }
}

}  // namespace
}  // namespace somnia
