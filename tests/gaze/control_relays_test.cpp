// The click relay to actor-name receivers, the icon switch on "Fire1" and the self-hiding component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gaze/control_relays.h"
#include "support/engine_test.h"
#include "support/test_areas.h"
#include "triggers/destroy_self.h"

namespace somnia::testing {
namespace {

// An actor-name receiver: counts the "Execute" calls that name its own object.
class LookTestActor : public Component {
 public:
  int runs = 0;
  // Compares the message's text with this object's own name, so a message naming another object
  // arrives here but is not counted.
  void execute(const MessageArg& arg) {
    if (arg.text() == gameObject().name()) ++runs;
  }
  static void describe(TypeBuilder<LookTestActor>& t) { t.message("Execute", &LookTestActor::execute); }
};

class ControlRelaysTest : public EngineTest {};

// Both entries sit on "Door", so each sends that name to the whole object and both receivers count
// it: 2 entries give 2 runs per receiver.
TEST_F(ControlRelaysTest, EachEntryOnTheButtonsOwnObjectRunsItsReceiversOnce) {
  GameObject& button = object("Door");
  auto& relay = button.addComponent<Button2016>();
  auto& first = button.addComponent<LookTestActor>();
  auto& second = button.addComponent<LookTestActor>();
  GameObject& elsewhere = object("Window");
  auto& far = elsewhere.addComponent<LookTestActor>();
  relay.scriptToRun = {&first, &second};
  button.send("OnClick");
  EXPECT_EQ(first.runs, 2);
  EXPECT_EQ(second.runs, 2);

  // An entry on another object sends that object's name, which no receiver here answers to; empty entries
  // are skipped.
  relay.scriptToRun = {&far, nullptr};
  button.send("NonChronology");
  EXPECT_EQ(first.runs, 2);
  // Had the message gone to the entry's own object, far would have matched "Window" and counted 1.
  EXPECT_EQ(far.runs, 0);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ControlRelaysTest, FireEnablesTheIconsSelfHidingWhichHidesItHalfASecondLater) {
  bool fire = false;
  engine.inputSource = [&](Input& in) { in.setButtonHeld("Fire1", fire); };
  GameObject& icon = object("Icon");
  auto& hider = icon.addComponent<DestroySelf>();
  hider.setEnabled(false);
  GameObject& watcher = object("TouchWatcher");
  watcher.addComponent<stop_icon_touch>().otherObject = &icon;
  // Ten frames make 1.25 s, well past the time-out, so the icon is still showing further down only
  // because a disabled component does not count.
  frames(10, 0.125f);
  EXPECT_FALSE(hider.enabled());

  fire = true;
  frames(1, 0.125f);
  fire = false;
  EXPECT_TRUE(hider.enabled());
  EXPECT_TRUE(icon.activeSelf());
  frames(4, 0.125f);  // counted from the frame after the press; 0.5 s is not yet more than the time-out
  EXPECT_TRUE(icon.activeSelf());
  // 5 x 0.125 = 0.625 s is the first sum above 0.5. Eighths of a second add up exactly in a float,
  // so the boundary falls in a known frame.
  frames(1, 0.125f);
  EXPECT_FALSE(icon.activeSelf());
}

TEST_F(ControlRelaysTest, TheIconSwitchReportsAMissingIconOrSelfHiding) {
  // The button is held from the start, so a single frame makes both switches act and each report
  // must appear exactly once.
  engine.inputSource = [](Input& in) { in.setButtonHeld("Fire1", true); };
  object("Unset").addComponent<stop_icon_touch>();
  GameObject& bare = object("Bare");
  object("Pointing").addComponent<stop_icon_touch>().otherObject = &bare;
  frames(1);
  EXPECT_EQ(capture.count("Missing reference in stop_icon_touch.update of \"Unset\""), 1u);
  EXPECT_EQ(capture.count("Failure in stop_icon_touch.update of \"Pointing\": \"Bare\" has no DestroySelf to enable"), 1u);
}

TEST_F(ControlRelaysTest, SelfHidingHidesAgainAfterEachShowing) {
  GameObject& flash = object("Flash");
  auto& hider = flash.addComponent<DestroySelf>();
  frames(4, 0.125f);  // 0.5 s is not more than the time-out
  EXPECT_TRUE(flash.activeSelf());
  frames(1, 0.125f);
  EXPECT_FALSE(flash.activeSelf());
  // Hiding puts the count back to 0. If 0.625 were kept, the next showing would end in its first
  // frame.
  EXPECT_EQ(hider.elapsed(), 0.0f);

  flash.setActive(true);
  frames(4, 0.125f);
  EXPECT_TRUE(flash.activeSelf());
  frames(1, 0.125f);
  EXPECT_FALSE(flash.activeSelf());
}

TEST_F(ControlRelaysTest, SelfHidingTakesANewTimeOutAndRestartsItsCount) {
  GameObject& flash = object("Flash");
  auto& hider = flash.addComponent<DestroySelf>();
  flash.send("SetTimeOut", 2.0f);
  EXPECT_EQ(hider.timeout, 2.0f);
  // A whole number is accepted like a float, while the text below is refused with a log line and
  // leaves the 3 in place.
  flash.send("SetTimeOut", 3);
  EXPECT_EQ(hider.timeout, 3.0f);
  flash.send("SetTimeOut", "soon");
  EXPECT_EQ(hider.timeout, 3.0f);
  EXPECT_TRUE(capture.contains("DestroySelf.SetTimeOut needs a number of seconds, got \"soon\""));

  frames(20, 0.1f);
  // Steps of 0.1 do not add up exactly, hence the loose bound on a sum of about 2 s, which is
  // still short of the 3 s time-out.
  EXPECT_GT(hider.elapsed(), 1.5f);
  flash.send("ResetTime");
  EXPECT_EQ(hider.elapsed(), 0.0f);
  // About 2.5 s have passed since the reset. Without it the count would be near 4.5 and the object
  // already hidden.
  frames(25, 0.1f);
  EXPECT_TRUE(flash.activeSelf());
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
// Stands outside the unnamed namespace so that other source files can link to it, yet it can still
// name the class above.
void registerControlRelaysTestComponents(ComponentRegistry& registry) {
  addTestComponent<LookTestActor>(registry, "LookTestActor");
}
}  // namespace somnia::testing
