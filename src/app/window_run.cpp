/*
 * Plays the game in an SDL window with OpenGL, or draws hidden frames for a screenshot or a
 * benchmark. WindowSession::run prepares the log file, window, viewer, engine, renderer and input
 * in that order, since later stages use earlier ones. A failure ends the run with status 1, or
 * with a no-display result that lets the caller play headless. play then repeats one cycle:
 * events, frame time, engine frame with overlays, swap. SceneLoadTracker sits between the engine
 * and its scene source, so that the loop can show how far a load has come.
 */
#include "app/window_run.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include <optional>

#include "app/game_setup.h"
#include "app/imgui_gui.h"
#include "locomotion/comfort_vignette.h"
#include "platform/input/device_input.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/gl/window_renderer.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_module.h"

namespace somnia {

namespace {

// Status 1 with noDisplay false, so the caller does not fall back to a headless run. The reason
// has been printed by then.
WindowResult failed() { return {1, false, {}}; }

// Tells a dummy or offscreen driver chosen through the environment from one that SDL ended up with
// by itself.
bool explicitDriver(const char* name) {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && std::string_view(d) == name;
}

// Takes its own copy because it sorts. The index is rounded to the nearest: for 120 values and p =
// 0.99 it is 117.81 + 0.5, cut to 118, the second largest. No values give 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void drawOverlay(const std::vector<double>& frameMs, const WindowRenderer& r) {
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin("##frame time", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav);
  double median = percentile(frameMs, 0.5), worst = percentile(frameMs, 0.99);
  // The rate follows the median, 8 ms giving 125 fps. Before the first frame has been timed the
  // median is 0, which must not be divided by.
  ImGui::Text("%.2f ms (%.0f fps)  99%%: %.2f ms", median, median > 0 ? 1000.0 / median : 0.0, worst);
  ImGui::Text("views %d  draws %d  filter passes %d", r.stats().views, r.stats().drawCalls, r.stats().filterPasses);
  ImGui::End();
}

// Darkens the edge of the view: a ring from clear at 55 % of the half diagonal to `strength` black beyond
// the corners.
void drawComfortVignette(float strength, int width, int height) {
  if (strength <= 0) return;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const ImVec2 centre(w / 2, h / 2);
  // At 1280x720 the half diagonal is about 734, so the ring runs from 405 to 736. The 2 extra
  // pixels make up for the straight edges of the 64 segments, which dip about 0.9 inside the
  // circle at this size.
  const float outer = std::sqrt(w * w + h * h) / 2 + 2, inner = outer * 0.55f;
  const ImU32 clear = IM_COL32(0, 0, 0, 0), dark = IM_COL32(0, 0, 0, static_cast<int>(255 * std::min(strength, 1.0f)));
  constexpr int kSegments = 64;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  // ImGui needs exactly as many indices and vertices written as are reserved: 6 and 4 for each
  // segment, as in the loop below.
  list->PrimReserve(kSegments * 6, kSegments * 4);
  // A white texel of the font texture leaves the vertex colours as they are, so the fade comes
  // from blending between clear and dark.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / kSegments, a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
    const auto at = [&](float a, float r) { return ImVec2(centre.x + std::cos(a) * r, centre.y + std::sin(a) * r); };
    // Read before the four vertices are written, because each PrimWriteVtx moves the current index
    // on. The quad is then the triangles 0 1 2 and 0 2 3.
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    list->PrimWriteVtx(at(a0, inner), uv, clear);
    list->PrimWriteVtx(at(a1, inner), uv, clear);
    list->PrimWriteVtx(at(a1, outer), uv, dark);
    list->PrimWriteVtx(at(a0, outer), uv, dark);
    for (int k : {0, 1, 2, 0, 2, 3}) list->PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
  }
}

