/*
 * Keeps the per-engine state of the user interface and drives it through the frame. Canvases, ray
 * casters, event systems and sliders are added and removed one by one; from the canvases the
 * module builds one flat tree per root canvas, lays it out, and serves ray casts and the draw list
 * from it. After input it lays out and ticks the event system; before rendering it syncs sliders
 * and lays out again; render opens the immediate-mode pass and endFrame closes it. Queries rebuild
 * stale trees first, so pointers into them hold only until the next rebuild.
 */
#include "platform/ui/ui_module.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/input/input_timeline.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layout.h"
#include "platform/ui/pointer_messages.h"
#include "platform/ui/raycasters.h"

namespace somnia {

namespace {
Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Called by the area's register function.
void registerGuiPresses() {
  setGuiPressHandler([](Engine& e, const std::string& text, int line) {
    if (auto* m = e.module<UiModule>()) m->pressGuiButton(text, line);
  });
}

WorldRaycast physicsWorldRaycast(Engine& engine);  // physics_pointer.cpp

UiModule::UiModule(Engine& engine)
    : engine_(engine), worldRaycast_(physicsWorldRaycast(engine)), guiBackend_(std::make_unique<GuiRecorder>()) {
  gui_.module = this;
}

UiModule::~UiModule() {
  // Leaves no dangling pointer to gui_ behind; a pass that belongs to another module is left
  // alone.
  if (detail::currentGuiPass() == &gui_) detail::setCurrentGuiPass(nullptr);
}

// --- canvases and layout ---

void UiModule::addCanvas(Canvas& c) {
  canvases_.push_back(&c);
  dirty_ = true;
}

void UiModule::removeCanvas(Canvas& c) {
  removeFrom(canvases_, &c);
  dirty_ = true;
}

bool UiModule::treesStale() const {
  if (dirty_ || !engine_.hasScene()) return true;
  const Scene& scene = engine_.scene();
  // The scene is compared as well as the version, because two scenes may have the same version
  // number.
  return &scene != treeScene_ || scene.structureVersion() != treeVersion_;
}

void UiModule::rebuildTrees() {
  trees_.clear();
  for (Canvas* c : canvases_) {
    // Nested canvases get no tree of their own; buildTree takes them in with their root's.
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    Tree tree;
    tree.canvas = c;
    buildTree(tree, c->gameObject(), -1, c);
    trees_.push_back(std::move(tree));
  }
  // Drawing order: by sorting order, then in the order the canvases were enabled.
  std::vector<Tree*> order;
  // Pointers are taken only now, since pushing into trees_ could have moved its elements.
  for (auto& t : trees_) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(), [](Tree* a, Tree* b) { return a->canvas->sortingOrder < b->canvas->sortingOrder; });
  // The numbers are set only here and hold until the next rebuild: sorting orders 5, 0, 5 give
  // render orders 1, 0, 2.
  for (size_t i = 0; i < order.size(); ++i) order[i]->renderOrder = static_cast<int>(i);
  dirty_ = false;
  treeScene_ = &engine_.scene();
  treeVersion_ = engine_.scene().structureVersion();
}

// Flattens the active objects depth first, each parent before its children. Graphics are numbered
// in the same walk, so a child's graphic has a higher depth than its parent's, and a later
// sibling's than an earlier one's. An inactive object drops its whole subtree.
void UiModule::buildTree(Tree& tree, GameObject& object, int parent, Canvas* nearest) {
  if (!object.activeInHierarchy()) return;
  Node node{&object, object.getComponent<UIRect>(), parent, nearest, {}, UIRect::defaultRect(), 1, true};
  for (auto& c : object.components()) {
    // The root, with parent -1, keeps the canvas passed in; below it an enabled canvas takes over
    // for its object and descendants.
    if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled() && parent >= 0) {
      node.canvas = canvas;
      break;
    }
  }
  for (auto& c : object.components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled()) node.groups.push_back(g);
  int index = static_cast<int>(tree.nodes.size());
  Canvas* own = node.canvas;
  tree.nodes.push_back(std::move(node));
  for (auto& c : object.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled())
      tree.graphics.push_back({g, own, index, static_cast<int>(tree.graphics.size()), true, UIRect::defaultRect()});
  for (size_t i = 0; i < object.children().size(); ++i) buildTree(tree, *object.children()[i], index, own);
}

