/*
 * Checks the countdown's label text, its end actions and its messages. One scene serves nearly all
 * tests: Clock writes to Label each frame and, once the time is up, shows Door and hides Wall, so
 * those two objects reveal whether the end actions ran. Frames last 1/60 s unless a test says
 * otherwise.
 */
#include "progress/countdown_timer.h"
#include "progress/progress_fixture.h"

namespace somnia {
namespace {

class CountdownTest : public testing::ProgressTest {
 protected:
  // A countdown of `minutes` on Label, showing Door and hiding Wall when the time is up.
  CountdownTimer& startCountdown(float minutes = 1) {
    start(R"(
objects:
  - name: Label
    components: [{type: TextMesh}]
  - {name: Door, active: false}
  - name: Wall
  - name: Clock
    components:
      - type: CountdownTimer
        m_startingMinutes: )" + std::to_string(minutes) + R"(
        m_timerLabel: {path: Label}
        m_ActiveEndTime: {path: Door}
        m_StopEndTime: {path: Wall}
)");
    return component<CountdownTimer>("Clock", "CountdownTimer");
  }
  std::string label() { return text("Label"); }
};

TEST_F(CountdownTest, CountsDownMinutesSecondsAndHundredthsThenActsOnce) {
  CountdownTimer& timer = startCountdown();
  frames(1);
  EXPECT_EQ(label(), "0:59:97") << "99 hundredths less one frame of 1/60 s";
  frames(59 * 60);
  EXPECT_EQ(label(), "0:0:97");
  EXPECT_FALSE(active("Door"));
  // 62 frames are a little over one second, enough to use up the rest.
  frames(62);
  EXPECT_TRUE(active("Door"));
  EXPECT_FALSE(active("Wall"));
  EXPECT_EQ(label(), "0:0:00");
  EXPECT_EQ(timer.m_endTimer, 0);
}

TEST_F(CountdownTest, HundredthsBelowTenFollowAZeroEvenWhenNegative) {
  // Raised because the time step would otherwise be capped, and the 1.11 s case below needs its
  // full length.
  engine.time().maximumDeltaTime = 2;  // a frame longer than a second, as a stalled device gives
  // The label shows 99 less the frame's hundredths: 99 - 94 = 5 gives "05", and 99 - 111 = -12 is
  // also below ten, so it gives "0-12".
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0:59:49"}, {0.94f, "0:59:05"}, {0.99f, "0:59:00"}, {1.11f, "0:59:0-12"}};
  for (auto [frame, expected] : cases) {
    startCountdown();
    frames(1, frame);
    EXPECT_EQ(label(), expected) << "a frame of " << frame << " s";
  }
}

TEST_F(CountdownTest, StandsStillWithoutScaledTimeAndWhilePaused) {
  CountdownTimer& timer = startCountdown();
  frames(30);
  const std::string shown = label();
  engine.setTimeScale(0);
  frames(30);
  EXPECT_EQ(label(), shown);
  engine.setTimeScale(1);
  // The number 0 stops the timer and the text "true" further down starts it again, so both kinds
  // of argument are covered.
  find("Clock").send("PauseTimer", MessageArg(0), Receiver::Required);
  frames(30);
  EXPECT_EQ(label(), shown) << "stopped, the label keeps showing the stopped time";
  EXPECT_FALSE(timer.m_startTimer);
  find("Clock").send("PauseTimer", MessageArg("true"), Receiver::Required);
  frames(1);
  EXPECT_NE(label(), shown);
}

TEST_F(CountdownTest, InitRestartsAnExpiredCountdownWithoutRepeatingTheEndActions) {
  CountdownTimer& timer = startCountdown(0.01f);  // 0.6 s
  frames(40);
  ASSERT_TRUE(active("Door"));
  // Puts both objects back, so that a second run of the end actions would be visible.
  find("Door").setActive(false);
  find("Wall").setActive(true);
  find("Clock").send("Init", MessageArg(0.5f), Receiver::Required);
  EXPECT_EQ(timer.m_mins, 0.5f);
  // Hundredths of a second: 0.5 min * 60 * 100.
  EXPECT_EQ(timer.m_totalmiliseconds, 3000.0f);
  frames(1);
  EXPECT_TRUE(timer.m_startTimer);
  EXPECT_EQ(label().substr(0, 6), "-0.5:5") << "the seconds part was not reset, so a minute is borrowed";
  // 40 s, well past the half minute set by Init.
  frames(40 * 60);
  EXPECT_EQ(label(), "0:0:00");
  EXPECT_FALSE(active("Door"));
  EXPECT_TRUE(active("Wall"));
}

TEST_F(CountdownTest, AMissingLabelOrEndObjectFailsInTheFrame) {
  start(R"(
objects:
  - name: Clock
    components: [{type: CountdownTimer, m_startingMinutes: 0.001}]
)");
  frames(2);
  // The failure does not switch the component off; it comes back in the second frame.
  EXPECT_EQ(capture.count("CountdownTimer.update"), 2u);
  find("Clock").send("Init", MessageArg("soon"), Receiver::Required);
  EXPECT_TRUE(capture.contains("Init expects a number of minutes"));
}

}  // namespace
}  // namespace somnia