// The width is 40 % of the view up to 240 pixels: 200 in a view 500 wide, 240 at 1280. Progress is
// clamped so the fill stays inside its track.
void drawLoadingBar(float progress, int width, int height) {
  // A thin line near the bottom: the game may show its own loading picture as well.
  const float w = std::min(240.0f, static_cast<float>(width) * 0.4f), h = 4;
  const ImVec2 at((static_cast<float>(width) - w) / 2, static_cast<float>(height) - 24);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(at, ImVec2(at.x + w, at.y + h), IM_COL32(20, 22, 28, 160), 2);
  list->AddRectFilled(at, ImVec2(at.x + w * std::clamp(progress, 0.0f, 1.0f), at.y + h), IM_COL32(190, 200, 220, 220), 2);
}

}  // namespace

// Forgets the loads that have ended and reports the oldest one still running. The result -1 means
// no load, which keeps it apart from a load at 0.
float SceneLoadTracker::pending() {
  std::erase_if(entries_, [](const auto& e) { return !e->live; });
  return entries_.empty() ? -1.0f : entries_.front()->progress;
}

namespace {
// Passes the calls on to the real build and notes its progress in an entry shared with the
// tracker, which may hold the entry longer than the build exists. The entry stops being live when
// the scene is taken, when a step throws, or when the build is dropped before either, so an
// abandoned load does not leave the bar on screen.
class TrackedBuild : public SceneBuild {
 public:
  TrackedBuild(std::unique_ptr<SceneBuild> inner, std::shared_ptr<SceneLoadTracker::Entry> entry)
      : inner_(std::move(inner)), entry_(std::move(entry)) {}
  ~TrackedBuild() override { entry_->live = false; }
  float step() override {
    try {
      entry_->progress = inner_->step();
    } catch (...) {
      // The failed build may be kept for a while by its owner, so the bar is ended now; the error
      // still goes on to the caller.
      entry_->live = false;
      throw;
    }
    return entry_->progress;
  }
  bool done() const override { return inner_->done(); }
  // Forwarded so that the wrapped build is paced like the bare one.
  bool manyStepsPerFrame() const override { return inner_->manyStepsPerFrame(); }
  void finish() override { inner_->finish(); }
  std::unique_ptr<Scene> take() override {
    entry_->live = false;
    return inner_->take();
  }

 private:
  std::unique_ptr<SceneBuild> inner_;
  std::shared_ptr<SceneLoadTracker::Entry> entry_;
};
}  // namespace

// Entries are appended as loads begin, which makes the front one in pending the oldest.
std::unique_ptr<SceneBuild> SceneLoadTracker::Source::begin(Engine& engine, const BuildScene& entry, int buildIndex) {
  auto e = std::make_shared<Entry>();
  tracker_.entries_.push_back(e);
  return std::make_unique<TrackedBuild>(inner_->begin(engine, entry, buildIndex), e);
}

// The source refers back to this tracker, so the tracker must outlive it.
std::unique_ptr<SceneSource> SceneLoadTracker::wrap(std::unique_ptr<SceneSource> inner) {
  return std::make_unique<Source>(*this, std::move(inner));
}

// A variable that is set but empty counts as unset. Without HOME the path starts at the current
// folder.
std::string defaultLogFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state) return std::string(state) + "/somnia/somnia.log";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/somnia/somnia.log";
}

// Works in either orientation: 2400x1080 gives 2.22 and passes, 1280x800 gives 1.6 and does not.
// The first test also keeps a zero side out of the division.
bool phoneShaped(int width, int height, bool touch) {
  if (!touch || width <= 0 || height <= 0) return false;
  const float longSide = static_cast<float>(std::max(width, height)), shortSide = static_cast<float>(std::min(width, height));
  return longSide / shortSide >= 1.7f;
}

