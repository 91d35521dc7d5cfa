/*
 * Menu choices and scene behaviour meet only in the settings store: one side writes the filter and
 * mode keys and saves, the other reads them back. Stored values are compared exactly, and a key
 * that was never written reads as 0. A camera without its filter, or a gameplay object without its
 * named component, raises EngineFailure rather than being passed over.
 */
#include "progress/options.h"

#include "platform/store/settings_store.h"
#include "progress/settings_keys.h"

namespace somnia {

namespace {

struct GameplayRow {
  const char* type;
  int mode;
};
const GameplayRow kGameplayModes[] = {{"ActiveGameplay1", 1}, {"ActiveGameplay2", 2}};


Component& filterOn(const ObjectRef& camera, const char* filterType) {
  Component* filter = camera->getComponent(filterType);
  if (!filter) throw EngineFailure("camera \"" + camera->name() + "\" has no " + filterType);
  return *filter;
}

}  // namespace

void ActiveFilter::choose(int horror, int comics) {
  SettingsStore& store = engine().settings();
  store.setInt(keys::filterHorror, horror);
  store.setInt(keys::filterComics, comics);
  store.save();
}

// The key is tested before the cameras are touched, so a camera that lacks the filter raises
// nothing while the stored value differs from `when`.
void FilterCameras::apply(const char* key, const char* filterType, int when, bool enable) {
  if (engine().settings().getInt(key) != when) return;
  filterOn(CameraLeft, filterType).setEnabled(enable);
  filterOn(CameraRight, filterType).setEnabled(enable);
}

void FilterCameras::enableStored() {
  apply(keys::filterHorror, kHorrorFilterType, 1, true);
  apply(keys::filterComics, kComicsFilterType, 1, true);
}

// With horror stored as 1 and comics as 0, the first step enables HorrorFilter and the last
// disables ComicsFilter; the other calls return early.
void ActiveFilterCameraScene::update() {
  enableStored();
  apply(keys::filterHorror, kHorrorFilterType, 0, false);
  apply(keys::filterComics, kComicsFilterType, 0, false);
}

void GameplayPrefs::startMode(const ObjectRef& target, const std::string& componentName,
                              const std::string& functionName) {
  Component* through = target->getComponent(componentName);
  if (!through)
    throw EngineFailure("object \"" + target->name() + "\" has no component " + componentName + " to start its gameplay mode");
  // The component only has to exist: the message goes to its whole object, so another component
  // there may answer it.
  through->gameObject().send(functionName, {}, Receiver::Required);
}

// A stored value other than 1 or 2, such as the 0 of an absent key, starts no mode.
void GameplayPrefs::start() {
  if (engine().settings().getInt(keys::gameplaypref) == 1) startMode(Gameplay1, Gameplay1ComponentName, Gameplay1FunctionName);
  if (engine().settings().getInt(keys::gameplaypref) == 2) startMode(Gameplay2, Gameplay2ComponentName, Gameplay2FunctionName);
}

void ActiveGameplay::start() {
  SettingsStore& store = engine().settings();
  store.setInt(keys::gameplaypref, mode_);
  store.save();
}

void registerOptionComponents(ComponentRegistry& registry) {
  registry.add<ActiveFilter>("ActiveFilter");
  registry.add<ActiveFilterCamera>("ActiveFilterCamera");
  registry.add<ActiveFilterCameraScene>("ActiveFilterCameraScene");
  registry.add<GameplayPrefs>("GameplayPrefs");
  registry.addFamily<ActiveGameplay>(kGameplayModes, [](const GameplayRow& row) { return std::make_unique<ActiveGameplay>(row.mode); });
}

}  // namespace somnia
