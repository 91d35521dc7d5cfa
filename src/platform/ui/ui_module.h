#pragma once
// The on-screen controls service: lays out the controls of every canvas, runs the scene's event system
// after the input step, keeps the system cursor, and runs the immediate-mode drawing pass (see gui.h).
// One per engine: `engine.module<UiModule>()`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gui.h"
#include "platform/ui/rect.h"
#include "platform/ui/world_raycast.h"

namespace somnia {

class Canvas;
class CanvasGroup;
class EventSystem;
class Graphic;
class BaseRaycaster;
class Slider;
class UIRect;

// One control to draw, after layout.
struct CanvasDrawItem {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;  // the root canvas
  Vec3 corners[4];                 // bottom left, top left, top right, bottom right; screen-space canvases in pixels
  Color color;                     // the graphic's colour, its state tint and the alpha of its canvas groups
  int depth = 0;                   // drawing order within the canvas
};

class UiModule : public EngineModule {
 public:
  explicit UiModule(Engine& engine);
  ~UiModule() override;

  Engine& engine() const { return engine_; }

  // --- controls ---
  // Brings rectangles, canvas placement and drawing order up to date (done after the input step and before
  // rendering; call it after moving controls if you need their rectangles in the same frame).
  void updateLayout();
  // Every control to draw this frame: screen-space canvases in sorting order, then world-space ones.
  void collectDrawList(std::vector<CanvasDrawItem>& out);
  // The alpha, interactable and raycast-blocking state that the canvas groups above `object` give it.
  struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static GroupState groupStateOf(const GameObject& object);
  // Follows the pointer ray through a screen point (pixels, bottom left) onto the plane of `object`'s
  // rectangle: the point in the object's local units, and its distance along the ray (negative: behind the
  // camera). The ray is straight into the screen on screen-space canvases and comes from the canvas's event
  // camera on world-space ones. False when the object is under no canvas, or the ray misses the plane.
  bool screenPointToLocal(const GameObject& object, Vec2 screenPoint, Vec2& local, float* distance = nullptr) const;

  // The graphics of `canvas` (its own, not those of nested canvases) that take rays, in drawing order.
  struct GraphicEntry {
    Graphic* graphic;
    Canvas* canvas;  // the nearest canvas
    int node;
    int depth;
    bool blocksRaycasts;  // false when a canvas group above stops rays
    Rect rect;            // the graphic's rectangle in its object's local units
  };
  const std::vector<GraphicEntry>* graphicsOf(const Canvas& rootCanvas);
  int renderOrderOf(const Canvas& rootCanvas);

  // --- the physics world, as the pointer sees it ---
  void setWorldRaycast(WorldRaycast cast) { worldRaycast_ = std::move(cast); }
  const WorldRaycast& worldRaycast() const { return worldRaycast_; }

  // --- the event system ---
  EventSystem* currentEventSystem() const;

  // --- the cursor ---
  const CursorState& cursor() const { return cursor_; }
  void setCursor(CursorState state);
  // Every change of the cursor with the frame it happened in (headless runs keep them for tests).
  struct CursorChange {
    long frame;
    CursorState state;
  };
  const std::vector<CursorChange>& cursorChanges() const { return cursorChanges_; }

  // --- immediate-mode drawing ---
  GuiBackend& guiBackend() { return *guiBackend_; }
  void setGuiBackend(std::unique_ptr<GuiBackend> backend);
  // The recording backend when it is the one in use (the default), else null.
  GuiRecorder* guiRecorder();
  // The next GUI pass reports the first button drawn with this text as pressed (input timelines).
  void pressGuiButton(std::string text, int timelineLine = 0);

  // --- used by the components ---
  void canvasChanged() { dirty_ = true; }
  void addCanvas(Canvas& c);
  void removeCanvas(Canvas& c);
  void addRaycaster(BaseRaycaster& r);
  void removeRaycaster(BaseRaycaster& r);
  const std::vector<BaseRaycaster*>& raycasters() const { return raycasters_; }
  void addEventSystem(EventSystem& system);
  void removeEventSystem(EventSystem& system);
  void addSlider(Slider& s);
  void removeSlider(Slider& s);
  GuiState& gui() { return gui_; }

  // --- frame work ---
  void sceneStarted(Scene&) override;
  void sceneEnding(Scene&) override;
  void afterInput() override;
  void beforeRender() override;
  void render() override;
  void endFrame() override;

 private:
  struct Node {
    GameObject* object;
    UIRect* rect;        // null: the default rectangle at the object's own position
    int parent;          // index in the tree, -1 for the canvas
    Canvas* canvas;      // the nearest canvas
    std::vector<CanvasGroup*> groups;
    Rect localRect;
    float alpha;
    bool blocksRaycasts;
  };
  struct Tree {
    Canvas* canvas;
    std::vector<Node> nodes;
    std::vector<GraphicEntry> graphics;
    int renderOrder = 0;
  };
  void rebuildTrees();
  void buildTree(Tree& tree, GameObject& object, int parent, Canvas* nearest);
  void layoutTree(Tree& tree);
  bool treesStale() const;

  Engine& engine_;
  WorldRaycast worldRaycast_;
  std::vector<Tree> trees_;
  bool dirty_ = true;
  const Scene* treeScene_ = nullptr;
  unsigned long treeVersion_ = 0;
  int lastScreenWidth_ = -1, lastScreenHeight_ = -1;

  std::vector<Canvas*> canvases_;
  std::vector<BaseRaycaster*> raycasters_;
  std::vector<EventSystem*> eventSystems_;
  bool warnedManySystems_ = false;
  std::vector<Slider*> sliders_;

  CursorState cursor_;
  std::vector<CursorChange> cursorChanges_;

  std::unique_ptr<GuiBackend> guiBackend_;
  GuiState gui_;
};

}  // namespace somnia
