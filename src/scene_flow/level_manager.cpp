/*
 * Carries menu choices out: a scene request hides the menu and arms a countdown that fixedUpdate
 * runs down before loading, while a link opens at once. The remaining components pass progress
 * between scenes through integer keys in the settings store, where 1 means reached or finished.
 * Writers save straight away, and readers set an object's visibility at start.
 */
#include "scene_flow/level_manager.h"

#include <charconv>

#include "platform/store/settings_store.h"
#include "progress/settings_keys.h"

namespace somnia {

namespace {

constexpr const char* kMenuName = "loadlevelMenu";

// The shortest text that reads back as the same float: "1.98", "2", "-0.02", "5.9604645e-08".
std::string floatText(float value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

}  // namespace


// Index 0 gives "loadMain" and index 3 gives "loadLevel3"; describe registers the messages under
// these names, so menus depend on the exact spelling.
std::string QRV_LevelManager::operationName(int buildIndex) {
  return buildIndex == 0 ? std::string("loadMain") : "loadLevel" + std::to_string(buildIndex);
}

void QRV_LevelManager::start() {
  engine().log().info(engine().scene().name(), &gameObject());
  newTime = levelLoadWaitTime;
  canCheckTime = false;
}

void QRV_LevelManager::hideMenu() {
  if (GameObject* menu = engine().scene().find(kMenuName)) menu->setActive(false);
}

void QRV_LevelManager::requestLoad(int buildIndex) {
  hideMenu();
  levelToLoad = buildIndex;
  canCheckTime = true;  // a second choice during the delay only replaces the index
}

// The load needs a value strictly below zero: a wait of 2 with steps of 0.5 reaches 0 on the
// fourth step and loads on the fifth, at -0.5.
void QRV_LevelManager::fixedUpdate() {
  if (!canCheckTime) return;
  newTime -= engine().time().fixedDeltaTime;
  engine().log().info("Time Until Level Is Loaded: " + floatText(newTime), &gameObject());
  if (newTime < 0) {
    canCheckTime = false;
    // Refilled before the load, so a later request again waits the full time.
    newTime = levelLoadWaitTime;
    engine().loadScene(levelToLoad);
  }
}

void QRV_LevelManager::openLink(const char* setting) {
  hideMenu();
  std::string address = engine().buildList().setting(setting);
  if (address.empty()) {
    engine().log().error(std::string("The build has no address for the outward link \"") + setting + "\"",
                         &gameObject());
    return;
  }
  engine().openURL(address);
}

// A message whose argument holds no text is ignored, as is one naming another object.
void Quit::execute(const MessageArg& actorName) {
  auto name = actorName.text();
  if (name && *name == gameObject().name()) engine().quit();
}

void DisplayLevel::start() {
  SettingsStore& store = engine().settings();
  store.setInt(LevelName, 1);
  store.save();
}

void DisplayLevelMenu::start() {
  bool reached = engine().settings().getInt(Level) == 1;
  LevelObject->setActive(reached);
}

void DisplayFilterMenu::start() {
  bool finished = engine().settings().getInt(keys::EndGame) == 1;
  FilterMenu->setActive(finished);
}

void ValideEndGame::start() {
  SettingsStore& store = engine().settings();
  store.setInt(keys::EndGame, 1);
  store.save();
}

}  // namespace somnia
