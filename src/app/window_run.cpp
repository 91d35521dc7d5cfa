#include "app/window_run.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/core/safe_text.h"
#include "platform/core/state_dump.h"
#include "platform/input/device_input.h"
#include "platform/input/input_timeline.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/gl/window_renderer.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_module.h"
#include "app/game_components.h"
#include "app/imgui_gui.h"
#include "platform/core/registry.h"

#ifndef SOMNIA_CONTENT_DIR
#define SOMNIA_CONTENT_DIR "content"
#endif

namespace somnia {

namespace {

WindowResult failed() { return {1, false, {}}; }

bool explicitDriver(const char* name) {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && std::string_view(d) == name;
}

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
  ImGui::Text("%.2f ms (%.0f fps)  99%%: %.2f ms", median, median > 0 ? 1000.0 / median : 0.0, worst);
  ImGui::Text("views %d  draws %d  filter passes %d", r.stats().views, r.stats().drawCalls, r.stats().filterPasses);
  ImGui::End();
}

void drawLoadingBar(float progress, int width, int height) {
  // A thin line near the bottom: the game may show its own loading picture as well.
  const float w = std::min(240.0f, static_cast<float>(width) * 0.4f), h = 4;
  const ImVec2 at((static_cast<float>(width) - w) / 2, static_cast<float>(height) - 24);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(at, ImVec2(at.x + w, at.y + h), IM_COL32(20, 22, 28, 160), 2);
  list->AddRectFilled(at, ImVec2(at.x + w * std::clamp(progress, 0.0f, 1.0f), at.y + h), IM_COL32(190, 200, 220, 220), 2);
}

}  // namespace

float SceneLoadTracker::pending() {
  std::erase_if(entries_, [](const auto& e) { return !e->live; });
  return entries_.empty() ? -1.0f : entries_.front()->progress;
}

namespace {
class TrackedBuild : public SceneBuild {
 public:
  TrackedBuild(std::unique_ptr<SceneBuild> inner, std::shared_ptr<SceneLoadTracker::Entry> entry)
      : inner_(std::move(inner)), entry_(std::move(entry)) {}
  ~TrackedBuild() override { entry_->live = false; }
  float step() override {
    try {
      entry_->progress = inner_->step();
    } catch (...) {
      entry_->live = false;
      throw;
    }
    return entry_->progress;
  }
  bool done() const override { return inner_->done(); }
  std::unique_ptr<Scene> take() override {
    entry_->live = false;
    return inner_->take();
  }

 private:
  std::unique_ptr<SceneBuild> inner_;
  std::shared_ptr<SceneLoadTracker::Entry> entry_;
};
}  // namespace

std::unique_ptr<SceneBuild> SceneLoadTracker::Source::begin(Engine& engine, const BuildScene& entry, int buildIndex) {
  auto e = std::make_shared<Entry>();
  tracker_.entries_.push_back(e);
  return std::make_unique<TrackedBuild>(inner_->begin(engine, entry, buildIndex), e);
}

std::unique_ptr<SceneSource> SceneLoadTracker::wrap(std::unique_ptr<SceneSource> inner) {
  return std::make_unique<Source>(*this, std::move(inner));
}

std::string defaultLogFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state) return std::string(state) + "/somnia/somnia.log";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/somnia/somnia.log";
}

bool phoneShaped(int width, int height, bool touch) {
  if (!touch || width <= 0 || height <= 0) return false;
  const float longSide = static_cast<float>(std::max(width, height)), shortSide = static_cast<float>(std::min(width, height));
  return longSide / shortSide >= 1.7f;
}

