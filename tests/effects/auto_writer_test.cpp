// The typewriter: pace, start delays, typing sounds, words, loops, chains and its set-up errors.
#include <gmock/gmock.h>

#include "effects/auto_writer.h"
#include "effects_fixture.h"
#include "platform/render/renderer.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;

// Builds writers and sound sources whose state can be read after any frame: the text from the
// mesh, visibility from the renderer, sounds from the number of one-shots still playing.
class WriterTest : public EffectsTest {
 protected:
  // The asset is built in memory; no file is written, and the path merely accompanies it.
  static Asset<TextAsset> textFile(const std::string& text) {
    auto t = std::make_shared<TextAsset>();
    t->text = text;
    return Asset<TextAsset>(t, "texts/test.txt");
  }
  // A source that is only heard through one-shots of a long clip, so each play adds one to its count.
  AudioSourceComponent& source(const std::string& name) {
    GameObject& o = object(name);
    // An inactive object holds back the component's awake, so playOnAwake and the clip are in
    // place before it runs.
    o.setActive(false);
    auto& s = o.addComponent<AudioSourceComponent>();
    s.playOnAwake = false;
    // 8000 * 60 samples at 8000 per second last 60 s, far longer than the tests that count sounds,
    // so no one-shot ends before it is counted.
    s.clip = AudioClipAsset::fromClip(AudioClip::fromSamples("click", 1, 8000, std::vector<float>(8000 * 60, 0.1f)));
    o.setActive(true);
    return s;
  }
  // A writer of `text` into its own text mesh, set up by `setUp` before it starts.
  AutoWriter& writer(const std::string& name, const std::string& text, std::function<void(AutoWriter&)> setUp = {}) {
    return make<AutoWriter>(name, [&](AutoWriter& w) {
      auto& mesh = w.gameObject().addComponent<TextMesh>();
      mesh.text.clear();
      w.TextMeshLink = &mesh;
      w.MyTextFile = textFile(text);
      // Runs last, so a test can replace or remove the mesh link and the text file set above.
      if (setUp) setUp(w);
    });
  }
  static const std::string& shown(const AutoWriter& w) { return w.TextMeshLink->text; }
  static bool visible(const AutoWriter& w) { return w.TextMeshLink->renderer()->enabled(); }
  // Frames of `dt` until the writer has shown `n` characters; returns the frame numbers where it grew.
  std::vector<int> growthFrames(AutoWriter& w, int frameCount, float dt = 1.0f / 60) {
    // Frame numbers start at 1 with this call, and all frameCount frames are run. A change in size
    // counts once however many characters it adds, and a shrinking text counts too.
    std::vector<int> grew;
    size_t last = shown(w).size();
    for (int i = 1; i <= frameCount; ++i) {
      frames(1, dt);
      if (shown(w).size() != last) grew.push_back(i);
      last = shown(w).size();
    }
    return grew;
  }
  std::vector<std::string> infos() { return capture.texts(LogLevel::Info); }
};

TEST_F(WriterTest, DefaultPaceIsOneCharacterEveryTwelveFramesAtSixtyPerSecond) {
  auto& w = writer("Note", "abcd");
  EXPECT_EQ(shown(w), "");
  // The default interval of 0.2 s is twelve frames. The first character comes one frame after
  // that, and the time left over keeps the later gaps at twelve.
  EXPECT_THAT(growthFrames(w, 60), ElementsAre(13, 25, 37, 49));
  EXPECT_EQ(shown(w), "abcd");
  EXPECT_TRUE(w.finished());
}

TEST_F(WriterTest, ASlowFramePrintsSeveralStepsWithOneSoundAndCarriesTheRemainder) {
  engine.time().maximumDeltaTime = 1;  // two frames a second, uncapped
  auto& click = source("Click");
  auto& w = writer("Note", "abcdefghij", [&](AutoWriter& w) {
    w.SoundOnEveryChar = true;
    w.TypeSound = {&click};
  });
  frames(1, 0.5f);
  // 0.5 s holds two intervals of 0.2 s and leaves 0.1 s; with the next frame that makes 0.6 s,
  // hence three more characters.
  EXPECT_EQ(shown(w), "ab");
  EXPECT_EQ(click.oneShotsPlaying(), 1);
  frames(1, 0.5f);
  EXPECT_EQ(shown(w), "abcde");
  EXPECT_EQ(click.oneShotsPlaying(), 2);
  frames(4, 0.5f);
  EXPECT_EQ(w.currentIndex(), 10);  // 2.5 a frame on average
  EXPECT_EQ(click.oneShotsPlaying(), 4);  // one for each frame that printed
}

