/*
 * Checks two stored options, the camera filter and the gameplay mode, from the choice to its
 * effect. Choice components write settings keys; others read those keys and switch the filters on
 * both eye cameras, or send a message to the object of the chosen mode. ActiveFilterCamera applies
 * the filters at its start, ActiveFilterCameraScene again in every frame, and several tests turn
 * on that difference. Many cases also check the error log, because a failing component is logged
 * there and the scene goes on.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "support/menu_test.h"
#include "platform/render/camera_filter.h"
#include "progress/options.h"
#include "progress/settings_keys.h"

namespace somnia {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class OptionsTest : public testing::MenuTest {
 protected:
  // An empty value leaves its key out of the store, which is not always the same as storing 0.
  void setFilterKeys(std::optional<int> horror, std::optional<int> comics) {
    if (horror) store().setInt(keys::filterHorror, *horror);
    if (comics) store().setInt(keys::filterComics, *comics);
  }
  // A headset rig whose eye cameras carry both filters, enabled as given, and the component applying them.
  void startRig(const char* applier, bool horrorOn, bool comicsOn) {
    // The spaces in this text place each eye under the children of Rig; changing them changes the
    // scene's structure.
    auto eye = [&](const char* name) {
      return std::string("      - name: ") + name + R"(
        components:
          - type: HorrorFilter
            enabled: )" + (horrorOn ? "true" : "false") + R"(
          - type: ComicsFilter
            enabled: )" + (comicsOn ? "true" : "false") + "\n";
    };
    start(std::string(R"(
objects:
  - name: Rig
    children:
)") + eye("EyeLeft") + eye("EyeRight") + R"(
  - name: Filters
    components:
      - type: )" + applier + R"(
        CameraLeft: {path: Rig/EyeLeft}
        CameraRight: {path: Rig/EyeRight}
)");
  }
  // Dereferences the result at once, so use it only on an eye that carries the filter.
  bool on(const char* eye, const char* filter) { return findCameraFilter(find(eye), filter)->enabled(); }
  // Horror and comics states, each the same on both eyes (or "mixed").
  std::pair<std::string, std::string> filters() {
    auto state = [&](const char* filter) -> std::string {
      bool l = on("EyeLeft", filter), r = on("EyeRight", filter);
      // "mixed" keeps a change that reached one eye only from passing as on or off.
      return l != r ? "mixed" : (l ? "on" : "off");
    };
    return {state("HorrorFilter"), state("ComicsFilter")};
  }
};

using Filters = std::pair<std::string, std::string>;

// The last choice decides: each one writes its own key as 1 and the other as 0, and disableFilter
// writes 0 to both.
TEST_F(OptionsTest, EachFilterChoiceWritesBothKeysAndSaves) {
  struct Case {
    std::vector<const char*> choices;
    int horror, comics;
  };
  const Case cases[] = {
      {{"activeHorror"}, 1, 0},
      {{"activeComics"}, 0, 1},
      {{"activeComics", "activeHorror"}, 1, 0},
      {{"activeHorror", "activeComics"}, 0, 1},
      {{"activeHorror", "disableFilter"}, 0, 0},
      {{"activeHorror", "activeHorror"}, 1, 0},
  };
  start("objects:\n  - name: FilterMenu\n    components:\n      - type: ActiveFilter\n", "filters");
  frames(1);
  for (const Case& c : cases) {
    // Both keys start at 1, so a choice that wrote only its own key would leave the other one
    // wrong.
    setFilterKeys(1, 1);
    store().save();
    for (const char* choice : c.choices) find("FilterMenu").send(choice, {}, Receiver::Required);
    EXPECT_EQ(savedInt(keys::filterHorror), c.horror) << c.choices.back();
    EXPECT_EQ(savedInt(keys::filterComics), c.comics) << c.choices.back();
  }
}

struct FilterCase {
  std::optional<int> horrorKey, comicsKey;
  bool sceneHorror, sceneComics;  // as the scene enables them
  Filters atStart;                // with ActiveFilterCamera
  Filters held;                   // with ActiveFilterCameraScene
};

TEST_F(OptionsTest, CameraComponentsApplyTheStoredFilterToBothEyes) {
  // At its start ActiveFilterCamera only ever switches filters on, for a stored 1. The per-frame
  // component also switches them off for 0, and takes a missing key as 0: in the last row horror,
  // enabled by the scene and without a key, stays on under the first and goes off under the
  // second.
  const FilterCase cases[] = {
      {1, 0, false, false, {"on", "off"}, {"on", "off"}},
      {0, 1, false, false, {"off", "on"}, {"off", "on"}},
      {1, 1, false, false, {"on", "on"}, {"on", "on"}},  // both keys written by something else
      {std::nullopt, std::nullopt, false, false, {"off", "off"}, {"off", "off"}},
      // After disableFilter: only the per-frame component switches off what the scene enabled.
      {0, 0, true, true, {"on", "on"}, {"off", "off"}},
      // A value other than 0 or 1 leaves that filter as the scene has it.
      {2, 7, true, false, {"on", "off"}, {"on", "off"}},
      {std::nullopt, 1, true, false, {"on", "on"}, {"off", "on"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "horror " << c.horrorKey.value_or(-99) << " comics " << c.comicsKey.value_or(-99)
                                      << " scene " << c.sceneHorror << c.sceneComics);
    // A fresh store for each case; otherwise a key left out here would keep the value of the case
    // before.
    engine.setSettings(SettingsStore::openInMemory());
    setFilterKeys(c.horrorKey, c.comicsKey);

    startRig("ActiveFilterCamera", c.sceneHorror, c.sceneComics);
    // Three frames, to show that nothing changes after the start.
    frames(3);
    EXPECT_EQ(filters(), c.atStart);

    startRig("ActiveFilterCameraScene", c.sceneHorror, c.sceneComics);
    frames(1);
    EXPECT_EQ(filters(), c.held);
    EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
  }
}

TEST_F(OptionsTest, TheSceneComponentFollowsAChoiceInTheNextFrameAndHoldsIt) {
  setFilterKeys(1, 0);
  startRig("ActiveFilterCameraScene", false, false);
  frames(1);
  EXPECT_EQ(filters(), Filters("on", "off"));

  // Something else switches a filter against the stored choice: the next frame puts it back.
  findCameraFilter(find("EyeRight"), "HorrorFilter")->setEnabled(false);
  // The two changes are on different eyes and in opposite directions, so the component has to
  // restore both eyes and both states.
  findCameraFilter(find("EyeLeft"), "ComicsFilter")->setEnabled(true);
  frames(1);
  EXPECT_EQ(filters(), Filters("on", "off"));

  setFilterKeys(0, 1);
  frames(1);
  EXPECT_EQ(filters(), Filters("off", "on"));

  find("Filters").setActive(false);  // it holds only while active
  findCameraFilter(find("EyeLeft"), "HorrorFilter")->setEnabled(true);
  frames(3);
  // Horror stays on in the left eye alone, as nothing corrects it any more; comics keeps its last
  // state.
  EXPECT_EQ(filters(), Filters("mixed", "on"));
}

TEST_F(OptionsTest, ACameraWithoutTheFilterEndsThatStartOrFrame) {
  // Both keys are 1, so each filter that remains off was never reached.
  setFilterKeys(1, 1);
  start(R"(
objects:
  - name: EyeLeft
    components:
      - type: HorrorFilter
        enabled: false
  - name: EyeRight
    components:
      - type: HorrorFilter
        enabled: false
      - type: ComicsFilter
        enabled: false
  - name: Filters
    components:
      - type: ActiveFilterCameraScene
        CameraLeft: {path: EyeLeft}
        CameraRight: {path: EyeRight}
)");
  frames(2);
  // Horror is applied to both eyes before comics is tried, so these two succeed even though the
  // left eye has no ComicsFilter.
  EXPECT_TRUE(on("EyeLeft", "HorrorFilter"));
  EXPECT_TRUE(on("EyeRight", "HorrorFilter"));
  EXPECT_FALSE(on("EyeRight", "ComicsFilter"));  // skipped with the rest after the left eye failed
  std::vector<std::string> errors = capture.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u);  // the start, then each frame tries again
  EXPECT_EQ(errors[0], "Failure in ActiveFilterCameraScene.start of \"Filters\": camera \"EyeLeft\" has no ComicsFilter");
  EXPECT_EQ(errors[2], "Failure in ActiveFilterCameraScene.update of \"Filters\": camera \"EyeLeft\" has no ComicsFilter");
}

// --- gameplay modes ---

// Two mode objects, each with the default receiver showing its movement rig and hiding the other.
const char* kChapter = R"(
objects:
  - name: Walkers1
    active: false
  - name: Walkers2
    active: false
  - name: Mode1
    components:
      - type: ACTIVE_ACTION_VELK
        objectToShow: [{path: Walkers1}]
  - name: Mode2
    components:
      - type: ACTIVE_ACTION_VELK
        objectToShow: [{path: Walkers2}]
      - type: ACTIVE_ACTION_VELK
        objectToHide: [{path: Walkers1}]
  - name: Prefs
    components:
      - type: GameplayPrefs
        Gameplay1: {path: Mode1}
        Gameplay2: {path: Mode2}
)";

// Only 1 and 2 name a mode. A missing key, 0 or 3 sends no message and logs no error either.
TEST_F(OptionsTest, TheStoredGameplayModeStartsThroughItsObject) {
  struct Case {
    std::optional<int> mode;
    bool walkers1, walkers2;
  };
  const Case cases[] = {{std::nullopt, false, false}, {1, true, false}, {2, false, true}, {3, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    // A new store, so that the case without a key really has none.
    engine.setSettings(SettingsStore::openInMemory());
    if (c.mode) store().setInt(keys::gameplaypref, *c.mode);
    start(kChapter, "04_Course_Poursuite");
    frames(1);
    EXPECT_EQ(find("Walkers1").activeSelf(), c.walkers1) << c.mode.value_or(-99);
    EXPECT_EQ(find("Walkers2").activeSelf(), c.walkers2) << c.mode.value_or(-99);
    EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
  }
}

TEST_F(OptionsTest, AMissingReceiverIsLoggedAndTheSceneGoesOn) {
  store().setInt(keys::gameplaypref, 2);
  // kChapter ends inside the fields of GameplayPrefs, so the text added here first gives it one
  // more field and then opens a new object after it.
  start(std::string(kChapter) + R"(        Gameplay2FunctionName: startWalking
  - name: Later
    components:
      - type: ActiveGameplay1
)");
  frames(2);
  // The message is sent once, at the start; the second frame adds no further error.
  EXPECT_THAT(capture.texts(LogLevel::Error), ElementsAre("SendMessage startWalking has no receiver!"));
  for (const LogLine& line : capture.lines()) {
    if (line.level == LogLevel::Error) {
      // The error is filed under the object that should have received the message, not under
      // Prefs, which sent it.
      EXPECT_EQ(line.context, "Mode2");
    }
  }
  EXPECT_FALSE(find("Walkers2").activeSelf());
  // ActiveGameplay1 on Later replaced the stored 2 with 1, which it could do only by starting
  // after the error.
  EXPECT_EQ(savedInt(keys::gameplaypref), 1);  // the components after it still started
}

TEST_F(OptionsTest, AModeObjectWithoutTheNamedComponentSendsNothing) {
  store().setInt(keys::gameplaypref, 1);
  // Mode1 has a receiver for the default message but no component of this name; the check on the
  // name comes first, so Walkers1 stays hidden.
  start(std::string(kChapter) + "        Gameplay1ComponentName: VRAutowalk\n");
  frames(1);
  EXPECT_FALSE(find("Walkers1").activeSelf());
  EXPECT_THAT(capture.texts(LogLevel::Error),
              ElementsAre("Failure in GameplayPrefs.start of \"Prefs\": object \"Mode1\" has no component VRAutowalk to "
                          "start its gameplay mode"));
}

TEST_F(OptionsTest, AnUnsetModeObjectIsAMissingReference) {
  store().setInt(keys::gameplaypref, 2);
  // Mode 2 is stored, but the component has no Gameplay2 object to send to.
  start("objects:\n  - name: Prefs\n    components:\n      - type: GameplayPrefs\n");
  frames(1);
  EXPECT_THAT(capture.texts(LogLevel::Error), ElementsAre(HasSubstr("Missing reference in GameplayPrefs.start")));
}

TEST_F(OptionsTest, GameplayChoicesRecordTheirModeWhenTheirObjectIsShown) {
  start(R"(
objects:
  - name: Choice1
    active: false
    components:
      - type: ActiveGameplay1
  - name: Choice2
    active: false
    components:
      - type: ActiveGameplay2
)",
        "gameplay");
  frames(1);
  // Both choices are still inactive, so neither has recorded a mode.
  EXPECT_EQ(savedInt(keys::gameplaypref), 0);
  // Choice1 comes last on purpose: the stored 1 then differs from what Choice2 would write if it
  // acted again when shown once more below.
  for (auto [choice, mode] : {std::pair{"Choice2", 2}, {"Choice1", 1}}) {
    find(choice).setActive(true);
    frames(1);
    EXPECT_EQ(savedInt(keys::gameplaypref), mode) << choice;
  }
  // They act only when they start: showing one again records nothing.
  find("Choice2").setActive(false);
  find("Choice2").setActive(true);
  frames(1);
  EXPECT_EQ(savedInt(keys::gameplaypref), 1);
}

}  // namespace
}  // namespace somnia
