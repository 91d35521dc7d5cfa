/*
 * Turns the argument list into a CommandLine in one pass from left to right. Each argument is
 * matched as an option, and an option that takes a value also consumes the argument after it,
 * checking it before it is stored. The pass ends as soon as the status leaves -1, through --help
 * (0) or the first refusal (2), so one error at most is reported. When an option is repeated, the
 * later value replaces the earlier one. Conflicts with --headless are checked after the pass,
 * because options may come in any order.
 */
#include "app/command_line.h"

#include <cmath>
#include <optional>

#include "platform/core/numbers.h"
#include "platform/core/safe_text.h"

namespace somnia {

namespace {

// Holds the arguments by reference, so the vector must outlive the parser. The result is not reset
// between calls, so one parser serves one parse().
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  CommandLine parse() {
    // The index is a member because value() moves it too. With "--frames 10 --mono", the option
    // starts at 0, value() moves to 1, and the loop goes on at 2.
    for (i_ = 0; i_ < args_.size() && out_.status < 0; ++i_) option(args_[i_]);
    return out_;
  }

 private:
  void refuse(const std::string& message) {
    // The first refusal stands: a later one changes neither its status nor its message.
    if (out_.status >= 0) return;
    out_.status = 2;
    // Messages can quote arguments just as they were typed, so the whole text goes through
    // printable().
    out_.error = "somnia: " + printable(message);
  }

  std::optional<std::string> value(const std::string& what) {
    // The next argument is taken whatever it looks like, even with a leading dash. That is how
    // "--dt -1" reaches the range check and gets its own message.
    if (i_ + 1 >= args_.size()) {
      refuse(arg_ + " needs " + what + " (see --help)");
      return std::nullopt;
    }
    return args_[++i_];
  }
  // A file or folder name: an empty one would silently mean the default.
  std::optional<std::string> name(const std::string& what) {
    auto v = value(what);
    if (v && v->empty()) {
      refuse(arg_ + " needs " + what + ", got an empty name");
      return std::nullopt;
    }
    return v;
  }
  std::optional<long> whole(const std::string& what, long min, long max) {
    auto v = value(what);
    if (!v) return std::nullopt;
    auto n = parseWholeNumber(*v, min, max);
    if (!n) {
      refuse(arg_ + " expects " + what + " from " + std::to_string(min) + " to " + std::to_string(max) + ", got \"" + *v + "\"");
      return std::nullopt;
    }
    // The number lies between two long bounds, so the cast loses nothing.
    return static_cast<long>(*n);
  }
  // Checks only that the text is a finite number; the range is left to the calling option.
  std::optional<double> decimal(const std::string& what) {
    auto v = value(what);
    if (!v) return std::nullopt;
    ParsedNumber n = parseDecimal(*v);
    if (!n) {
      refuse(arg_ + " expects " + what + ", got \"" + *v + "\"" +
             (n.problem == NumberProblem::NotFinite ? " (it must be a finite number)" : ""));
      return std::nullopt;
    }
    return n.value;
  }

