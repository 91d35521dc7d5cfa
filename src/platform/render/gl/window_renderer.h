#pragma once
// Draws an engine's frames in the current OpenGL context: the render module's snapshot (meshes, sprites,
// 3D text, lights, fog, light maps), each camera's filters, mono or side-by-side stereo with barrel lens
// distortion, then Dear ImGui on top. Made after the window's context, destroyed before it.
//
// A frame:
//   renderer.beginFrame(dt);     // starts the ImGui frame: ImGui calls may follow until endFrame
//   engine.runFrame(dt);         // the render module hands its snapshot to drawScene through the drawer
//   renderer.endFrame();         // ImGui, the lenses, and the picture in the window's back buffer
//   window.swap();
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/gl/viewer_profile.h"
#include "platform/render/render_module.h"

namespace somnia {

class Engine;
class Scene;

namespace gl {
class SurfacePrograms;
struct SurfaceProgram;
class FilterPrograms;
class GpuCache;
class TextAtlas;
class ImGuiRenderer;
class Framebuffer;
class MultisampleBuffer;
class Program;
}  // namespace gl

enum class ViewMode { Mono, Stereo };

// Distance fog over everything lit or unlit: exp-squared in the view depth. Off unless a run turns it on.
struct FogSettings {
  bool enabled = false;
  Color color{0.02f, 0.02f, 0.03f, 1};
  float density = 0.04f;
};

class WindowRenderer {
 public:
  // Compiles the shaders (throws gl::GlError) and becomes the render module's drawer, when there is one.
  explicit WindowRenderer(Engine& engine);
  ~WindowRenderer();
  WindowRenderer(const WindowRenderer&) = delete;
  WindowRenderer& operator=(const WindowRenderer&) = delete;

  ViewMode viewMode = ViewMode::Mono;
  ViewerProfile viewer;
  bool lensDistortion = true;  // stereo only
  FogSettings fog;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
  // The screen's size in metres when the display reports it; zero: the viewer profile's screenSize.
  Vec2 physicalScreen{0, 0};

  // The window's drawable size in pixels (also the engine's screen size).
  void setSize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void beginFrame(float deltaTime);
  void drawScene(const FrameSnapshot& frame, const RenderModule& module);
  void endFrame();
  // Caches of the ended scene are dropped (done when a new scene is first drawn; call it too when a scene
  // starts, as a new scene may sit where the old one was).
  void sceneChanged();

  // Flat pictures placed in the world (world-space on-screen controls), drawn blended with the scene's
  // transparent surfaces. Filled by `beforeDraw`, which runs at the start of each scene drawing.
  struct WorldQuad {
    Vec3 corners[4];  // bottom left, top left, top right, bottom right
    Color color = Color::white();
    const Texture2D* texture = nullptr;  // none: plain colour
    Vec4 uv{0, 0, 1, 1};                 // x, y, width, height in texture coordinates
    int order = 0;                       // drawing order among the world's controls
    Vec3 sortPoint{0, 0, 0};             // where it is for the back-to-front sort (its canvas's position)
  };
  std::vector<WorldQuad> worldQuads;
  // Texts placed in the world (world-space control texts): laid out inside `rect` (x, y, width, height in the
  // local units of `world`), lines `fontSize` units high, by `anchor` (0..8: upper left to lower right).
  struct WorldText {
    const void* key = nullptr;  // what the layout is kept under between frames
    std::string text;
    std::filesystem::path font;  // empty: DejaVu Sans
    int style = 0;               // 0 normal, 1 bold, 2 italic, 3 both
    float fontSize = 14, lineSpacing = 1;
    int anchor = 0;
    Vec4 rect{0, 0, 100, 100};
    Mat4 world{1.0f};
    Color color = Color::white();
    int order = 0;
    Vec3 sortPoint{0, 0, 0};
  };
  std::vector<WorldText> worldTexts;
  std::function<void()> beforeDraw;
  // The GPU texture of a texture (for Dear ImGui's pictures); valid until the end of the frame.
  unsigned textureId(const Texture2D& texture);

  // The last composed picture: RGBA8, rows from the top; and as a PNG file (false with `error` set).
  std::vector<std::uint8_t> readPixels() const;
  bool writePng(const std::filesystem::path& file, std::string& error) const;

  struct Stats {
    int views = 0, drawCalls = 0, filterPasses = 0;
  };
  const Stats& stats() const { return stats_; }
  // The eye views of the last frame in stereo (left, right): positions in the world, for tests and overlays.
  Vec3 eyePosition(int eye) const { return eyePositions_[eye & 1]; }

 private:
  struct Eye;
  struct DrawItem;
  struct MaterialState;
  void drawMono(const FrameSnapshot& frame, const RenderModule& module, const FrameSnapshot::View* main);
  void drawStereo(const FrameSnapshot& frame, const RenderModule& module, const FrameSnapshot::View* main);
  Vec2 eyeMetres() const;          // the size of one eye's half of the screen
  float lensCentreX(int eye) const;  // in the eye's 0..1 coordinates
  Vec4 lensFrustum(int eye) const;   // tangents of the eye's view: left, right, bottom, top
  void drawView(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module, gl::Framebuffer& target);
  void drawItems(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module);
  void useProgram(gl::SurfaceProgram& program, const Eye& eye);
  // The item's colour and material values; returns the texture to draw it with.
  const Texture2D* setMaterial(gl::SurfaceProgram& program, const DrawItem& item, const RenderModule& module);
  void bindTextures(gl::SurfaceProgram& program, const DrawItem& item, const Texture2D* texture, const RenderModule& module);
  void collect(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module);
  void collectMeshes(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module);
  void collectSprites(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module);
  void collectTexts(const Eye& eye, const FrameSnapshot& frame);
  void collectControls(const Eye& eye);  // the world-space canvases' quads and texts
  void sortItems();                      // opaque queues as they come, transparent ones back to front
  void setLights(const DrawItem& item, const FrameSnapshot& frame, const RenderModule& module, int program);
  const MaterialState& materialState(const Material* m, const RenderModule& module);
  void lensPass(int eye, const Eye& e);

  Engine& engine_;
  int width_ = 1280, height_ = 720;
  std::unique_ptr<gl::SurfacePrograms> surfaces_;
  std::unique_ptr<gl::FilterPrograms> filters_;
  std::unique_ptr<gl::GpuCache> cache_;
  std::unique_ptr<gl::TextAtlas> text_;
  std::unique_ptr<gl::ImGuiRenderer> imgui_;
  std::unique_ptr<gl::Program> lens_;
  std::unique_ptr<gl::Framebuffer> screen_, eyes_[2], scratch_[3];
  std::unique_ptr<gl::MultisampleBuffer> multisample_;
  unsigned emptyVao_ = 0;
  bool drawnThisFrame_ = false;
  const Scene* lastScene_ = nullptr;
  Stats stats_;
  Vec3 eyePositions_[2]{};
  Vec4 eyeFrustum_[2]{};  // tangents of the eye views: left, right, bottom, top
  FrameSnapshot::View monoView_{};
  std::vector<DrawItem> items_;
  std::vector<std::pair<float, size_t>> order_;
  std::unordered_map<const Material*, MaterialState> materials_;
  struct SpriteQuad;
  std::unordered_map<const SpriteRenderer*, std::unique_ptr<SpriteQuad>> sprites_;
  std::vector<std::pair<float, const Light*>> lightScratch_;
  std::vector<std::unique_ptr<Mesh>> quadMeshes_;
  std::vector<std::pair<int, int>> controlOrder_;
};

}  // namespace somnia