WindowResult runWindow(const WindowOptions& o) {
  const bool offscreenWork = !o.screenshotFile.empty() || o.benchFrames.has_value();
  const bool haveDisplay = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) || (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
  // Pictures and benchmarks need no display: SDL's offscreen driver draws through EGL.
  if (offscreenWork && !haveDisplay && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!offscreenWork && !haveDisplay && !std::getenv("SDL_VIDEODRIVER"))
    return {0, true, "no display (DISPLAY and WAYLAND_DISPLAY are unset)"};
  if (!offscreenWork) {
    std::string driver = probeVideoDriver();
    if (driver.empty() || ((driver == "offscreen" || driver == "dummy") && !explicitDriver(driver.c_str())))
      return {0, true, haveDisplay ? "the display cannot be opened" : "no display (DISPLAY and WAYLAND_DISPLAY are unset)"};
  }

  // The log: the terminal, and a file.
  std::string logPath = o.logFile.empty() ? defaultLogFile() : o.logFile;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(logPath).parent_path(), ec);
  auto logFile = std::make_shared<std::ofstream>(logPath, std::ios::app);
  if (!*logFile) {
    if (!o.logFile.empty()) {
      std::fprintf(stderr, "somnia: cannot write the log file %s\n", logPath.c_str());
      return failed();
    }
    std::fprintf(stderr, "somnia: cannot write the log file %s; logging to the terminal only\n", logPath.c_str());
    logFile.reset();
  }

  WindowSettings ws;
  ws.width = o.run.screen.width;
  ws.height = o.run.screen.height;
  ws.hidden = offscreenWork;
  ws.vsync = !offscreenWork;
  ws.fullscreen = o.fullscreen && !offscreenWork;
  std::unique_ptr<GlWindow> window;
  try {
    window = GlWindow::open(ws);
  } catch (const WindowError& e) {
    if (!offscreenWork) return {0, true, e.what()};
    std::fprintf(stderr, "somnia: %s\n", printable(e.what()).c_str());
    return failed();
  }
  int drawW = 0, drawH = 0;
  window->drawableSize(drawW, drawH);

  ViewerProfile viewer;
  if (!o.viewerFile.empty()) {
    try {
      viewer = ViewerProfile::load(o.viewerFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "somnia: %s\n", printable(e.what()).c_str());
      return failed();
    }
  }

  std::filesystem::path content = o.run.contentDir.empty() ? std::filesystem::path(SOMNIA_CONTENT_DIR) : std::filesystem::path(o.run.contentDir);
  SceneLoadTracker loads;  // before the engine, whose scene source reports to it
  registerGameComponents(ComponentRegistry::instance());
  Engine engine(EngineConfig{content, false, o.run.seed, Screen{drawW, drawH}});
  engine.log().addSink(stdoutSink());
  if (logFile)
    engine.log().addSink([logFile](const LogLine& l) {
      *logFile << "[frame " << l.frame << "] " << levelName(l.level) << ": " << printable(l.text) << "\n";
      logFile->flush();
    });
  try {
    engine.setBuildList(loadBuildList(content / "build.yaml"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: the build list cannot be read: %s\n", printable(e.what()).c_str());
    return failed();
  }
  engine.setSceneSource(loads.wrap(std::make_unique<FileSceneSource>()));
  try {
    std::filesystem::path file = o.run.settingsFile.empty() ? SettingsStore::defaultPath() : std::filesystem::path(o.run.settingsFile);
    engine.setSettings(SettingsStore::open(file));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: %s\n", printable(e.what()).c_str());
    return failed();
  }

  std::unique_ptr<WindowRenderer> renderer;
  try {
    renderer = std::make_unique<WindowRenderer>(engine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: the window cannot draw: %s\n", printable(e.what()).c_str());
    return failed();
  }
  renderer->setSize(drawW, drawH);
  renderer->viewer = viewer;
  if (UiModule* ui = engine.module<UiModule>()) installWindowUi(*ui, *renderer);
  float ddpi = 0, hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && hdpi > 20 && vdpi > 20)
    renderer->physicalScreen = {static_cast<float>(drawW) / hdpi * 0.0254f, static_cast<float>(drawH) / vdpi * 0.0254f};
  bool stereo = o.view == WindowOptions::View::Stereo;
  if (o.view == WindowOptions::View::Auto) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) stereo = phoneShaped(mode.w, mode.h, SDL_GetNumTouchDevices() > 0);
  }
  renderer->viewMode = stereo ? ViewMode::Stereo : ViewMode::Mono;

  DeviceInput devices;
  int winW = 0, winH = 0;
  SDL_GetWindowSize(window->sdl(), &winW, &winH);
  devices.setScreen(drawW, drawH, winW, winH);
  std::optional<InputTimeline> timeline;
  if (!o.run.inputFile.empty()) {
    try {
      timeline = InputTimeline::load(o.run.inputFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "somnia: %s\n", printable(e.what()).c_str());
      return failed();
    }
  }
  float frameDelta = 1.0f / 60.0f;
  engine.inputSource = [&](Input& input) {
    devices.fill(input, frameDelta);
    if (timeline) timeline->apply(engine, input);
  };
  engine.onSceneChanged = [&](const Scene& s) {
    renderer->sceneChanged();
    std::printf("[frame %ld] scene: %s\n", engine.time().frameCount, s.name().c_str());
    std::fflush(stdout);
  };
  try {
    bool isFile = o.run.scene.ends_with(".yaml") && std::filesystem::is_regular_file(o.run.scene, ec);
    if (isFile) {
      engine.startScene(loadSceneFile(engine.assets(), std::filesystem::absolute(o.run.scene).string(),
                                      std::filesystem::path(o.run.scene).stem().string(), -1));
    } else if (o.run.scene.empty()) {
      if (engine.buildList().scenes.empty()) throw SceneLoadError("the build list has no scenes");
      engine.startScene(engine.buildList().scenes[0].name);
    } else {
      engine.startScene(o.run.scene);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "somnia: the scene cannot be loaded: %s\n", printable(e.what()).c_str());
    return failed();
  }
  engine.log().info("Window: " + window->driver() + ", OpenGL " + window->glVersion() + ", " + std::to_string(drawW) + "x" +
                    std::to_string(drawH) + (stereo ? ", stereo (" + viewer.name + ")" : ", mono"));

  long maxFrames = o.run.frames ? *o.run.frames : -1;
  if (!o.screenshotFile.empty() && !o.run.frames) maxFrames = 1;
  if (o.benchFrames) maxFrames = *o.benchFrames;
  const double maxSeconds = o.run.seconds && !offscreenWork ? *o.run.seconds : -1;
  const bool fixedStep = o.dtGiven || offscreenWork;
  bool overlay = false;
  if (!offscreenWork) devices.setMouseLook(true);
  std::vector<double> frameMs, recentMs;
  auto last = std::chrono::steady_clock::now();
  for (long frame = 0;; ++frame) {
    if (maxFrames >= 0 && frame >= maxFrames) break;
    if (maxSeconds >= 0 && engine.time().unscaledTime + 1e-9 >= maxSeconds) break;
    bool closed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) closed = true;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window->drawableSize(drawW, drawH);
        SDL_GetWindowSize(window->sdl(), &winW, &winH);
        devices.setScreen(drawW, drawH, winW, winH);
        renderer->setSize(drawW, drawH);
        engine.screen() = Screen{drawW, drawH};
      }
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F3) overlay = !overlay;
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) {
        bool full = SDL_GetWindowFlags(window->sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window->sdl(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      if (e.type == SDL_MOUSEBUTTONDOWN && !devices.mouseLook() && !offscreenWork && e.button.button == SDL_BUTTON_RIGHT) devices.setMouseLook(true);
      devices.handle(e);
    }
    if (closed) break;
    const auto start = std::chrono::steady_clock::now();
    frameDelta = fixedStep ? o.run.dt : std::chrono::duration<float>(start - last).count();
    last = start;
    renderer->beginFrame(frameDelta);
    engine.runFrame(frameDelta);
    if (float p = loads.pending(); p >= 0) drawLoadingBar(p, drawW, drawH);
    if (overlay) drawOverlay(recentMs, *renderer);
    renderer->endFrame();
    if (o.benchFrames) glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    frameMs.push_back(ms);
    recentMs.push_back(ms);
    if (recentMs.size() > 120) recentMs.erase(recentMs.begin());
    if (!offscreenWork) window->swap();
    if (engine.quitRequested()) {
      std::printf("[frame %ld] quit\n", engine.time().frameCount - 1);
      break;
    }
  }
  int status = 0;
  if (!o.screenshotFile.empty()) {
    std::string error;
    if (!renderer->writePng(o.screenshotFile, error)) {
      std::fprintf(stderr, "somnia: %s\n", error.c_str());
      status = 1;
    }
  }
  if (o.benchFrames) {
    std::printf("frames: %zu, median %.3f ms, 99th percentile %.3f ms (%s, %dx%d, %s)\n", frameMs.size(), percentile(frameMs, 0.5),
                percentile(frameMs, 0.99), window->glVersion().c_str(), drawW, drawH, stereo ? "stereo" : "mono");
  }
  if (!o.run.dumpStateFile.empty()) {
    std::ofstream out(o.run.dumpStateFile);
    out << stateDumpText(engine);
    if (!out) {
      std::fprintf(stderr, "somnia: cannot write %s\n", o.run.dumpStateFile.c_str());
      status = 1;
    }
  }
  renderer.reset();  // its GL objects go before the context
  return {status, false, {}};
}

}  // namespace somnia