TEST_F(WriterTest, UnscaledIntervalsKeepTheirPaceInSlowMotion) {
  struct Case {
    bool global;
    // One real second holds four intervals of 0.24 s, while the 0.2 s of scaled time does not
    // reach the first.
    int typed;  // after 60 real frames of 1/60 s at a time scale of 0.2
  } cases[] = {{true, 4}, {false, 0}};
  for (const Case& c : cases) {
    auto& w = writer("Note", "abcdefgh", [&](AutoWriter& w) {
      w.TypeIntervalGLobal = c.global;
      w.TypeInterval = 0.24f;
    });
    engine.setTimeScale(0.2f);
    frames(60);
    EXPECT_EQ(w.currentIndex(), c.typed) << c.global;
    engine.setTimeScale(1);
    // Destruction waits for the end of a frame, so one frame must run before the next case reuses
    // the name.
    w.gameObject().destroy();
    frames(1);
  }
  // Without it, the writer is five times slower: one character in 1.2 s of real time.
  auto& slow = writer("Slow", "abcdefgh", [](AutoWriter& w) { w.TypeInterval = 0.24f; });
  engine.setTimeScale(0.2f);
  // 362 frames at a scale of 0.2 make about 1.207 s, just above five intervals of 0.24 s; the two
  // extra frames carry it past the limit.
  frames(6 * 60 + 2);
  EXPECT_EQ(slow.currentIndex(), 5);
}

TEST_F(WriterTest, StartDelayRunsInScaledOrUnscaledTime) {
  struct Case {
    bool global;
    float scale;
    // At full speed four frames make exactly 0.5 s, which is not yet above the delay, so the fifth
    // ends it and two more pass the interval: 7. At half speed the scaled delay needs nine frames,
    // and the unscaled interval still two: 11.
    int firstFrame;  // at 1/8 s frames, a start delay of 0.5 and an unscaled interval of 0.2
  } cases[] = {{false, 1, 7}, {true, 0.5f, 7}, {false, 0.5f, 11}};
  for (const Case& c : cases) {
    engine.setTimeScale(c.scale);
    auto& w = writer("Note", "abc", [&](AutoWriter& w) {
      w.StartDelay = 0.5f;
      w.StartDelayGlobal = c.global;
      w.TypeIntervalGLobal = true;
    });
    std::vector<int> grew = growthFrames(w, 40, 0.125f);
    ASSERT_FALSE(grew.empty());
    EXPECT_EQ(grew[0], c.firstFrame) << c.global << " " << c.scale;
    w.gameObject().destroy();
    frames(1);
  }
}

