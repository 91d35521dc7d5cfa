// The somnia command with the window: screenshots without a display, frame-time runs, and the fall-back to
// a headless run when there is no display to play on, and the signals that end a game.
#include <gmock/gmock.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace somnia {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the built program as a separate process, and keeps its store, log and pictures in a folder
// named after the test's process id. The folder is made anew for each test and removed after it.
class CommandTest : public ::testing::Test {
 protected:
  CommandTest() : dir(std::filesystem::temp_directory_path() / ("somnia-command-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~CommandTest() override { std::filesystem::remove_all(dir); }
  // Runs somnia with no display at all; returns standard output and error together.
  std::string run(const std::string& args, int& status, bool withSettings = true) {
    // Without the option the program picks its own store, which the tests of the default place
    // need.
    const std::string settings = withSettings ? "--settings " + (dir / "settings.db").string() + " " : "";
    // The display variables are removed even where the machine has a display, and the XDG folders
    // are moved into the test's folder, so default logs and stores land there. A shell runs this
    // line and splits args at spaces, as if typed.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_STATE_HOME=" + (dir / "state").string() +
                                " XDG_DATA_HOME=" + (dir / "data").string() + " " SOMNIA_BINARY_DIR "/src/app/somnia " + settings + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    int raw = pclose(pipe);
    // -1 stands for a run that did not exit by itself, such as one ended by a signal. It cannot be
    // mistaken for an exit status, which is 0 to 255.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }
  const std::string room = "--content " SOMNIA_SOURCE_DIR "/tests/window/content --scene room";
  std::filesystem::path dir;
};

TEST_F(CommandTest, AScreenshotIsDrawnWithoutADisplay) {
  int status = -1;
  const std::string png = (dir / "room.png").string();
  std::string out = run(room + " --screenshot " + png + " --frames 2 --screen 200x120", status);
  ASSERT_EQ(0, status) << out;
  EXPECT_THAT(out, HasSubstr("[frame 0] scene: room"));
  int w = 0, h = 0, n = 0;
  // Asks for four channels whatever the file holds, so the loop below can step by 4.
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(nullptr, pixels);
  EXPECT_EQ(200, w);
  EXPECT_EQ(120, h);
  long sum = 0;
  for (int i = 0; i < w * h * 4; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
  stbi_image_free(pixels);
  // The mean of red, green and blue added together, which can reach 765. 60 therefore means about
  // 20 per channel.
  EXPECT_GT(sum / (w * h), 60) << "the lit room, not a black picture";
  // The log went to the default file too.
  std::ifstream log(dir / "state/somnia/somnia.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_THAT(text.str(), HasSubstr("INFO: Window: offscreen"));
}

TEST_F(CommandTest, PlayingWithoutADisplayRunsHeadlessAndSaysSo) {
  int status = -1;
  const std::string content = "--content " SOMNIA_SOURCE_DIR "/tests/window/content";
  std::string out = run(content + " --frames 3", status);
  EXPECT_EQ(0, status);
  EXPECT_THAT(out, HasSubstr("no display (DISPLAY and WAYLAND_DISPLAY are unset), so the game ran headless instead"));
  EXPECT_THAT(out, HasSubstr("It played on the settings store given with --settings."));
  EXPECT_THAT(out, HasSubstr("to play, start somnia where a display is available"));
  EXPECT_THAT(out, HasSubstr("[frame 0] scene: room"));
  // The same run, but headless by request: the notice belongs to the fall-back alone.
  out = run(content + " --headless --frames 3", status);
  EXPECT_THAT(out, Not(HasSubstr("ran headless instead")));
}

TEST_F(CommandTest, TheHeadlessFallBackLeavesThePlayersOwnStoreAlone) {
  int status = -1;
  // The real game from a fresh start: a long enough run would mark the tutorial done in the store it plays on.
  std::string out = run("--seconds 1", status, false);
  EXPECT_EQ(0, status) << out;
  EXPECT_THAT(out, HasSubstr("It used a temporary settings store: your saved game and settings were not touched."));
  // This path is where XDG_DATA_HOME, set in run(), would put the default store.
  EXPECT_FALSE(std::filesystem::exists(dir / "data/somnia/settings.db")) << "the player's store was not opened";
  out = run("--headless --frames 2", status, false);
  EXPECT_THAT(out, HasSubstr("headless without --settings: playing on a temporary settings store"));
  EXPECT_FALSE(std::filesystem::exists(dir / "data/somnia/settings.db"));
}

TEST_F(CommandTest, FrameTimesArePrintedAfterABenchmarkRun) {
  int status = -1;
  std::string out = run(room + " --bench-frames 5 --screen 160x90", status);
  EXPECT_EQ(0, status) << out;
  // Only the frame count and the labels are checked, since the times depend on the machine.
  EXPECT_THAT(out, HasSubstr("frames: 5, median "));
  EXPECT_THAT(out, HasSubstr("99th percentile"));
}

TEST_F(CommandTest, BadWindowOptionsAreRefused) {
  const std::string blocked = (dir / "a-file").string();  // a file where a folder would have to be
  // The temporary stream closes at the end of this statement, so the file exists before the first
  // command runs. A path below a plain file cannot be created even by root, which a folder without
  // write permission would not ensure.
  std::ofstream(blocked) << "x";
  struct Case {
    std::string args;
    int status;
    std::string error;
  } cases[] = {
      {"--bench-frames 0", 2, "--bench-frames expects a whole number of frames, 1 or more"},
      {"--headless --screenshot x.png", 2, "cannot be used with --headless"},
      {"--screenshot", 2, "--screenshot needs a PNG file"},
      {room + " --screenshot x.png --viewer /nonexistent.yaml", 1, "cannot read the viewer profile /nonexistent.yaml"},
      {room + " --screenshot " + blocked + "/x.png", 1, "cannot write " + blocked + "/x.png"},
      {room + " --screenshot x.png --log " + blocked + "/log", 1, "cannot write the log file " + blocked + "/log"},
  };
  // Status 2 goes with options that are wrong in themselves, and 1 with files that cannot be read
  // or written once the options are accepted.
  for (const Case& c : cases) {
    int status = -1;
    std::string out = run(c.args, status);
    EXPECT_EQ(c.status, status) << c.args;
    EXPECT_THAT(out, HasSubstr(c.error)) << c.args;
  }
}

// A stop signal ends a game like its end: the store is saved and closed (no -wal or -shm left) and the
// status is 0, in the invisible window and headless alike.
TEST_F(CommandTest, StopSignalsSaveTheStoreAndExitCleanly) {
  struct Case {
    int signal;
    const char* mode;  // "" for the window
  };
  for (Case c : {Case{SIGTERM, ""}, Case{SIGINT, ""}, Case{SIGHUP, ""}, Case{SIGTERM, "--headless"}}) {
    // Each case has its own store name, because the wait below looks for this store's -wal file
    // and one from another case would end it too early.
    const std::filesystem::path store = dir / ("signal-" + std::to_string(c.signal) + c.mode + ".db");
    const std::string log = (dir / "signal.log").string();
    // Started with fork and not with run(), as the test needs the program's own process id to send
    // the signal to.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
      // Opening for writing empties the log of the case before; standard error is then added to
      // the same file.
      std::freopen(log.c_str(), "w", stdout);
      std::freopen(log.c_str(), "a", stderr);
      const std::string binary = SOMNIA_BINARY_DIR "/src/app/somnia", settings = store.string();
      // The list holds bare pointers into binary and settings, so both strings must live until
      // execv. Sixty seconds is far longer than the test waits, so an early end comes from the
      // signal.
      std::vector<const char*> args{binary.c_str(), "--settings", settings.c_str(), "--scene", "02_Beach_MainMenu", "--seconds", "60"};
      if (*c.mode) args.push_back(c.mode);
      args.push_back(nullptr);
      execv(binary.c_str(), const_cast<char* const*>(args.data()));
      // Reached only if execv fails. Without it the child would carry on as a second copy of the
      // test; _exit also skips the exit handlers and buffers copied from the parent.
      _exit(127);
    }
    // Wait until the game has opened its store and runs frames.
    for (int i = 0; i < 200 && !std::filesystem::exists(store.string() + "-wal"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The -wal file shows that the store is open, for which the loop above waits up to 200 * 25 ms
    // = 5 s. This pause lets some frames run as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, c.signal);
    int raw = 0;
    // Blocks until the program has ended, so the file checks below see what it left behind.
    waitpid(pid, &raw, 0);
    std::ifstream in(log);
    std::stringstream out;
    out << in.rdbuf();
    // A process killed by the signal's default action fails here, since it never exits by itself.
    // The program has to catch the signal and return 0.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "signal " << c.signal << " " << c.mode << ": " << raw << "\n" << out.str();
    EXPECT_TRUE(std::filesystem::exists(store));
    // SQLite removes its -wal and -shm files when the last connection closes in good order, so one
    // left over would mean that the store was not closed.
    EXPECT_FALSE(std::filesystem::exists(store.string() + "-wal")) << "signal " << c.signal << " " << c.mode;
    EXPECT_FALSE(std::filesystem::exists(store.string() + "-shm")) << "signal " << c.signal << " " << c.mode;
  }
}

}  // namespace
}  // namespace somnia