namespace {

// The log file of a window run: the one named with --log (which must be writable), else the default one
// (a note when it cannot be written). Null when there is none.
bool openLogFile(const WindowOptions& o, std::shared_ptr<std::ofstream>& file) {
  const std::string path = o.logFile.empty() ? defaultLogFile() : o.logFile;
  // The error code is not looked at: if the folder could not be made, opening the file fails and
  // is handled below.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  file = std::make_shared<std::ofstream>(path, std::ios::app);
  if (*file) return true;
  // A null pointer tells setUpEngine to add no file sink.
  file.reset();
  if (!o.logFile.empty()) {
    std::fprintf(stderr, "somnia: cannot write the log file %s\n", path.c_str());
    return false;
  }
  std::fprintf(stderr, "somnia: cannot write the log file %s; logging to the terminal only\n", path.c_str());
  return true;
}

// Why a play run cannot open a window (it then runs headless), or nothing.
std::optional<std::string> noDisplayReason(bool offscreenWork) {
  // Empty variables count as unset here too.
  const bool haveDisplay = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) || (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
  // Pictures and benchmarks need no display: SDL's offscreen driver draws through EGL.
  if (offscreenWork && !haveDisplay && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // No probing for hidden work; if its driver fails, openWindow reports that as an error.
  if (offscreenWork) return std::nullopt;
  if (!haveDisplay && !std::getenv("SDL_VIDEODRIVER")) return "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  std::string driver = probeVideoDriver();
  // SDL may settle on a driver that shows nothing. Playing on it would leave the player without a
  // picture, so it counts as no display unless it was named in the environment.
  if (driver.empty() || ((driver == "offscreen" || driver == "dummy") && !explicitDriver(driver.c_str())))
    return haveDisplay ? "the display cannot be opened" : "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  return std::nullopt;
}

bool chooseStereo(WindowOptions::View view) {
  // An explicit --stereo or --mono wins. Otherwise the first display's desktop size and the touch
  // devices decide, which needs SDL's video running, so this is called after the window is open.
  // An unreadable display mode means mono.
  if (view != WindowOptions::View::Auto) return view == WindowOptions::View::Stereo;
  SDL_DisplayMode mode;
  return SDL_GetDesktopDisplayMode(0, &mode) == 0 && phoneShaped(mode.w, mode.h, SDL_GetNumTouchDevices() > 0);
}

// A line of text at the top of the view for a few seconds: where the game opened a page, or could not.
class BrowserNotice {
 public:
  // The two counters mark how much of the engine's lists has been shown. When several entries
  // arrive together the last one stays, and a failure replaces an opening because it is looked at
  // second.
  void update(const Engine& engine, float dt) {
    for (; opened_ < engine.openedURLs.size(); ++opened_) show("Opening in your web browser: " + engine.openedURLs[opened_], 4);
    for (; failed_ < engine.failedURLs.size(); ++failed_) show("No web browser could be started. The page is " + engine.failedURLs[failed_], 8);
    left_ -= dt;
  }
  void draw(int width, int height) const {
    if (left_ <= 0) return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The text grows with the view, 33.75 pixels at a height of 1080, but does not go below 18.
    const float size = std::max(18.0f, static_cast<float>(height) / 32);
    const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, text_.c_str());
    const ImVec2 at((static_cast<float>(width) - extent.x) / 2, static_cast<float>(height) * 0.12f);
    list->AddRectFilled(ImVec2(at.x - 12, at.y - 8), ImVec2(at.x + extent.x + 12, at.y + extent.y + 8), IM_COL32(10, 12, 18, 210), 6);
    list->AddText(ImGui::GetFont(), size, at, IM_COL32(235, 238, 245, 255), text_.c_str());
  }

 private:
  void show(std::string text, float seconds) {
    text_ = std::move(text);
    left_ = seconds;
  }
  size_t opened_ = 0, failed_ = 0;
  std::string text_;
  float left_ = 0;
};

// One window run from its options to its end.
class WindowSession {
 public:
  explicit WindowSession(const WindowOptions& o)
      : o_(o), offscreenWork_(!o.screenshotFile.empty() || o.benchFrames.has_value()) {}

