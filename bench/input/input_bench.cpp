// What an input timeline costs a frame: a long timeline (about 150,000 events, none due yet) against a timeline
// of one event, both on an engine frame with an empty scene. With the timeline's cursor the two are alike.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"

#include "platform/input/input_timeline.h"

namespace somnia {
namespace {

std::string timelineText(int events) {
  std::string text;
  for (int i = 0; i < events; ++i)
    text += (i % 2 ? "- at: " + std::to_string(10000000 + i) : "- frame: " + std::to_string(900000000 + i)) + "\n  tap: Fire1\n";
  return text;
}

void runFrames(benchmark::State& state, int events) {
  InputTimeline timeline = InputTimeline::parse(timelineText(events), "bench.yaml");
  Engine engine;
  engine.startScene(std::make_unique<Scene>("bench", 0));
  engine.inputSource = [&](Input& input) { timeline.apply(engine, input); };
  for (auto _ : state) engine.runFrame(1.0f / 60);
  if (engine.time().unscaledTime >= 10000000 || engine.time().frameCount >= 900000000) state.SkipWithError("the clock reached the timeline's events");
}

void FrameWithOneEvent(benchmark::State& state) { runFrames(state, 1); }
BENCHMARK(FrameWithOneEvent);
void FrameWithLongTimeline(benchmark::State& state) { runFrames(state, 148400); }
BENCHMARK(FrameWithLongTimeline);

class Report : public bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    auto one = seconds("FrameWithOneEvent"), many = seconds("FrameWithLongTimeline");
    if (!one || !many) return;
    char line[200];
    const double ratio = *many / *one;
    std::snprintf(line, sizeof line, "\nA frame with 148,400 pending events: %.2fx a frame with one (goal <= 1.5x)  %s\n", ratio,
                  ratio <= 1.5 ? "ok" : "OVER");
    out << line;
  }
};

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  somnia::Report reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
