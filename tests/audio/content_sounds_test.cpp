// The game's sounds (content/sounds/, written by sox from tools/make_sounds.py) decode with the engine's
// Ogg reader into what the script asked for: mono at 22.05 kHz, no longer than the row's length, neither silent
// nor clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

TEST(ContentSoundsTest, EverySoundDecodesAsMadeBySox) {
  // The lengths of the script's table: its rows begin ("name", seconds,
  std::map<std::string, double> seconds;
  {
    std::ifstream script(std::filesystem::path(SOMNIA_CONTENT_DIR) / ".." / "tools" / "make_sounds.py");
    const std::regex row(R"re(^\s*\("(\w+)", ([0-9.]+),)re");
    std::smatch m;
    for (std::string line; std::getline(script, line);)
      if (std::regex_search(line, m, row)) seconds[m[1]] = std::stod(m[2]);
  }
  ASSERT_GT(seconds.size(), 10u) << "the script's table was not read";
  std::map<std::string, bool> found;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOMNIA_CONTENT_DIR) / "sounds")) {
    if (entry.path().extension() != ".ogg") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(chars.data()), chars.size());
    const DecodedSound sound = decodeOggVorbis(bytes, entry.path().string());
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.frequency, 22050);
    ASSERT_TRUE(seconds.count(name)) << "a sound the script does not make";
    // The script trims each sound to its row's length; a recipe's own fade may end it sooner (a drip).
    EXPECT_LE(static_cast<double>(sound.frames()) / sound.frequency, seconds.at(name) + 0.01);
    EXPECT_GT(sound.frames(), 0u);
    float peak = 0;
    for (float s : sound.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f) << "not silent";
    EXPECT_LE(peak, 1.0f) << "not clipped";
    found[name] = true;
  }
  EXPECT_EQ(found.size(), seconds.size()) << "every sound of the script is there";
}

}  // namespace
}  // namespace somnia