TEST_F(WriterTest, TypingSoundsFollowTheCharacterSets) {
  struct Case {
    const char* name;
    bool everyChar, special;
    // Of the six characters four click, which leaves out the space and the line break; a single
    // one rings the bell.
    int clicks, specials;  // for "ab c\nd"
  } cases[] = {
      {"ordinary sounds skip the silent characters", true, false, 4, 0},
      {"the special sound needs no ordinary sound", false, true, 0, 1},
      {"both", true, true, 4, 1},
      {"neither", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& click = source("Click");
    auto& bell = source("Bell");
    auto& w = writer("Note", "ab c\nd", [&](AutoWriter& w) {
      w.SoundOnEveryChar = c.everyChar;
      w.UseSpecialSound = c.special;
      w.TypeSound = {&click};
      w.SpecialTypeSound = {&bell};
      w.TypeInterval = 0.01f;
    });
    frames(12, 0.015f);  // at most one step a frame
    EXPECT_EQ(shown(w), "ab c\nd");
    EXPECT_EQ(click.oneShotsPlaying(), c.clicks);
    EXPECT_EQ(bell.oneShotsPlaying(), c.specials);
    for (GameObject* o : {&click.gameObject(), &bell.gameObject(), &w.gameObject()}) o->destroy();
    frames(1);
  }
}

TEST_F(WriterTest, NoSoundDoesNotSilenceASpecialCharacter) {
  auto& bell = source("Bell");
  auto& w = writer("Note", " ", [&](AutoWriter& w) {
    w.UseSpecialSound = true;
    // A space makes no ordinary typing sound, but being listed here is enough for it to ring.
    w.SpecialSound = " ";
    w.SpecialTypeSound = {&bell};
  });
  frames(13);
  EXPECT_EQ(shown(w), " ");
  EXPECT_EQ(bell.oneShotsPlaying(), 1);
}

TEST_F(WriterTest, OfThreeSourcesOnlyTheFirstTwoAreEverUsed) {
  std::vector<AudioSourceComponent*> sources = {&source("A"), &source("B"), &source("C")};
  auto& w = writer("Note", std::string(40, 'x'), [&](AutoWriter& w) {
    w.SoundOnEveryChar = true;
    for (auto* s : sources) w.TypeSound.push_back(s);
    w.TypeInterval = 0.01f;
  });
  size_t printingFrames = growthFrames(w, 45, 0.015f).size();  // some frames print two, with one sound
  // 40 characters at 0.01 s take 0.4 s, about 27 frames of 0.015 s, so both sources must get a
  // fair share to pass 8.
  EXPECT_GT(sources[0]->oneShotsPlaying(), 8);
  EXPECT_GT(sources[1]->oneShotsPlaying(), 8);
  // One sound for each printing frame, split between two sources, leaves none for the third.
  EXPECT_EQ(size_t(sources[0]->oneShotsPlaying() + sources[1]->oneShotsPlaying()), printingFrames);
  EXPECT_EQ(sources[2]->oneShotsPlaying(), 0);
}

TEST_F(WriterTest, WholeWordsEndBeforeTheNextWordCharacter) {
  struct Case {
    std::string text;
    // A step prints at least one character and stops when the next is a space or line break. A
    // separator therefore comes with the word after it, and the first of two spaces is a step of
    // its own.
    std::vector<std::string> steps;
  } cases[] = {
      {"a\nb", {"a", "a\nb"}},
      {"ab cd", {"ab", "ab cd"}},
      {"one two  x", {"one", "one two", "one two ", "one two  x"}},
  };
  for (const Case& c : cases) {
    auto& w = writer("Note", c.text, [](AutoWriter& w) { w.TypeWholeWords = true; });
    std::vector<std::string> seen;
    // A step takes twelve frames at the default pace, and the extra frame lets the last one
    // appear.
    for (int i = 0; i < 12 * int(c.steps.size()) + 1; ++i) {
      frames(1);
      // Keeps a text only when it differs from the last one, and skips the empty mesh before the
      // first step.
      if (seen.empty() ? !shown(w).empty() : shown(w) != seen.back()) seen.push_back(shown(w));
    }
    EXPECT_EQ(seen, c.steps) << c.text;
    w.gameObject().destroy();
    frames(1);
  }
}

TEST_F(WriterTest, LoopingClearsOnTheStepAfterTheLastCharacter) {
  auto& w = writer("Note", "ab", [](AutoWriter& w) {
    w.LoopTextRead = true;
    w.LoopClear = true;
    w.TypeInterval = 0.12f;
  });
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    // The surplus of 0.005 s a frame adds up to 0.035 s over seven frames, too little for a second
    // step in one of them.
    frames(1, 0.125f);  // one step a frame
    seen.push_back(shown(w));
  }
  EXPECT_THAT(seen, ElementsAre("a", "ab", "", "a", "ab", "", "a"));
}

