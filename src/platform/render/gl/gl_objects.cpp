/*
 * Creates, rebuilds and frees the OpenGL objects behind image drawing: shader programs, sampled
 * framebuffers and multisampled ones. Drawing normally goes ensure, then bind, then the draw
 * calls; a multisampled buffer is then resolved into a plain framebuffer, whose texture a later
 * pass can read. Each owner uses 0 for "nothing held", which lets moves and repeated releases work
 * without extra flags.
 */
#include "platform/render/gl/gl_objects.h"

#include <vector>

namespace somnia::gl {

namespace {
// The caller owns the returned shader. On failure the shader is deleted here before the throw.
GLuint compile(std::string_view program, GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed character, so log.data() is a terminated string even if the driver
    // reports an empty log.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(s, length, nullptr, log.data());
    glDeleteShader(s);
    throw GlError("shader \"" + std::string(program) + "\" (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                  ") does not compile: " + log.data());
  }
  return s;
}
}  // namespace

// Vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and
// (-1,3). This one triangle covers the whole viewport, and vUV runs from 0 to 1 across the visible
// part.
const char* kFullScreenVertex = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

Program::Program(std::string_view name, const std::string& vertex, const std::string& fragment) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    // The vertex shader has no owner object yet, so it must be freed by hand when the fragment
    // shader fails.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    // The destructor does not run for an object whose constructor throws, so the program is
    // deleted here.
    glDeleteProgram(id_);
    id_ = 0;
    throw GlError("shader \"" + std::string(name) + "\" does not link: " + log);
  }
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

Program& Program::operator=(Program&& o) noexcept {
  if (this != &o) {
    // Frees the program held so far before taking over the other; the self check above keeps a
    // self-move from deleting its own.
    if (id_) glDeleteProgram(id_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

Framebuffer::~Framebuffer() { release(); }

void Framebuffer::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Clearing the ids makes a second release harmless and makes the next ensure rebuild, since it
  // tests fbo_ first.
  fbo_ = color_ = depth_ = 0;
}

// When nothing has changed it returns without binding anything and the contents stay. A rebuild
// leaves the new framebuffer bound with undefined contents and can change the texture id, so
// callers should call bind and fetch texture() again afterwards.
void Framebuffer::ensure(int width, int height, bool withDepth) {
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (fbo_ && width == width_ && height == height_ && withDepth == withDepth_) return;
  release();
  width_ = width;
  height_ = height;
  withDepth_ = withDepth;
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, and the default minifying filter expects mipmaps, so without this the
  // texture would be incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (withDepth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw GlError("an image buffer of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be made");
}

void Framebuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

MultisampleBuffer::~MultisampleBuffer() { release(); }

void MultisampleBuffer::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
}

void MultisampleBuffer::ensure(int width, int height, int samples) {
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Capped before the comparison below: with a limit of 8, a request for 16 is stored as 8, and
  // the next request for 16 matches instead of rebuilding every time.
  samples = samples > most ? most : samples;
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (fbo_ && width == width_ && height == height_ && samples == samples_) return;
  release();
  width_ = width;
  height_ = height;
  samples_ = samples;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw GlError("a multisampled image buffer of " + std::to_string(samples) + " samples cannot be made");
}

void MultisampleBuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

// The target must already have this buffer's size, because OpenGL rejects a multisample resolve
// that scales. Only colour is copied, not depth, and the target is left bound for both reading and
// drawing.
void MultisampleBuffer::resolveInto(const Framebuffer& target) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.id());
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, target.width(), target.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, target.id());
}

}  // namespace somnia::gl
