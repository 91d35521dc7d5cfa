#pragma once
// The window's immediate-mode drawing and on-screen controls, over Dear ImGui and the window renderer.
//
// ImGuiGui is the UI module's GUI backend in a window: it keeps the same record of calls as the headless
// recorder (and the same button presses) and paints each call with ImGui's draw lists. drawCanvases paints the
// on-screen controls: screen-space canvases with ImGui, world-space canvases as pictures in the 3D scene.
#include "platform/ui/gui.h"

namespace somnia {

class Engine;
class UiModule;
class WindowRenderer;

class ImGuiGui : public GuiBackend {
 public:
  explicit ImGuiGui(WindowRenderer& renderer) : renderer_(renderer) {}
  void beginFrame(const GuiFrame& frame) override;
  bool draw(const GuiDraw& call) override;
  void endFrame() override;
  const GuiRecorder& recorder() const { return recorder_; }

 private:
  void paint(const GuiDraw& call);
  WindowRenderer& renderer_;
  GuiRecorder recorder_;
  GuiFrame frame_;
};

// Installs ImGuiGui as `ui`'s backend and hooks the controls into `renderer`'s frames. Returns the backend.
ImGuiGui& installWindowUi(UiModule& ui, WindowRenderer& renderer);

// Paints the screen-space controls of this frame with ImGui (done by the hook installWindowUi sets).
void drawScreenControls(UiModule& ui, WindowRenderer& renderer);

}  // namespace somnia
