// The window's loading bar follows background scene loads, and only those.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/window_run.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

TEST(SceneLoadTrackerTest, PendingWhileABackgroundLoadRunsOrWaitsForItsSwitch) {
  // The process id keeps test runs that overlap from sharing a folder.
  auto root = std::filesystem::temp_directory_path() / ("somnia-loads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  // The third entry names a scene file that is never written, which makes its load fail.
  std::ofstream(root / "build.yaml") << "scenes:\n  - {name: a, file: scenes/a.yaml}\n  - {name: b, file: scenes/b.yaml}\n"
                                        "  - {name: broken, file: scenes/missing.yaml}\n";
  std::ofstream(root / "scenes/a.yaml") << "objects: [{name: A}]\n";
  std::ofstream(root / "scenes/b.yaml") << "objects: [{name: B}]\n";
  {
    // Declared before the engine so that it is destroyed after it, since the engine holds the
    // scene source the tracker wrapped. The block ends both before the folder is removed.
    SceneLoadTracker tracker;
    EngineConfig c;
    c.contentRoot = root;
    Engine engine(c);
    engine.setSettings(SettingsStore::openInMemory());
    engine.setBuildList(loadBuildList(root / "build.yaml"));
    engine.setSceneSource(tracker.wrap(std::make_unique<FileSceneSource>()));
    engine.startScene("a");
    // A negative value means that nothing is pending; zero or more is the progress to show.
    EXPECT_LT(tracker.pending(), 0) << "a scene started at once is no background load";

    auto load = engine.loadSceneAsync("b");
    // Set before the first frame runs, so the load cannot switch scenes until the test allows it.
    load->allowSceneActivation = false;
    engine.runFrame(1.0f / 60);
    const float first = tracker.pending();
    EXPECT_GE(first, 0);
    for (int i = 0; i < 5; ++i) engine.runFrame(1.0f / 60);
    // Progress may stand still during the hold but must not fall back.
    EXPECT_GE(tracker.pending(), first) << "held at its switch, still pending";
    EXPECT_EQ("a", engine.scene().name());
    load->allowSceneActivation = true;
    engine.runFrame(1.0f / 60);
    EXPECT_EQ("b", engine.scene().name());
    EXPECT_LT(tracker.pending(), 0);

    engine.loadScene("a");
    engine.runFrame(1.0f / 60);
    EXPECT_LT(tracker.pending(), 0) << "immediate loads finish within their frame";

    engine.loadSceneAsync("broken");
    // Several frames give the load time to start and fail.
    for (int i = 0; i < 5; ++i) engine.runFrame(1.0f / 60);
    EXPECT_LT(tracker.pending(), 0) << "a failed load is not waited for";
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace somnia
