#pragma once
// The window and its OpenGL 3.3 core context. Works under X11 and Wayland, and with SDL's offscreen driver
// (EGL, no display at all), which the tests and screenshots use.
#include <memory>
#include <stdexcept>
#include <string>

struct SDL_Window;

namespace somnia {

class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowSettings {
  std::string title = "Somnia";
  int width = 1280, height = 720;
  bool hidden = false;      // screenshots and benchmarks draw without showing a window
  bool fullscreen = false;  // the desktop's own size
  bool vsync = true;
};

class GlWindow {
 public:
  // Opens the window and makes its context current; throws WindowError with SDL's reason.
  static std::unique_ptr<GlWindow> open(const WindowSettings& settings);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* sdl() const { return window_; }
  void drawableSize(int& width, int& height) const;
  void swap();
  // "x11", "wayland", "offscreen", ...
  std::string driver() const;
  // True when the video driver shows windows to a person (not the offscreen one).
  bool onDisplay() const { return driver() != "offscreen" && driver() != "dummy"; }
  std::string glVersion() const;

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

// The video driver SDL would pick, without opening a window: empty when none can start.
std::string probeVideoDriver();

}  // namespace somnia
