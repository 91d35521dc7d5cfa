// Timed show/hide: countdowns in scaled time, their order of showing and hiding, and what a scene gets wrong.
#include "triggers/timers.h"
#include "triggers_fixture.h"

namespace somnia::testing {
namespace {

class TimersTest : public TriggersTest {
 protected:
  GameObject& timer(const char* type, float timeLeft) {
    GameObject& o = object(std::string(type) + "Holder");
    auto& t = add<Component>(o, type);
    if (auto* c = dynamic_cast<ShowHideCountdown*>(&t)) {
      c->timeLeft = timeLeft;
      if (c->type().findField("objectToShow")) c->objectToShow = &shown;
      if (c->type().findField("objectToHide")) c->objectToHide = &hidden;
    }
    return o;
  }
  GameObject& shown = makeObject("Shown", false);
  GameObject& hidden = makeObject("Hidden", true);

 private:
  GameObject& makeObject(const char* name, bool active) {
    GameObject& o = object(name);
    o.setActive(active);
    return o;
  }
};

// Each member acts in the first frame after its time has run out, on the references it has.
TEST_F(TimersTest, EachCountdownActsInTheFirstFrameAfterItsTimeRunsOut) {
  struct Case {
    const char* type;
    float timeLeft;
    int actingFrame;  // frames of 0.25 s
    bool shows, hides;
  };
  const Case cases[] = {
      {"SHOW_TIMER", 5, 21, true, false},       // 20 frames bring it to exactly 0, which is not below 0
      {"HIDE_TIMER", 1, 5, false, true},
      {"HIDE_SHOW_TIMER", 0.5f, 3, true, true},
      {"ACTION_LOOK_VELK", 0, 1, true, true},   // its default: it acts at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GameObject& s = object("Shown");
    GameObject& h = object("Hidden");
    s.setActive(false);
    GameObject& holder = object("Timer");
    auto& t = add<ShowHideCountdown>(holder, c.type);
    t.timeLeft = c.timeLeft;
    if (c.shows) t.objectToShow = &s;
    if (c.hides) t.objectToHide = &h;
    quarters(c.actingFrame - 1);
    EXPECT_FALSE(s.activeSelf());
    EXPECT_TRUE(h.activeSelf());
    quarters(1);
    EXPECT_EQ(s.activeSelf(), c.shows);
    EXPECT_EQ(h.activeSelf(), !c.hides);
  }
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

TEST_F(TimersTest, MembersDeclareOnlyTheirOwnReferencesAndDefaults) {
  struct Case {
    const char* type;
    bool shows, hides;
    float defaultTime;
  };
  for (const Case& c : {Case{"HIDE_SHOW_TIMER", true, true, 5}, Case{"HIDE_TIMER", false, true, 5},
                        Case{"SHOW_TIMER", true, false, 5}, Case{"ACTION_LOOK_VELK", true, true, 0}}) {
    SCOPED_TRACE(c.type);
    const ComponentType& type = *ComponentRegistry::instance().find(c.type);
    EXPECT_EQ(type.findField("objectToShow") != nullptr, c.shows);
    EXPECT_EQ(type.findField("objectToHide") != nullptr, c.hides);
    EXPECT_EQ(add<ShowHideCountdown>(object(c.type), c.type).timeLeft, c.defaultTime);
  }
  EXPECT_THROW(loadScene(R"(
objects:
  - name: T
    components:
      - type: HIDE_TIMER
        objectToShow: {ref: t}
)"),
               std::exception);
}

// With one object as both references the order decides what stays: HIDE_SHOW_TIMER shows then hides,
// ACTION_LOOK_VELK hides then shows.
TEST_F(TimersTest, TheOrderOfShowingAndHidingDecidesWhenBothAreOneObject) {
  GameObject& both = object("Both");
  GameObject& a = object("A");
  auto& showHide = add<ShowHideCountdown>(a, "HIDE_SHOW_TIMER");
  showHide.timeLeft = 0;
  showHide.objectToShow = showHide.objectToHide = &both;
  quarters(1);
  EXPECT_FALSE(both.activeSelf());
  showHide.setEnabled(false);
  auto& look = add<ShowHideCountdown>(a, "ACTION_LOOK_VELK");
  look.objectToShow = look.objectToHide = &both;
  quarters(1);
  EXPECT_TRUE(both.activeSelf());
}

TEST_F(TimersTest, ARunOutTimerActsAgainEveryFrameWhileActive) {
  timer("HIDE_TIMER", 0.1f);
  quarters(1);
  EXPECT_FALSE(hidden.activeSelf());
  hidden.setActive(true);  // something else shows it again
  quarters(1);
  EXPECT_FALSE(hidden.activeSelf());
}

TEST_F(TimersTest, CountsScaledTimeAndPausesWhileItsObjectIsInactive) {
  GameObject& holder = timer("SHOW_TIMER", 5);
  auto& t = *holder.getComponent<ShowHideCountdown>();
  engine.setTimeScale(0);
  quarters(100);  // frozen: no scaled time passes
  EXPECT_EQ(t.timeLeft, 5);
  engine.setTimeScale(0.5f);
  quarters(24);  // 3 s of scaled time
  EXPECT_EQ(t.timeLeft, 2);
  holder.setActive(false);
  quarters(40);
  EXPECT_EQ(t.timeLeft, 2);
  holder.setActive(true);
  quarters(16);  // exactly 2 s: not yet below zero
  EXPECT_FALSE(shown.activeSelf());
  quarters(1);
  EXPECT_TRUE(shown.activeSelf());
}

TEST_F(TimersTest, SlowMotionStretchesFiveScaledSecondsToTwentyFiveReal) {
  timer("SHOW_TIMER", 5);
  engine.setTimeScale(0.2f);
  frames(99, 0.25f);  // 24.75 s of real time
  EXPECT_FALSE(shown.activeSelf());
  frames(2, 0.25f);   // 25.25 s; 0.05 is not exact in binary, so the 100th or the 101st frame
  EXPECT_TRUE(shown.activeSelf());
}

TEST_F(TimersTest, TheNewTimerActsOnlyAtStartAndOnlyWhenAlreadyRunOut) {
  struct Case {
    float timeLeft;
    bool acts;
  };
  for (const Case& c : {Case{0, true}, Case{-1, true}, Case{0.5f, false}, Case{5, false}}) {
    SCOPED_TRACE(c.timeLeft);
    engine.startScene(std::make_unique<Scene>("test", 0));
    GameObject& a = object("A");
    GameObject& b = object("B");
    GameObject& gone = object("Gone");
    a.setActive(false);
    b.setActive(false);
    auto& t = add<HIDE_SHOW_TIMER_NEW>(object("Timer"), "HIDE_SHOW_TIMER_NEW");
    t.timeLeft = c.timeLeft;
    t.objectToShow = {&a, nullptr, &b};  // an empty entry is skipped
    t.objectToHide = {&gone};
    frames(1);
    EXPECT_EQ(a.activeSelf(), c.acts);
    EXPECT_EQ(b.activeSelf(), c.acts);
    EXPECT_EQ(gone.activeSelf(), !c.acts);
    frames(600);  // it never looks at the time again
    EXPECT_EQ(a.activeSelf(), c.acts);
  }
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

TEST_F(TimersTest, AnUnsetReferenceIsLoggedEveryFrameAndTheNextTimerStillRuns) {
  GameObject& broken = object("Broken");
  add<ShowHideCountdown>(broken, "SHOW_TIMER").timeLeft = 0;
  timer("HIDE_TIMER", 0);
  quarters(2);
  EXPECT_FALSE(hidden.activeSelf());
  EXPECT_EQ(capture.count("Missing reference in SHOW_TIMER.update of \"Broken\""), 2u);
}

}  // namespace
}  // namespace somnia::testing
