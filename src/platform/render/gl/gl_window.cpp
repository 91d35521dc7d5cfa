/*
 * Opens an SDL window with an OpenGL 3.3 core context and keeps both until the object is
 * destroyed. Opening starts SDL's video subsystem if needed, sets the context attributes, creates
 * the window and then the context, and throws WindowError when one of these steps fails. Swapping
 * and the version query rely on that context being current on the calling thread.
 * Address-sanitizer builds also pin the graphics driver in memory.
 */
#include "platform/render/gl/gl_window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The OpenGL driver keeps a few allocations until the process ends and is unloaded before the leak check, so
// its frames could not be named. Sanitizer builds keep the driver loaded and leave its own allocations out.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libSDL2\n"
         "leak:libdbus\nleak:libX11\nleak:libxcb\nleak:libwayland\n";
}

namespace {
// RTLD_NOLOAD finds only a library that is already in the process, and RTLD_NODELETE then keeps it
// there after its last close. The call therefore has to come after the context exists, when the
// driver has been loaded.
void keepDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "libLLVM")))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero tells dl_iterate_phdr to go on to the next library.
        return 0;
      },
      nullptr);
}
}  // namespace
#endif

namespace somnia {

namespace {
// SDL is started once per process; each window keeps its video subsystem open.
void startVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  // SDL reads this hint while it starts, so it has to be set before the init call. Without it SDL
  // would catch SIGINT and SIGTERM and turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches, not as a second mouse
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("no video: ") + SDL_GetError());
}
}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowSettings& s) {
  if (s.width <= 0 || s.height <= 0) throw WindowError("a window needs a positive size");
  startVideo();
  // SDL uses these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The constructor is private, so make_unique cannot call it. Owning the object this early lets
  // the destructor release the window when a later step throws.
  std::unique_ptr<GlWindow> w(new GlWindow);
  w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
  if (!w->window_) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) throw WindowError(std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError());
#if defined(__SANITIZE_ADDRESS__)
  keepDriversLoaded();
#endif
  // epoxy gives the version as major * 10 + minor, so 3.3 is 33 and 4.6 is 46. It asks the current
  // context, which SDL_GL_CreateContext has just set.
  if (epoxy_gl_version() < 33) throw WindowError("OpenGL 3.3 is needed, this driver offers " + w->glVersion());
  SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  return w;
}

GlWindow::~GlWindow() {
  // The context goes before the window it was made for. Either may be null when open() threw
  // halfway.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

// Gives pixels, not window units: on a high-DPI screen a 1280 x 720 window can report 2560 x 1440,
// and viewports need the larger pair.
void GlWindow::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

std::string GlWindow::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

// glGetString returns null without a current context; each missing part then reads "?".
std::string GlWindow::glVersion() const {
  const GLubyte* v = glGetString(GL_VERSION);
  const GLubyte* r = glGetString(GL_RENDERER);
  return std::string(v ? reinterpret_cast<const char*>(v) : "?") + " (" + (r ? reinterpret_cast<const char*>(r) : "?") + ")";
}

// A failed start becomes an empty string instead of an exception. After a success the video
// subsystem stays up, so a later open() skips that step.
std::string probeVideoDriver() {
  try {
    startVideo();
  } catch (const WindowError&) {
    return {};
  }
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace somnia
