#pragma once
// Immediate-mode drawing: boxes, labels, buttons and pictures that components draw in their onGUI, every
// frame, in screen pixels with the origin at the TOP LEFT (y grows downwards).
//
//   void Popup::onGUI() {
//     Gui::box({100, 100, 200, 120}, "Title");
//     if (Gui::button({110, 195, 80, 20}, "Okay")) close();
//   }
//
// The calls go to a backend: headless engines record them (GuiRecorder); the window front end draws them.
// The GUI matrix (rotateAroundPivot, scaleAroundPivot, setMatrix) and Gui::color apply to every later call of
// the pass; both are reset at the start of each frame's pass, not between components, so a component that
// changes them puts them back (pushMatrix / popMatrix, or a GuiMatrixScope).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"
#include "platform/ui/rect.h"

namespace somnia {

class UiModule;

using GuiMatrix = glm::mat3;  // 2D affine: columns x, y, translation

struct GuiStyle {
  int fontSize = 0;  // points; 0 is the backend's default size
  Color textColor = Color::white();
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  std::shared_ptr<Font> font;  // null: the default font
  bool wordWrap = false;

  // The default looks of labels (upper left, wrapped), boxes (title upper centre) and buttons (centred).
  static GuiStyle label();
  static GuiStyle box();
  static GuiStyle button();
  friend bool operator==(const GuiStyle&, const GuiStyle&) = default;
};

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

// One drawing call as the backend receives it.
struct GuiDraw {
  enum class Kind { Label, Box, Button, Texture };
  Kind kind = Kind::Label;
  Rect rect;                 // as the caller gave it
  Vec2 corners[4];           // top left, top right, bottom right, bottom left of `rect` after the matrix
  GuiMatrix matrix{1.0f};
  float rotation = 0;        // degrees of the matrix's turn, clockwise on screen, in [0, 360)
  std::string text;          // label, box title or button text
  std::shared_ptr<Texture2D> texture;  // picture labels and drawTexture
  std::string texturePath;   // its asset path, when it came from one
  GuiStyle style;
  Color color = Color::white();  // Gui::color at the call
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  Rect imageRect;            // drawTexture: where the picture lands inside `rect`, before the matrix
  Vec4 uvRect{0, 0, 1, 1};   // drawTexture: the part of the texture shown (x, y, width, height)
  bool pressed = false;      // buttons: whether the call reported a press
};

// What a backend knows about the frame it draws.
struct GuiFrame {
  long frame = 0;
  int screenWidth = 0, screenHeight = 0;
  Vec2 pointer{0, 0};  // pixels, origin top left
  bool pointerHeld = false, pointerDown = false, pointerUp = false;
};

// Where the calls of a pass go. The window front end implements one over Dear ImGui.
class GuiBackend {
 public:
  virtual ~GuiBackend() = default;
  virtual void beginFrame(const GuiFrame& frame) = 0;
  // Draws one call; for a button, returns whether the player pressed it.
  virtual bool draw(const GuiDraw& call) = 0;
  virtual void endFrame() = 0;
};

// The headless backend: keeps every call of the pass. A button is pressed when the pointer is released over
// it after going down over it.
class GuiRecorder : public GuiBackend {
 public:
  void beginFrame(const GuiFrame& frame) override;
  bool draw(const GuiDraw& call) override;
  void endFrame() override;

  // The calls of the last finished pass, in call order, and its frame number (-1 before the first).
  const std::vector<GuiDraw>& lastFrame() const { return last_; }
  long lastFrameNumber() const { return lastNumber_; }
  // Called at the end of every pass with its calls.
  std::function<void(long frame, const std::vector<GuiDraw>& calls)> onFrame;

 private:
  std::vector<GuiDraw> current_, last_;
  GuiFrame frame_;
  long lastNumber_ = -1;
  Vec2 pressAt_{0, 0};
  bool pressValid_ = false;
};

// The state of one engine's GUI pass (kept by UiModule).
struct GuiState {
  struct Press {
    std::string text;
    int line = 0;
  };
  UiModule* module = nullptr;
  GuiMatrix matrix{1.0f};
  std::vector<GuiMatrix> matrixStack;
  Color color = Color::white();
  std::vector<Press> pendingPresses;  // for the next pass
  std::vector<Press> presses;         // for this pass
  bool warnedNoTexture = false;
};

class Gui {
 public:
  static void label(const Rect& rect, const std::string& text, const GuiStyle& style = GuiStyle::label());
  static void label(const Rect& rect, const Asset<Texture2D>& image, const GuiStyle& style = GuiStyle::label());
  static void label(const Rect& rect, std::shared_ptr<Texture2D> image, const GuiStyle& style = GuiStyle::label());
  static void box(const Rect& rect, const std::string& title, const GuiStyle& style = GuiStyle::box());
  // True in the pass in which the player pressed the button.
  static bool button(const Rect& rect, const std::string& text, const GuiStyle& style = GuiStyle::button());
  static void drawTexture(const Rect& rect, const Asset<Texture2D>& image, ScaleMode mode = ScaleMode::StretchToFill);
  static void drawTexture(const Rect& rect, std::shared_ptr<Texture2D> image, ScaleMode mode = ScaleMode::StretchToFill);

  // Turns later calls by `degrees` (clockwise on screen) about `pivot`, a point in screen pixels.
  static void rotateAroundPivot(float degrees, Vec2 pivot);
  static void scaleAroundPivot(Vec2 scale, Vec2 pivot);
  static GuiMatrix matrix();
  static void setMatrix(const GuiMatrix& m);
  static void pushMatrix();
  static void popMatrix();  // without a matching push: the identity, and a warning
  static Color color();
  static void setColor(Color c);

  // Whether a GUI pass is running (the calls above raise the engine's failure outside one).
  static bool inPass();
  // Pixels, origin top left: the matrix applied to a point.
  static Vec2 transformPoint(const GuiMatrix& m, Vec2 p);

 private:
  friend class UiModule;
  static GuiState& state();
  static bool emit(GuiDraw& call);
};

namespace detail {
// Opened and closed by UiModule around the engine's onGUI pass.
void setCurrentGuiPass(GuiState* pass);
GuiState* currentGuiPass();
}  // namespace detail

// Restores the GUI matrix at the end of a scope.
class GuiMatrixScope {
 public:
  GuiMatrixScope() { Gui::pushMatrix(); }
  ~GuiMatrixScope() { Gui::popMatrix(); }
  GuiMatrixScope(const GuiMatrixScope&) = delete;
  GuiMatrixScope& operator=(const GuiMatrixScope&) = delete;
};

}  // namespace somnia
