// The game's sounds (content/sounds/, written by sox from tools/make_sounds.py) decode with the engine's
// Ogg reader into what the script asked for: mono at 22.05 kHz, of the row's length, neither silent nor
// clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

// Checks each Ogg file in the content folder against a fixed table of names and lengths. The loop
// reads a file whole, decodes it in memory and compares channels, rate, length and peak level.
// Names that pass the table lookup are collected in a map, which is compared with the table at the
// end. The table thus catches both a file it does not list and a listed sound that has no file.
TEST(ContentSoundsTest, EverySoundDecodesAsMadeBySox) {
  // The lengths of the script's table.
  const std::map<std::string, double> seconds = {{"beach_ambience", 12.0}, {"gaze_tick", 0.25}, {"menu_confirm", 0.6},
                                                 {"splash_show", 1.6},     {"splash_voice", 1.6}, {"splash_hide", 1.2},
                                                 {"typing_click_1", 0.045}, {"typing_click_2", 0.05}, {"typing_bell", 0.35},
                                                 {"scare_stinger", 1.6},   {"ambience_low", 8.0},  {"door_creak", 2.0},
                                                 {"ventriloquist_0", 2.2}, {"ventriloquist_1", 1.4},
                                                 {"ventriloquist_2", 2.0}, {"ventriloquist_3", 2.4},
                                                 {"chase_breath", 4.0},    {"chase_shriek", 1.4},  {"chase_heartbeat", 0.8},
                                                 {"alice_0", 2.4},         {"alice_1", 2.0},       {"alice_2", 2.4},
                                                 {"alice_3", 2.4},         {"alice_music_box", 6.0},
                                                 {"prison_drip", 6.0},     {"prison_knock", 1.2},  {"prison_guard", 2.4},
                                                 {"lift_groan", 2.8},      {"lift_hum", 6.0}};
  std::map<std::string, bool> found;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOMNIA_CONTENT_DIR) / "sounds")) {
    if (entry.path().extension() != ".ogg") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The span only views the characters, so they must stay alive until the decoder returns.
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(chars.data()), chars.size());
    const DecodedSound sound = decodeOggVorbis(bytes, entry.path().string());
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.frequency, 22050);
    // This has to be an assertion that ends the test, because the lookup by name two lines below
    // would throw for an unlisted file.
    ASSERT_TRUE(seconds.count(name)) << "a sound the script does not make";
    // The tolerance of 0.01 s is about 220 frames at 22050 Hz.
    EXPECT_NEAR(static_cast<double>(sound.frames()) / sound.frequency, seconds.at(name), 0.01);
    float peak = 0;
    for (float s : sound.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f) << "not silent";
    EXPECT_LE(peak, 1.0f) << "not clipped";
    found[name] = true;
  }
  // Each name in the map was found in the table first, so equal sizes mean equal sets of names.
  EXPECT_EQ(found.size(), seconds.size()) << "every sound of the script is there";
}

}  // namespace
}  // namespace somnia
