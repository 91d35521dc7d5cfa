/*
 * Runs a separate Dear ImGui context and draws its output with OpenGL. The constructor builds the
 * font texture, the shader and the buffers; after that a frame goes through begin(), the ImGui
 * calls, end() and then draw(). ImGui keeps the finished draw lists until the next begin(), so
 * draw() can repeat them for several viewports. Each frame method makes this object's context the
 * current one and leaves it so.
 */
#include "platform/render/gl/imgui_renderer.h"

#include <imgui.h>

#include <filesystem>

namespace somnia::gl {

namespace {
// Places ImGui's 2D pixel positions through the projection alone; colour and uv pass straight to
// the fragment stage, which multiplies the vertex colour by the texture.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = vColor * texture(uTexture, vUV); }
)";
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

ImGuiRenderer::ImGuiRenderer() {
  IMGUI_CHECKVERSION();
  // CreateContext() leaves an already current context in place, so the new one is selected by hand
  // for the setup and the earlier one is put back at the end.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the game
  io.LogFilename = nullptr;
  io.BackendRendererName = "somnia_gl";
  // Promises ImGui that draw() honours each command's vertex offset, so one list can hold more
  // than 65536 vertices even with 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  std::error_code ec;
  // The error code overload reports a failed lookup as false instead of throwing, and ImGui's
  // built-in font is used then.
  if (std::filesystem::is_regular_file(kFontFile, ec)) io.Fonts->AddFontFromFileTTF(kFontFile, 18.0f);
  else io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Asking for the pixels builds the atlas, so the font has to be added before this. The memory
  // belongs to the atlas.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The GL texture name travels through ImGui as its texture id; draw() casts it back when it
  // binds a command's texture.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 6;

  program_ = Program("immediate drawing", kVertex, kFragment);
  projection_ = program_.uniform("uProjection");
  texture_ = program_.uniform("uTexture");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // GL_TRUE normalises the four colour bytes, so 255 arrives in the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  if (previous) ImGui::SetCurrentContext(previous);
}

ImGuiRenderer::~ImGuiRenderer() {
  glDeleteTextures(1, &font_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
  glDeleteVertexArrays(1, &vao_);
  ImGui::DestroyContext(context_);
}

void ImGuiRenderer::begin(Vec2 size, float deltaTime) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // A side is at least 1, because draw() divides by both. A minimised window of 0 x 0 becomes 1 x
  // 1.
  size_ = {size.x > 1 ? size.x : 1, size.y > 1 ? size.y : 1};
  io.DisplaySize = ImVec2(size_.x, size_.y);
  // ImGui requires a positive time step, so a zero or negative one counts as a sixtieth of a
  // second.
  io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
  ImGui::NewFrame();
}

void ImGuiRenderer::end() {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
}

// Draw data is null before the first end() and is invalid between begin() and end(), so the answer
// is meant for after end().
bool ImGuiRenderer::hasContent() const {
  ImGui::SetCurrentContext(context_);
  ImDrawData* d = ImGui::GetDrawData();
  return d && d->Valid && d->CmdListsCount > 0 && d->TotalVtxCount > 0;
}

// Sets the GL state it needs and turns only the scissor test off again: blending stays on, culling
// and depth testing stay off, and the viewport stays changed. Whatever draws next has to set its
// own.
void ImGuiRenderer::draw(Vec4 viewport) const {
  ImGui::SetCurrentContext(context_);
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid || data->CmdListsCount == 0) return;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour blends by source alpha, while alpha adds up as coverage, so an opaque target keeps
  // alpha 1 under translucent windows.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.z),
             static_cast<GLsizei>(viewport.w));
  // ImGui's pixels run from the top left; the viewport's from the bottom left.
  const float L = 0, R = size_.x, T = 0, B = size_.y;
  // The last group is the translation. For a frame of 800 x 600 it is (-1, 1), so pixel (0, 0)
  // lands at the top left (-1, 1) and (800, 600) at the bottom right (1, -1).
  const Mat4 ortho = {{2 / (R - L), 0, 0, 0}, {0, 2 / (T - B), 0, 0}, {0, 0, -1, 0}, {(R + L) / (L - R), (T + B) / (B - T), 0, 1}};
  program_.use();
  setUniform(projection_, ortho);
  glUniform1i(texture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  const float sx = viewport.z / size_.x, sy = viewport.w / size_.y;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)), list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value and not a function that can be called.
        // A real callback has to leave program, vertex array and buffers as it found them, since
        // the loop does not bind them again for the next command.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const ImVec4 c = cmd.ClipRect;
      if (c.z <= c.x || c.w <= c.y) continue;
      // Scales the clip rectangle to the viewport and flips it. With a frame of 800 x 600 in a
      // viewport of 1600 x 1200 at the origin, the clip (10, 20)-(110, 70) becomes x 20, y (600 -
      // 70) * 2 = 1060, width 200, height 100.
      glScissor(static_cast<GLint>(viewport.x + c.x * sx), static_cast<GLint>(viewport.y + (size_.y - c.w) * sy),
                static_cast<GLsizei>((c.z - c.x) * sx), static_cast<GLsizei>((c.w - c.y) * sy));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      // IdxOffset counts indices and becomes a byte offset here; VtxOffset is added to each index
      // by the GL.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)), static_cast<GLint>(cmd.VtxOffset));
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace somnia::gl