UiModule::GroupState UiModule::groupStateOf(const GameObject& object) {
  GroupState s;
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (auto& c : o->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

void UiModule::layoutTree(Tree& tree) {
  Node& root = tree.nodes[0];
  Canvas& canvas = *tree.canvas;
  if (canvas.renderMode != Canvas::RenderMode::WorldSpace) {
    // Screen-space canvases cover the screen, so that world units below them are pixels from the bottom left.
    float w = static_cast<float>(engine_.screen().width), h = static_cast<float>(engine_.screen().height);
    Transform& t = root.object->transform();
    // For a 1920 by 1080 screen the centre is (960, 540) and the rectangle starts at (-960, -540),
    // which puts its corner at the world origin.
    t.setPosition({w * 0.5f, h * 0.5f, 0});
    t.setRotation(Quat(1, 0, 0, 0));
    t.setLocalScale({1, 1, 1});
    root.localRect = {-w * 0.5f, -h * 0.5f, w, h};
    if (root.rect) {
      // The fields are overwritten to agree with the screen, so values set on a screen canvas's
      // UIRect do not last.
      root.rect->anchorMin = root.rect->anchorMax = {0, 0};
      root.rect->pivot = {0.5f, 0.5f};
      root.rect->sizeDelta = {w, h};
      root.rect->anchoredPosition = {w * 0.5f, h * 0.5f};
      root.rect->rect_ = root.localRect;
      // The position was set here and not by layOut, so a later layOut must not read it as a move.
      root.rect->hasWritten_ = false;
    }
  } else if (root.rect) {
    // A world-space root has no parent rectangle: its anchors are ignored and its transform is not
    // written.
    Vec2 size = root.rect->sizeDelta, pivot = root.rect->pivot;
    root.localRect = root.rect->rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  } else {
    root.localRect = UIRect::defaultRect();
  }
  // The tree starts at the canvas, so groups on objects above it are gathered here.
  GroupState above = root.object->parent() ? groupStateOf(*root.object->parent()) : GroupState{};
  auto applyGroups = [](Node& n, float alpha, bool blocks) {
    for (CanvasGroup* g : n.groups) {
      // What came from above is dropped: under an alpha of 0.5, a group of 0.8 that ignores its
      // parents gives 0.8 instead of 0.4.
      if (g->ignoreParentGroups) {
        alpha = 1;
        blocks = true;
      }
      alpha *= g->alpha;
      blocks = blocks && g->blocksRaycasts;
    }
    n.alpha = alpha;
    n.blocksRaycasts = blocks;
  };
  applyGroups(root, above.alpha, above.blocksRaycasts);
  // Parents stand before their children, so one forward pass finds the parent's rectangle and
  // alpha ready.
  for (size_t i = 1; i < tree.nodes.size(); ++i) {
    Node& n = tree.nodes[i];
    const Node& parent = tree.nodes[static_cast<size_t>(n.parent)];
    n.localRect = n.rect ? n.rect->layOut(parent.localRect) : UIRect::defaultRect();
    applyGroups(n, parent.alpha, parent.blocksRaycasts);
  }
  for (auto& g : tree.graphics) {
    const Node& n = tree.nodes[static_cast<size_t>(g.node)];
    g.blocksRaycasts = n.blocksRaycasts;
    g.rect = n.localRect;
  }
}

void UiModule::updateLayout() {
  if (!engine_.hasScene()) return;
  if (treesStale()) rebuildTrees();
  for (auto& t : trees_) layoutTree(t);
}

const std::vector<UiModule::GraphicEntry>* UiModule::graphicsOf(const Canvas& canvas) {
  if (treesStale()) updateLayout();
  const Canvas* root = const_cast<Canvas&>(canvas).rootCanvas();
  for (auto& t : trees_)
    if (t.canvas == root) return &t.graphics;
  return nullptr;
}

int UiModule::renderOrderOf(const Canvas& canvas) {
  if (treesStale()) updateLayout();
  const Canvas* root = const_cast<Canvas&>(canvas).rootCanvas();
  for (auto& t : trees_)
    if (t.canvas == root) return t.renderOrder;
  return 0;
}

void UiModule::collectDrawList(std::vector<CanvasDrawItem>& out) {
  out.clear();
  if (treesStale()) updateLayout();
  std::vector<const Tree*> order;
  for (auto& t : trees_) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(), [](const Tree* a, const Tree* b) {
    bool aWorld = a->canvas->renderMode == Canvas::RenderMode::WorldSpace;
    bool bWorld = b->canvas->renderMode == Canvas::RenderMode::WorldSpace;
    if (aWorld != bWorld) return !aWorld;
    return a->renderOrder < b->renderOrder;
  });
  for (const Tree* t : order) {
    for (const GraphicEntry& g : t->graphics) {
      const Node& n = t->nodes[static_cast<size_t>(g.node)];
      CanvasDrawItem item;
      item.graphic = g.graphic;
      item.canvas = t->canvas;
      item.depth = g.depth;
      Mat4 m = n.object->transform().localToWorld();
      const Rect& r = n.localRect;
      auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
      item.corners[0] = at(r.x, r.y);
      item.corners[1] = at(r.x, r.yMax());
      item.corners[2] = at(r.xMax(), r.yMax());
      item.corners[3] = at(r.xMax(), r.y);
      item.color = multiply(g.graphic->color, g.graphic->tint());
      // Alpha is limited to the range 0 to 1 only here; the product carried down the tree is not.
      item.color.a *= std::clamp(n.alpha, 0.0f, 1.0f);
      out.push_back(item);
    }
  }
}

bool UiModule::screenPointToLocal(const GameObject& object, Vec2 screenPoint, Vec2& local, float* distance) const {
  Canvas* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    for (auto* c : o->getComponents<Canvas>())
      if (c->enabled()) {
        root = c;
        break;
      }
  if (!root) return false;
  Ray ray;
  if (root->renderMode == Canvas::RenderMode::WorldSpace) {
    Camera* camera = root->eventCamera();
    if (!camera) return false;
    ray = camera->screenPointToRay({screenPoint, 0});
  } else {
    ray.origin = {screenPoint, -1};
    ray.direction = {0, 0, 1};
  }
  Mat4 toWorld = object.transform().localToWorld();
  // An object scaled to zero has no inverse, and a ray parallel to its plane has no crossing; both
  // cases return false and leave local untouched.
  if (std::abs(glm::determinant(toWorld)) < 1e-12f) return false;
  Mat4 toLocal = glm::inverse(toWorld);
  Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1)), d = Vec3(toLocal * Vec4(ray.direction, 0));
  if (std::abs(d.z) < 1e-9f) return false;
  float t = -o.z / d.z;
  local = Vec2(o) + Vec2(d) * t;
  if (distance) *distance = root->renderMode == Canvas::RenderMode::WorldSpace ? t : 0.0f;
  return true;
}

