// The switch mechanism with a stand-in target: enabling, disabling and writing a parameter, at start only
// or every frame, and what a switch does when its target is missing.
#include <gmock/gmock.h>

#include "support/engine_test.h"
#include "triggers/switches.h"

namespace somnia::testing {
namespace {

// Checks table-driven switches against a small component with one number and one flag. The fixture
// registers that component and a family of switch types built from the rows, then aims each switch
// it adds at a shared target object. Tests change the target by hand between frames and look at
// whether the switch puts it back.
class Dial : public Component {
 public:
  float level = 0;
  bool loud = false;
  static void describe(TypeBuilder<Dial>& t) { t.field("level", &Dial::level).field("loud", &Dial::loud); }
};

// A row gives the switch's type name, when it acts, and its actions; values are text, converted to
// the field's type when written. The two tuning rows write the same field on purpose, so that they
// can contend.
const SwitchRow kTestRows[] = {
    {"test_enable_dial", SwitchWhen::AtStart, {{"TestDial", SwitchAction::Enable}}},
    {"test_hold_dial_off", SwitchWhen::EveryFrame, {{"TestDial", SwitchAction::Disable}}},
    {"test_tune_dial", SwitchWhen::EveryFrame,
     {{"TestDial", SwitchAction::Set, "level", "1.4"}, {"TestDial", SwitchAction::Set, "loud", "true"}}},
    {"test_tune_dial_low", SwitchWhen::EveryFrame, {{"TestDial", SwitchAction::Set, "level", "1"}}},
    {"test_bad_field", SwitchWhen::AtStart, {{"TestDial", SwitchAction::Set, "volume", "2"}}},
};

class SwitchTest : public EngineTest {
 protected:
  // The rows must be registered before add(), which creates switches by type name. When tests
  // share a process, this registers the same names again for each of them.
  SwitchTest() {
    ComponentRegistry::instance().add<Dial>("TestDial");
    registerSwitchFamily(ComponentRegistry::instance(), kTestRows);
    target = &object("Target");
    dial = &target->addComponent<Dial>();
  }
  // The target is set after the component is added but before a frame runs, so even a start-only
  // switch sees it, and a test can still replace it.
  Switch& add(const char* type, GameObject* on = nullptr) {
    auto& s = static_cast<Switch&>((on ? *on : object(type)).addComponent(type));
    s.otherObject = target;
    return s;
  }
  GameObject* target;
  Dial* dial;
};

TEST_F(SwitchTest, AStartSwitchActsOnceAndAHoldingSwitchEveryFrame) {
  dial->setEnabled(false);
  add("test_enable_dial");
  frames(1);
  EXPECT_TRUE(dial->enabled());
  dial->setEnabled(false);
  frames(3);
  EXPECT_FALSE(dial->enabled()) << "a start-only switch does not act again";

  Switch& hold = add("test_hold_dial_off");
  dial->setEnabled(true);
  frames(1);
  EXPECT_FALSE(dial->enabled());
  dial->setEnabled(true);
  frames(1);
  EXPECT_FALSE(dial->enabled()) << "a holding switch keeps its target in its state";

  hold.gameObject().setActive(false);
  dial->setEnabled(true);
  frames(2);
  EXPECT_TRUE(dial->enabled()) << "an inactive switch holds nothing";
}

TEST_F(SwitchTest, SetWritesParametersAsTheSceneWouldAndContendingSwitchesFollowUpdateOrder) {
  add("test_tune_dial");
  frames(1);
  EXPECT_FLOAT_EQ(dial->level, 1.4f);
  EXPECT_TRUE(dial->loud);
  dial->level = 7;
  frames(1);
  EXPECT_FLOAT_EQ(dial->level, 1.4f) << "held against other writers";

  add("test_tune_dial_low");  // updated after the first, so it wins each frame
  frames(2);
  EXPECT_FLOAT_EQ(dial->level, 1.0f);
}

TEST_F(SwitchTest, MissingTargetsAreLoggedAndTheNextComponentStillRuns) {
  GameObject& holder = object("Holder");
  Switch& noObject = add("test_enable_dial", &holder);
  noObject.otherObject = nullptr;
  GameObject& bare = object("Bare");
  Switch& noComponent = add("test_tune_dial", &holder);
  noComponent.otherObject = &bare;
  add("test_bad_field", &holder);
  // Added last, behind three failing switches on the same object. The level begins at 0 and
  // nothing else here can make it 1, so that value proves the failures did not stop this one.
  Switch& fine = add("test_tune_dial_low", &holder);
  frames(1);
  EXPECT_TRUE(capture.contains("Missing reference in test_enable_dial.start of \"Holder\""));
  EXPECT_TRUE(capture.contains("\"Bare\" has no TestDial"));
  EXPECT_TRUE(capture.contains("TestDial has no parameter volume"));
  EXPECT_FLOAT_EQ(dial->level, 1.0f);
  (void)fine;
}

}  // namespace
}  // namespace somnia::testing
