#pragma once
// Deaths, posters, scores and runes: activators that count when their object becomes active, and managers
// that read the counts every frame to write verdicts and show or hide reward objects.
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/registry.h"
#include "platform/physics/components/physics_events.h"
#include "platform/ui/graphics.h"

namespace somnia {

// The class-wide `Counter` of a manager class ("GameOverManager2", "RuneManager", ...): created at 0 with the
// process and never reset or stored. Throws std::out_of_range for a name that is not a manager class.
float& classCounter(std::string_view managerType);
// Every manager class's counter by class name, for state dumps.
nlohmann::json dumpClassCounters();

// An activator class: the manager classes whose counters it adds 1 to when its object becomes active,
// and whether it takes 1 off again when the object becomes inactive or its scene ends.
struct ActivatorRow {
  const char* type;
  const char* counts[2];  // second may be null
  bool countsDown;
};
extern const ActivatorRow kActivators[7];

class Activator : public Component {
 public:
  explicit Activator(const ActivatorRow& row) : row_(row) {}
  void onEnable() override { add(1); }
  void onDisable() override {
    if (row_.countsDown) add(-1);
  }
  static void describe(TypeBuilder<Activator>&) {}

 private:
  void add(float amount);
  const ActivatorRow& row_;
};

// A row of a verdict table: from which count it holds (that count only, or that count or more), the text
// it shows, and which reward objects it activates.
struct VerdictRow {
  enum Reward : unsigned { kNone = 0, kObject = 1, kGood = 2, kBad = 4 };
  float count;
  bool orMore;
  const char* text;
  unsigned rewards;
};

// Every frame: the first row matching its class's counter sets the 3D text of its own object and activates
// the row's reward objects; with no match nothing changes. It never hides a reward nor clears the text.
class VerdictManager : public Component {
 public:
  ObjectRef ActivateObject;
  ObjectRef ActivateObjectGood;
  ObjectRef ActivateObjectBad;

  void update() override;

 protected:
  template <size_t N>
  VerdictManager(const char* type, const VerdictRow (&rows)[N]) : type_(type), rows_(rows), rowCount_(N) {}

 private:
  const char* type_;
  const VerdictRow* rows_;
  size_t rowCount_;
};

// The death verdict, read from the deaths counted by GameOverActivator2.
class GameOverManager2 : public VerdictManager {
 public:
  GameOverManager2();
  static void describe(TypeBuilder<GameOverManager2>& t) {
    t.field("ActivateObject", &GameOverManager2::ActivateObject)
        .field("ActivateObjectGood", &GameOverManager2::ActivateObjectGood)
        .field("ActivateObjectBad", &GameOverManager2::ActivateObjectBad);
  }
};

// The poster verdict, read from the posters counted by PosterActivator.
class PosterManager : public VerdictManager {
 public:
  PosterManager();
  static void describe(TypeBuilder<PosterManager>& t) {
    t.field("ActivateObject", &PosterManager::ActivateObject)
        .field("ActivateObjectGood", &PosterManager::ActivateObjectGood);
  }
};

// The posters found so far, "0/5" to "5/5", then "6" to "8".
class PosterPreCount : public VerdictManager {
 public:
  PosterPreCount();
  static void describe(TypeBuilder<PosterPreCount>&) {}
};

// A target manager class: activates (or deactivates) `ActivateObject` when its class's counter reaches
// `EndCounter`, or, for RuneReset, when it is 0.
struct TargetRow {
  const char* type;
  bool activates;
  bool atZero;
};
extern const TargetRow kTargets[7];

class TargetManager : public Component {
 public:
  ObjectRef ActivateObject;
  float EndCounter = 5;

  explicit TargetManager(const TargetRow& row) : row_(row) {}
  void update() override;
  static void describe(TypeBuilder<TargetManager>& t) {
    t.field("ActivateObject", &TargetManager::ActivateObject).field("EndCounter", &TargetManager::EndCounter);
  }

 private:
  const TargetRow& row_;
};

// Adds `cubeValue` to `score` on every collision with an object tagged exactly "cube", and shows
// "Score: " and the score on `scoreText`.
class ScoreManager : public Component, public ICollisionHandler {
 public:
  Ref<Text> scoreText;
  float score = 0;
  float cubeValue = 0;

  void onCollisionEnter(const Collision& collision) override;
  static void describe(TypeBuilder<ScoreManager>& t) {
    t.field("scoreText", &ScoreManager::scoreText).field("score", &ScoreManager::score).field("cubeValue", &ScoreManager::cubeValue);
  }
};

}  // namespace somnia
