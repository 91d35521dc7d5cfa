// Event triggers and buttons written in scene files: calls by method name on target objects, with arguments,
// code callbacks beside them, failures of single calls, and the errors a scene file gets for bad entries.
#include "platform/scene_file/scene_file.h"
#include "platform/ui/event_trigger.h"
#include "support/test_areas.h"
#include "ui_fixture.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Answers a few named messages, noting each with its argument.
class MessageLog : public Component {
 public:
  // Static, so that a test can read the messages without finding the object that got them. It
  // outlives a test, hence the clearing in the fixture's constructor.
  static inline std::vector<std::string> journal;
  void open() { journal.push_back(gameObject().name() + " open"); }
  void say(const MessageArg& a) { journal.push_back(gameObject().name() + " say " + a.describe()); }
  // These are the names a scene file can call. A name not listed here, such as shout in the scene
  // below, finds no receiver.
  static void describe(TypeBuilder<MessageLog>& t) { t.message("open", &MessageLog::open).message("say", &MessageLog::say); }
};

// Both images are anchored to the lower left corner, so their positions are the pixels the tests
// click at. Gone is present at loading so that its reference resolves; one test destroys it
// afterwards.
const char* const kScene = R"(
objects:
  - name: EventSystem
    components:
      - type: EventSystem
      - type: StandaloneInputModule
  - name: Canvas
    components:
      - type: Canvas
      - type: GraphicRaycaster
    children:
      - name: Door
        components:
          - type: UIRect
            anchorMin: [0, 0]
            anchorMax: [0, 0]
            anchoredPosition: [200, 200]
          - type: Image
          - type: EventTrigger
            triggers:
              - event: PointerEnter
                calls: [{target: {ref: lamp}, method: say, text: hello}]
              - event: PointerClick
                calls:
                  - {target: {ref: lamp}, method: open}
                  - {target: {ref: gone}, method: open}
                  - {target: {ref: lamp}, method: say, int: 3}
                  - {target: {ref: lamp}, method: say, float: 0.5}
      - name: Okay
        components:
          - type: UIRect
            anchorMin: [0, 0]
            anchorMax: [0, 0]
            anchoredPosition: [500, 200]
          - type: Image
          - type: Button
            onClick: [{target: {ref: lamp}, method: open}, {target: {ref: lamp}, method: shout}]
  - name: Lamp
    id: lamp
    components: [{type: Test_MessageLog}]
  - name: Gone
    id: gone
)";

class EventTriggerTest : public UiTest {
 protected:
  // The scene brings its own canvas and event system, so the fixture's helpers for them are not
  // used here.
  EventTriggerTest() {
    MessageLog::journal.clear();
    engine.startScene(loadSceneText(engine.assets(), kScene, "menu.yaml", "menu", 0));
  }
  // Hides the take() of UiTest, which reads a different journal. The exchange leaves the list
  // empty for the next check.
  std::vector<std::string> take() { return std::exchange(MessageLog::journal, {}); }
  void click(Vec2 p) {
    pointer = p;
    held = true;
    frames();
    held = false;
    frames();
  }
};

TEST_F(EventTriggerTest, EntriesCallMethodsByNameWithTheirArguments) {
  // Destruction takes effect at the end of a frame, so one frame has to pass before the click.
  scene().find("Gone")->destroy();
  frames();
  click({200, 200});
  // The enter is sent in the frame of the press and the click in that of the release, so hello
  // comes first. The description tells the argument kinds apart: text in quotes, integers plain,
  // floats with six decimals.
  EXPECT_THAT(take(), ElementsAre("Lamp say \"hello\"", "Lamp open", "Lamp say 3", "Lamp say 0.500000"));
  // The call whose target is gone fails alone; the entry goes on with the next call.
  EXPECT_EQ(capture.count("Missing reference in EventTrigger.PointerClick of \"Canvas/Door\""), 1u);
}

TEST_F(EventTriggerTest, CodeCallbacksRunAfterTheSceneCallsOfTheirEntry) {
  auto& trigger = *scene().find("Canvas/Door")->getComponent<EventTrigger>();
  std::vector<std::string> seen;
  trigger.add(EventTriggerType::PointerClick, [&](BaseEventData& e) {
    // The cast holds because pointer events carry PointerEventData; a callback for another kind of
    // event must not copy it.
    seen.push_back("clicked at " + std::to_string(static_cast<PointerEventData&>(e).position.x));
  });
  // The scene has no entry for PointerExit, so this also covers adding a callback to an event that
  // had none. Both callbacks refer to the local list and must not be triggered after the test body
  // ends.
  trigger.add(EventTriggerType::PointerExit, [&](BaseEventData&) { seen.push_back("left"); });
  click({200, 200});
  EXPECT_THAT(seen, ElementsAre("clicked at 200.000000"));
  pointer = {900, 600};
  frames();
  EXPECT_THAT(seen, ElementsAre("clicked at 200.000000", "left"));
}

TEST_F(EventTriggerTest, ButtonsRunTheirCallsAndReportMissingReceivers) {
  click({500, 200});
  EXPECT_THAT(take(), ElementsAre("Lamp open"));
  // Lamp exists but answers no shout, so the second call is logged as lacking a receiver while the
  // first has done its work.
  EXPECT_EQ(capture.count("SendMessage shout has no receiver!"), 1u);
}

TEST_F(EventTriggerTest, BadEntriesAreSceneFileErrorsWithTheirPlace) {
  struct Case {
    const char* triggers;
    const char* error;
  };
  // Each row breaks one rule of the format: a known event, a method, at most one argument, an
  // argument of the right type, known keys, an event in each entry, and an entry that is a map.
  const Case cases[] = {
      {"[{event: PointerHover}]", "expected one of PointerEnter, PointerExit"},
      {"[{event: PointerClick, calls: [{target: {ref: lamp}}]}]", "a message call needs a method"},
      {"[{event: PointerClick, calls: [{target: {ref: lamp}, method: say, int: 1, text: a}]}]",
       "a message call takes one argument: int, float or text"},
      {"[{event: PointerClick, calls: [{target: {ref: lamp}, method: say, int: many}]}]", "expected an integer, got \"many\""},
      {"[{event: PointerClick, calls: [{target: {ref: lamp}, mehtod: open}]}]", "unknown key \"mehtod\" in a message call"},
      {"[{calls: []}]", "an event trigger entry needs an event"},
      {"[PointerClick]", "expected an event trigger entry {event, calls}"},
  };
  for (const Case& c : cases) {
    // The triggers land on the sixth line of this text, which is the line the error must name
    // below. Adding a line in front means changing that number too.
    std::string text = std::string("objects:\n  - name: Lamp\n    id: lamp\n    components:\n      - type: EventTrigger\n"
                                   "        triggers: ") + c.triggers + "\n";
    try {
      loadSceneText(engine.assets(), text, "bad.yaml", "bad", 0);
      // Reached when loading did not throw; the remaining rows still run.
      ADD_FAILURE() << "accepted " << c.triggers;
    } catch (const SceneFileError& e) {
      std::string message = static_cast<const std::exception&>(e).what();
      EXPECT_THAT(message, HasSubstr(c.error)) << c.triggers;
      EXPECT_THAT(message, HasSubstr("bad.yaml:6:")) << c.triggers;
    }
  }
}

}  // namespace
}  // namespace somnia::testing

namespace somnia::testing {
void registerEventTriggerTestComponents(ComponentRegistry& registry) {
  // Scene files refer to this class as Test_MessageLog, with a prefix that is not part of the name
  // given here.
  addTestComponent<MessageLog>(registry, "MessageLog");
}
}  // namespace somnia::testing