// --- ray casters, event systems, sliders ---

void UiModule::addRaycaster(BaseRaycaster& r) { raycasters_.push_back(&r); }
void UiModule::removeRaycaster(BaseRaycaster& r) { removeFrom(raycasters_, &r); }

void UiModule::addEventSystem(EventSystem& system) {
  eventSystems_.push_back(&system);
  // Warned once per scene; sceneEnding allows it again.
  if (eventSystems_.size() > 1 && !warnedManySystems_) {
    warnedManySystems_ = true;
    engine_.log().warning("There are " + std::to_string(eventSystems_.size()) + " event systems in the scene; only \"" +
                              eventSystems_.front()->gameObject().path() + "\" runs",
                          &system.gameObject());
  }
}

void UiModule::removeEventSystem(EventSystem& system) { removeFrom(eventSystems_, &system); }

EventSystem* UiModule::currentEventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.front(); }

void UiModule::addSlider(Slider& s) { sliders_.push_back(&s); }
void UiModule::removeSlider(Slider& s) { removeFrom(sliders_, &s); }

// --- the cursor ---

void UiModule::setCursor(CursorState state) {
  if (state == cursor_) return;
  cursor_ = std::move(state);
  cursorChanges_.push_back({engine_.time().frameCount, cursor_});
}

