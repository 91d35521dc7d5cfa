/*
 * Checks routines, messages and delayed calls through one component that writes each step it takes
 * into its own list. Routines are started directly or by a message, suspend on waits, and go on as
 * the test advances frames. The tests count frames against the waits, so the frame length and the
 * time scale decide when a step must appear. The function at the end registers the component so
 * that objects can be given it.
 */
#include <gmock/gmock.h>

#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

using testing::EngineTest;

class Flasher : public Component {
 public:
  std::vector<std::string> steps;
  Routine blink() {
    steps.push_back("first");
    co_await wait(0.5f);
    steps.push_back("after 0.5 s");
    co_await nextFrame();
    steps.push_back("next frame");
  }
  Routine outer() {
    steps.push_back("outer");
    co_await inner();
    steps.push_back("outer done");
  }
  Routine inner() {
    co_await wait(0.1f);
    steps.push_back("inner done");
  }
  Routine fixed() {
    co_await nextFixedStep();
    // Read straight after resuming, so it tells from which phase of the frame the routine was
    // continued.
    steps.push_back(engine().time().inFixedStep ? "in fixed step" : "outside");
  }
  // Taken by value because a coroutine keeps its own copy of such a parameter; a reference could
  // dangle once the sender's argument is gone.
  Routine say(MessageArg what) {
    co_await nextFrame();
    steps.push_back("said " + what.describe());
  }
  void ping() { steps.push_back("ping"); }
  void named(const MessageArg& a) { steps.push_back("named " + a.describe()); }
  static void describe(TypeBuilder<Flasher>& t) {
    // Plain functions and routines are registered alike; outer and fixed are not listed, so the
    // tests start them directly.
    t.message("ping", &Flasher::ping).message("named", &Flasher::named).message("blink", &Flasher::blink).message("say", &Flasher::say);
  }
};

TEST_F(EngineTest, RoutineFirstStepRunsInsideTheStartCall) {
  auto& f = object("A").addComponent<Flasher>();
  f.startRoutine(f.blink(), "blink");
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first"));
  // 29 frames of 1/60 s make about 0.483 s, still short of the wait; the thirtieth reaches 0.5 s.
  frames(29, 1.0f / 60);
  EXPECT_EQ(f.steps.size(), 1u);
  frames(1, 1.0f / 60);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first", "after 0.5 s"));
  frames(1);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first", "after 0.5 s", "next frame"));
}

TEST_F(EngineTest, DeactivationStopsRoutinesForGood) {
  GameObject& a = object("A");
  auto& f = a.addComponent<Flasher>();
  f.startRoutine(f.blink(), "blink");
  // No frame passes between the two calls, yet the routine is gone: 60 frames would have been
  // enough for both of its waits.
  a.setActive(false);
  a.setActive(true);
  frames(60);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first"));
}

TEST_F(EngineTest, RoutinesStopByNameAndWaitForEachOther) {
  auto& f = object("A").addComponent<Flasher>();
  f.startRoutine(f.outer(), "outer");
  // Ten frames are about 0.167 s, enough for the 0.1 s wait of inner() and for outer() to go on
  // after it.
  frames(10);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("outer", "inner done", "outer done"));
  f.steps.clear();
  f.startRoutine(f.blink(), "blink");
  // The first step already ran inside startRoutine, so stopping prevents just the later ones.
  f.stopRoutine("blink");
  frames(60);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first"));
}

TEST_F(EngineTest, FixedStepWaitResumesInsideAFixedStep) {
  auto& f = object("A").addComponent<Flasher>();
  f.startRoutine(f.fixed());
  frames(3);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("in fixed step"));
}

TEST_F(EngineTest, TimeScaleZeroStopsFixedStepsAndScaledWaits) {
  auto& f = object("A").addComponent<Flasher>();
  f.startRoutine(f.blink());
  engine.setTimeScale(0);
  double fixedBefore = engine.time().fixedTime;
  // Two real seconds, four times the wait, yet no scaled time passes.
  frames(120);
  EXPECT_EQ(engine.time().fixedTime, fixedBefore);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first"));
  engine.setTimeScale(1);
  // Thirty frames complete the 0.5 s wait and one more serves nextFrame().
  frames(31);
  EXPECT_EQ(f.steps.size(), 3u);
}