  WindowResult run() {
    // Asked before the log file is opened, so a run already known to have no display leaves that
    // file alone.
    if (auto reason = noDisplayReason(offscreenWork_)) return {0, true, *reason};
    if (!openLogFile(o_, logFile_)) return failed();
    if (auto result = openWindow()) return *result;
    // The order matters: the renderer needs the engine and the viewer profile, and the input needs
    // the window and the engine. The first failure skips the rest.
    if (!loadViewer() || !setUpEngine() || !makeRenderer() || !startInput()) return failed();
    Engine& engine = *setup_.engine;
    try {
      // Started only now, so that the scene-change hook finds a renderer and the input source is
      // in place.
      startFirstScene(engine, o_.run.scene);
    } catch (const SetupError& e) {
      std::fprintf(stderr, "somnia: %s\n", e.what());
      return failed();
    }
    engine.log().info("Window: " + window_->driver() + ", OpenGL " + window_->glVersion() + ", " + std::to_string(drawW_) + "x" +
                      std::to_string(drawH_) + (stereo_ ? ", stereo (" + renderer_->viewer.name + ")" : ", mono"));
    play();
    return {finish(), false, {}};
  }

 private:
  std::optional<WindowResult> openWindow() {
    WindowSettings ws;
    ws.width = o_.run.screen.width;
    ws.height = o_.run.screen.height;
    ws.hidden = offscreenWork_;
    // Waiting for the display's refresh has no use for frames that are not shown.
    ws.vsync = !offscreenWork_;
    ws.fullscreen = o_.fullscreen && !offscreenWork_;
    try {
      window_ = GlWindow::open(ws);
    } catch (const WindowError& e) {
      // For a play run this becomes the no-display result and the game can run headless. Hidden
      // drawing has no such substitute, so there it is a failure.
      if (!offscreenWork_) return WindowResult{0, true, e.what()};
      std::fprintf(stderr, "somnia: %s\n", e.what());
      return failed();
    }
    window_->drawableSize(drawW_, drawH_);
    return std::nullopt;
  }

  bool loadViewer() {
    // Without --viewer the default-constructed profile is used.
    if (o_.viewerFile.empty()) return true;
    try {
      viewer_ = ViewerProfile::load(o_.viewerFile);
      return true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "somnia: %s\n", e.what());
      return false;
    }
  }

  bool setUpEngine() {
    try {
      setup_ = setUpGame(o_.run, false, Screen{drawW_, drawH_}, [this](std::unique_ptr<SceneSource> s) { return loads_.wrap(std::move(s)); });
    } catch (const SetupError& e) {
      std::fprintf(stderr, "somnia: %s\n", e.what());
      return false;
    }
    Engine& engine = *setup_.engine;
    // The sink holds its own share of the file, which keeps it open as long as the log keeps the
    // sink. Flushing after each line keeps what was logged if the program dies.
    if (logFile_)
      engine.log().addSink([file = logFile_](const LogLine& l) {
        *file << "[frame " << l.frame << "] " << levelName(l.level) << ": " << l.text << "\n";
        file->flush();
      });
    // Wraps the hook that setUpGame left, so its report still runs after the renderer has been
    // told. The renderer is null until makeRenderer has succeeded and again after finish.
    engine.onSceneChanged = [this, report = engine.onSceneChanged](const Scene& s) {
      if (renderer_) renderer_->sceneChanged();
      report(s);
    };
    return true;
  }

