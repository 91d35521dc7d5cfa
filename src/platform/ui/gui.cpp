/*
 * Turns immediate-mode GUI calls into GuiDraw records and passes them to the UI module's backend.
 * Each drawing call fills in a record, and emit adds the pass's matrix and color, works out the
 * corners and settles button presses. The shared state is the GuiState opened for the current
 * thread by setCurrentGuiPass; without one, drawing throws. GuiRecorder, the recording backend,
 * relies on the order beginFrame, draws, endFrame, and publishes a pass only when it ends.
 */
#include "platform/ui/gui.h"

#include <cmath>

#include "platform/core/ref.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {
// The pass that is running on this thread, set by UiModule around the engine's onGUI pass.
thread_local GuiState* currentPass = nullptr;

// GLM matrices are indexed by column, so m[2] is the translation column.
GuiMatrix translation(Vec2 t) {
  GuiMatrix m(1.0f);
  m[2] = glm::vec3(t, 1.0f);
  return m;
}

// Carries the point back through the inverse rather than moving the rectangle, so a turned
// rectangle can still be tested with a plain contains. Under a scale of 2 about the origin, the
// screen point (30, 10) is tested as (15, 5). The matrix must have an inverse.
bool insideAfterMatrix(const GuiDraw& call, Vec2 point) {
  GuiMatrix inverse = glm::inverse(call.matrix);
  return call.rect.contains(Gui::transformPoint(inverse, point));
}
}  // namespace

GuiStyle GuiStyle::label() {
  GuiStyle s;
  s.wordWrap = true;
  return s;
}

GuiStyle GuiStyle::box() {
  GuiStyle s;
  s.alignment = TextAnchor::UpperCenter;
  return s;
}

GuiStyle GuiStyle::button() {
  GuiStyle s;
  s.alignment = TextAnchor::MiddleCenter;
  return s;
}

// --- the recording backend ---

void GuiRecorder::beginFrame(const GuiFrame& frame) {
  frame_ = frame;
  current_.clear();
  // The press point outlives its frame: a press in frame 10 can still pair with a release in frame
  // 14.
  if (frame.pointerDown) {
    pressAt_ = frame.pointer;
    pressValid_ = true;
  }
}

bool GuiRecorder::draw(const GuiDraw& call) {
  current_.push_back(call);
  if (call.kind != GuiDraw::Kind::Button) return false;
  // Both points are tested against the button as it is drawn in the release frame, not as it was
  // when the pointer went down. Overlapping buttons that contain both points each report a click.
  bool clicked = frame_.pointerUp && pressValid_ && insideAfterMatrix(call, pressAt_) && insideAfterMatrix(call, frame_.pointer);
  // The record was copied into the list before the click was known, so the copy has to be marked.
  if (clicked) current_.back().pressed = true;
  return clicked;
}

void GuiRecorder::endFrame() {
  // Cleared only after the whole pass, so that every button drawn in the release frame can still
  // compare against the press point.
  if (frame_.pointerUp) pressValid_ = false;
  // Swapping keeps the storage of both lists for reuse. It comes before onFrame, so a callback
  // that reads lastFrame sees the pass it is being told about.
  last_.swap(current_);
  current_.clear();
  lastNumber_ = frame_.frame;
  if (onFrame) onFrame(lastNumber_, last_);
}

// --- the drawing calls ---

GuiState& Gui::state() {
  if (!currentPass) throw EngineFailure("Gui calls are only allowed inside onGUI");
  return *currentPass;
}

bool Gui::inPass() { return currentPass != nullptr; }

// The third component of 1 makes the translation column count.
Vec2 Gui::transformPoint(const GuiMatrix& m, Vec2 p) { return Vec2(m * glm::vec3(p, 1.0f)); }

