#pragma once
// The rendering service: quality settings, the scene's light maps, and the cameras, lights and renderers
// that are enabled on active objects. Each frame it hands a drawer (the window) a snapshot of what to draw;
// a headless engine has no drawer and draws nothing.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace somnia {

class Camera;
class CameraFilter;
class RenderModule;
class Light;
class Material;
class Renderer;
class MeshRenderer;
class SpriteRenderer;
class Sprite;
class TextMesh;
class Texture2D;

class QualitySettings {
 public:
  // Lights drawn per pixel on each object (the rest per vertex); 0 or more.
  int pixelLightCount() const { return pixelLightCount_; }
  void setPixelLightCount(int n) { pixelLightCount_ = n < 0 ? 0 : n; }
  // Textures are drawn at 1 / 2^limit of their size: 0 (full size) to 3.
  int masterTextureLimit() const { return masterTextureLimit_; }
  void setMasterTextureLimit(int n) { masterTextureLimit_ = n < 0 ? 0 : n > 3 ? 3 : n; }
  // Multisampling: 0 (off), 2, 4 or 8 samples; other values take the next lower of these.
  int antiAliasing() const { return antiAliasing_; }
  void setAntiAliasing(int samples) { antiAliasing_ = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0; }

 private:
  int pixelLightCount_ = 4;
  int masterTextureLimit_ = 0;
  int antiAliasing_ = 0;
};

// One entry of the scene's light-map set: the light colour map, and optionally its direction map.
struct LightmapData {
  Asset<Texture2D> color;
  Asset<Texture2D> direction;
};
enum class LightmapsMode { NonDirectional, CombinedDirectional };

// What to draw in one frame. Pointers stay valid until the end of the frame.
struct FrameSnapshot {
  struct View {
    const Camera* camera;
    Mat4 view, projection;
    Vec4 pixelRect;
    std::vector<const CameraFilter*> filters;  // enabled filters on the camera's object, in order
  };
  struct LightItem {
    const Light* light;
    Vec3 position, direction;
  };
  struct MeshItem {
    const MeshRenderer* renderer;
    const Mesh* mesh;
    Mat4 world;
    std::vector<const Material*> materials;  // one per sub-mesh; the last repeats for extra sub-meshes
    int layer;
  };
  struct SpriteItem {
    const SpriteRenderer* renderer;
    const Sprite* sprite;
    Mat4 world;
    const Material* material;  // null: the default sprite material
    int layer;
  };
  struct TextItem {
    const TextMesh* text;
    const Renderer* renderer;
    Mat4 world;
    const Material* material;  // null: the default text material
    int layer;
  };
  std::vector<View> views;  // in increasing camera depth; equal depths in enabling order
  std::vector<LightItem> lights;
  std::vector<MeshItem> meshes;
  std::vector<SpriteItem> sprites;
  std::vector<TextItem> texts;
};

// The window's side: draws a frame's snapshot.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void draw(const FrameSnapshot& frame, const RenderModule& module) = 0;
};

class RenderModule : public EngineModule {
 public:
  explicit RenderModule(Engine& engine) : engine_(engine) {}

  QualitySettings& quality() { return quality_; }
  const QualitySettings& quality() const { return quality_; }
  Engine& engine() const { return engine_; }

  // The scene's light maps; emptied when a scene ends (a scene's LightmapSettings sets them again).
  const std::vector<LightmapData>& lightmaps() const { return lightmaps_; }
  void setLightmaps(std::vector<LightmapData> maps) { lightmaps_ = std::move(maps); }
  LightmapsMode lightmapsMode() const { return lightmapsMode_; }
  void setLightmapsMode(LightmapsMode mode) { lightmapsMode_ = mode; }

  // Enabled components on active objects, in the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  // The first camera tagged "MainCamera", or null.
  Camera* mainCamera() const;
  // The lights drawn per pixel on something at `point`: Important lights, then the strongest Auto lights up
  // to the pixel light count; NotImportant lights never.
  std::vector<const Light*> pixelLightsAt(const Vec3& point) const;

  // Builds what to draw now (the window calls this itself, or receives it through its drawer).
  const FrameSnapshot& frameSnapshot();
  void setDrawer(std::unique_ptr<FrameDrawer> drawer) { drawer_ = std::move(drawer); }

  // Called by the components from onEnable / onDisable.
  void add(Camera& c) { cameras_.push_back(&c); }
  void remove(Camera& c) { std::erase(cameras_, &c); }
  void add(Light& l) { lights_.push_back(&l); }
  void remove(Light& l) { std::erase(lights_, &l); }
  void add(Renderer& r) { renderers_.push_back(&r); }
  void remove(Renderer& r) { std::erase(renderers_, &r); }

  void sceneEnding(Scene&) override;
  void render() override;

 private:
  Engine& engine_;
  QualitySettings quality_;
  std::vector<LightmapData> lightmaps_;
  LightmapsMode lightmapsMode_ = LightmapsMode::NonDirectional;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<Renderer*> renderers_;
  FrameSnapshot snapshot_;
  std::unique_ptr<FrameDrawer> drawer_;
};

}  // namespace somnia