TEST_F(WriterTest, LoopingWithoutClearingAppendsTheTextAgain) {
  auto& w = writer("Note", "ab", [](AutoWriter& w) {
    w.LoopTextRead = true;
    w.TypeInterval = 0.1f;
  });
  // 0.625 s holds at most six steps. Going back to the start uses one without printing, so a, b,
  // restart, a, b gives "abab", and a sixth would be the next restart.
  frames(5, 0.125f);
  EXPECT_EQ(shown(w), "abab");
}

TEST_F(WriterTest, AChainHandsOverWhenTheFirstWriterHasFinished) {
  AutoWriter* second = nullptr;
  auto& b = writer("Second", "xy", [&](AutoWriter& w) { w.TypeInterval = 0.1f; });
  // Text already in the mesh of a waiting writer must be gone after the first frame.
  b.TextMeshLink->text = "left over";
  second = &b;
  auto& a = writer("First", "ab", [&](AutoWriter& w) {
    w.TypeInterval = 0.1f;
    w.ChainNext = true;
    w.NextChain = second;
  });
  frames(1, 0.125f);
  // Nothing in B's set-up switches it off; being A's NextChain holds it back.
  EXPECT_FALSE(b.TextActive);
  EXPECT_EQ(shown(b), "");
  EXPECT_EQ(shown(a), "a");
  frames(1, 0.125f);
  EXPECT_EQ(shown(a), "ab");
  EXPECT_FALSE(b.TextActive);
  frames(1, 0.125f);  // A's next typing frame hands over
  EXPECT_TRUE(b.TextActive);
  EXPECT_FALSE(a.TextActive);
  // The hand-over changes TextActive at once, but A's text is hidden by the next frame, the same
  // one in which B appears and types.
  EXPECT_TRUE(visible(a));
  frames(1, 0.125f);
  EXPECT_FALSE(visible(a));
  EXPECT_TRUE(visible(b));
  EXPECT_EQ(shown(b), "x");
  frames(1, 0.125f);
  EXPECT_EQ(shown(b), "xy");
}

TEST_F(WriterTest, AHandedOverWriterWaitsItsOwnStartDelayFromTheHandOver) {
  auto& b = writer("Second", "xy", [](AutoWriter& w) {
    w.TypeInterval = 0.1f;
    w.StartDelay = 1;
  });
  AutoWriter* second = &b;
  writer("First", "a", [&](AutoWriter& w) {
    w.TypeInterval = 0.1f;
    w.ChainNext = true;
    w.NextChain = second;
    w.TurnSelfOffIfCallChain = false;
  });
  // The first frame types "a" and the second hands over, so the count below starts with B's delay.
  frames(2, 0.125f);
  ASSERT_TRUE(b.TextActive);
  std::vector<int> grew = growthFrames(b, 20, 0.125f);
  ASSERT_FALSE(grew.empty());
  EXPECT_EQ(grew[0], 10);  // eight frames of delay (1 s is not above 1 s), then one of typing
}

TEST_F(WriterTest, CompletePrintOutShowsTheRestAtOnceWithOneSound) {
  auto& click = source("Click");
  auto& w = writer("Note", "abcdef", [&](AutoWriter& w) {
    w.SoundOnEveryChar = true;
    w.TypeSound = {&click};
  });
  frames(13);
  EXPECT_EQ(shown(w), "a");
  w.CompletePrintOut();
  EXPECT_EQ(shown(w), "abcdef");
  // One sound for the "a" typed normally and one for the five characters shown together.
  EXPECT_EQ(click.oneShotsPlaying(), 2);
}

TEST_F(WriterTest, ASwitchedOffWriterHidesItsTextAndTypesNothing) {
  auto& w = writer("Note", "abc", [](AutoWriter& w) { w.TextActive = false; });
  frames(30);
  EXPECT_EQ(shown(w), "");
  EXPECT_FALSE(visible(w));
  w.TextActive = true;
  // The 30 frames spent switched off do not count towards the interval: the first character again
  // needs the full thirteen.
  frames(13);
  EXPECT_TRUE(visible(w));
  EXPECT_EQ(shown(w), "a");
}