// Common end of the drawing calls. The matrix and color are copied now, so later changes to the
// state do not affect this record.
bool Gui::emit(GuiDraw& call) {
  GuiState& s = state();
  call.matrix = s.matrix;
  call.color = s.color;
  const Rect& r = call.rect;
  call.corners[0] = transformPoint(s.matrix, {r.x, r.y});
  call.corners[1] = transformPoint(s.matrix, {r.xMax(), r.y});
  call.corners[2] = transformPoint(s.matrix, {r.xMax(), r.yMax()});
  call.corners[3] = transformPoint(s.matrix, {r.x, r.yMax()});
  // The first column is where the x axis points after the matrix. A quarter turn gives (0, 1),
  // hence 90 degrees, clockwise because y grows downwards; the opposite turn gives -90, wrapped to
  // 270.
  call.rotation = wrapDegrees360(glm::degrees(std::atan2(s.matrix[0][1], s.matrix[0][0])));
  bool pressed = false;
  if (call.kind == GuiDraw::Kind::Button) {
    // Queued presses are matched by button text and used up one at a time: with two buttons of the
    // same text and one queued press, the first drawn gets it. The break is required, as erase
    // invalidates the iterator.
    for (auto it = s.presses.begin(); it != s.presses.end(); ++it)
      if (it->text == call.text) {
        s.presses.erase(it);
        pressed = true;
        break;
      }
    call.pressed = pressed;
  }
  // Called even when a queued press already matched, because the backend must still receive the
  // button.
  bool backendPressed = s.module->guiBackend().draw(call);
  return pressed || backendPressed;
}

void Gui::label(const Rect& rect, const std::string& text, const GuiStyle& style) {
  GuiDraw call;
  call.kind = GuiDraw::Kind::Label;
  call.rect = rect;
  call.text = text;
  call.style = style;
  emit(call);
}

void Gui::label(const Rect& rect, const Asset<Texture2D>& image, const GuiStyle& style) {
  GuiDraw call;
  call.kind = GuiDraw::Kind::Label;
  call.rect = rect;
  call.texture = image.shared();
  call.texturePath = image.path();
  call.style = style;
  emit(call);
}

void Gui::label(const Rect& rect, std::shared_ptr<Texture2D> image, const GuiStyle& style) {
  GuiDraw call;
  call.kind = GuiDraw::Kind::Label;
  call.rect = rect;
  call.texture = std::move(image);
  call.style = style;
  emit(call);
}

void Gui::box(const Rect& rect, const std::string& title, const GuiStyle& style) {
  GuiDraw call;
  call.kind = GuiDraw::Kind::Box;
  call.rect = rect;
  call.text = title;
  call.style = style;
  emit(call);
}

bool Gui::button(const Rect& rect, const std::string& text, const GuiStyle& style) {
  GuiDraw call;
  call.kind = GuiDraw::Kind::Button;
  call.rect = rect;
  call.text = text;
  call.style = style;
  return emit(call);
}

