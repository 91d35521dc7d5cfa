#pragma once
// The console table of Google Benchmark, then each bench program's own summary against its baselines and
// goals, read from the time per iteration of every case (the median when cases are repeated).
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace somnia::bench {

class TimingReporter : public benchmark::ConsoleReporter {
 public:
  TimingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      const double time = run.real_accumulated_time / static_cast<double>(run.iterations);
      const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (run.run_type == Run::RT_Iteration)
        last_[name] = time;
      else if (run.aggregate_name == "median")
        median_[name] = time;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    printSummary(GetOutputStream());
  }

 protected:
  virtual void printSummary(std::ostream& out) = 0;

  // Seconds per iteration of a case ("Name" or "Name/arg").
  std::optional<double> seconds(const std::string& name) const {
    if (auto it = median_.find(name); it != median_.end()) return it->second;
    if (auto it = last_.find(name); it != last_.end()) return it->second;
    return std::nullopt;
  }
  std::map<std::string, double> allSeconds() const {
    std::map<std::string, double> all = last_;
    for (const auto& [name, time] : median_) all[name] = time;
    return all;
  }
  const char* medianNote() const { return median_.empty() ? "" : " (medians)"; }

  // One line of the summary: a case against its baseline (a ratio at most `limit`), or against an absolute
  // goal in milliseconds (`baseline` null: under `limit` ms). Prints nothing when a case did not run.
  void printGoal(std::ostream& out, const char* name, const char* baseline, double limit) const {
    auto time = seconds(name);
    if (!time) return;
    char line[256];
    if (baseline) {
      auto base = seconds(baseline);
      if (!base) return;
      const double ratio = *time / *base;
      std::snprintf(line, sizeof line, "  %-22s %8.2fx %-16s (goal <= %gx)  %s\n", name, ratio, baseline, limit,
                    ratio <= limit ? "ok" : "OVER");
    } else {
      const double ms = *time * 1e3;
      std::snprintf(line, sizeof line, "  %-22s %8.4g ms %-15s (goal < %g ms)  %s\n", name, ms, "", limit,
                    ms < limit ? "ok" : "OVER");
    }
    out << line;
  }

 private:
  std::map<std::string, double> last_;
  std::map<std::string, double> median_;
};

// The main of every bench program.
inline int runBenchmarks(int argc, char** argv, TimingReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace somnia::bench
