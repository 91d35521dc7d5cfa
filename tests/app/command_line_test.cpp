/*
 * Feeds argument lists to parseCommandLine() and checks the CommandLine it returns, without
 * starting a run. Refused arguments must give status 2 and one exact message, while accepted ones
 * leave status -1 and fill in the options. The messages are compared in full, so a change of
 * wording or of a limit in the parser has to be made in the table here too.
 */
#include "app/command_line.h"

#include <gmock/gmock.h>

#include <sstream>

namespace somnia {
namespace {

// Splits at whitespace and knows no quotes, so it cannot produce an empty argument or one with a
// space inside. The cases with empty names list their arguments directly for that reason.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Numbers from the command line are whole or finite decimals within a range; anything else is refused with
// status 2 before the run starts (NaN seconds or frame times used to run without end).
TEST(CommandLineTest, BadNumbersAreRefusedWithAMessage) {
  // Where a number is wrong decides the message. For --seconds, nan and inf are refused as not
  // finite, while 1e300 is finite and fails the range instead. Whole-number options refuse 0x10,
  // 2.5 and 1e15 alike, and 4294967296 is one more than the largest seed. The byte 0xFF in an
  // unknown option must come back as the visible text \xFF. The last two rows pair options that
  // are accepted alone but clash with --headless.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--seconds", "nan"}, "somnia: --seconds expects a number of seconds, got \"nan\" (it must be a finite number)"},
      {{"--seconds", "inf"}, "somnia: --seconds expects a number of seconds, got \"inf\" (it must be a finite number)"},
      {{"--seconds", "1e300"}, "somnia: --seconds must be from 0 to 10000000"},
      {{"--seconds", "-1"}, "somnia: --seconds must be from 0 to 10000000"},
      {{"--dt", "nan"}, "somnia: --dt expects a frame time in seconds, got \"nan\" (it must be a finite number)"},
      {{"--dt", "0"}, "somnia: --dt must be more than 0"},
      {{"--dt", "1e-30"}, "somnia: --dt must be from 0.000001 to 1 second"},
      {{"--frames", "0x10"}, "somnia: --frames expects a whole number of frames from 0 to 1000000000, got \"0x10\""},
      {{"--frames", "-3"}, "somnia: --frames expects a whole number of frames from 0 to 1000000000, got \"-3\""},
      {{"--frames", "2.5"}, "somnia: --frames expects a whole number of frames from 0 to 1000000000, got \"2.5\""},
      {{"--frames", "1e15"}, "somnia: --frames expects a whole number of frames from 0 to 1000000000, got \"1e15\""},
      {{"--bench-frames", "1e15"}, "somnia: --bench-frames expects a whole number of frames, 1 or more (at most 1000000)"},
      {{"--bench-frames", "0"}, "somnia: --bench-frames expects a whole number of frames, 1 or more (at most 1000000)"},
      {{"--seed", "nan"}, "somnia: --seed expects a whole number from 0 to 4294967295, got \"nan\""},
      {{"--seed", "1e20"}, "somnia: --seed expects a whole number from 0 to 4294967295, got \"1e20\""},
      {{"--seed", "4294967296"}, "somnia: --seed expects a whole number from 0 to 4294967295, got \"4294967296\""},
      {{"--screen", "99999999999x99999999999"}, "somnia: --screen expects WIDTHxHEIGHT, each 1 to 16384, got \"99999999999x99999999999\""},
      {{"--screen", "10"}, "somnia: --screen expects WIDTHxHEIGHT, each 1 to 16384, got \"10\""},
      {{"--screen", "640x0"}, "somnia: --screen expects WIDTHxHEIGHT, each 1 to 16384, got \"640x0\""},
      {{"--settings", ""}, "somnia: --settings needs a file, got an empty name"},
      {{"--input", ""}, "somnia: --input needs a timeline file, got an empty name"},
      {{"--frames"}, "somnia: --frames needs a whole number of frames (see --help)"},
      {{"--bogus\xff"}, "somnia: unknown option \"--bogus\\xFF\" (see --help)"},
      {{"--screenshot-every-scene", ""}, "somnia: --screenshot-every-scene needs a folder, got an empty name"},
      {{"--headless", "--bench-frames", "5"},
       "somnia: --screenshot, --screenshot-every-scene and --bench-frames draw frames; they cannot be used with --headless"},
      {{"--headless", "--screenshot-every-scene", "shots"},
       "somnia: --screenshot, --screenshot-every-scene and --bench-frames draw frames; they cannot be used with --headless"},
  };
  for (const auto& [args, error] : cases) {
    CommandLine line = parseCommandLine(args);
    // The expected message is printed on failure, as it tells which row of the table went wrong.
    EXPECT_EQ(line.status, 2) << error;
    EXPECT_EQ(line.error, error);
  }
}

TEST(CommandLineTest, GoodOptionsFillTheRun) {
  // Two values sit on their upper limits: 4294967295 is the largest seed, one below the value
  // refused above, and 16384 is the largest screen side.
  CommandLine line = parseCommandLine(words(
      "--headless --scene tutorial --frames 120 --seconds 2.5 --dt 0.02 --seed 4294967295 --screen 16384x9 "
      "--settings s.db --input in.yaml --dump-state out.json --content c --stereo --log l.txt"));
  // The test stops here if parsing failed, since the options would not be worth comparing; the
  // parser's message is shown instead.
  ASSERT_EQ(line.status, -1) << line.error;
  const HeadlessOptions& run = line.options.run;
  EXPECT_TRUE(line.headlessAsked);
  // Window-only options do not clash with --headless as the frame-drawing ones do: the line is
  // accepted and both facts are recorded.
  EXPECT_TRUE(line.windowOnly);
  EXPECT_EQ(run.scene, "tutorial");
  EXPECT_EQ(run.frames, 120);
  // 2.5 is exact in binary, so plain equality holds; 0.02 is not, and is compared as a float.
  EXPECT_EQ(run.seconds, 2.5);
  EXPECT_FLOAT_EQ(run.dt, 0.02f);
  EXPECT_TRUE(line.options.dtGiven);
  EXPECT_EQ(run.seed, 4294967295u);
  EXPECT_EQ(run.screen.width, 16384);
  EXPECT_EQ(run.screen.height, 9);
  EXPECT_TRUE(line.options.screenGiven);
  EXPECT_EQ(run.settingsFile, "s.db");
  EXPECT_EQ(run.inputFile, "in.yaml");
  EXPECT_EQ(run.dumpStateFile, "out.json");
  EXPECT_EQ(run.contentDir, "c");
  EXPECT_EQ(line.options.view, WindowOptions::View::Stereo);
  EXPECT_EQ(line.options.logFile, "l.txt");
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_EQ(parseCommandLine({"--bench-frames", "300"}).options.benchFrames, 300);
  const CommandLine comfort = parseCommandLine({"--comfort", "--fullscreen", "--viewer", "v.yaml", "--screenshot", "s.png"});
  EXPECT_TRUE(comfort.options.comfort);
  EXPECT_TRUE(comfort.options.fullscreen);
  EXPECT_EQ(comfort.options.viewerFile, "v.yaml");
  EXPECT_EQ(comfort.options.screenshotFile, "s.png");
  EXPECT_TRUE(comfort.windowOnly);
  // Parsed alone, so the window-only mark must come from this option and not from a neighbour.
  const CommandLine shots = parseCommandLine({"--screenshot-every-scene", "shots"});
  EXPECT_EQ(shots.options.sceneShotsDir, "shots");
  EXPECT_TRUE(shots.windowOnly);
}

}  // namespace
}  // namespace somnia