TEST_F(WriterTest, CharactersBeyondAsciiArePrintedWhole) {
  auto& w = writer("Note", "é✓", [](AutoWriter& w) { w.TypeInterval = 0.1f; });
  frames(1, 0.125f);
  // The length counts characters, not bytes: the text takes 2 + 3 bytes in UTF-8, and a step must
  // not cut a sequence apart.
  EXPECT_EQ(w.textLength(), 2);
  EXPECT_EQ(shown(w), "é");
  frames(1, 0.125f);
  EXPECT_EQ(shown(w), "é✓");
}

TEST_F(WriterTest, SetUpErrorsAreWrittenAsInformationLines) {
  struct Case {
    const char* name;
    std::function<void(AutoWriter&)> setUp;
    // Compared as a whole list, so a message repeated on later frames would fail the case as well.
    std::vector<std::string> lines;
  } cases[] = {
      {"no text file", [](AutoWriter& w) { w.MyTextFile = {}; }, {"Auto Writer ERROR CODE: 2 Note Text File Not Found!"}},
      {"no text mesh", [](AutoWriter& w) { w.TextMeshLink = nullptr; }, {"Auto Writer ERROR CODE: 3 Note Text Mesh Not Found!"}},
      {"no chain", [](AutoWriter& w) { w.ChainNext = true; }, {"Auto Writer ERROR CODE: 4 Note Chain Not Found!"}},
      {"an empty type sound entry",
       [](AutoWriter& w) {
         w.SoundOnEveryChar = true;
         // A null entry is reported, whereas the empty list in the last case is accepted silently.
         w.TypeSound = {nullptr};
       },
       {"Auto Writer ERROR CODE: 1 Note Type Sound Not Found!"}},
      {"an empty special sound entry",
       [](AutoWriter& w) {
         w.UseSpecialSound = true;
         // Makes the single character of the text a special one, so the null source is really
         // asked for.
         w.SpecialSound = "a";
         w.SpecialTypeSound = {nullptr};
       },
       {"Auto Writer ERROR CODE: 0 Note Special Sound Not Found!"}},
      {"an empty list of sounds costs only the sound",
       [](AutoWriter& w) { w.SoundOnEveryChar = true; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    auto& w = writer("Note", "a", c.setUp);
    // The first character is printed on frame 13, so errors raised when a sound is due are in the
    // log too.
    frames(13);
    EXPECT_EQ(infos(), c.lines);
    w.gameObject().destroy();
    frames(1);
  }
}

TEST_F(WriterTest, WithoutATextFileNothingIsTypedEvenWhenLooping) {
  auto& w = writer("Note", "", [](AutoWriter& w) {
    w.MyTextFile = {};
    w.LoopTextRead = true;
    w.TypeInterval = 0.01f;
  });
  // Each frame is longer than the interval, so the loop over a text of length 0 gets many chances
  // to restart and must neither print nor raise an error.
  frames(30);
  EXPECT_EQ(shown(w), "");
  EXPECT_EQ(w.textLength(), 0);
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
namespace {

TEST_F(WriterTest, ScenesGiveTheTextAsAFileOfTheContentFolder) {
  write("texts/note.txt", "Run.\n");
  // The link names the object's own id, and the writer receives the TextMesh on it.
  startScene(R"(
objects:
  - name: Note
    id: note
    components:
      - {type: TextMesh, text: ""}
      - {type: AutoWriter, TextMeshLink: {ref: note}, MyTextFile: texts/note.txt, TypeInterval: 0.1}
)");
  // 1.25 s at 0.1 s a character is more than the five characters need; the line break at the end
  // is kept as one of them.
  frames(10, 0.125f);
  EXPECT_EQ(find("Note").getComponent<TextMesh>()->text, "Run.\n");
  const std::string missing = sceneError(R"(
objects:
  - name: Note
    components:
      - type: AutoWriter
        MyTextFile: texts/nowhere.txt
)");
  EXPECT_THAT(missing, ::testing::HasSubstr("test.yaml:6"));
  EXPECT_THAT(missing, ::testing::HasSubstr("MyTextFile"));
  EXPECT_THAT(missing, ::testing::HasSubstr("texts/nowhere.txt"));
}

}  // namespace
}  // namespace somnia::testing