  bool makeRenderer() {
    try {
      renderer_ = std::make_unique<WindowRenderer>(*setup_.engine);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "somnia: the window cannot draw: %s\n", e.what());
      return false;
    }
    renderer_->setSize(drawW_, drawH_);
    renderer_->viewer = viewer_;
    if (UiModule* ui = setup_.engine->module<UiModule>()) installWindowUi(*ui, *renderer_);
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // Densities of 20 or less are taken as unusable and the preset size stays. Otherwise pixels
    // become metres: 2400 pixels at 400 dpi are 6 inches, or 0.1524 m.
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && hdpi > 20 && vdpi > 20)
      renderer_->physicalScreen = {static_cast<float>(drawW_) / hdpi * 0.0254f, static_cast<float>(drawH_) / vdpi * 0.0254f};
    stereo_ = chooseStereo(o_.view);
    renderer_->viewMode = stereo_ ? ViewMode::Stereo : ViewMode::Mono;
    return true;
  }

  bool startInput() {
    // SDL gives pointer positions in window units, while drawing counts pixels. On a scaled
    // display 1280x720 units can be 2560x1440 pixels, so the devices get both sizes.
    SDL_GetWindowSize(window_->sdl(), &winW_, &winH_);
    devices_.setScreen(drawW_, drawH_, winW_, winH_);
    Engine& engine = *setup_.engine;
    engine.inputSource = [this, &engine](Input& input) {
      // The devices fill the input first, so that the timeline can write over them.
      devices_.fill(input, frameDelta_);
      if (!setup_.timeline) return;
      // A head pose from the timeline holds, as it does headless, instead of the devices' next frame
      // (from then on the timeline steers the head).
      const Quat before = timelineHead_ ? *timelineHead_ : input.headRotation();
      input.setHeadRotation(before);
      setup_.timeline->apply(engine, input);
      // A changed rotation is how a timeline pose is noticed. Until the first change the devices
      // go on steering the head.
      if (input.headRotation() != before) timelineHead_ = input.headRotation();
    };
    // A hidden window has no player, so the mouse is not taken.
    if (!offscreenWork_) devices_.setMouseLook(true);
    return true;
  }

  // The window's own events; false when it was closed.
  bool pollEvents() {
    // Closing does not cut the loop short; the events still queued are handled first.
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open = false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
      // Key repeats are left out, otherwise holding F3, V or F11 would switch back and forth.
      const bool pressed = e.type == SDL_KEYDOWN && !e.key.repeat;
      if (pressed && e.key.keysym.scancode == SDL_SCANCODE_F3) overlay_ = !overlay_;
      if (pressed && e.key.keysym.scancode == SDL_SCANCODE_V) comfort_.setEnabled(!comfort_.enabled());
      if (pressed && e.key.keysym.scancode == SDL_SCANCODE_F11) {
        // The flag includes SDL's plain fullscreen bit, so either kind of full screen counts as
        // full.
        bool full = SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_->sdl(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      if (e.type == SDL_MOUSEBUTTONDOWN && !devices_.mouseLook() && !offscreenWork_ && e.button.button == SDL_BUTTON_RIGHT)
        devices_.setMouseLook(true);
      devices_.handle(e);
    }
    return open;
  }

  // The renderer, the devices and the engine each keep a size. They are updated together, or
  // pointer positions and the picture would no longer match.
  void resized() {
    window_->drawableSize(drawW_, drawH_);
    SDL_GetWindowSize(window_->sdl(), &winW_, &winH_);
    devices_.setScreen(drawW_, drawH_, winW_, winH_);
    renderer_->setSize(drawW_, drawH_);
    setup_.engine->screen() = Screen{drawW_, drawH_};
  }

  void play() {
    Engine& engine = *setup_.engine;
    comfort_.setEnabled(o_.comfort);
    // -1 stands for no limit. A screenshot without --frames draws one frame, and a benchmark's own
    // count overrides both.
    long maxFrames = o_.run.frames ? *o_.run.frames : -1;
    if (!o_.screenshotFile.empty() && !o_.run.frames) maxFrames = 1;
    if (o_.benchFrames) maxFrames = *o_.benchFrames;
    const double maxSeconds = o_.run.seconds && !offscreenWork_ ? *o_.run.seconds : -1;
    // Hidden work steps by the fixed time, so what it shows does not depend on how fast the
    // machine draws.
    const bool fixedStep = o_.dtGiven || offscreenWork_;
    // Taken after the start-up, so that its duration does not become one long first step.
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
      if (maxFrames >= 0 && frame >= maxFrames) break;
      // Summed steps can fall a hair short, as ten doubles of 0.1 add up to 0.9999999999999999.
      // The margin prevents an extra frame then.
      if (maxSeconds >= 0 && engine.time().unscaledTime + 1e-9 >= maxSeconds) break;
      if (!pollEvents() || stopRequested()) break;
      const auto start = std::chrono::steady_clock::now();
      frameDelta_ = fixedStep ? o_.run.dt : std::chrono::duration<float>(start - last).count();
      last = start;
      drawFrame();
      // Measured before the swap, so waiting for the display's refresh is not counted.
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      frameMs_.push_back(ms);
      recentMs_.push_back(ms);
      // The overlay looks at the last 120 frames; frameMs_ keeps the whole run for the benchmark
      // line.
      if (recentMs_.size() > 120) recentMs_.erase(recentMs_.begin());
      if (!offscreenWork_) window_->swap();
      if (engine.quitRequested()) {
        std::printf("[frame %ld] quit\n", engine.time().frameCount - 1);
        break;
      }
    }
    // The signal handler only raises a flag, so the save happens here, outside it.
    if (stopRequested()) engine.settings().save();
  }

  void drawFrame() {
    Engine& engine = *setup_.engine;
    // The ImGui drawing has to fall between beginFrame and endFrame. The loading bar and the
    // notice go into the foreground list, which keeps them readable above the vignette in the
    // background one.
    renderer_->beginFrame(frameDelta_);
    engine.runFrame(frameDelta_);
    drawComfortVignette(comfort_.update(engine, frameDelta_), drawW_, drawH_);
    browser_.update(engine, frameDelta_);
    if (float p = loads_.pending(); p >= 0) drawLoadingBar(p, drawW_, drawH_);
    browser_.draw(drawW_, drawH_);
    if (overlay_) drawOverlay(recentMs_, *renderer_);
    renderer_->endFrame();
    // OpenGL calls can return before the work is done; waiting here brings that work into the
    // measured time.
    if (o_.benchFrames) glFinish();
  }

  // The screenshot, the frame times and the state dump; the exit status.
  int finish() {
    // A failed screenshot sets the status but does not stop the rest, so the state dump is still
    // written.
    int status = 0;
    if (!o_.screenshotFile.empty()) {
      std::string error;
      if (!renderer_->writePng(o_.screenshotFile, error)) {
        std::fprintf(stderr, "somnia: %s\n", error.c_str());
        status = 1;
      }
    }
    if (o_.benchFrames)
      std::printf("frames: %zu, median %.3f ms, 99th percentile %.3f ms (%s, %dx%d, %s)\n", frameMs_.size(), percentile(frameMs_, 0.5),
                  percentile(frameMs_, 0.99), window_->glVersion().c_str(), drawW_, drawH_, stereo_ ? "stereo" : "mono");
    if (!o_.run.dumpStateFile.empty() && !writeStateDump(*setup_.engine, o_.run.dumpStateFile)) status = 1;
    renderer_.reset();  // its GL objects go before the context
    return status;
  }

  // Only a reference, so the options must outlive the session, as they do in runWindow.
  const WindowOptions& o_;
  const bool offscreenWork_;
  std::shared_ptr<std::ofstream> logFile_;
  std::unique_ptr<GlWindow> window_;
  int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
  ViewerProfile viewer_;
  SceneLoadTracker loads_;  // before the engine, whose scene source reports to it
  GameSetup setup_;
  // Declared after the window and the engine, and so destroyed before them when a run ends early
  // without reaching finish.
  std::unique_ptr<WindowRenderer> renderer_;
  bool stereo_ = false;
  DeviceInput devices_;
  float frameDelta_ = 1.0f / 60.0f;
  std::optional<Quat> timelineHead_;
  bool overlay_ = false;
  ComfortVignette comfort_;
  BrowserNotice browser_;
  std::vector<double> frameMs_, recentMs_;
};

}  // namespace

WindowResult runWindow(const WindowOptions& o) { return WindowSession(o).run(); }

}  // namespace somnia