void Gui::drawTexture(const Rect& rect, const Asset<Texture2D>& image, ScaleMode mode) {
  std::shared_ptr<Texture2D> texture = image.shared();
  // Fetched before the texture check, so a call outside a pass throws even when there is no
  // texture.
  GuiState& s = state();
  if (!texture) {
    if (!s.warnedNoTexture) s.module->engine().log().warning("Gui::drawTexture was given no texture; nothing is drawn");
    s.warnedNoTexture = true;
    return;
  }
  GuiDraw call;
  call.texturePath = image.path();
  call.kind = GuiDraw::Kind::Texture;
  call.rect = rect;
  call.imageRect = rect;
  call.scaleMode = mode;
  float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  // Sizes of zero or less skip the aspect arithmetic, which divides by them; the picture then
  // keeps the full rectangle and the full texture.
  if (w > 0 && h > 0 && rect.width > 0 && rect.height > 0 && mode != ScaleMode::StretchToFill) {
    float imageAspect = w / h, rectAspect = rect.width / rect.height;
    if (mode == ScaleMode::ScaleToFit) {
      // The whole picture is kept and centred. A 200x100 image (aspect 2) in a 100x100 rectangle
      // gets height 100 / 2 = 50 and starts 25 lower; a narrower image is fitted by height
      // instead.
      if (imageAspect > rectAspect) {
        float fitted = rect.width / imageAspect;
        call.imageRect = {rect.x, rect.y + (rect.height - fitted) * 0.5f, rect.width, fitted};
      } else {
        float fitted = rect.height * imageAspect;
        call.imageRect = {rect.x + (rect.width - fitted) * 0.5f, rect.y, fitted, rect.height};
      }
    } else if (imageAspect > rectAspect) {
      // ScaleAndCrop fills the rectangle and trims the texture instead. For the same 200x100 image
      // in a square, shown is 1 / 2, so u starts at 0.25 and spans 0.5.
      float shown = rectAspect / imageAspect;
      call.uvRect = {(1 - shown) * 0.5f, 0, shown, 1};
    } else {
      float shown = imageAspect / rectAspect;
      call.uvRect = {0, (1 - shown) * 0.5f, 1, shown};
    }
  }
  call.texture = std::move(texture);
  emit(call);
}

void Gui::drawTexture(const Rect& rect, std::shared_ptr<Texture2D> image, ScaleMode mode) {
  drawTexture(rect, Asset<Texture2D>(std::move(image), {}), mode);
}

void Gui::rotateAroundPivot(float degrees, Vec2 pivot) {
  GuiState& s = state();
  float a = glm::radians(degrees);
  GuiMatrix turn(1.0f);
  turn[0] = {std::cos(a), std::sin(a), 0};
  turn[1] = {-std::sin(a), std::cos(a), 0};
  // The rightmost factor acts first: the existing matrix, then pivot to origin, turn, and back.
  // The pivot is therefore in final screen pixels, whatever the matrix was. Turning 90 degrees
  // about (100, 100) takes (110, 100) to (100, 110), below the pivot.
  s.matrix = translation(pivot) * turn * translation(-pivot) * s.matrix;
}

void Gui::scaleAroundPivot(Vec2 scale, Vec2 pivot) {
  GuiState& s = state();
  GuiMatrix sc(1.0f);
  sc[0][0] = scale.x;
  sc[1][1] = scale.y;
  // Same order as in rotateAroundPivot: doubling about (100, 100) takes (110, 100) to (120, 100).
  s.matrix = translation(pivot) * sc * translation(-pivot) * s.matrix;
}

GuiMatrix Gui::matrix() { return state().matrix; }

void Gui::setMatrix(const GuiMatrix& m) {
  GuiState& s = state();
  // Button hit tests invert the matrix, so a nearly flat one is refused before the old one is
  // replaced. The determinant multiplies both scales, so a uniform scale below about 1e-6 is
  // refused too.
  if (std::abs(glm::determinant(m)) < 1e-12f) throw EngineFailure("the GUI matrix cannot be set to a matrix without an inverse");
  s.matrix = m;
}

void Gui::pushMatrix() {
  GuiState& s = state();
  s.matrixStack.push_back(s.matrix);
}

void Gui::popMatrix() {
  GuiState& s = state();
  if (s.matrixStack.empty()) {
    s.module->engine().log().warning("Gui::popMatrix without a matching pushMatrix; the matrix is reset");
    s.matrix = GuiMatrix(1.0f);
    return;
  }
  s.matrix = s.matrixStack.back();
  s.matrixStack.pop_back();
}

Color Gui::color() { return state().color; }
void Gui::setColor(Color c) { state().color = c; }

namespace detail {
// Keeps only the pointer, so the state must outlive the pass, and null closes it. The variable is
// thread-local: set it on the thread that runs onGUI.
void setCurrentGuiPass(GuiState* pass) { currentPass = pass; }
GuiState* currentGuiPass() { return currentPass; }
}  // namespace detail

}  // namespace somnia