  void option(const std::string& arg) {
    // Kept so that a refusal can still name the option after the index has moved on to its value.
    arg_ = arg;
    WindowOptions& w = out_.options;
    HeadlessOptions& run = w.run;
    if (arg == "--help" || arg == "-h") {
      out_.help = true;
      out_.status = 0;
    } else if (arg == "--headless") {
      out_.headlessAsked = true;
    } else if (arg == "--scene") {
      if (auto v = name("a scene name or file")) run.scene = *v;
    } else if (arg == "--frames") {
      if (auto n = whole("a whole number of frames", 0, kMaxFrames)) run.frames = *n;
    } else if (arg == "--seconds") {
      if (auto s = decimal("a number of seconds")) {
        // A refused number is still stored below, which does no harm because status 2 ends the
        // program before the options are used.
        if (*s < 0 || *s > kMaxSeconds) refuse("--seconds must be from 0 to " + std::to_string(static_cast<long>(kMaxSeconds)));
        run.seconds = *s;
      }
    } else if (arg == "--dt") {
      if (auto dt = decimal("a frame time in seconds")) {
        // Zero and negative times get their own message; a positive one such as 0.0000001 falls
        // through to the range message.
        if (*dt <= 0) refuse("--dt must be more than 0");
        else if (*dt < kMinFrameTime || *dt > kMaxFrameTime) refuse("--dt must be from 0.000001 to 1 second");
        run.dt = static_cast<float>(*dt);
        w.dtGiven = true;
      }
    } else if (arg == "--input") {
      if (auto v = name("a timeline file")) run.inputFile = *v;
    } else if (arg == "--settings") {
      if (auto v = name("a file")) run.settingsFile = *v;
    } else if (arg == "--seed") {
      // The upper bound is the largest 32-bit unsigned value, so the cast keeps every accepted
      // seed.
      if (auto n = whole("a whole number", 0, 4294967295L)) run.seed = static_cast<unsigned>(*n);
    } else if (arg == "--screen") {
      screen();
    } else if (arg == "--dump-state") {
      if (auto v = name("a file")) run.dumpStateFile = *v;
    } else if (arg == "--content") {
      if (auto v = name("a folder")) run.contentDir = *v;
    } else if (arg == "--stereo" || arg == "--mono") {
      w.view = arg == "--stereo" ? WindowOptions::View::Stereo : WindowOptions::View::Mono;
      // Only recorded here: parsing does not refuse a window option because this flag is set.
      out_.windowOnly = true;
    } else if (arg == "--viewer") {
      if (auto v = name("a viewer profile file")) w.viewerFile = *v;
      out_.windowOnly = true;
    } else if (arg == "--fullscreen") {
      w.fullscreen = true;
      out_.windowOnly = true;
    } else if (arg == "--comfort") {
      w.comfort = true;
      out_.windowOnly = true;
    } else if (arg == "--log") {
      if (auto v = name("a file")) w.logFile = *v;
    } else if (arg == "--screenshot") {
      if (auto v = name("a PNG file")) w.screenshotFile = *v;
      out_.windowOnly = true;
    } else if (arg == "--screenshot-every-scene") {
      if (auto v = name("a folder")) w.sceneShotsDir = *v;
      out_.windowOnly = true;
    } else if (arg == "--bench-frames") {
      auto v = value("a whole number of frames");
      if (!v) return;
      auto n = parseWholeNumber(*v, 1, kMaxBenchFrames);
      if (!n) refuse("--bench-frames expects a whole number of frames, 1 or more (at most " + std::to_string(kMaxBenchFrames) + ")");
      else w.benchFrames = static_cast<long>(*n);
      out_.windowOnly = true;
    } else {
      refuse("unknown option \"" + arg + "\" (see --help)");
    }
  }

  void screen() {
    auto v = value("WIDTHxHEIGHT");
    if (!v) return;
    const size_t x = v->find('x');
    auto side = [&](std::string_view text) { return parseWholeNumber(text, 1, kMaxScreenSide); };
    std::optional<std::int64_t> width, height;
    // "1920x1080" splits at index 4 into "1920" and "1080". Only the first x splits, so
    // "1920x1080x2" leaves "1080x2" as the height, which is refused. Without an x both sides stay
    // empty and the same message follows.
    if (x != std::string::npos) width = side(std::string_view(*v).substr(0, x)), height = side(std::string_view(*v).substr(x + 1));
    if (!width || !height) {
      refuse("--screen expects WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide) + ", got \"" + *v + "\"");
      return;
    }
    out_.options.run.screen = {static_cast<int>(*width), static_cast<int>(*height)};
    out_.options.screenGiven = true;
  }

  const std::vector<std::string>& args_;
  size_t i_ = 0;
  std::string arg_;
  CommandLine out_;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line = Parser(args).parse();
  // The status test keeps an earlier error or a --help answer from being overwritten. A given
  // benchFrames is at least 1, so it counts as true here.
  if (line.status < 0 && line.headlessAsked && (!line.options.screenshotFile.empty() || !line.options.sceneShotsDir.empty() ||
                                                  line.options.benchFrames)) {
    line.status = 2;
    line.error = "somnia: --screenshot, --screenshot-every-scene and --bench-frames draw frames; they cannot be used with --headless";
  }
  return line;
}

}  // namespace somnia
