#pragma once
// Small owners of OpenGL objects: shader programs and framebuffers. They need a current context.
#include <epoxy/gl.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace somnia::gl {

class GlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Program {
 public:
  Program() = default;
  // Compiles and links; throws GlError with the driver's message, naming the program.
  Program(std::string_view name, const std::string& vertex, const std::string& fragment);
  ~Program();
  Program(Program&& o) noexcept : id_(o.id_) { o.id_ = 0; }
  Program& operator=(Program&& o) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  GLuint id() const { return id_; }
  void use() const { glUseProgram(id_); }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

// A colour texture (RGBA8) with an optional depth buffer, drawn into and then sampled.
class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  // (Re)creates the buffers when the size changes.
  void ensure(int width, int height, bool withDepth = true);
  void bind() const;
  GLuint texture() const { return color_; }
  GLuint id() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool withDepth_ = false;
};

// Multisampled colour and depth buffers, resolved into a Framebuffer after drawing.
class MultisampleBuffer {
 public:
  MultisampleBuffer() = default;
  ~MultisampleBuffer();
  MultisampleBuffer(const MultisampleBuffer&) = delete;
  MultisampleBuffer& operator=(const MultisampleBuffer&) = delete;
  // (Re)creates the buffers when the size or sample count changes; samples are capped at the driver's limit.
  void ensure(int width, int height, int samples);
  void bind() const;
  // Averages the samples into `target`'s colour.
  void resolveInto(const Framebuffer& target) const;
  int samples() const { return samples_; }

 private:
  void release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

// A full-screen triangle for image passes (no vertex buffer: the vertex shader makes the corners).
extern const char* kFullScreenVertex;

inline void setUniform(GLint at, const Color& c) { glUniform4f(at, c.r, c.g, c.b, c.a); }
inline void setUniform(GLint at, const Vec4& v) { glUniform4f(at, v.x, v.y, v.z, v.w); }
inline void setUniform(GLint at, const Vec3& v) { glUniform3f(at, v.x, v.y, v.z); }
inline void setUniform(GLint at, const Vec2& v) { glUniform2f(at, v.x, v.y); }
inline void setUniform(GLint at, float v) { glUniform1f(at, v); }
inline void setUniform(GLint at, int v) { glUniform1i(at, v); }
inline void setUniform(GLint at, const Mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]); }

}  // namespace somnia::gl
