/*
 * Draws a frame snapshot with OpenGL into off-screen buffers, as one mono view or two eye views,
 * and copies the result to the window. A frame runs beginFrame, then drawScene, reached through
 * the drawer given to the render module, then endFrame, which adds the ImGui controls, passes the
 * eyes through the lens shader in stereo and blits. Within a view, the collect methods turn
 * meshes, sprites, texts and world-space controls into one item list, sortItems orders it and
 * drawItems draws it. Views share these lists and the scratch buffers, so one must be finished
 * before the next begins.
 */
#include "platform/render/gl/window_renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_filter.h"
#include "platform/render/gl/filter_shaders.h"
#include "platform/render/gl/gl_objects.h"
#include "platform/render/gl/gpu_cache.h"
#include "platform/render/gl/imgui_renderer.h"
#include "platform/render/gl/surface_shaders.h"
#include "platform/render/gl/text_atlas.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture.h"

namespace somnia {

using gl::SurfaceKind;
using gl::SurfaceStyle;

// One point of view for drawView. source must be set before sees() is called; it supplies the
// camera, its culling mask and the filters, while position and projection may differ from that
// camera's own, as in stereo. With a cullingMask of 5 (binary 101), layers 0 and 2 are seen and
// layer 1 is not; the & 31 keeps the shift within 32 bits.
struct WindowRenderer::Eye {
  const FrameSnapshot::View* source = nullptr;
  Mat4 view{1}, projection{1};
  Vec3 position{0, 0, 0};
  bool sees(int layer) const { return (source->camera->cullingMask >> (layer & 31)) & 1; }
};

// One sub-mesh to draw in one view. The pointers are borrowed from the snapshot, the sprite and
// control meshes and the text atlas, so an item is good for the view it was collected for.
// renderer is null for controls, and a non-zero atlas is used ahead of texture.
struct WindowRenderer::DrawItem {
  const Mesh* mesh;
  int subMesh;
  const Material* material;  // null: the sprite or text defaults
  const Renderer* renderer;
  Mat4 world;
  Vec3 center;
  SurfaceStyle style;
  int queue;
  float distance;
  const Texture2D* texture;  // sprites: the sprite's texture
  GLuint atlas;              // text: the glyph atlas
  Color tint;
};

// A material's properties as plain values, so that drawing does not look them up by name for each
// item. version starts at ~0ul to mark an entry that has not been read yet.
struct WindowRenderer::MaterialState {
  unsigned long version = ~0ul;
  SurfaceStyle style;
  int queue = 2000;
  Color color, emission;
  const Texture2D* mainTex = nullptr;
  Vec4 mainST{1, 1, 0, 0};
  float cutoff = 0.5f, glossiness = 0.5f, inner = 0, outer = 0, distance = 2;
};

// rect, uv and the flips are those the mesh was last built from; collectSprites compares them with
// the sprite's current ones and rebuilds the mesh when one differs.
struct WindowRenderer::SpriteQuad {
  Vec4 rect, uv;
  bool flipX = false, flipY = false;
  Mesh mesh;
};

namespace {

// Runs once per screen pixel of an eye's half. The pixel's offset from the lens centre, in metres
// over the lens distance, is a ray tangent; after the bend it is mapped linearly from the
// frustum's edges to 0..1. With edges at -0.63 and 1.05, tangent 0 lands at 0.63 / 1.68 = 0.375.
// Rays outside the rendered picture turn black instead of smearing its border, and with uDistort 0
// the picture is copied as it is.
const char* kLensFragment = R"(#version 330 core
in vec2 vUV;
out vec4 outColor;
uniform sampler2D uImage;
uniform vec2 uLensCenter;   // in the eye's 0..1 coordinates
uniform vec2 uEyeMetres;
uniform float uScreenToLens;
uniform vec2 uK;
uniform vec4 uFrustum;      // tangents: left, right, bottom, top
uniform int uDistort;
void main() {
  vec2 uv = vUV;
  if (uDistort != 0) {
    // The ray through this point of the lens, bent outwards so that the lens bends it back.
    vec2 t = (vUV - uLensCenter) * uEyeMetres / uScreenToLens;
    float r2 = dot(t, t);
    t *= 1.0 + uK.x * r2 + uK.y * r2 * r2;
    uv = (t - uFrustum.xz) / (uFrustum.yw - uFrustum.xz);
  }
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) { outColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
  outColor = vec4(texture(uImage, uv).rgb, 1.0);
}
)";

// Moving the world by the inverse of the eye's pose puts the eye at the origin, looking along its
// own +z. Scale is not part of the pose, so a scaled camera object does not stretch the view.
Mat4 poseToView(const Vec3& position, const Quat& rotation) {
  return glm::inverse(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation));
}

// The projection of a camera drawn over a target of `aspect`, with the limits the camera applies itself.
Mat4 cameraProjection(const Camera& c, float aspect) {
  // A NaN would pass through std::clamp, so values that are not finite are replaced first. far is
  // kept at least 0.001 beyond near, as equal planes would divide by zero in the depth terms: near
  // 0.3 with far 0.1 gives far 0.301.
  float fov = std::isfinite(c.fieldOfView) ? std::clamp(c.fieldOfView, 0.01f, 179.0f) : 60.0f;
  float near = std::isfinite(c.nearClipPlane) && c.nearClipPlane > 1e-4f ? c.nearClipPlane : 1e-4f;
  float far = std::isfinite(c.farClipPlane) && c.farClipPlane > near + 1e-3f ? c.farClipPlane : near + 1e-3f;
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, near, far);
}

