// Mono and side-by-side stereo views.
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "platform/render/gl/viewer_profile.h"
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


// Where each eye's picture lands: for every viewer profile, what lies straight ahead of the head shows at
// the lens centre of each eye, and what lies at an angle shows where the lens's distortion puts it.
struct LensCase {
  const char* name;
  const char* file;  // under content/viewers/, empty: the built-in profile
};
void PrintTo(const LensCase& c, std::ostream* os) { *os << c.name; }

class LensPlacementTest : public WindowTest, public ::testing::WithParamInterface<LensCase> {
 protected:
  void SetUp() override {
    write("materials/red.yaml", "shader: unlit\ncolors:\n  _Color: [1, 0, 0]\n");
    if (*GetParam().file) profile = ViewerProfile::load(std::filesystem::path(SOMNIA_CONTENT_DIR) / "viewers" / GetParam().file);
    renderer->viewMode = ViewMode::Stereo;
    renderer->viewer = profile;
  }
  // A red marker 50 m away in the direction (yaw, pitch) of the head, which looks along +z.
  void markerAt(float yawDegrees, float pitchDegrees) {
    const float yaw = glm::radians(yawDegrees), pitch = glm::radians(pitchDegrees);
    const Vec3 d(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    const Vec3 at = d * 50.0f;
    startScene("objects:\n"
               "  - name: Head\n"
               "    tag: MainCamera\n"
               "    components: [{type: Camera, farClipPlane: 200, clearFlags: SolidColor, backgroundColor: [0, 0, 0]}]\n"
               "  - name: Marker\n"
               "    position: [" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + "]\n"
               "    scale: [2, 2, 2]\n"
               "    components: [{type: MeshFilter, mesh: Cube}, {type: MeshRenderer, materials: [materials/red.yaml]}]\n");
  }
  // The centre of the red pixels in one eye's half, in pixels of that half from its top left.
  static Vec2 redCentre(const Picture& p, int eye) {
    const int half = p.width / 2;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = eye * half; x < (eye + 1) * half; ++x)
        if (Color c = p.at(x, y); c.r > 0.3f && c.g < 0.2f) sx += x - eye * half + 0.5, sy += y + 0.5, ++n;
    return n ? Vec2(sx / n, sy / n) : Vec2(-100, -100);
  }
  // The lens centre of an eye, in pixels of its half.
  Vec2 lensCentre(int eye) const {
    const float half = kWidth / 2.0f, eyeMetres = profile.screenSize.x / 2;
    const float fromInner = profile.interLensDistance / 2 / eyeMetres * half;  // from the screen's middle line
    return {eye == 0 ? half - fromInner : fromInner, kHeight / 2.0f};
  }
  // How far from the lens centre (pixels) a direction of tangent `t` shows: the screen point whose barrel
  // distortion gives t.
  float pixelsFor(float t, float metresPerPixel) const {
    float lo = -3, hi = 3;
    for (int i = 0; i < 60; ++i) {
      const float mid = (lo + hi) / 2, r2 = mid * mid;
      (mid * (1 + profile.k1 * r2 + profile.k2 * r2 * r2) < t ? lo : hi) = mid;
    }
    return lo * profile.screenToLens / metresPerPixel;
  }
  ViewerProfile profile;
};

TEST_P(LensPlacementTest, StraightAheadLandsOnEachLensCentre) {
  markerAt(0, 0);
  Picture p = frame();
  for (int eye = 0; eye < 2; ++eye) {
    const Vec2 got = redCentre(p, eye), want = lensCentre(eye);
    EXPECT_NEAR(want.x, got.x, 2.0f) << "eye " << eye;
    EXPECT_NEAR(want.y, got.y, 2.0f) << "eye " << eye;
  }
}

TEST_P(LensPlacementTest, AnAngleLandsWhereTheLensPutsIt) {
  const float metresPerPixelX = profile.screenSize.x / kWidth, metresPerPixelY = profile.screenSize.y / kHeight;
  struct Direction {
    float yaw, pitch;
  };
  for (Direction d : {Direction{15, 0}, Direction{-15, 0}, Direction{0, 12}, Direction{0, -12}}) {
    markerAt(d.yaw, d.pitch);
    Picture p = frame();
    for (int eye = 0; eye < 2; ++eye) {
      const Vec2 got = redCentre(p, eye), centre = lensCentre(eye);
      // Pixels run down the picture; up is a negative pitch offset on screen.
      const float wantX = centre.x + pixelsFor(std::tan(glm::radians(d.yaw)), metresPerPixelX);
      const float wantY = centre.y - pixelsFor(std::tan(glm::radians(d.pitch)), metresPerPixelY);
      EXPECT_NEAR(wantX, got.x, 2.0f) << "yaw " << d.yaw << " pitch " << d.pitch << " eye " << eye;
      EXPECT_NEAR(wantY, got.y, 2.0f) << "yaw " << d.yaw << " pitch " << d.pitch << " eye " << eye;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, LensPlacementTest,
                         ::testing::Values(LensCase{"BuiltIn", ""}, LensCase{"Cardboard", "cardboard.yaml"},
                                           LensCase{"Cardboard2", "cardboard_2.yaml"}, LensCase{"Dive", "dive.yaml"}),
                         [](const ::testing::TestParamInfo<LensCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace somnia
