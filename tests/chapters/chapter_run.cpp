/*
 * Plays a scene in this process through runHeadless and turns what the run leaves behind, its
 * captured stdout and its dumped JSON state, into a ChapterOutcome that tests query. The scene and
 * log queries scan the captured text line by line, while the object and setting queries read the
 * state and so need a run that wrote its dump.
 */
#include "chapters/chapter_run.h"

#include "progress/counters.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/headless_run.h"
#include "platform/store/settings_store.h"

namespace somnia::testing {

std::vector<std::string> ChapterOutcome::scenes() const {
  std::vector<std::string> found;
  std::istringstream in(out);
  // The offset 9 is the length of "] scene: ", so "[frame 12] scene: 03_1_Alice" yields
  // "03_1_Alice".
  for (std::string line; std::getline(in, line);)
    if (auto at = line.find("] scene: "); at != std::string::npos && line.rfind("[frame ", 0) == 0)
      found.push_back(line.substr(at + 9));
  return found;
}

std::vector<std::string> ChapterOutcome::lines(const std::string& level) const {
  std::vector<std::string> found;
  std::istringstream in(out);
  const std::string tag = "] " + level + ": ";
  for (std::string line; std::getline(in, line);)
    if (auto at = line.find(tag); at != std::string::npos) found.push_back(line.substr(at + tag.size()));
  return found;
}

// The reference points into this outcome's state, so the outcome must outlive it; the first object
// with the path wins.
const nlohmann::json& ChapterOutcome::object(const std::string& path) const {
  for (const nlohmann::json& o : state["objects"])
    if (o["path"] == path) return o;
  throw std::runtime_error("no object " + path + " in the state");
}

float ChapterOutcome::setting(const std::string& key) const {
  const nlohmann::json& settings = state["settings"];
  return settings.contains(key) ? settings[key].get<float>() : 0.0f;
}

ChapterRun::ChapterRun() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized tests have slashes in their suite and test names, which would otherwise nest
  // folders.
  for (char& c : name)
    if (c == '/') c = '_';
  dir = std::filesystem::temp_directory_path() / ("somnia-chapter-runs-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::create_directories(dir);
}

ChapterRun::~ChapterRun() { std::filesystem::remove_all(dir); }

ChapterOutcome ChapterRun::play(const std::string& scene, const std::string& timeline, double seconds,
                                const std::map<std::string, int>& seeded) {
  const std::filesystem::path settings = dir / "settings.db";
  // One test may play several times in the same folder, so the previous play's settings must go
  // first.
  std::filesystem::remove(settings);
  if (!seeded.empty()) {
    auto store = SettingsStore::open(settings);
    for (const auto& [key, value] : seeded) store->setInt(key, value);
    store->save();
  }
  HeadlessOptions o;
  o.scene = scene;
  o.seconds = seconds;
  o.inputFile = (std::filesystem::path(CHAPTER_TIMELINES_DIR) / timeline).string();
  o.contentDir = SOMNIA_CONTENT_DIR;
  o.settingsFile = settings.string();
  o.dumpStateFile = (dir / "state.json").string();
  ChapterOutcome run;
  // Read before the run, which raises the same counter; deaths() subtracts this value.
  run.deathsBefore = dumpClassCounters()["GameOverManager2"].get<double>();
  ::testing::internal::CaptureStdout();
  run.status = runHeadless(o);
  run.out = ::testing::internal::GetCapturedStdout();
  // If the dump cannot be opened, state stays null, and status and output are still returned.
  if (std::ifstream in(o.dumpStateFile); in) run.state = nlohmann::json::parse(in);
  return run;
}

}  // namespace somnia::testing
