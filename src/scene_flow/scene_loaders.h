#pragma once
// The loaders that chain the game's scenes: timed loaders, loaders answering "active_action", and loaders
// that act when called with their own object's name.
#include <string>

#include "platform/core/registry.h"

namespace somnia {

// What a timed loader does besides loading, in the order the table gives.
enum class LoaderStep {
  Plain,                 // load the target
  ChooseByTutorialFlag,  // load "02_Beach_MainMenu" once the tutorial is done, else "tutorial"
  ResetRunTimeFirst,     // totaltime := 0, save, then load
  MarkTutorialDoneAfter  // load, then tutorial := 1, save
};

struct TimedLoaderRow {
  const char* type;
  float wait;
  const char* target;
  LoaderStep step = LoaderStep::Plain;
};

// Counts its fixed wait down by the scaled frame delta while active; strictly below zero it acts, every
// frame, until the scene is replaced (no latch: the scenes rely on the repetition).
class TimedSceneLoader : public Component {
 public:
  explicit TimedSceneLoader(const TimedLoaderRow& row) : row_(row), timeLeft(row.wait) {}
  void update() override;
  static void describe(TypeBuilder<TimedSceneLoader>&) {}
  float remaining() const { return timeLeft; }

 private:
  const TimedLoaderRow& row_;
  float timeLeft;
};

// On "active_action", a background load of the chapter's loading scene; every message starts another.
class BackgroundMessageLoader : public Component {
 public:
  explicit BackgroundMessageLoader(const char* target) : target_(target) {}
  void active_action();
  static void describe(TypeBuilder<BackgroundMessageLoader>& t) { t.message("active_action", &BackgroundMessageLoader::active_action); }

 private:
  const char* target_;
};

// On "active_action", an immediate load of `sceneFileName`; the tutorial's variant marks the tutorial done first.
class MessageSceneLoader : public Component {
 public:
  explicit MessageSceneLoader(bool marksTutorialDone) : marksTutorialDone_(marksTutorialDone) {}
  std::string sceneFileName = "04_course_poursuite";
  bool destroyMeAfterwards = false;
  void active_action();
  static void describe(TypeBuilder<MessageSceneLoader>& t) {
    t.field("sceneFileName", &MessageSceneLoader::sceneFileName)
        .field("destroyMeAfterwards", &MessageSceneLoader::destroyMeAfterwards)
        .message("active_action", &MessageSceneLoader::active_action);
  }

 private:
  bool marksTutorialDone_;
};

// Loads `levelName` when called with the exact name of its own object.
class ActorNameLoader : public Component {
 public:
  std::string levelName;
  void loadIfNamed(const MessageArg& actorName);
};

class LoadLevel : public ActorNameLoader {
 public:
  static void describe(TypeBuilder<LoadLevel>& t) {
    t.field("levelName", &LoadLevel::levelName).message("start", &LoadLevel::loadIfNamed);
  }
};

class LoadLevelVelk : public ActorNameLoader {
 public:
  static void describe(TypeBuilder<LoadLevelVelk>& t) {
    t.field("levelName", &LoadLevelVelk::levelName).message("active_action", &LoadLevelVelk::loadIfNamed);
  }
};

// Every loader, the families from their tables.
void registerSceneLoaders(ComponentRegistry& registry);

}  // namespace somnia