TEST_F(EngineTest, SlowMotionGivesFewerFixedStepsPerSecond) {
  engine.setTimeScale(0.5f);
  double before = engine.time().fixedTime;
  frames(60);  // one real second
  // One real second at half speed is 0.5 s of fixed time; the tolerance leaves room for one step
  // of 0.02 s more or less.
  EXPECT_NEAR(engine.time().fixedTime - before, 0.5, 0.021);
}

TEST_F(EngineTest, FrameDeltaIsCapped) {
  frames(1, 5.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 1.0f / 3.0f);
}

TEST_F(EngineTest, MessagesWithAndWithoutArgumentReachEveryAnsweringComponent) {
  GameObject& a = object("A");
  auto& f1 = a.addComponent<Flasher>();
  auto& f2 = a.addComponent<Flasher>();
  EXPECT_TRUE(a.send("ping"));
  // A handler without a parameter still answers and the argument is dropped; in turn, "named" sent
  // without one receives an empty argument, described as "no value".
  EXPECT_TRUE(a.send("ping", "ignored argument"));
  EXPECT_TRUE(a.send("named"));
  EXPECT_TRUE(a.send("named", "Door"));
  for (auto* f : {&f1, &f2}) EXPECT_THAT(f->steps, ::testing::ElementsAre("ping", "ping", "named no value", "named \"Door\""));
}

TEST_F(EngineTest, RequiredReceiverIsLoggedOnlyWhenRequired) {
  GameObject& a = object("A");
  EXPECT_FALSE(a.send("nobody"));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_FALSE(a.send("nobody", {}, Receiver::Required));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text, "SendMessage nobody has no receiver!");
  EXPECT_EQ(capture.lines()[0].context, "A");
}

TEST_F(EngineTest, BroadcastReachesActiveDescendantsOnly) {
  GameObject& root = object("Root");
  GameObject& on = object("On", &root);
  GameObject& off = object("Off", &root);
  auto& a = root.addComponent<Flasher>();
  auto& b = on.addComponent<Flasher>();
  auto& c = off.addComponent<Flasher>();
  // Switched off after its component was added, so c is skipped for being inactive, not for
  // missing its awake.
  off.setActive(false);
  root.broadcast("ping");
  EXPECT_EQ(a.steps.size(), 1u);
  EXPECT_EQ(b.steps.size(), 1u);
  EXPECT_TRUE(c.steps.empty());
}

TEST_F(EngineTest, RoutineHandlerIsStartedAsARoutine) {
  auto& f = object("A").addComponent<Flasher>();
  f.gameObject().send("blink");
  // The handler's first step has run by the time send() returns.
  EXPECT_THAT(f.steps, ::testing::ElementsAre("first"));
  frames(40);
  EXPECT_EQ(f.steps.size(), 3u);
}

TEST_F(EngineTest, RoutineHandlerKeepsItsArgumentPastItsFirstWait) {
  auto& f = object("A").addComponent<Flasher>();
  // The string is a temporary that is gone when the routine resumes in a later frame.
  f.gameObject().send("say", std::string("Door"));
  frames(2);
  EXPECT_THAT(f.steps, ::testing::ElementsAre("said \"Door\""));
}

TEST_F(EngineTest, DelayedCallsOnceRepeatingAndCancelled) {
  auto& f = object("A").addComponent<Flasher>();
  f.invoke("ping", 0.1f);
  // The first call is due after 0 s, then one every 0.25 s.
  f.invokeRepeating("named", 0.0f, 0.25f);
  EXPECT_TRUE(f.isInvoking("named"));
  frames(61);  // a little over one second
  long pings = std::count(f.steps.begin(), f.steps.end(), "ping");
  long named = std::count(f.steps.begin(), f.steps.end(), "named no value");
  EXPECT_EQ(pings, 1);
  EXPECT_EQ(named, 5);  // at 0, 0.25, 0.5, 0.75, 1.0
  f.cancelInvoke("named");
  frames(60);
  EXPECT_EQ(std::count(f.steps.begin(), f.steps.end(), "named no value"), 5);
  // An unknown name leads to a log line that mentions it, not to an exception.
  f.invoke("no_such_method", 0);
  EXPECT_TRUE(capture.contains("no_such_method"));
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerRoutineMessageTestComponents(ComponentRegistry& registry) {
  addTestComponent<Flasher>(registry, "Flasher");
}
}  // namespace somnia::testing
