#pragma once
// Cameras: a perspective view through the object's transform (+z forward, left-handed), drawn into a part
// of the screen given by a normalised rectangle. Screen points are pixels from the bottom-left corner of the
// screen; viewport points are 0..1 across the camera's own rectangle; the z of both is the distance along
// the view direction.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace somnia {

template <class T>
class TypeBuilder;

class Engine;
class RenderModule;

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  enum class StereoEye { None, Left, Right };
  enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

  // Vertical, degrees. Unusable values are drawn as the nearest usable ones: the field of view within
  // 0.01..179, the near plane at least 0.0001, the far plane beyond the near one.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Vec4 rect{0, 0, 1, 1};      // x, y, width, height as fractions of the screen
  float depth = 0.0f;         // cameras are drawn in increasing depth
  StereoEye stereoEye = StereoEye::None;
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
  int cullingMask = -1;       // layers drawn, one bit per layer

  // The first enabled camera on an object active in the hierarchy tagged "MainCamera", or null.
  static Camera* main(Engine& engine);
  // Every enabled camera on an active object, in the order they were enabled.
  static std::vector<Camera*> allCameras(Engine& engine);

  // The rectangle clamped to the screen, in pixels (x, y from the bottom left, width, height).
  Vec4 pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;  // pixel width / pixel height (1 for an empty rectangle)

  // World to camera space (+z forward), and camera space to clip space (x, y, z in -1..1 after the
  // divide by w; w is the distance along the view).
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  // Rays from the near plane, through the point, away from the camera.
  Ray screenPointToRay(const Vec3& screen) const;
  Ray viewportPointToRay(const Vec3& viewport) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Camera>& t);

 private:
  Vec3 viewportToCamera(const Vec3& viewport) const;
  RenderModule* module_ = nullptr;
};

}  // namespace somnia
