/*
 * Changes the system cursor by copying the UI module's current CursorState, altering some fields
 * and handing the whole state back, so a new image leaves visibility and lock mode alone. Nothing
 * is stored here: the getters read the same module state. Each call needs the UI module to be
 * installed and throws EngineFailure otherwise.
 */
#include "platform/ui/cursor.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {
UiModule& ui(Engine& engine) {
  auto* m = engine.module<UiModule>();
  if (!m) throw EngineFailure("the cursor needs the UI service, which is not installed");
  return *m;
}

std::string describe(Vec2 v) {
  // Trims the six decimals of std::to_string: 12.500000 becomes 12.5, while 100.000000 stops at
  // the point and then loses it, giving 100.
  auto num = [](float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return "(" + num(v.x) + ", " + num(v.y) + ")";
}
}  // namespace

void Cursor::setCursor(Engine& engine, const Asset<Texture2D>& texture, Vec2 hotspot, CursorMode mode) {
  CursorState s = ui(engine).cursor();
  s.texture = texture.shared();
  s.texturePath = texture.path();
  s.mode = mode;
  s.hotspot = {0, 0};
  if (s.texture) {
    Vec2 size{static_cast<float>(s.texture->width()), static_cast<float>(s.texture->height())};
    // The last pixel is size - 1, so (40, -3) on a 32x32 image becomes (31, 0). The inner max
    // keeps the upper bound from going negative for an image without pixels.
    Vec2 clamped = glm::clamp(hotspot, Vec2(0, 0), glm::max(size - Vec2(1, 1), Vec2(0, 0)));
    if (clamped != hotspot)
      engine.log().warning("Cursor hotspot " + describe(hotspot) + " lies outside the " + std::to_string(s.texture->width()) + "x" +
                           std::to_string(s.texture->height()) + " cursor image; it is moved to " + describe(clamped));
    s.hotspot = clamped;
  }
  ui(engine).setCursor(std::move(s));
}

void Cursor::setCursor(Engine& engine, std::shared_ptr<Texture2D> texture, Vec2 hotspot, CursorMode mode) {
  setCursor(engine, Asset<Texture2D>(std::move(texture), {}), hotspot, mode);
}

bool Cursor::visible(Engine& engine) { return ui(engine).cursor().visible; }

void Cursor::setVisible(Engine& engine, bool visible) {
  CursorState s = ui(engine).cursor();
  s.visible = visible;
  ui(engine).setCursor(std::move(s));
}

CursorLockMode Cursor::lockState(Engine& engine) { return ui(engine).cursor().lockState; }

void Cursor::setLockState(Engine& engine, CursorLockMode mode) {
  CursorState s = ui(engine).cursor();
  s.lockState = mode;
  ui(engine).setCursor(std::move(s));
}

const CursorState& Cursor::state(Engine& engine) { return ui(engine).cursor(); }

}  // namespace somnia