// An off-centre perspective for a left-handed view (+z ahead), from the tangents of its four edges: the left
// edge lands on x = -1, the bottom on y = -1. (glm's frustumLH_NO keeps the right-handed sign of the
// off-centre terms, which mirrors an off-centre window about the view axis.)
Mat4 offCentreProjection(const Vec4& tangents, float near, float far) {
  // With edges at -0.5 and 1, m[0][0] is 1.333 and m[2][0] is -0.333. A point at x = -0.5 z
  // becomes -0.667 z - 0.333 z = -z, and dividing by w = z puts it at -1. The depth terms take
  // near to -1 and far to 1, GL's default depth range.
  const float l = tangents.x, r = tangents.y, b = tangents.z, t = tangents.w;
  Mat4 m(0.0f);
  m[0][0] = 2 / (r - l);
  m[1][1] = 2 / (t - b);
  m[2][0] = -(r + l) / (r - l);
  m[2][1] = -(t + b) / (t - b);
  m[2][2] = (far + near) / (far - near);
  m[2][3] = 1;
  m[3][2] = -2 * far * near / (far - near);
  return m;
}

// The same bend as in the lens shader; the two must stay equal, or the frustum no longer matches
// what the shader samples. With k1 0.34 and k2 0.55, a tangent of 0.5 has r2 0.25 and is scaled by
// 1 + 0.085 + 0.034, to about 0.56.
Vec2 barrel(Vec2 t, float k1, float k2) {
  float r2 = glm::dot(t, t);
  return t * (1 + k1 * r2 + k2 * r2 * r2);
}

// Made on first use and kept until the program ends, so the pointer held by draw items and by
// materials_ stays valid.
const Material& defaultMaterial() {
  static const Material m("standard");
  return m;
}

// Items of this queue and above are sorted back to front. Sprites and texts without a material use
// 3000 and so fall in that range.
constexpr int kTransparentQueue = 2500;

}  // namespace

// Needs a current GL context, since it creates GL objects. Without a RenderModule no drawer is
// installed, and endFrame then clears to black under the controls.
WindowRenderer::WindowRenderer(Engine& engine) : engine_(engine) {
  surfaces_ = std::make_unique<gl::SurfacePrograms>();
  filters_ = std::make_unique<gl::FilterPrograms>();
  cache_ = std::make_unique<gl::GpuCache>();
  text_ = std::make_unique<gl::TextAtlas>();
  imgui_ = std::make_unique<gl::ImGuiRenderer>();
  lens_ = std::make_unique<gl::Program>("stereo lenses", gl::kFullScreenVertex, kLensFragment);
  screen_ = std::make_unique<gl::Framebuffer>();
  for (auto& e : eyes_) e = std::make_unique<gl::Framebuffer>();
  for (auto& s : scratch_) s = std::make_unique<gl::Framebuffer>();
  multisample_ = std::make_unique<gl::MultisampleBuffer>();
  // The core profile cannot draw without a bound vertex array, even when no attributes are read
  // from it; lensPass binds this empty one.
  glGenVertexArrays(1, &emptyVao_);
  if (RenderModule* m = engine_.module<RenderModule>()) {
    struct Drawer : FrameDrawer {
      WindowRenderer* owner;
      explicit Drawer(WindowRenderer* o) : owner(o) {}
      void draw(const FrameSnapshot& f, const RenderModule& m) override { owner->drawScene(f, m); }
    };
    // The module owns the drawer, which holds a bare pointer back to this renderer, so the
    // renderer must not move or go away while it is installed.
    m->setDrawer(std::make_unique<Drawer>(this));
  }
}

WindowRenderer::~WindowRenderer() {
  // Comes first, so that the module cannot call into a renderer that is half destroyed.
  if (RenderModule* m = engine_.module<RenderModule>()) m->setDrawer(nullptr);
  glDeleteVertexArrays(1, &emptyVao_);
}

// A width of at least 2 leaves each eye one pixel column, and a height of at least 1 keeps the
// aspect ratios from dividing by zero. The buffers themselves follow later, through their ensure
// calls.
void WindowRenderer::setSize(int width, int height) {
  width_ = std::max(width, 2);
  height_ = std::max(height, 1);
}

// materials_, sprites_ and the atlas's text meshes are kept by object address. Objects of a new
// scene may be given the addresses of old ones, and a stale entry would then be taken for theirs.
void WindowRenderer::sceneChanged() {
  cache_->clear();
  text_->clear();
  materials_.clear();
  sprites_.clear();
}

// Must come before the scene is drawn and before endFrame: it opens the ImGui frame that endFrame
// closes, and drawnThisFrame_ later tells endFrame whether the buffers hold this frame's picture
// or have to be cleared.
void WindowRenderer::beginFrame(float deltaTime) {
  drawnThisFrame_ = false;
  stats_ = {};
  imgui_->begin({static_cast<float>(width_), static_cast<float>(height_)}, deltaTime);
}

unsigned WindowRenderer::textureId(const Texture2D& texture) {
  const RenderModule* m = engine_.module<RenderModule>();
  return cache_->texture(texture, m ? m->quality().masterTextureLimit() : 0, engine_.log());
}

