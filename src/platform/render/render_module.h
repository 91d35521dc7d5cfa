#pragma once
// The rendering service: quality settings, and the cameras, lights and renderers that are enabled on
// active objects, for the window to draw. Headless engines keep the same registries and draw nothing.
#include <vector>

#include "platform/core/engine.h"

namespace somnia {

class Camera;
class Light;
class Renderer;

struct QualitySettings {
  int pixelLightCount = 4;     // lights drawn per pixel on an object; the rest are drawn per vertex
  int masterTextureLimit = 0;  // textures are drawn at 1 / 2^limit of their size
  int antiAliasing = 0;        // samples per pixel: 0, 2, 4 or 8
};

class RenderModule : public EngineModule {
 public:
  explicit RenderModule(Engine& engine) : engine_(engine) {}

  QualitySettings& quality() { return quality_; }
  const QualitySettings& quality() const { return quality_; }
  Engine& engine() const { return engine_; }

  // Called by the components from onEnable / onDisable.
  void add(Camera& c) { add(cameras_, &c); }
  void remove(Camera& c) { remove(cameras_, &c); }
  void add(Light& l) { add(lights_, &l); }
  void remove(Light& l) { remove(lights_, &l); }
  void add(Renderer& r) { add(renderers_, &r); }
  void remove(Renderer& r) { remove(renderers_, &r); }

  // Enabled components on active objects, in the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }

 private:
  template <class T> static void add(std::vector<T*>& list, T* item) { list.push_back(item); }
  template <class T> static void remove(std::vector<T*>& list, T* item) { std::erase(list, item); }

  Engine& engine_;
  QualitySettings quality_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<Renderer*> renderers_;
};

}  // namespace somnia
