#pragma once
// The system cursor: shown or hidden, locked to the window centre or confined to it, and its image. The
// window front end applies the state; headless runs only record it (UiModule::cursorChanges).
#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace somnia {

class Engine;

enum class CursorLockMode { None, Locked, Confined };
enum class CursorMode { Auto, ForceSoftware };

struct CursorState {
  bool visible = true;
  CursorLockMode lockState = CursorLockMode::None;
  std::shared_ptr<Texture2D> texture;  // null: the system's arrow
  std::string texturePath;             // the asset path of the texture, when it came from one
  Vec2 hotspot{0, 0};                  // pixels from the image's top left
  CursorMode mode = CursorMode::Auto;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class Cursor {
 public:
  // An empty texture restores the system's arrow. A hotspot outside the image is clamped into it, with a warning.
  static void setCursor(Engine& engine, const Asset<Texture2D>& texture, Vec2 hotspot = {0, 0}, CursorMode mode = CursorMode::Auto);
  static void setCursor(Engine& engine, std::shared_ptr<Texture2D> texture, Vec2 hotspot = {0, 0}, CursorMode mode = CursorMode::Auto);
  static bool visible(Engine& engine);
  static void setVisible(Engine& engine, bool visible);
  static CursorLockMode lockState(Engine& engine);
  static void setLockState(Engine& engine, CursorLockMode mode);
  static const CursorState& state(Engine& engine);
};

}  // namespace somnia
