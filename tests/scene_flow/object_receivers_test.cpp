/*
 * Checks a component that switches lists of objects on and off when it is sent active_action.
 * showHide completes the scene text with a timeLeft value, start loads it, and each test messages
 * Button and then reads activeSelf of the listed objects.
 */
#include <gmock/gmock.h>

#include <string>

#include "support/menu_test.h"
#include "scene_flow/object_receivers.h"

namespace somnia {
namespace {


class ReceiversTest : public testing::MenuTest {
 protected:
  bool shown(const char* name) { return find(name).activeSelf(); }
};

const char* kShowHide = R"(
objects:
  - name: A
    active: false
  - name: B
    active: false
  - name: C
  - name: Gone
  - name: Button
    components:
      - type: ACTIVE_ACTION_VELK
        objectToShow: [{path: A}, ~, {path: Gone}, {path: B}, {path: C}]
        objectToHide: [{path: C}, {path: Gone}]
)";

// The raw text ends inside the component, so the added line carries eight spaces to sit beside
// objectToHide.
std::string showHide(const char* timeLeft) { return std::string(kShowHide) + "        timeLeft: " + timeLeft + "\n"; }

TEST_F(ReceiversTest, EveryActiveActionShowsThenHidesItsLists) {
  start(showHide("0"));
  find("Gone").destroy();
  frames(1);
  find("Button").send("active_action", {}, Receiver::Required);
  EXPECT_TRUE(shown("A"));
  EXPECT_TRUE(shown("B"));
  EXPECT_FALSE(shown("C"));  // shown first, then hidden
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());  // empty and destroyed entries are skipped

  // Both are set to the opposite of what is expected below, so only the second message can make
  // the checks pass.
  find("A").setActive(false);
  find("C").setActive(true);
  find("Button").send("active_action");  // no latch
  EXPECT_TRUE(shown("A"));
  EXPECT_FALSE(shown("C"));
}

TEST_F(ReceiversTest, APositiveTimeLeftIgnoresMessagesUntilEnoughFramesOfThemCame) {
  // The wait runs 0.05, 0.03, 0.01 and then below zero at the third message.
  start(showHide("0.05"));
  // Each message counts the scaled delta of the frame it comes in: 0.02 s here.
  for (int message = 1; message <= 3; ++message) {
    engine.runFrame(0.02f);
    find("Button").send("active_action");
    EXPECT_EQ(shown("A"), message == 3) << message;
  }
}

TEST_F(ReceiversTest, ItAnswersOnlyTheLowerCaseMessage) {
  start(showHide("0"));
  frames(1);
  EXPECT_FALSE(find("Button").send("Active_action"));
  EXPECT_FALSE(shown("A"));
}

}  // namespace
}  // namespace somnia
