/*
 * Keeps one count per manager class in a process-wide table and turns the counts into texts and
 * object activation. Activators change the counts as their objects are enabled, and managers poll
 * them in update; the two sides meet only through the class name, which must be in the table. The
 * counts outlive scenes, so a manager in a later scene sees what earlier ones added. ScoreManager
 * stands apart, with a score of its own per instance.
 */
#include "progress/counters.h"

#include <stdexcept>

#include "platform/physics/components/collider.h"
#include "platform/render/text_mesh.h"
#include "progress/texts.h"

namespace somnia {

namespace {

struct NamedCounter {
  const char* type;
  float value;
};

// Every manager class's Counter, alive for the process.
NamedCounter counters[] = {{"GameOverManager2", 0}, {"PosterManager", 0}, {"PosterPreCount", 0},
                           {"BadScoreManager", 0},  {"MiddleScoreManager", 0}, {"TotalScoreManager", 0},
                           {"RuneManager", 0},      {"RuneManager2", 0},       {"RuneManagerHide", 0},
                           {"RuneReset", 0}};

using R = VerdictRow;

// Counts 0 to 14 each have a row and the last takes the rest, so every whole count from 0 up finds
// a verdict. Rewards stay active as the count climbs: passing from 5 to 6 adds the bad object
// without hiding the good one.
const VerdictRow kDeathVerdicts[] = {
    {0, false, "Nice ! You're dead 0 time", R::kObject | R::kGood},
    {1, false, "Nice ! You're dead 1 time", R::kGood},
    {2, false, "Not bad, You're dead 2 times", R::kGood},
    {3, false, "Not bad, You're dead 3 times", R::kGood},
    {4, false, "Not bad, You're dead 4 times", R::kGood},
    {5, false, "Not bad, You're dead 5 times", R::kGood},
    {6, false, "Bad, You're dead 6 times", R::kBad},
    {7, false, "Bad, You're dead 7 times", R::kBad},
    {8, false, "OMG ! You're dead 8 times", R::kBad},
    {9, false, "OMG ! You're dead 9 times", R::kBad},
    {10, false, "OMG ! You're dead 10 times", R::kBad},
    {11, false, "OMG ! You're dead 11 times", R::kBad},
    {12, false, "OMG ! You're dead 12 times", R::kBad},
    {13, false, "OMG ! You're dead 13 times", R::kBad},
    {14, false, "OMG ! You're dead 14 times", R::kBad},
    {15, true, "OMG ! You're dead more than 15 times !", R::kBad},
};

// No row is open-ended, so a count of 9 matches nothing and the text of 8 stays. PosterManager
// registers no ActivateObjectBad field, so a kBad row here would need one first.
const VerdictRow kPosterVerdicts[] = {
    {0, false, "Bad, You found 0/5 poster", R::kNone},
    {1, false, "Bad, You found 1/5 poster", R::kNone},
    {2, false, "Not Bad, You found 2/5 poster", R::kGood},
    {3, false, "Not Bad, You found 3/5 poster", R::kGood},
    {4, false, "Not Bad, You found 4/5 poster", R::kGood},
    {5, false, "Excellent ! You found all 5 poster", R::kObject},
    {6, false, "You found 6 poster", R::kNone},
    {7, false, "You found 7 poster", R::kNone},
    {8, false, "You found 8 poster", R::kNone},
};

// PosterPreCount registers no reward fields, which is why these rows carry kNone.
const VerdictRow kPosterProgress[] = {
    {0, false, "0/5", R::kNone}, {1, false, "1/5", R::kNone}, {2, false, "2/5", R::kNone},
    {3, false, "3/5", R::kNone}, {4, false, "4/5", R::kNone}, {5, false, "5/5", R::kNone},
    {6, false, "6", R::kNone},   {7, false, "7", R::kNone},   {8, false, "8", R::kNone},
};

}  // namespace

// Each name in the second column must have an entry in `counters`, or enabling the activator
// throws. PosterActivator feeds two managers, so the verdict and the progress text advance
// together.
const ActivatorRow kActivators[7] = {
    {"GameOverActivator2", {"GameOverManager2", nullptr}, false},
    {"PosterActivator", {"PosterManager", "PosterPreCount"}, false},
    {"BadScoreActivator", {"BadScoreManager", nullptr}, false},
    {"MiddleScoreActivator", {"MiddleScoreManager", nullptr}, false},
    {"TotalScoreActivator", {"TotalScoreManager", nullptr}, false},
    {"RuneActivator", {"RuneManager", nullptr}, true},  // counts the rune objects active at the moment
    {"RuneActivator2", {"RuneManager2", nullptr}, false},
};

// No component changes the counters of RuneManagerHide and RuneReset: they act on a count that stays 0.
const TargetRow kTargets[7] = {
    {"BadScoreManager", true, false}, {"MiddleScoreManager", true, false}, {"TotalScoreManager", true, false},
    {"RuneManager", true, false},     {"RuneManager2", true, false},       {"RuneManagerHide", false, false},
    {"RuneReset", false, true},
};

// Returns a reference into the static table, so callers change the count in place and the
// reference stays valid for the process.
float& classCounter(std::string_view managerType) {
  for (NamedCounter& counter : counters)
    if (managerType == counter.type) return counter.value;
  throw std::out_of_range("no counter of a manager class " + std::string(managerType));
}

nlohmann::json dumpClassCounters() {
  nlohmann::json all = nlohmann::json::object();
  for (const NamedCounter& counter : counters) all[counter.type] = counter.value;
  return all;
}

// With three RuneActivator objects enabled the count is 3, and disabling one gives 2. For
// RuneActivator2 it would stay 3, and enabling that object again would make it 4.
void Activator::add(float amount) {
  for (const char* manager : row_.counts)
    if (manager) classCounter(manager) += amount;
}

GameOverManager2::GameOverManager2() : VerdictManager("GameOverManager2", kDeathVerdicts) {}
PosterManager::PosterManager() : VerdictManager("PosterManager", kPosterVerdicts) {}
PosterPreCount::PosterPreCount() : VerdictManager("PosterPreCount", kPosterProgress) {}

void VerdictManager::update() {
  const float count = classCounter(type_);
  for (size_t i = 0; i < rowCount_; ++i) {
    const VerdictRow& row = rows_[i];
    // For 17 deaths the exact rows fail and the row for 15 matches through orMore. Exact float
    // comparison works because activators change counts in whole steps of 1.
    if (!(count == row.count || (row.orMore && count > row.count))) continue;
    textMeshOn(gameObject()).text = row.text;
    // The rewards are bits, tested one by one, so a row can activate several objects. A reference
    // is followed only when its bit is set, so a reward no row uses may stay unassigned.
    if (row.rewards & R::kObject) ActivateObject->setActive(true);
    if (row.rewards & R::kGood) ActivateObjectGood->setActive(true);
    if (row.rewards & R::kBad) ActivateObjectBad->setActive(true);
    return;
  }
}

void TargetManager::update() {
  const float count = classCounter(row_.type);
  // Tests equality, not a threshold. With EndCounter 5, a count of 4 or 6 leaves the object as it
  // is, while at 5 the state is set again every frame.
  if (count == (row_.atZero ? 0.0f : EndCounter)) ActivateObject->setActive(row_.activates);
}

void ScoreManager::onCollisionEnter(const Collision& collision) {
  // The null test must come first, since the tag is read through the object.
  if (!collision.gameObject || collision.gameObject->tag() != "cube") return;
  score += cubeValue;
  // The text is written only on a hit, so until the first cube the label keeps whatever it showed
  // before.
  scoreText->text = "Score: " + floatText(score);
}

}  // namespace somnia