namespace {

const FrameSnapshot::View* firstView(const FrameSnapshot& frame, bool (*pred)(const Camera&)) {
  for (const auto& v : frame.views)
    if (pred(*v.camera)) return &v;
  return nullptr;
}
bool isLeftEye(const Camera& c) { return c.stereoEye == Camera::StereoEye::Left; }
bool isRightEye(const Camera& c) { return c.stereoEye == Camera::StereoEye::Right; }
bool isNotRightEye(const Camera& c) { return c.stereoEye != Camera::StereoEye::Right; }

void clearBound() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

void WindowRenderer::drawScene(const FrameSnapshot& frame, const RenderModule& module) {
  drawnThisFrame_ = true;
  if (engine_.hasScene() && &engine_.scene() != lastScene_) {
    if (lastScene_) sceneChanged();
    lastScene_ = &engine_.scene();
  }
  // World-space controls last one frame: the lists are emptied here, beforeDraw is the point to
  // fill them again, and collectControls reads them for each view drawn below.
  worldQuads.clear();
  worldTexts.clear();
  if (beforeDraw) beforeDraw();
  const Camera* mainCamera = module.mainCamera();
  const FrameSnapshot::View* main = nullptr;
  // main stays null when the main camera is not among the views; drawMono and drawStereo then
  // choose their own fallback.
  for (const auto& v : frame.views)
    if (v.camera == mainCamera) main = &v;
  if (viewMode == ViewMode::Mono)
    drawMono(frame, module, main);
  else
    drawStereo(frame, module, main);
}

void WindowRenderer::drawMono(const FrameSnapshot& frame, const RenderModule& module, const FrameSnapshot::View* main) {
  screen_->ensure(width_, height_);
  // Without the main camera, the first one that is not a right eye is shown. If there is none, the
  // screen is cleared so that it does not keep the last frame's picture.
  const FrameSnapshot::View* v = main ? main : firstView(frame, isNotRightEye);
  if (!v) {
    screen_->bind();
    clearBound();
    return;
  }
  // The game switches its filters on the eye cameras: the one view shows the left eye's after its own.
  monoView_ = *v;
  // monoView_ is a copy, so it can be extended while the snapshot stays const, and a member,
  // because the Eye below points at it. A filter already in the list is not applied twice: own
  // filters A, B and the eye's B, C give A, B, C.
  if (const FrameSnapshot::View* eye = firstView(frame, isLeftEye); eye && eye != v)
    for (const CameraFilter* f : eye->filters)
      if (std::find(monoView_.filters.begin(), monoView_.filters.end(), f) == monoView_.filters.end()) monoView_.filters.push_back(f);
  Eye e;
  e.source = &monoView_;
  e.position = v->camera->transform().position();
  e.view = poseToView(e.position, v->camera->transform().rotation());
  e.projection = cameraProjection(*v->camera, static_cast<float>(width_) / static_cast<float>(height_));
  eyePositions_[0] = eyePositions_[1] = e.position;
  drawView(e, frame, module, *screen_);
}

// Both reported sizes must be positive, otherwise the profile's screenSize is used. An eye gets
// half the width: 0.110 by 0.062 gives 0.055 by 0.062.
Vec2 WindowRenderer::eyeMetres() const {
  const Vec2 screen = physicalScreen.x > 0 && physicalScreen.y > 0 ? physicalScreen : viewer.screenSize;
  return {screen.x / 2, screen.y};
}

// The lens centres lie half of interLensDistance to either side of the screen's middle, which is
// the right edge of eye 0 and the left edge of eye 1. With 0.055 metres per eye and 0.064 between
// the lenses, eye 0 gets (0.055 - 0.032) / 0.055 = 0.418 and eye 1 gets 0.582.
float WindowRenderer::lensCentreX(int eye) const {
  const Vec2 m = eyeMetres();
  return eye == 0 ? (m.x - viewer.interLensDistance / 2) / m.x : (viewer.interLensDistance / 2) / m.x;
}

Vec4 WindowRenderer::lensFrustum(int eye) const {
  // The view covers what the lens shows through every point of the eye's half of the screen: the edges'
  // middles set it; the corners beyond it stay black, as a lens's rim does.
  const Vec2 m = eyeMetres();
  const float lensX = lensCentreX(eye);
  // Left, right, bottom, top, starting inside out so that the first edge tested replaces the four
  // bounds.
  Vec4 f{1e9f, -1e9f, 1e9f, -1e9f};
  for (Vec2 edge : {Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(lensX, 0), Vec2(lensX, 1)}) {
    // For eye 0 with the default profile and screen size, the left edge is 0.023 metres from the
    // lens centre: 0.023 / 0.042 is a tangent of 0.548, which the barrel scales by 1.151 to 0.630.
    // The right edge, 0.032 metres away, goes from 0.762 to 1.053, so the frustum reaches further
    // towards the nose.
    Vec2 t = barrel((edge - Vec2(lensX, 0.5f)) * m / viewer.screenToLens, viewer.k1, viewer.k2);
    f = {std::min(f.x, t.x), std::max(f.y, t.x), std::min(f.z, t.y), std::max(f.w, t.y)};
  }
  // A tangent of 3 is about 72 degrees; strong coefficients could otherwise spread the picture so
  // wide that few pixels remain for its middle. The minimum extents keep offCentreProjection and
  // the lens shader from dividing by zero.
  f = glm::clamp(f, Vec4(-3.0f), Vec4(3.0f));
  if (f.y - f.x < 1e-3f) f.y = f.x + 1e-3f;
  if (f.w - f.z < 1e-3f) f.w = f.z + 1e-3f;
  return f;
}

void WindowRenderer::drawStereo(const FrameSnapshot& frame, const RenderModule& module, const FrameSnapshot::View* main) {
  // The rig's eye cameras, or the main camera for both eyes, seen from either side of their middle.
  const FrameSnapshot::View* left = firstView(frame, isLeftEye);
  const FrameSnapshot::View* right = firstView(frame, isRightEye);
  const FrameSnapshot::View* single = main ? main : !frame.views.empty() ? &frame.views.front() : nullptr;
  // Either both eye cameras are used or one view serves both sides: a lone eye camera first, then
  // the main camera, then the first view of the snapshot.
  if (!left || !right) left = right = (left ? left : right ? right : single);
  const int eyeWidth = width_ / 2;
  if (!left) {
    for (auto& fb : eyes_) {
      fb->ensure(eyeWidth, height_);
      fb->bind();
      clearBound();
    }
    return;
  }
  // The eyes are placed around this midpoint by the profile's eyeSeparation, so the distance
  // between the rig's own cameras has no effect. With 0.064 they stand 0.032 to each side along
  // the camera's right. When one view serves both, the midpoint is that camera's position.
  const Vec3 middle = (left->camera->transform().position() + right->camera->transform().position()) * 0.5f;
  for (int i = 0; i < 2; ++i) {
    const FrameSnapshot::View* v = i == 0 ? left : right;
    const Quat rotation = v->camera->transform().rotation();
    Eye e;
    e.source = v;
    e.position = middle + rotation * axis::right * (viewer.eyeSeparation * (i == 0 ? -0.5f : 0.5f));
    e.view = poseToView(e.position, rotation);
    // lensPass reads eyeFrustum_ again and must use the same edges the scene was projected with.
    // No aspect is needed in this branch, as the four tangents already give the shape; near and
    // far get the same limits as in cameraProjection.
    if (lensDistortion) {
      eyeFrustum_[i] = lensFrustum(i);
      const Camera& c = *v->camera;
      float near = std::isfinite(c.nearClipPlane) && c.nearClipPlane > 1e-4f ? c.nearClipPlane : 1e-4f;
      float far = std::isfinite(c.farClipPlane) && c.farClipPlane > near + 1e-3f ? c.farClipPlane : near + 1e-3f;
      e.projection = offCentreProjection(eyeFrustum_[i], near, far);
    } else {
      e.projection = cameraProjection(*v->camera, static_cast<float>(eyeWidth) / static_cast<float>(height_));
    }
    eyePositions_[i] = e.position;
    eyes_[i]->ensure(eyeWidth, height_);
    drawView(e, frame, module, *eyes_[i]);
  }
}

// The caller must have sized target, since the other buffers take their size from it. Without
// filters the scene goes straight into it; with filters it goes into scratch_[0] first, because a
// pass cannot read the buffer it is writing.
void WindowRenderer::drawView(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module, gl::Framebuffer& target) {
  ++stats_.views;
  const auto& filters = eye.source->filters;
  gl::Framebuffer& drawn = filters.empty() ? target : *scratch_[0];
  if (&drawn != &target) drawn.ensure(target.width(), target.height());
  // With the quality's anti-aliasing the view is drawn multisampled, then averaged into its buffer.
  const int samples = module.quality().antiAliasing();
  if (samples > 0) {
    multisample_->ensure(target.width(), target.height(), samples);
    multisample_->bind();
    drawItems(eye, frame, module);
    multisample_->resolveInto(drawn);
  } else {
    drawn.bind();
    drawItems(eye, frame, module);
  }
  if (filters.empty()) return;
  // A filter pass has to overwrite its whole buffer, whatever state the last scene item left
  // behind.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  // Wrapped every hour, because a float loses its fine steps as the time grows. The time filters
  // see therefore jumps from 3600 back to 0.
  const float time = static_cast<float>(std::fmod(engine_.time().unscaledTime, 3600.0));
  GLuint source = scratch_[0]->texture();
  for (size_t i = 0; i < filters.size(); ++i) {
    // The last pass writes to target and the earlier ones alternate between scratch_[1] and
    // scratch_[2], so no pass samples its own output. Three filters go from 0 to 1, from 1 to 2
    // and from 2 to target.
    gl::Framebuffer* out = i + 1 == filters.size() ? &target : scratch_[1 + i % 2].get();
    if (out != &target) out->ensure(target.width(), target.height(), false);
    out->bind();
    filters_->apply(*filters[i], source, {static_cast<float>(target.width()), static_cast<float>(target.height())}, time);
    ++stats_.filterPasses;
    source = out->texture();
  }
}

const WindowRenderer::MaterialState& WindowRenderer::materialState(const Material* m, const RenderModule&) {
  MaterialState& s = materials_[m];
  // The values are read again when the version differs from the stored one, so a change that left
  // the version alone would not be seen here.
  if (s.version == m->version()) return s;
  s.version = m->version();
  s.style = gl::styleOf(m->shader());
  s.queue = m->renderQueue();
  s.color = m->getColor("_Color");
  s.emission = m->getColor("_EmissionColor");
  s.mainTex = m->mainTexture().get();
  s.mainST = m->getTextureScaleOffset("_MainTex");
  s.cutoff = m->getFloat("_Cutoff");
  s.glossiness = m->getFloat("_Glossiness");
  s.inner = m->getFloat("_InnerDiameter");
  s.outer = m->getFloat("_OuterDiameter");
  s.distance = m->getFloat("_DistanceInMeters");
  return s;
}

namespace {
Vec3 centerOf(const Mat4& world, const Bounds& b) { return Vec3(world * Vec4(b.center, 1.0f)); }
}  // namespace

// The order decides ties: the sort is stable, so items that compare equal are drawn meshes first,
// then sprites, texts and controls.
void WindowRenderer::collect(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module) {
  items_.clear();
  collectMeshes(eye, frame, module);
  collectSprites(eye, frame, module);
  collectTexts(eye, frame);
  collectControls(eye);
  sortItems();
}

void WindowRenderer::collectMeshes(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module) {
  for (const auto& m : frame.meshes) {
    if (!eye.sees(m.layer) || m.mesh->vertexCount() == 0) continue;
    const Vec3 center = centerOf(m.world, m.mesh->bounds());
    for (int s = 0; s < m.mesh->subMeshCount(); ++s) {
      // Sub-meshes beyond the material list take its last entry: with two materials, sub-meshes 1
      // and 2 both use the second. An empty list means the default material, while a null entry
      // leaves the sub-mesh out.
      const Material* mat = m.materials.empty() ? &defaultMaterial()
                            : static_cast<size_t>(s) < m.materials.size() ? m.materials[static_cast<size_t>(s)] : m.materials.back();
      if (!mat || m.mesh->triangles(s).empty()) continue;
      const MaterialState& st = materialState(mat, module);
      items_.push_back({m.mesh, s, mat, m.renderer, m.world, center, st.style, st.queue, glm::distance(center, eye.position), nullptr, 0, Color::white()});
    }
  }
}

void WindowRenderer::collectSprites(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module) {
  for (const auto& sp : frame.sprites) {
    if (!eye.sees(sp.layer) || !sp.sprite) continue;
    auto& quad = sprites_[sp.renderer];
    if (!quad) quad = std::make_unique<SpriteQuad>();
    const Vec4 r = sp.sprite->localRect(), uv = sp.sprite->uvRect();
    if (quad->mesh.vertexCount() == 0 || quad->rect != r || quad->uv != uv || quad->flipX != sp.renderer->flipX || quad->flipY != sp.renderer->flipY) {
      quad->rect = r;
      quad->uv = uv;
      quad->flipX = sp.renderer->flipX;
      quad->flipY = sp.renderer->flipY;
      float u0 = uv.x, u1 = uv.z, v0 = uv.y, v1 = uv.w;
      if (quad->flipX) std::swap(u0, u1);
      if (quad->flipY) std::swap(v0, v1);
      quad->mesh.clear();
      // rect and uv each hold two opposite corners, in x, y and z, w. The vertices run lower left,
      // upper left, upper right, lower right, which is clockwise seen from -z, the side the
      // normals face. A flip swaps texture coordinates and leaves this winding alone.
      quad->mesh.setVertices({{r.x, r.y, 0}, {r.x, r.w, 0}, {r.z, r.w, 0}, {r.z, r.y, 0}});
      quad->mesh.setUV({{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
      quad->mesh.setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
      quad->mesh.setTriangles({0, 1, 2, 0, 2, 3});
    }
    SurfaceStyle style = gl::styleOf("sprite");
    int queue = 3000;
    Color tint = sp.renderer->color;
    if (sp.material) {
      const MaterialState& st = materialState(sp.material, module);
      style = st.style;
      // The material sets the look and the queue, but a sprite stays two-sided, so one turned
      // round or mirrored by a negative scale is not culled.
      style.twoSided = true;
      queue = st.queue;
    }
    const Vec3 center = centerOf(sp.world, quad->mesh.bounds());
    items_.push_back({&quad->mesh, 0, sp.material, sp.renderer, sp.world, center, style, queue, glm::distance(center, eye.position),
                      sp.sprite->texture.get(), 0, tint});
  }
}

void WindowRenderer::collectTexts(const Eye& eye, const FrameSnapshot& frame) {
  for (const auto& t : frame.texts) {
    if (!eye.sees(t.layer) || t.text->text.empty()) continue;
    const gl::TextAtlas::Face* face = text_->face(*t.text, engine_.log());
    if (!face) continue;
    const Mesh& mesh = text_->mesh(*t.text, *face);
    if (mesh.vertexCount() == 0) continue;
    SurfaceStyle style{SurfaceKind::Text, true, false, true};
    const Vec3 center = centerOf(t.world, mesh.bounds());
    items_.push_back({&mesh, 0, t.material, t.renderer, t.world, center, style, t.material ? t.material->renderQueue() : 3000,
                      glm::distance(center, eye.position), nullptr, text_->texture(*face), t.text->color});
  }
}

void WindowRenderer::collectControls(const Eye& eye) {
  // Controls keep their canvas's drawing order: they share their canvas's distance for the back-to-front sort.
  controlOrder_.clear();
  // Quads are stored by index and texts as -1 - index, so one integer tells them apart: text 0 is
  // -1 and text 2 is -3. On equal order quads stay before texts, as they are added first and the
  // sort is stable.
  for (size_t q = 0; q < worldQuads.size(); ++q) controlOrder_.push_back({worldQuads[q].order, static_cast<int>(q)});
  for (size_t t = 0; t < worldTexts.size(); ++t) controlOrder_.push_back({worldTexts[t].order, -1 - static_cast<int>(t)});
  std::stable_sort(controlOrder_.begin(), controlOrder_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t quadsUsed = 0;
  for (const auto& [unusedOrder, index] : controlOrder_) {
    if (index >= 0) {
      const WorldQuad& wq = worldQuads[static_cast<size_t>(index)];
      // The meshes are reused from view to view. Being held by pointer, they stay in place when
      // the vector grows, which the items already pushed depend on.
      if (quadMeshes_.size() <= quadsUsed) quadMeshes_.push_back(std::make_unique<Mesh>("control"));
      Mesh& mesh = *quadMeshes_[quadsUsed++];
      const Vec4 uv = wq.uv;
      mesh.setVertices({wq.corners[0], wq.corners[1], wq.corners[2], wq.corners[3]});
      // z and w are a size here, unlike in a sprite's uvRect, where they are the opposite corner:
      // 0.25, 0, 0.5, 1 spans u from 0.25 to 0.75.
      mesh.setUV({{uv.x, uv.y}, {uv.x, uv.y + uv.w}, {uv.x + uv.z, uv.y + uv.w}, {uv.x + uv.z, uv.y}});
      mesh.setTriangles({0, 1, 2, 0, 2, 3});
      const Vec3 center = (wq.corners[0] + wq.corners[2]) * 0.5f;
      items_.push_back({&mesh, 0, nullptr, nullptr, Mat4(1.0f), center, gl::styleOf("sprite"), 3000,
                        glm::distance(wq.sortPoint, eye.position), wq.texture, 0, wq.color});
      continue;
    }
    const WorldText& wt = worldTexts[static_cast<size_t>(-1 - index)];
    if (wt.text.empty() || wt.color.a <= 0) continue;
    const gl::TextAtlas::Face* face = text_->face(wt.font.empty() ? Font::defaultFont()->file : wt.font, wt.style, engine_.log());
    if (!face) continue;
    gl::TextAtlas::Layout layout;
    layout.lineHeight = wt.fontSize;
    layout.lineSpacing = wt.lineSpacing;
    // Anchors count row by row from the upper left. Anchor 5 gives column 2 and row 1, the middle
    // of the right side; in a rectangle at 0, 0 of 4 by 2, the text is then placed at 4, 1.
    layout.column = layout.alignment = wt.anchor % 3;
    layout.row = wt.anchor / 3;
    const Mesh& mesh = text_->mesh(wt.key, wt.text, layout, *face);
    if (mesh.vertexCount() == 0) continue;
    // The block hangs from the rectangle's point of the same anchor.
    const Vec3 at(wt.rect.x + wt.rect.z * static_cast<float>(layout.column) * 0.5f,
                  wt.rect.y + wt.rect.w * (1.0f - static_cast<float>(layout.row) * 0.5f), 0);
    const Mat4 world = wt.world * glm::translate(Mat4(1.0f), at);
    const Vec3 center = Vec3(world * Vec4(mesh.bounds().center, 1));
    items_.push_back({&mesh, 0, nullptr, nullptr, world, center, SurfaceStyle{SurfaceKind::Text, true, false, true}, 3000,
                      glm::distance(wt.sortPoint, eye.position), nullptr, text_->texture(*face), wt.color});
  }
}

void WindowRenderer::sortItems() {
  order_.clear();
  for (size_t i = 0; i < items_.size(); ++i) order_.push_back({0.0f, i});
  // Below kTransparentQueue, items of one queue compare equal and keep the order they were
  // collected in, since the depth test settles which is in front. Blended surfaces do not write
  // depth, so the far ones have to be drawn first.
  std::stable_sort(order_.begin(), order_.end(), [&](const auto& a, const auto& b) {
    const DrawItem& x = items_[a.second];
    const DrawItem& y = items_[b.second];
    if (x.queue != y.queue) return x.queue < y.queue;
    if (x.queue >= kTransparentQueue) return x.distance > y.distance;  // back to front
    return false;
  });
}

// glUniform calls write to the program in use, so useProgram must have run for this kind before.
// The lights are chosen anew for each lit item, because their strength depends on where it is.
void WindowRenderer::setLights(const DrawItem& item, const FrameSnapshot& frame, const RenderModule& module, int which) {
  gl::SurfaceProgram& p = surfaces_->get(static_cast<SurfaceKind>(which));
  // Per pixel: Important lights, then the strongest Auto ones up to the quality's count; the rest per vertex.
  lightScratch_.clear();
  float pixelPos[gl::kMaxPixelLights * 4], pixelDir[gl::kMaxPixelLights * 4], pixelColor[gl::kMaxPixelLights * 4];
  float vertexPos[gl::kMaxVertexLights * 4], vertexColor[gl::kMaxVertexLights * 4];
  int pixel = 0, vertex = 0;
  // The budget holds back Auto lights alone; Important ones may go past it up to kMaxPixelLights,
  // but they count towards it. With a budget of 2 and one Important light, the strongest Auto
  // light takes the second pixel slot and the next one becomes a vertex light.
  const int budget = std::min(module.quality().pixelLightCount(), gl::kMaxPixelLights);
  auto position = [&](const Light* l) -> const FrameSnapshot::LightItem* {
    for (const auto& li : frame.lights)
      if (li.light == l) return &li;
    return nullptr;
  };
  auto addPixel = [&](const FrameSnapshot::LightItem& li) {
    const Light& l = *li.light;
    float kind = l.type == Light::Type::Directional ? 0.0f : l.type == Light::Type::Point ? 1.0f : 2.0f;
    float* pp = pixelPos + pixel * 4;
    float* pd = pixelDir + pixel * 4;
    float* pc = pixelColor + pixel * 4;
    // The fourth components carry the scalars: the kind beside the position, the cosine of half
    // the spot angle beside the direction, the range beside the colour. A 60 degree spot stores
    // cos 30 = 0.866, a form that compares directly with a dot product of unit vectors.
    pp[0] = li.position.x, pp[1] = li.position.y, pp[2] = li.position.z, pp[3] = kind;
    pd[0] = li.direction.x, pd[1] = li.direction.y, pd[2] = li.direction.z;
    pd[3] = std::cos(glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f));
    pc[0] = l.color.r * l.intensity, pc[1] = l.color.g * l.intensity, pc[2] = l.color.b * l.intensity;
    pc[3] = std::max(l.range, 1e-3f);
    ++pixel;
  };
  for (const auto& li : frame.lights)
    if (li.light->renderMode == Light::RenderMode::Important && pixel < gl::kMaxPixelLights) addPixel(li);
  for (const auto& li : frame.lights) {
    if (li.light->renderMode == Light::RenderMode::Important) continue;
    // Strength is judged at the item's centre, so a large mesh gets its lights by its middle.
    // Lights with no strength there take up no slot.
    float s = li.light->strengthAt(item.center);
    if (s > 0) lightScratch_.push_back({s, li.light});
  }
  std::stable_sort(lightScratch_.begin(), lightScratch_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [strength, l] : lightScratch_) {
    const FrameSnapshot::LightItem* li = position(l);
    if (!li) continue;
    if (l->renderMode == Light::RenderMode::Auto && pixel < budget) {
      addPixel(*li);
    } else if (vertex < gl::kMaxVertexLights) {
      float* vp = vertexPos + vertex * 4;
      float* vc = vertexColor + vertex * 4;
      bool directional = l->type == Light::Type::Directional;
      // The fourth component tells the two kinds apart: 0 marks a direction towards the light,
      // hence the minus sign, and 1 marks a position.
      Vec3 pos = directional ? -li->direction : li->position;
      vp[0] = pos.x, vp[1] = pos.y, vp[2] = pos.z, vp[3] = directional ? 0.0f : 1.0f;
      vc[0] = l->color.r * l->intensity, vc[1] = l->color.g * l->intensity, vc[2] = l->color.b * l->intensity;
      vc[3] = std::max(l->range, 1e-3f);
      ++vertex;
    }
  }
  glUniform1i(p.pixelLightCount, pixel);
  if (pixel) {
    glUniform4fv(p.pixelLightPos, pixel, pixelPos);
    glUniform4fv(p.pixelLightDir, pixel, pixelDir);
    glUniform4fv(p.pixelLightColor, pixel, pixelColor);
  }
  glUniform1i(p.vertexLightCount, vertex);
  if (vertex) {
    glUniform4fv(p.vertexLightPos, vertex, vertexPos);
    glUniform4fv(p.vertexLightColor, vertex, vertexColor);
  }
}

namespace {

// The camera's clear: Skybox and SolidColor clear to the background colour; Depth and Nothing start from
// black, as nothing was drawn before this view in its buffer.
void clearFor(const Camera& camera) {
  // glClear leaves the depth buffer alone while the depth mask is off, as drawing a blended
  // surface sets it.
  glDepthMask(GL_TRUE);
  const bool colour = camera.clearFlags == Camera::ClearFlags::Skybox || camera.clearFlags == Camera::ClearFlags::SolidColor;
  if (colour)
    glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
  else
    glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void applyStyle(const SurfaceStyle& style) {
  if (style.blend) {
    glEnable(GL_BLEND);
    // Blended surfaces leave depth unwritten so that they do not hide each other. The separate
    // alpha factors add alpha up as coverage: 0.5 over 0 stores 0.5, where the colour factors
    // would store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  if (style.overlay) glDisable(GL_DEPTH_TEST);
  else glEnable(GL_DEPTH_TEST);
  if (style.twoSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
}

}  // namespace

void WindowRenderer::drawItems(const Eye& eye, const FrameSnapshot& frame, const RenderModule& module) {
  // The target must be bound already, as the clear and the draws go to the current framebuffer.
  // collect refills items_ and order_, which ends the use of the previous view's items.
  clearFor(*eye.source->camera);
  collect(eye, frame, module);
  glFrontFace(GL_CW);  // front faces turn clockwise on screen, as the built-in meshes are wound
  glCullFace(GL_BACK);
  int current = -1;
  for (const auto& [unused, index] : order_) {
    const DrawItem& item = items_[index];
    const int which = static_cast<int>(item.style.kind);
    gl::SurfaceProgram& p = surfaces_->get(item.style.kind);
    // The eye, ambient and fog uniforms are set when the surface kind changes and not for each
    // item. Starting at -1 makes the first item set them for this view.
    if (which != current) {
      useProgram(p, eye);
      current = which;
    }
    applyStyle(item.style);
    gl::setUniform(p.model, item.world);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: where
    // x is stretched by 2, the normal's x has to be halved.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.world)));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normal[0][0]);
    const Texture2D* texture = setMaterial(p, item, module);
    bindTextures(p, item, texture, module);
    if (item.style.kind == SurfaceKind::Lit) setLights(item, frame, module, which);
    const gl::GpuMesh& gpu = cache_->mesh(*item.mesh);
    gl::setUniform(p.vertexColors, gpu.hasColors ? 1 : 0);
    if (static_cast<size_t>(item.subMesh) >= gpu.subMeshes.size()) continue;
    const auto& range = gpu.subMeshes[static_cast<size_t>(item.subMesh)];
    glBindVertexArray(gpu.vao);
    // With an element buffer in the vertex array, the last argument is a byte offset and not a
    // real pointer. Indices are 32 bits wide, so an offset of 6 indices becomes 24.
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(static_cast<uintptr_t>(range.offset) * 4));
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void WindowRenderer::useProgram(gl::SurfaceProgram& p, const Eye& eye) {
  p.program.use();
  gl::setUniform(p.view, eye.view);
  gl::setUniform(p.projection, eye.projection);
  gl::setUniform(p.ambient, Vec3(ambient.r, ambient.g, ambient.b));
  gl::setUniform(p.fogColor, fog.color);
  // Fog that is switched off is sent as density 0, and a negative density counts as 0 too.
  gl::setUniform(p.fogDensity, fog.enabled ? std::max(fog.density, 0.0f) : 0.0f);
}

const Texture2D* WindowRenderer::setMaterial(gl::SurfaceProgram& p, const DrawItem& item, const RenderModule& module) {
  // Tint and material colour multiply per channel: a tint of 0.5 on a colour of 0.8 gives 0.4. The
  // item's own texture, a sprite's for example, is used ahead of the material's.
  Color color = item.tint;
  const Texture2D* texture = item.texture;
  if (item.material) {
    const MaterialState& st = materialState(item.material, module);
    color = {color.r * st.color.r, color.g * st.color.g, color.b * st.color.b, color.a * st.color.a};
    if (!texture) texture = st.mainTex;
    gl::setUniform(p.emission, st.emission);
    gl::setUniform(p.mainST, st.mainST);
    gl::setUniform(p.cutoff, st.cutoff);
    gl::setUniform(p.alphaTest, st.style.alphaTest ? 1 : 0);
    gl::setUniform(p.glossiness, st.glossiness);
    gl::setUniform(p.ringInner, st.inner);
    gl::setUniform(p.ringOuter, st.outer);
    gl::setUniform(p.ringDistance, st.distance);
  } else {
    // Uniforms keep their values from one draw to the next, so an item without a material has to
    // reset what an earlier item's material may have set.
    gl::setUniform(p.emission, Color::clear());
    gl::setUniform(p.mainST, Vec4(1, 1, 0, 0));
    gl::setUniform(p.alphaTest, 0);
    gl::setUniform(p.glossiness, 0.0f);
  }
  gl::setUniform(p.color, color);
  return texture;
}

void WindowRenderer::bindTextures(gl::SurfaceProgram& p, const DrawItem& item, const Texture2D* texture, const RenderModule& module) {
  glActiveTexture(GL_TEXTURE0);
  if (item.atlas) {
    glBindTexture(GL_TEXTURE_2D, item.atlas);
    gl::setUniform(p.hasMainTex, 1);
  } else if (texture) {
    glBindTexture(GL_TEXTURE_2D, cache_->texture(*texture, module.quality().masterTextureLimit(), engine_.log()));
    gl::setUniform(p.hasMainTex, 1);
  } else {
    // Something complete has to stay bound for the sampler even when there is no texture;
    // hasMainTex tells the shader the difference.
    glBindTexture(GL_TEXTURE_2D, cache_->white());
    gl::setUniform(p.hasMainTex, 0);
  }
  const auto& lightmaps = module.lightmaps();
  // An index of -1 or one past the end of the list means no lightmap. Controls have no renderer
  // and count as -1.
  const int lm = item.renderer ? item.renderer->lightmapIndex : -1;
  const Texture2D* lightmap = lm >= 0 && static_cast<size_t>(lm) < lightmaps.size() ? lightmaps[static_cast<size_t>(lm)].color.get() : nullptr;
  glActiveTexture(GL_TEXTURE1);
  if (lightmap && item.style.kind == SurfaceKind::Lit) {
    // Passes 0 in place of the quality's texture limit, so that setting does not apply to
    // lightmaps.
    glBindTexture(GL_TEXTURE_2D, cache_->texture(*lightmap, 0, engine_.log()));
    gl::setUniform(p.hasLightmap, 1);
    gl::setUniform(p.lightmapST, item.renderer->lightmapScaleOffset);
  } else {
    glBindTexture(GL_TEXTURE_2D, cache_->white());
    gl::setUniform(p.hasLightmap, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Draws eye i into its half of the bound framebuffer: on a screen 800 pixels wide, eye 1 starts at
// x 400. eyes_[i] must hold the finished picture with its controls, and eyeFrustum_[i] the edges
// it was projected with.
void WindowRenderer::lensPass(int i, const Eye&) {
  const int eyeWidth = width_ / 2;
  glViewport(i * eyeWidth, 0, eyeWidth, height_);
  lens_->use();
  const float lensX = lensCentreX(i);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, eyes_[i]->texture());
  glUniform1i(lens_->uniform("uImage"), 0);
  gl::setUniform(lens_->uniform("uLensCenter"), Vec2(lensX, 0.5f));
  gl::setUniform(lens_->uniform("uEyeMetres"), eyeMetres());
  gl::setUniform(lens_->uniform("uScreenToLens"), viewer.screenToLens);
  gl::setUniform(lens_->uniform("uK"), Vec2(viewer.k1, viewer.k2));
  gl::setUniform(lens_->uniform("uFrustum"), eyeFrustum_[i]);
  gl::setUniform(lens_->uniform("uDistort"), lensDistortion ? 1 : 0);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void WindowRenderer::endFrame() {
  imgui_->end();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  screen_->ensure(width_, height_);
  if (viewMode == ViewMode::Stereo) {
    const int eyeWidth = width_ / 2;
    // The controls go into the eye buffers before the lens pass, so they are bent along with the
    // scene. Both eyes get the same ones at the same place.
    for (int i = 0; i < 2; ++i) {
      eyes_[i]->ensure(eyeWidth, height_);
      eyes_[i]->bind();
      // Nothing has redrawn the eyes this frame, so the old picture has to go before the controls
      // are drawn on top.
      if (!drawnThisFrame_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      imgui_->draw({0, 0, static_cast<float>(eyeWidth), static_cast<float>(height_)});
    }
    screen_->bind();
    // With an odd width, one pixel column belongs to neither half and keeps this black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    for (int i = 0; i < 2; ++i) lensPass(i, {});
  } else {
    screen_->bind();
    if (!drawnThisFrame_) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    imgui_->draw({0, 0, static_cast<float>(width_), static_cast<float>(height_)});
  }
  // Both sides have the same size, so pixels are copied one to one and GL_NEAREST loses nothing.
  // screen_ keeps the picture afterwards, which is where readPixels takes it from.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_->id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  cache_->endFrame();
}

std::vector<std::uint8_t> WindowRenderer::readPixels() const {
  const int w = screen_->width(), h = screen_->height();
  std::vector<std::uint8_t> rows(static_cast<size_t>(w) * h * 4);
  // Without a framebuffer there is nothing to read, and the bytes go back as the zeros they were
  // created with.
  if (!screen_->id()) return rows;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_->id());
  // Rows are packed without padding, as the stride below assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run from the bottom; pictures from the top.
  const size_t stride = static_cast<size_t>(w) * 4;
  // Stops at the middle, since going on would swap the rows back. Of 5 rows, 0 and 4 change
  // places, then 1 and 3, and row 2 stays.
  for (int y = 0; y < h / 2; ++y)
    std::swap_ranges(rows.begin() + static_cast<long>(y * stride), rows.begin() + static_cast<long>((y + 1) * stride),
                     rows.begin() + static_cast<long>((h - 1 - y) * stride));
  return rows;
}

bool WindowRenderer::writePng(const std::filesystem::path& file, std::string& error) const {
  std::vector<std::uint8_t> pixels = readPixels();
  // The drawing can leave alpha below full, which would show as see-through in the file.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the picture is opaque
  // stbi_write_png returns 0 when it fails; error is written in that case and left as it was on
  // success.
  if (!stbi_write_png(file.string().c_str(), screen_->width(), screen_->height(), 4, pixels.data(), screen_->width() * 4)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace somnia
