// Opening a web page from a window engine: the address goes to xdg-open, found on PATH. When none can be
// started, or it fails, the engine logs it and lists the address as failed, for the window to say so on
// screen. Each case runs with PATH pointing at a folder of its own, so no real browser is ever started.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/engine.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() : dir(std::filesystem::temp_directory_path() / ("somnia-browser-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    if (const char* p = std::getenv("PATH")) savedPath = p;
    setenv("PATH", dir.c_str(), 1);
    EngineConfig c;
    c.headless = false;
    engine = std::make_unique<Engine>(c);
    engine->setSettings(SettingsStore::openInMemory());
    engine->startScene(std::make_unique<Scene>("empty", 0));
  }
  ~BrowserTest() override {
    engine.reset();
    setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  void fakeOpener(int status) {
    const auto file = dir / "xdg-open";
    std::ofstream(file) << "#!/bin/sh\nexit " << status << "\n";
    chmod(file.c_str(), 0755);
  }
  // Frames until the opener has ended and its end was taken in (or a few seconds passed).
  void settle(size_t failures) {
    for (int i = 0; i < 300 && engine->failedURLs.size() < failures; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      engine->runFrame(1.0f / 60);
    }
  }
  std::filesystem::path dir;
  std::string savedPath;
  std::unique_ptr<Engine> engine;
};

TEST_F(BrowserTest, NoOpenerOnThePathIsAFailureAtOnce) {
  LogCapture log(engine->log());
  EXPECT_FALSE(engine->openURL("https://example.org/somnia"));
  EXPECT_THAT(engine->failedURLs, ElementsAre("https://example.org/somnia"));
  EXPECT_TRUE(log.contains("Could not start the system browser for \"https://example.org/somnia\""));
}

TEST_F(BrowserTest, AnOpenerThatFailsIsReportedInALaterFrame) {
  fakeOpener(3);
  LogCapture log(engine->log());
  EXPECT_TRUE(engine->openURL("https://example.org/somnia"));
  settle(1);
  EXPECT_THAT(engine->failedURLs, ElementsAre("https://example.org/somnia"));
  EXPECT_THAT(log.texts(LogLevel::Error),
              ElementsAre("The system browser could not open \"https://example.org/somnia\" (xdg-open ended with status 3)"));
}

TEST_F(BrowserTest, AnOpenerThatSucceedsIsNoFailure) {
  fakeOpener(0);
  EXPECT_TRUE(engine->openURL("https://example.org/somnia"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  settle(0);
  engine->runFrame(1.0f / 60);
  EXPECT_THAT(engine->failedURLs, IsEmpty());
  EXPECT_THAT(engine->openedURLs, ElementsAre("https://example.org/somnia"));
}

}  // namespace
}  // namespace somnia
