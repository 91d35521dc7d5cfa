/*
 * Drives LegacyAnimationPlayer step by step and checks what it writes, which events it fires and
 * what it warns about. The usual path is addClip, then play, then advance, which moves the time of
 * the playing clips, writes blended values to the RecordingBinder and calls the event handler for
 * the events it passed. Most checks read position.x, since the ramp clips make it ten times the
 * clip time. The fixture keeps binder, warning log and event log beside the player, so a test can
 * look at each after a step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "animation/test_support.h"
#include "platform/animation/legacy_player.h"

namespace somnia {
namespace {

using testing::clipFrom;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A one-second ramp of position.x from 0 to 10, with the given wrap mode and events.
std::shared_ptr<const AnimationClip> ramp(const std::string& name, const std::string& wrap,
                                          const std::string& events = "[]") {
  // The last key at 1 sets the length to one second. The events text is pasted in as a YAML list,
  // so the default "[]" means none.
  return clipFrom("name: " + name + "\nwrap: " + wrap +
                  "\ncurves: [{property: position.x, keys: [[0, 0], [1, 10]]}]\nevents: " + events + "\n");
}

class LegacyPlayer : public ::testing::Test {
 protected:
  void SetUp() override { player.setEventHandler(events.handler()); }

  float x() const { return binder.value("position.x"); }

  testing::RecordingBinder binder;
  testing::WarningLog warnings;
  testing::EventLog events;
  // Declared last because it is built from binder and warnings, and members are built in
  // declaration order and destroyed in reverse.
  LegacyAnimationPlayer player{binder, warnings.sink()};
};

TEST_F(LegacyPlayer, PlayStopsTheOthersAndStartsFromZero) {
  player.addClip(ramp("walk", "loop"));
  player.addClip(ramp("run", "loop"));
  ASSERT_TRUE(player.play("walk"));
  player.advance(0.5f);
  EXPECT_TRUE(player.isPlaying("walk"));

  ASSERT_TRUE(player.play("run"));
  EXPECT_FALSE(player.isPlaying("walk"));
  EXPECT_TRUE(player.isPlaying("run"));
  // walk had reached 0.5; being stopped by play also rewinds it.
  EXPECT_FLOAT_EQ(player.clipState("walk")->time(), 0.0f);

  player.advance(0.25f);
  player.play("run");  // again: back to the start
  EXPECT_FLOAT_EQ(player.clipState("run")->time(), 0.0f);
  player.stop();
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(LegacyPlayer, OnceClipShowsItsLastFrameThenStops) {
  player.addClip(ramp("open", "once"));
  player.play("open");
  player.advance(0.6f);
  EXPECT_FLOAT_EQ(x(), 6.0f);
  EXPECT_TRUE(player.isPlaying());
  // The time would be 1.2, past the end. The last frame is still written, giving 10, before the
  // clip stops in the same step.
  player.advance(0.6f);
  EXPECT_FLOAT_EQ(x(), 10.0f);
  EXPECT_FALSE(player.isPlaying("open"));
  EXPECT_FALSE(player.isPlaying());
  // Stopping rewinds the clip's time but does not write its first frame, so x keeps 10.
  EXPECT_FLOAT_EQ(player.clipState("open")->time(), 0.0f);

  const int written = binder.samples;
  player.advance(0.5f);  // nothing plays, nothing is written
  EXPECT_EQ(binder.samples, written);
  EXPECT_FLOAT_EQ(x(), 10.0f);
}

TEST_F(LegacyPlayer, WrapModesDecideWhatShowsPastTheEnd) {
  struct Case {
    const char* wrap;
    float expectedAt1_25;
    bool stillPlaying;
  };
  for (const Case& c : {Case{"loop", 2.5f, true}, Case{"ping-pong", 7.5f, true}, Case{"clamp-forever", 10.0f, true},
                        Case{"once", 10.0f, false}}) {
    // Clips from earlier rounds stay in the player, but play stops them; one left running would
    // blend into x.
    player.addClip(ramp(c.wrap, c.wrap));
    player.play(c.wrap);
    // Together the steps reach 1.25, crossing the end inside the second one. Loop shows 0.25,
    // ping-pong 2 - 1.25 = 0.75, and the other two hold 1.
    player.advance(0.75f);
    player.advance(0.5f);
    EXPECT_FLOAT_EQ(x(), c.expectedAt1_25) << c.wrap;
    EXPECT_EQ(player.isPlaying(c.wrap), c.stillPlaying) << c.wrap;
  }
  player.play("clamp-forever");
  player.advance(50.0f);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_FLOAT_EQ(x(), 10.0f);
}

TEST_F(LegacyPlayer, ClipStateControlsSpeedTimeAndWrap) {
  player.addClip(ramp("open", "once"));
  AnimationState* state = player.clipState("open");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(player.clipState("shut"), nullptr);
  EXPECT_FLOAT_EQ(state->length(), 1.0f);

  // Speed scales the step: 0.25 * 2 = 0.5 seconds, so x is 5.
  state->setSpeed(2.0f);
  player.play("open");
  player.advance(0.25f);
  EXPECT_FLOAT_EQ(x(), 5.0f);
  EXPECT_FLOAT_EQ(state->normalizedTime(), 0.5f);

  state->setNormalizedTime(0.9f);
  // A step of zero moves nothing but still writes the pose at the time just set.
  player.advance(0.0f);
  EXPECT_FLOAT_EQ(x(), 9.0f);

  // The override takes the place of the clip's own once mode, for this player's state of the clip.
  state->setWrapModeOverride(WrapMode::Loop);
  player.advance(0.1f);  // 0.9 + 0.2: loops instead of stopping
  // 1.1 wraps to 0.1. Taking off the whole second leaves the rounding error large beside the small
  // rest, hence the looser comparison.
  EXPECT_NEAR(x(), 1.0f, 1e-4f);
  EXPECT_TRUE(player.isPlaying());

  // A refused speed leaves the earlier one in force.
  state->setSpeed(std::nanf(""));
  EXPECT_FLOAT_EQ(state->speed(), 2.0f);
  EXPECT_TRUE(warnings.mentions("speed must be a finite number"));
}

TEST_F(LegacyPlayer, NegativeSpeedPlaysBackwardsFromTheEnd) {
  player.addClip(ramp("close", "once", "[{time: 0, method: Shut}]"));
  // Set before play, which then starts at the end instead of at 0: one step of 0.25 gives 0.75.
  player.clipState("close")->setSpeed(-1.0f);
  player.play("close");
  player.advance(0.25f);
  EXPECT_FLOAT_EQ(x(), 7.5f);
  // 0.75 - 1 goes below zero, so the clip holds its first frame and stops, and the event at 0
  // counts as reached.
  player.advance(1.0f);
  EXPECT_FLOAT_EQ(x(), 0.0f);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_THAT(events.take(), ElementsAre("Shut"));
}

TEST_F(LegacyPlayer, EventsFireOncePerPassWithTheirArguments) {
  const std::string list =
      "[{time: 0, method: Start}, {time: 0.5, method: Creak, float: 0.5}, {time: 1, method: Done, string: lid}]";
  player.addClip(ramp("open", "once", list));

  player.play("open");
  // The first step includes its starting point, or an event at time 0 would never fire. Later
  // steps must leave theirs out, or an event they start on would fire twice.
  player.advance(0.3f);
  EXPECT_THAT(events.take(), ElementsAre("Start"));
  player.advance(0.3f);
  EXPECT_THAT(events.take(), ElementsAre("Creak(0.5)"));
  player.advance(0.3f);
  EXPECT_THAT(events.take(), IsEmpty());
  player.advance(0.3f);  // ends: the event on the last frame fires too
  EXPECT_THAT(events.take(), ElementsAre("Done(\"lid\")"));

  player.play("open");  // a new pass fires them all again, in order, even in one step
  player.advance(5.0f);
  EXPECT_THAT(events.take(), ElementsAre("Start", "Creak(0.5)", "Done(\"lid\")"));
}

TEST_F(LegacyPlayer, EventsFireAcrossLoopWraps) {
  // Both events lie inside the pass, so each step can be checked by listing running times: A at
  // 0.2, 1.2, 2.2 and B at 0.9, 1.9, 2.9.
  player.addClip(ramp("idle", "loop", "[{time: 0.2, method: A, int: 1}, {time: 0.9, method: B}]"));
  player.play("idle");
  player.advance(0.5f);
  EXPECT_THAT(events.take(), ElementsAre("A(1)"));
  player.advance(0.5f);  // lands exactly on the end
  EXPECT_THAT(events.take(), ElementsAre("B"));
  player.advance(0.3f);
  EXPECT_THAT(events.take(), ElementsAre("A(1)"));
  player.advance(0.7f);  // 1.3 -> 2.0
  EXPECT_THAT(events.take(), ElementsAre("B"));
  // From 2.0 to 4.0 the step passes 2.2, 2.9, 3.2 and 3.9, and the calls must come in that order.
  player.advance(2.0f);  // two whole passes at once
  EXPECT_THAT(events.take(), ElementsAre("A(1)", "B", "A(1)", "B"));
}

TEST_F(LegacyPlayer, EventAtTheEndOfALoopFiresAtTheEndOfEachPass) {
  player.addClip(ramp("idle", "loop", "[{time: 0, method: Begin}, {time: 1, method: End}]"));
  player.play("idle");
  player.advance(0.5f);
  EXPECT_THAT(events.take(), ElementsAre("Begin"));
  // From 0.5 to 1.5 both events fall at running time 1. The old pass is finished first, so End
  // comes before Begin.
  player.advance(1.0f);
  EXPECT_THAT(events.take(), ElementsAre("End", "Begin"));
}

TEST_F(LegacyPlayer, HugeStepThroughATinyLoopFiresOnlyTheLastPasses) {
  player.addClip(clipFrom("name: buzz\nwrap: loop\nlength: 0.001\nevents: [{time: 0.0005, method: Tick}]"));
  player.play("buzz");
  player.advance(1000.0f);  // a million passes: must neither hang nor flood the handler
  // One event per pass, so 64 calls stand for 64 passes. The number is the player's limit per
  // step; changing the limit means changing it here.
  EXPECT_EQ(events.take().size(), 64u);
}

TEST_F(LegacyPlayer, PingPongFiresAnEndEventOncePerTurn) {
  player.addClip(ramp("swing", "ping-pong", "[{time: 0.5, method: Mid}, {time: 1, method: Far}]"));
  player.play("swing");
  player.advance(0.9f);
  // Far sits on the turning point, where the way out and the way back meet, and must not fire for
  // both.
  player.advance(0.2f);  // 0.9 -> 1.1: the turn
  // 1.1 to 1.6 running time is 0.9 back to 0.4 in the clip, passing Mid at 1.5 for the second
  // time.
  player.advance(0.5f);  // back past the middle
  EXPECT_THAT(events.take(), ElementsAre("Mid", "Far", "Mid"));
}

TEST_F(LegacyPlayer, HandlerMayPlayAnotherClip) {
  player.addClip(ramp("open", "once", "[{time: 0.5, method: Next}]"));
  player.addClip(ramp("shake", "loop"));
  player.setEventHandler([&](std::string_view method, const EventArgument&) {
    // Runs inside advance and stops the clip whose event is being delivered. The rest of that step
    // must work with the new state and not bring open back.
    if (method == "Next") player.play("shake");
  });
  player.play("open");
  player.advance(0.6f);
  EXPECT_TRUE(player.isPlaying("shake"));
  EXPECT_FALSE(player.isPlaying("open"));
}

TEST(LegacyPlayerLifetime, HandlerMayDestroyThePlayer) {
  testing::RecordingBinder binder;
  // Held by pointer instead of using the fixture, so that the handler can destroy the player
  // during the test.
  auto player = std::make_unique<LegacyAnimationPlayer>(binder, WarningSink{});
  player->addClip(ramp("die", "once", "[{time: 0.1, method: Destroy}, {time: 0.2, method: After}]"));
  int calls = 0;
  player->setEventHandler([&](std::string_view, const EventArgument&) {
    // Counted before the reset, so the lambda touches nothing after the player is gone.
    ++calls;
    player.reset();
  });
  player->play("die");
  // This call is still running when its own object is destroyed. After a handler returns, advance
  // has to find out whether the player still exists before it uses a member or delivers After.
  player->advance(1.0f);
  EXPECT_EQ(player, nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(LegacyPlayer, LooksEachPropertyUpOnceAndWarnsOnceForMissingOnes) {
  // A missing property is named as path, colon, property, the same form the lookup counts use.
  binder.missing.insert("Ghost:Light.intensity");
  player.addClip(clipFrom(R"(
name: flicker
wrap: loop
curves:
  - { property: position.x, keys: [[0, 0], [1, 10]] }
  - { path: Ghost, property: Light.intensity, keys: [[0, 0], [1, 1]] }
)"));
  player.addClip(ramp("other", "loop"));  // shares position.x
  player.play("flicker");
  // Ten steps would give ten lookups and ten warnings if results, failed ones included, were not
  // remembered.
  for (int i = 0; i < 10; ++i) player.advance(0.05f);
  player.play("other");
  player.advance(0.1f);
  // Still 1 after other has played, so a lookup is shared between clips and not kept per clip.
  EXPECT_EQ(binder.lookups["position.x"], 1);
  EXPECT_EQ(binder.lookups["Ghost:Light.intensity"], 1);
  EXPECT_EQ(warnings.lines.size(), 1u);
  EXPECT_TRUE(warnings.mentions("clip 'flicker': 'Ghost' has no property 'Light.intensity'"));

  // Drops the remembered lookups, so the next step has to ask the binder again.
  player.rebind();
  player.advance(0.1f);
  EXPECT_EQ(binder.lookups["position.x"], 2);
}

TEST_F(LegacyPlayer, ClipsPlayingTogetherBlendByWeight) {
  player.addClip(clipFrom("name: low\nwrap: loop\ncurves: [{property: position.x, keys: [[0, 0], [1, 0]]}]"));
  player.addClip(clipFrom("name: high\nwrap: loop\ncurves: [{property: position.x, keys: [[0, 4], [1, 4]]}]"));
  player.play("low");
  // Enabled through its state, because play would stop low.
  player.clipState("high")->setEnabled(true);
  player.clipState("high")->setWeight(3.0f);
  player.advance(0.1f);
  // Weights are shared out over their sum: (0 * 1 + 4 * 3) / (1 + 3) = 3. A sum without the
  // division would give 12.
  EXPECT_FLOAT_EQ(x(), 3.0f);
}

TEST_F(LegacyPlayer, StartPlaysTheDefaultClipWhenSetToPlayAutomatically) {
  player.addClip(ramp("idle", "loop"));
  // Needs both a default clip and the automatic flag; each of the first two calls lacks one of
  // them.
  player.start();
  EXPECT_FALSE(player.isPlaying());  // no default yet
  player.setDefaultClip("idle");
  player.setPlayAutomatically(false);
  player.start();
  EXPECT_FALSE(player.isPlaying());
  player.setPlayAutomatically(true);
  player.start();
  EXPECT_TRUE(player.isPlaying("idle"));
}

TEST_F(LegacyPlayer, BadCallsWarnAndChangeNothing) {
  player.addClip(ramp("idle", "loop"));
  player.play("idle");
  player.advance(0.25f);
  // The name is looked up before the others are stopped, so a failed play leaves idle running.
  EXPECT_FALSE(player.play("dance"));
  EXPECT_TRUE(player.isPlaying("idle"));
  player.stop("dance");
  // A NaN added to the time would stay there for good, so the step is refused and the time remains
  // 0.25.
  player.advance(std::nanf(""));
  EXPECT_FLOAT_EQ(player.clipState("idle")->time(), 0.25f);
  player.addClip(nullptr);
  EXPECT_EQ(player.clipCount(), 1u);
  EXPECT_TRUE(warnings.mentions("no clip named 'dance'"));
  EXPECT_TRUE(warnings.mentions("time step must be a finite number"));

  // Removing a clip that plays also ends its playing. play without a name uses the default clip,
  // and with none set it returns false.
  player.removeClip("idle");
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(player.play());  // no default clip
}

}  // namespace
}  // namespace somnia
