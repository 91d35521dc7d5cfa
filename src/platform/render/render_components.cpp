/*
 * Fills the component registry with the render types under fixed string names, runs the material,
 * texture and model loader registrations, and gives the registry a function that adds the render
 * module to an engine.
 */
#include "platform/render/render_components.h"

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "platform/render/light.h"
#include "platform/render/lightmap_settings.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/render_module.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"

namespace somnia {

void registerMaterialLoader();  // material_file.cpp
void registerTextureLoaders();  // texture.cpp
void registerModelLoader();     // model.cpp

void registerRenderComponents(ComponentRegistry& registry) {
  registry.add<SpriteRenderer>("SpriteRenderer");
  registry.add<TextMesh>("TextMesh");
  registry.add<Light>("Light");
  registry.add<Camera>("Camera");
  registry.add<LightmapSettings>("LightmapSettings");
  registry.add<MeshFilter>("MeshFilter");
  registry.add<MeshRenderer>("MeshRenderer");
  // One class serves the whole family: the lambda builds a CameraFilter from whichever kind it is
  // handed.
  registry.addFamily<CameraFilter>(cameraFilterKinds(), [](const CameraFilterKind& kind) { return std::make_unique<CameraFilter>(kind); });
  registerMaterialLoader();
  registerTextureLoaders();
  registerModelLoader();
  // The module is made inside the lambda because its constructor needs the engine, which is not at
  // hand here.
  registry.addModule("render", [](Engine& e) { e.addModule(std::make_unique<RenderModule>(e)); });
}

}  // namespace somnia
