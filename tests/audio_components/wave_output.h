#pragma once
// A window engine's audio on the real output path (mixing thread, device clock) without a sound card: the
// mixer library's wave-file writer, chosen by configuration read when the library is first used, so once
// per test program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_test_util.h"
#include "platform/core/engine.h"

namespace somnia::test {

// A content folder of the program's own, holding sounds/tone.wav (one second at 0.25, `channels` wide), and
// the writer's configuration. Call before the first use of the mixer library; removed when the program ends.
inline const std::filesystem::path& waveOutputRoot(const std::string& program, int channels = 1) {
  static const std::filesystem::path root = [&] {
    auto dir = std::filesystem::temp_directory_path() / ("somnia-" + program + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "openal.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << (dir / "out.wav").string() << "\n";
    setenv("ALSOFT_CONF", (dir / "openal.conf").c_str(), 1);
    const auto bytes = makeWav(kWavFloat, channels, 48000, 32, std::vector<float>(size_t(48000 * channels), 0.25f));
    std::ofstream(dir / "sounds/tone.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    struct Remove : ::testing::Environment {
      explicit Remove(std::filesystem::path d) : dir(std::move(d)) {}
      void TearDown() override { std::filesystem::remove_all(dir); }
      std::filesystem::path dir;
    };
    ::testing::AddGlobalTestEnvironment(new Remove(dir));
    return dir;
  }();
  return root;
}

// Runs frames at about the real frame rate until `done`, up to a generous limit of wall-clock time.
template <class F>
bool runUntil(Engine& engine, F done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    engine.runFrame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  return true;
}

}  // namespace somnia::test
