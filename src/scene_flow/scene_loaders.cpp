/*
 * Moves the game from scene to scene. Timed loaders count down in update and then carry out the
 * step of their table row; the others wait for a message, and two of those compare its argument
 * with their object's name first. The tutorial flag and the run's play time in the settings store
 * are the state that outlives a scene change here, so each write is followed by a save.
 */
#include "scene_flow/scene_loaders.h"

#include "platform/store/settings_store.h"
#include "progress/settings_keys.h"

namespace somnia {

namespace {

// A row without a step is LoaderStep::Plain. The target may be nullptr only for
// ChooseByTutorialFlag, which picks its own scene; the other steps pass it to loadScene. A wait of
// 0 acts on the first update with a delta above zero. TimedSceneLoader keeps a reference to its
// row, so rows must outlive the components.
const TimedLoaderRow kTimedLoaders[] = {
    {"LOADING_SPLASHSCREEN", 6, nullptr, LoaderStep::ChooseByTutorialFlag},
    {"load_level_tutorial2", 1, "02_Beach_MainMenu", LoaderStep::MarkTutorialDoneAfter},
    {"LOADING_03_ACTIVE", 30, "Loading_03_intro", LoaderStep::ResetRunTimeFirst},
    {"LOADING_03_INTRO", 1, "03_Scene_Intro"},
    {"LOADING_TIMER_03_ALICE", 4.5f, "03_1_Alice"},
    {"LOADING_03_1_GAMEOVER", 1, "Loading_04_course_poursuite"},
    {"LOADING_TIMER_04_POURSUITE", 5, "04_Course_Poursuite"},
    {"LOADING_TIMER_04_GAMEOVER", 2, "Loading_04_course_poursuite"},
    {"LOADING_04_GAMEOVER", 1, "Loading_04_course_poursuite_alice"},
    {"LOADING_TIMER_04_ALICE", 1, "Loading_04_course_poursuite_alice"},
    {"LOADING_TIMER_04_POURSUITE_ALICE", 3, "04_Course_Poursuite"},
    {"LOADING_05_1_PRISON", 1, "Loading_05_1_Prison"},
    {"TIMER_LOADING_05_1_PRISON", 5, "05_1_Aeration_Prison"},
    {"LOADING_05_GAMEOVER", 3, "Loading_05_aeration"},
    {"LOADING_05_AERATION", 5, "05_Aeration_Prison"},
    {"LOADING_06_GAMEOVER", 1.3f, "Loading_06_ascenseur"},
    {"LOADING_06_ASCENSEUR", 5, "06_Ascenseur"},
    {"LOADING_07_EGOUT", 70, "Loading_07_egout"},
    {"LOADING_07_GAMEOVER", 4, "Loading_07_egout"},
    {"LOADING_GEAR", 68, "07_egout"},
    {"LOADING_07_EGOUT_ACTIVE", 5, "07_Egout"},
    {"LOADING_TIMER_07_EGOUT", 10, "07_Egout"},
    {"LOADING_08_REVEIL", 1, "08_reveil_fin"},
    {"LOADING_BACK_MAINMENU", 3, "02_Beach_MainMenu"},
    {"LOADING_CHAPITRE", 0, "chapitres"},
    {"LOADING_FILTER", 0, "filters"},
    {"LOADING_GAMEPLAY", 0, "gameplay"},
};

struct BackgroundLoaderRow {
  const char* type;
  const char* target;
};
const BackgroundLoaderRow kBackgroundLoaders[] = {
    {"LOADING_03_1_SCENE_ALICE", "Loading_04_course_poursuite"},
    {"LOADING_04_POURSUITE", "Loading_04_course_poursuite"},
};


}  // namespace

void TimedSceneLoader::update() {
  timeLeft -= engine().time().deltaTime;
  if (!(timeLeft < 0)) return;
  SettingsStore& store = engine().settings();
  switch (row_.step) {
    case LoaderStep::Plain:
      engine().loadScene(row_.target);
      break;
    case LoaderStep::ChooseByTutorialFlag:
      engine().loadScene(store.getInt(keys::tutorial) == 1 ? "02_Beach_MainMenu" : "tutorial");
      break;
    case LoaderStep::ResetRunTimeFirst:
      // The total is cleared and saved before the load is requested, so the next run starts
      // counting from 0.
      store.setFloat(keys::totaltime, 0.0f);
      store.save();
      engine().loadScene(row_.target);
      break;
    case LoaderStep::MarkTutorialDoneAfter:
      // The flag follows the request, so if loadScene throws, the tutorial is not marked done.
      engine().loadScene(row_.target);
      store.setInt(keys::tutorial, 1);
      store.save();
      break;
  }
}

void BackgroundMessageLoader::active_action() { engine().loadSceneAsync(target_); }

void MessageSceneLoader::active_action() {
  if (marksTutorialDone_) {
    engine().settings().setInt(keys::tutorial, 1);
    engine().settings().save();
  }
  // The request comes before the destruction because sceneFileName belongs to this component.
  engine().loadScene(sceneFileName);
  if (destroyMeAfterwards) gameObject().destroy();
}

// LoadLevel binds this to "start" and LoadLevelVelk to "active_action"; the name check lets one
// message reach many objects while only the named one loads.
void ActorNameLoader::loadIfNamed(const MessageArg& actorName) {
  auto name = actorName.text();
  if (name && *name == gameObject().name()) engine().loadScene(levelName);
}

void registerSceneLoaders(ComponentRegistry& registry) {
  registry.addFamily<TimedSceneLoader>(kTimedLoaders, [](const TimedLoaderRow& row) { return std::make_unique<TimedSceneLoader>(row); });
  registry.addFamily<BackgroundMessageLoader>(
      kBackgroundLoaders, [](const BackgroundLoaderRow& row) { return std::make_unique<BackgroundMessageLoader>(row.target); });
  // Both names build the same class; the flag decides whether the tutorial is marked done before
  // loading.
  registry.add<MessageSceneLoader>("load_level_velk", [] { return std::make_unique<MessageSceneLoader>(false); });
  registry.add<MessageSceneLoader>("load_level_tutorial", [] { return std::make_unique<MessageSceneLoader>(true); });
  registry.add<LoadLevel>("LoadLevel");
  registry.add<LoadLevelVelk>("LoadLevelVelk");
}

}  // namespace somnia
