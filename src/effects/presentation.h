#pragma once
// Small presentation components: material and panel fades, the frame-rate watchdog, legacy clip speed,
// weapon sway, the panorama sphere on the eye camera, and light-map records restored from an asset.
#include <string>

#include "platform/core/registry.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/graphics.h"

namespace somnia {

// Fades the "_Color" alpha of its own renderer's material instance, once: fade_velk from opaque to clear,
// fade_out_velk (despite its name) from clear to opaque. Other objects sharing the material are untouched.
class MaterialFade : public Component {
 public:
  struct Row {
    const char* type;
    float direction;  // -1 fades out, +1 fades in
  };
  static const Row kRows[2];
  explicit MaterialFade(const Row& row) : row_(row) {}

  int fadeSpeed = 3;  // seconds for a full fade; 0 counts as 1

  bool done() const { return isDone; }
  void start() override;
  void update() override;
  static void describe(TypeBuilder<MaterialFade>& t) { t.field("fadeSpeed", &MaterialFade::fadeSpeed); }

 private:
  Material& material();
  const Row& row_;
  Color matCol;
  Color newColor;
  float alfa = 0;
  bool isDone = false;
};

// Fades the canvas group on its object in (TextIn) or out (TextOut) by one unit of alpha per second.
class UIFade : public Component {
 public:
  bool TextIn = false;
  bool TextOut = false;
  void FadeIn() { TextIn = true; TextOut = false; }
  void FadeOut() { TextIn = false; TextOut = true; }
  void start() override;
  void update() override;
  static void describe(TypeBuilder<UIFade>& t) {
    t.field("TextIn", &UIFade::TextIn).field("TextOut", &UIFade::TextOut).message("FadeIn", &UIFade::FadeIn).message("FadeOut", &UIFade::FadeOut);
  }

 private:
  Ref<CanvasGroup> Canvas_Group;
};

// Watches the frame rate; after enough slow intervals in a row it halves texture resolution and switches
// anti-aliasing off, once in its life.
class anti_aliase_stop : public Component {
 public:
  int ConsecutiveIntervalsFailedThreshold = 4;
  float IntervalSeconds = 0.5f;
  int TargetFramesPerInterval = 12;
  bool downgraded() const { return hasFailed; }
  int failures() const { return failCount; }
  void update() override;
  static void describe(TypeBuilder<anti_aliase_stop>& t) {
    t.field("ConsecutiveIntervalsFailedThreshold", &anti_aliase_stop::ConsecutiveIntervalsFailedThreshold)
        .field("IntervalSeconds", &anti_aliase_stop::IntervalSeconds)
        .field("TargetFramesPerInterval", &anti_aliase_stop::TargetFramesPerInterval);
  }

 private:
  int frameCount = 0;
  float timeElapsed = 0;
  int failCount = 0;
  bool hasFailed = false;
};

// Sets the playback speed of one clip of the legacy Animation on its object when it starts.
class animSpeed : public Component {
 public:
  float s = 0.2f;
  std::string clipName;
  void start() override;
  static void describe(TypeBuilder<animSpeed>& t) { t.field("s", &animSpeed::s).field("clipName", &animSpeed::clipName); }
};

// A held object lags against the pointer's movement and tilts with it, drifting back when it stops.
class SwayWeapon : public Component {
 public:
  float amount = 0.02f;
  float maxAmount = 0.03f;
  float Smooth = 3;
  float SmoothRotation = 2;
  float tiltAngle = 25;  // degrees per unit of pointer movement
  void start() override { def = transform().localPosition(); }
  void update() override;
  static void describe(TypeBuilder<SwayWeapon>& t) {
    t.field("amount", &SwayWeapon::amount)
        .field("maxAmount", &SwayWeapon::maxAmount)
        .field("Smooth", &SwayWeapon::Smooth)
        .field("SmoothRotation", &SwayWeapon::SmoothRotation)
        .field("tiltAngle", &SwayWeapon::tiltAngle);
  }

 private:
  Vec3 def{0, 0, 0};
};

// Keeps a panorama sphere (its own object) centred on the eye camera; the rotation is left alone.
class StereoPanorama : public Component {
 public:
  ObjectRef mappingSphere;
  ObjectRef eyeCamera;
  void start() override { mappingSphere = &gameObject(); }
  void update() override { mappingSphere->transform().setPosition(eyeCamera->transform().position()); }
  static void describe(TypeBuilder<StereoPanorama>& t) {
    t.field("mappingSphere", &StereoPanorama::mappingSphere).field("eyeCamera", &StereoPanorama::eyeCamera);
  }
};

// A renderer's light-map index and scale/offset, as a baking tool records them.
class LightMapData : public Component {
 public:
  struct RendererInfo {
    Ref<Renderer> renderer;
    int lightmapIndex = -1;
    Vec4 lightmapOffsetScale{1, 1, 0, 0};
  };
  RendererInfo m_RendererInfo;
  void GetInfo();
  static void describe(TypeBuilder<LightMapData>& t) { t.message("GetInfo", &LightMapData::GetInfo); }
};

// Light-map records for a list of renderers, one entry per renderer (a data asset, written by a baking tool):
//   lightmapIndexes: [0, 0, 1]
//   lightmapOffsetScales: [[0.5, 0.5, 0, 0], [0.5, 0.5, 0.5, 0], [1, 1, 0, 0]]
struct LightMapDataContainerObject {
  static constexpr const char* kAssetKind = "light-map data";
  List<int> lightmapIndexes;
  List<Vec4> lightmapOffsetScales;
};
void registerLightMapDataLoader();

// Restores the baked light maps of a scene when its object is created: each renderer's index and
// scale/offset from the container, and the far light-map textures as the scene's light-map set.
class LightmappingManager : public Component {
 public:
  List<Ref<Renderer>> sceneRenderers;
  Asset<LightMapDataContainerObject> lighmapDataContainer;
  List<Asset<Texture2D>> lightMapTexturesFar;
  void awake() override;
  static void describe(TypeBuilder<LightmappingManager>& t) {
    t.field("sceneRenderers", &LightmappingManager::sceneRenderers)
        .field("lighmapDataContainer", &LightmappingManager::lighmapDataContainer)
        .field("lightMapTexturesFar", &LightmappingManager::lightMapTexturesFar);
  }
};

}  // namespace somnia