// --- immediate-mode drawing ---

void UiModule::setGuiBackend(std::unique_ptr<GuiBackend> backend) {
  guiBackend_ = backend ? std::move(backend) : std::make_unique<GuiRecorder>();
}

GuiRecorder* UiModule::guiRecorder() { return dynamic_cast<GuiRecorder*>(guiBackend_.get()); }

void UiModule::pressGuiButton(std::string text, int timelineLine) { gui_.pendingPresses.push_back({std::move(text), timelineLine}); }

// --- frame work ---

void UiModule::sceneStarted(Scene&) { dirty_ = true; }

void UiModule::sceneEnding(Scene&) {
  // The trees point at objects of the ending scene, so they must go now.
  trees_.clear();
  dirty_ = true;
  warnedManySystems_ = false;
}

void UiModule::afterInput() {
  updateLayout();
  if (EventSystem* system = currentEventSystem()) engine_.guard(*system, "event processing", [&] { system->tick(); });
}

void UiModule::beforeRender() {
  // Indexed, because a sync that adds a slider may move the list's storage.
  for (size_t i = 0; i < sliders_.size(); ++i) {
    Slider* s = sliders_[i];
    engine_.guard(*s, "sync", [&] { s->sync(); });
  }
  // A second layout, so that changes made since the input step show in this frame.
  updateLayout();
}

void UiModule::render() {
  gui_.matrix = GuiMatrix(1.0f);
  gui_.matrixStack.clear();
  gui_.color = Color::white();
  gui_.presses = std::move(gui_.pendingPresses);
  // A moved-from vector has no promised contents, so it is emptied explicitly; presses arriving
  // later wait for the next render.
  gui_.pendingPresses.clear();
  const Input& input = engine_.input();
  GuiFrame frame;
  frame.frame = engine_.time().frameCount;
  frame.screenWidth = engine_.screen().width;
  frame.screenHeight = engine_.screen().height;
  // Input counts y from the bottom, immediate mode from the top: on a screen 600 high, y = 100
  // becomes 500.
  frame.pointer = {input.mousePosition().x, static_cast<float>(frame.screenHeight) - input.mousePosition().y};
  frame.pointerHeld = input.getMouseButton();
  frame.pointerDown = input.getMouseButtonDown();
  frame.pointerUp = input.getMouseButtonUp();
  guiBackend_->beginFrame(frame);
  detail::setCurrentGuiPass(&gui_);
}

void UiModule::endFrame() {
  if (detail::currentGuiPass() != &gui_) return;
  detail::setCurrentGuiPass(nullptr);
  guiBackend_->endFrame();
  // Presses still listed when the pass closes are reported and dropped rather than carried over.
  for (auto& p : gui_.presses)
    engine_.log().warning((p.line > 0 ? "Input timeline line " + std::to_string(p.line) + ": " : std::string()) +
                          "no GUI button \"" + p.text + "\" was drawn to press");
  gui_.presses.clear();
}

}  // namespace somnia
