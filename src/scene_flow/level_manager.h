#pragma once
// The menu scenes' level manager, the quit receiver, and the components that show menu entries from
// lasting flags.
#include <string>

#include "platform/core/registry.h"

namespace somnia {

// The target of the menus' gaze buttons: hides "loadlevelMenu", then loads a scene by build index after a
// delay counted in physics steps, or opens one of the build's outward links at once.
class QRV_LevelManager : public Component {
 public:
  float levelLoadWaitTime = 2;

  // loadMain is build index 0; loadLevel1 .. loadLevel17 are the indices in their names.
  static constexpr int kLevelOperations = 18;
  struct Link {
    const char* operation;
    const char* setting;  // the build setting holding the address
  };
  static constexpr Link kLinks[] = {{"loadURL", "link1"},
                                    {"loadURL2", "link2"},
                                    {"loadURL3", "link3"},
                                    {"loadURLDonate", "link4"},
                                    {"loadURLfree", "link5"}};

  void start() override;
  void fixedUpdate() override;
  void requestLoad(int buildIndex);
  void openLink(const char* setting);

  bool countingDown() const { return canCheckTime; }
  float remaining() const { return newTime; }
  int pendingIndex() const { return levelToLoad; }

  static std::string operationName(int buildIndex);
  static void describe(TypeBuilder<QRV_LevelManager>& t) {
    t.field("levelLoadWaitTime", &QRV_LevelManager::levelLoadWaitTime);
    for (int index = 0; index < kLevelOperations; ++index)
      t.message(operationName(index).c_str(), [index](QRV_LevelManager& self) { self.requestLoad(index); });
    for (const Link& link : kLinks)
      t.message(link.operation, [setting = link.setting](QRV_LevelManager& self) { self.openLink(setting); });
  }

 private:
  void hideMenu();

  bool canCheckTime = false;
  float newTime = 0;
  int levelToLoad = 0;
};

// Quits the application on "Execute" with the exact name of its own object.
class Quit : public Component {
 public:
  void execute(const MessageArg& actorName);
  static void describe(TypeBuilder<Quit>& t) { t.message("Execute", &Quit::execute); }
};

// At start: marks the level named by LevelName as reached (the key := 1, saved).
class DisplayLevel : public Component {
 public:
  std::string LevelName;
  void start() override;
  static void describe(TypeBuilder<DisplayLevel>& t) { t.field("LevelName", &DisplayLevel::LevelName); }
};

// At start: shows LevelObject when the key named by Level reads 1, hides it otherwise.
class DisplayLevelMenu : public Component {
 public:
  ObjectRef LevelObject;
  std::string Level;
  void start() override;
  static void describe(TypeBuilder<DisplayLevelMenu>& t) {
    t.field("LevelObject", &DisplayLevelMenu::LevelObject).field("Level", &DisplayLevelMenu::Level);
  }
};

// At start: shows FilterMenu once the game was finished, hides it otherwise.
class DisplayFilterMenu : public Component {
 public:
  ObjectRef FilterMenu;
  void start() override;
  static void describe(TypeBuilder<DisplayFilterMenu>& t) { t.field("FilterMenu", &DisplayFilterMenu::FilterMenu); }
};

// At start: records that the game was finished.
class ValideEndGame : public Component {
 public:
  void start() override;
  static void describe(TypeBuilder<ValideEndGame>&) {}
};

}  // namespace somnia
