#pragma once
// Dear ImGui on the window: its own context, the DejaVu Sans font, and a renderer of its draw lists.
// A frame: begin(size, dt), any ImGui calls, then draw() into the bound framebuffer, as often as needed
// (the stereo view draws the same lists once per eye).
#include "platform/core/math.h"
#include "platform/render/gl/gl_objects.h"

struct ImGuiContext;
struct ImDrawData;

namespace somnia::gl {

class ImGuiRenderer {
 public:
  ImGuiRenderer();  // needs a current GL context
  ~ImGuiRenderer();
  ImGuiRenderer(const ImGuiRenderer&) = delete;
  ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

  // Starts an ImGui frame of `size` pixels; the calls until end() are drawn.
  void begin(Vec2 size, float deltaTime);
  void end();
  // Draws the ended frame's lists into the viewport (x, y, w, h in pixels of the bound framebuffer),
  // stretched from the frame's size.
  void draw(Vec4 viewport) const;
  bool hasContent() const;
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  Program program_;
  GLint projection_ = -1, texture_ = -1;
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, font_ = 0;
  Vec2 size_{1, 1};
};

}  // namespace somnia::gl
