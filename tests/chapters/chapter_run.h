#pragma once
// A chapter played headless with the real content from one of the input timelines in timelines/ (made by
// timelines/make_timelines.py): the scenes it went through, the log's errors and warnings, and the state
// at the end (the store's keys, the class-wide counters and timers, every object).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace somnia::testing {

struct ChapterOutcome {
  int status = -1;
  std::string out;
  nlohmann::json state;

  std::vector<std::string> scenes() const;
  // Log lines of one level ("ERROR", "WARNING"), without their frame prefix.
  std::vector<std::string> lines(const std::string& level) const;
  const nlohmann::json& object(const std::string& path) const;  // throws when absent
  float setting(const std::string& key) const;                  // 0 when absent, as the store reads
  // Deaths counted during this play: the counter is class-wide and lives for the process, so earlier plays
  // in the same test program are taken off.
  double deaths() const { return state["classWide"]["counters"]["GameOverManager2"].get<double>() - deathsBefore; }
  double deathsBefore = 0;
};

// Each run gets a fresh settings file, seeded with what earlier plays would have stored.
class ChapterRun : public ::testing::Test {
 protected:
  ChapterRun();
  ~ChapterRun() override;

  ChapterOutcome play(const std::string& scene, const std::string& timeline, double seconds,
                      const std::map<std::string, int>& seeded = {});

  std::filesystem::path dir;
};

}  // namespace somnia::testing
