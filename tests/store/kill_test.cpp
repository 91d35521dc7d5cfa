// Kills a process in the middle of saving, many times, and checks that the store always holds
// exactly the last completed save.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/store/settings_store.h"
#include "support/temp_folder.h"

extern char** environ;

namespace somnia {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKeys = 8;
constexpr int kKills = 40;

// The counter recorded by the hammer, or -1 before it has recorded one.
int readProgress(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  int counter = -1;
  if (!in.read(reinterpret_cast<char*>(&counter), sizeof counter)) return -1;
  return counter;
}

// Checks that every key holds the same save and returns that save's counter (0: none yet).
int checkOneSave(const SettingsStore& store) {
  const int counter = store.getInt("counter");
  if (counter == 0) {
    EXPECT_TRUE(store.entries().empty());
    return 0;
  }
  EXPECT_EQ(store.entries().size(), static_cast<std::size_t>(2 * kKeys + 2));
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(store.getInt("int." + std::to_string(i)), counter) << "key " << i;
    EXPECT_EQ(store.getFloat("float." + std::to_string(i), -1), static_cast<float>(counter)) << "key " << i;
  }
  if (counter % 2 == 0) {
    EXPECT_EQ(store.getInt("switch"), counter);
  } else {
    EXPECT_EQ(store.getFloat("switch", -1), static_cast<float>(counter));
  }
  return counter;
}

TEST(SettingsStoreKill, EveryKillLeavesTheLastCompletedSave) {
  somnia::testing::TempFolder dir;
  const fs::path file = dir / "settings.db";
  const fs::path progress = dir / "progress";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(1, 30);

  int previous = 0;
  int killsWithProgress = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(progress);
    std::string program = STORE_HAMMER, fileArg = file.string(), progressArg = progress.string(),
                keysArg = std::to_string(kKeys);
    char* argv[] = {program.data(), fileArg.data(), progressArg.data(), keysArg.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);

    // The delay counts from the start of the save loop, so slow start-ups still get killed mid-save.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (readProgress(progress) < 0) {
      if (waitpid(child, &status, WNOHANG) == child) FAIL() << "the hammer stopped before saving";
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the hammer did not start";
      }
      std::this_thread::sleep_for(200us);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the hammer stopped by itself";

    const int completed = readProgress(progress);
    auto store = SettingsStore::open(file);
    const int counter = checkOneSave(*store);
    EXPECT_GE(counter, completed) << "a completed save was lost";
    EXPECT_LE(counter, completed + 1) << "the store holds a save that was never made";
    EXPECT_GE(counter, previous) << "the counter went backwards";
    if (counter > previous) ++killsWithProgress;
    previous = counter;
    if (HasFailure()) break;
  }
  // Guards against a test that passes because the hammer never got to save.
  EXPECT_GT(killsWithProgress, kKills / 2) << "most rounds were killed before saving anything";
}

}  // namespace
}  // namespace somnia
