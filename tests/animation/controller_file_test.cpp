/*
 * Checks that controller text becomes an AnimatorController with its names resolved, or an error
 * naming the exact spot. In the file, states and parameters refer to each other by name; in the
 * loaded structure the same links are indexes into the state and parameter lists, so the checks
 * compare numbers. Each faulty text is a BadController row run by one parameterised test, and the
 * rows about transitions share a common start built by macros, which fixes the line and column
 * they expect. Loading from disk is covered only for a file that does not exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/animation/animator_controller.h"
#include "support/temp_folder.h"

namespace somnia {
namespace {

TEST(ControllerFile, ReadsEveryPart) {
  // default_state and the first transition both name Waiting before that state appears in the
  // text, so names can be resolved only after the whole state list is known.
  const auto loaded = parseController(R"(
parameters:
  - { name: Open, type: bool, default: true }
  - { name: Fear, type: float, default: 0.25 }
  - { name: Knocks, type: int, default: 2 }
  - { name: Scare, type: trigger }
layers:
  - name: Base
    default_state: Waiting
    states:
      - name: Idle
        clip: idle.anim.yaml
        transitions:
          - to: Waiting
            conditions:
              - { parameter: Open, is: false }
              - { parameter: Fear, less: 0.5 }
              - { parameter: Knocks, not_equal: 3 }
            exit_time: 0.75
            duration: 0.2
            offset: 0.1
      - name: Waiting
        speed: 2
    any_state_transitions:
      - { to: Idle, conditions: [{ parameter: Scare }], to_self: true }
  - name: Upper
    states: [{ name: Wave }]
)",
                                      "house/front_door.controller.yaml");
  ASSERT_TRUE(loaded) << loaded.error().describe();
  const AnimatorController& c = loaded.value();
  // No name is written, so it comes from the file name, without the folder and the
  // .controller.yaml ending.
  EXPECT_EQ(c.name, "front_door");

  ASSERT_EQ(c.parameters.size(), 4u);
  EXPECT_EQ(c.parameters[0].type, ParameterType::Bool);
  EXPECT_TRUE(c.parameters[0].defaultBool);
  EXPECT_FLOAT_EQ(c.parameters[1].defaultFloat, 0.25f);
  EXPECT_EQ(c.parameters[2].defaultInt, 2);
  EXPECT_EQ(c.parameters[3].type, ParameterType::Trigger);

  ASSERT_EQ(c.layers.size(), 2u);
  const AnimatorLayer& base = c.layers[0];
  EXPECT_EQ(base.name, "Base");
  // Waiting is the second state, hence index 1.
  EXPECT_EQ(base.defaultState, 1);
  ASSERT_EQ(base.states.size(), 2u);
  EXPECT_EQ(base.states[0].clip, "idle.anim.yaml");
  // A state may have no clip; it loads with an empty clip name.
  EXPECT_EQ(base.states[1].clip, "");
  EXPECT_FLOAT_EQ(base.states[1].speed, 2.0f);

  ASSERT_EQ(base.states[0].transitions.size(), 1u);
  const AnimatorTransition& t = base.states[0].transitions[0];
  EXPECT_EQ(t.target, 1);
  ASSERT_EQ(t.conditions.size(), 3u);
  // The key chooses the test: is: false gives IsFalse, less gives Less with its number as
  // threshold, and not_equal gives NotEqual.
  EXPECT_EQ(t.conditions[0].test, ConditionTest::IsFalse);
  EXPECT_EQ(t.conditions[1].test, ConditionTest::Less);
  EXPECT_DOUBLE_EQ(t.conditions[1].threshold, 0.5);
  // Knocks is the third parameter, so the condition holds index 2. Reordering the parameters above
  // changes this number.
  EXPECT_EQ(t.conditions[2].parameter, 2);
  EXPECT_EQ(t.conditions[2].test, ConditionTest::NotEqual);
  // Read through value() because an exit time is optional: the any-state transition above has
  // conditions alone.
  EXPECT_FLOAT_EQ(t.exitTime.value(), 0.75f);
  EXPECT_FLOAT_EQ(t.duration, 0.2f);
  EXPECT_FLOAT_EQ(t.offset, 0.1f);

  ASSERT_EQ(base.anyStateTransitions.size(), 1u);
  // A trigger condition names just the parameter; having no test key is what makes it TriggerSet.
  EXPECT_EQ(base.anyStateTransitions[0].conditions[0].test, ConditionTest::TriggerSet);
  EXPECT_TRUE(base.anyStateTransitions[0].canTransitionToSelf);
  EXPECT_EQ(c.layers[1].defaultState, 0);  // the first state when none is named
}

// One faulty controller and the error it must give, with line and column counted from 1.
struct BadController {
  const char* what;
  const char* yaml;
  int line;
  int column;
  const char* field;
  const char* message;
};
// Labels a failing case with its description in the test output.
void PrintTo(const BadController& c, std::ostream* os) { *os << c.what; }

class ControllerFileErrors : public ::testing::TestWithParam<BadController> {};

// The file name is not compared by itself; the prefix check at the end covers it.
TEST_P(ControllerFileErrors, NameTheFilePlaceAndField) {
  const BadController& c = GetParam();
  const auto loaded = parseController(c.yaml, "bad.controller.yaml");
  ASSERT_FALSE(loaded) << c.what;
  const LoadError& e = loaded.error();
  EXPECT_EQ(e.line, c.line) << c.what << ": " << e.describe();
  EXPECT_EQ(e.column, c.column) << c.what << ": " << e.describe();
  // The field is a full path with indexes from 0, such as layers[0].states[0].transitions[0].to,
  // so a slip in nesting or counting fails here even when the position is right.
  EXPECT_EQ(e.field, c.field) << c.what << ": " << e.describe();
  EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.describe();
  EXPECT_EQ(e.describe().rfind("bad.controller.yaml:" + std::to_string(c.line) + ":", 0), 0u) << e.describe();
}

// Shared start: two parameters and a layer whose states' transitions the cases fill in.
#define PARAMS "parameters:\n  - { name: Open, type: bool }\n  - { name: Hit, type: trigger }\n"
#define TWO_STATES(transition) \
  PARAMS "layers:\n  - states:\n      - name: A\n        transitions:\n          - " transition "\n      - name: B\n"

// A fault in one value points at that value: in "{ to: C, exit_time: 1 }" the C is in column 19. A
// fault in a combination, such as two tests in one condition or a transition with nothing to start
// it, points at the brace of the map that holds it, column 35 or 13. Duplicates are reported at
// the second name, since the first was fine when it was read. to_self is known only under
// any_state_transitions, so inside a state it is refused as an unknown field, at its key in column
// 36.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerFileErrors,
    ::testing::Values(
        BadController{"no layers", PARAMS, 1, 1, "layers", "missing"},
        BadController{"empty layer list", "layers: []\n", 1, 9, "layers", "at least one layer"},
        BadController{"layer without states", "layers:\n  - { name: Base, states: [] }\n", 2, 27, "layers[0].states",
                      "at least one state"},
        BadController{"unknown parameter type", "parameters:\n  - { name: X, type: string }\n", 2, 22,
                      "parameters[0].type", "unknown type 'string'"},
        BadController{"trigger with a default", "parameters:\n  - { name: X, type: trigger, default: true }\n", 2, 40,
                      "parameters[0].default", "no default"},
        BadController{"two parameters of one name",
                      "parameters:\n  - { name: X, type: bool }\n  - { name: X, type: int }\n", 3, 13,
                      "parameters[1].name", "a second parameter"},
        BadController{"two states of one name", "layers:\n  - states: [{ name: A }, { name: A }]\n", 2, 35,
                      "layers[0].states[1].name", "a second state"},
        BadController{"unknown default state", "layers:\n  - { default_state: C, states: [{ name: A }] }\n", 2, 22,
                      "layers[0].default_state", "no state named 'C'"},
        BadController{"transition to an unknown state", TWO_STATES("{ to: C, exit_time: 1 }"), 8, 19,
                      "layers[0].states[0].transitions[0].to", "no state named 'C'"},
        BadController{"transition with neither conditions nor exit time", TWO_STATES("{ to: B }"), 8, 13,
                      "layers[0].states[0].transitions[0]", "needs conditions, an exit_time, or both"},
        BadController{"to_self outside any state", TWO_STATES("{ to: B, exit_time: 1, to_self: true }"), 8, 36,
                      "layers[0].states[0].transitions[0].to_self", "unknown field"},
        BadController{"condition on an unknown parameter", TWO_STATES("{ to: B, conditions: [{ parameter: Shut, is: true }] }"),
                      8, 48, "layers[0].states[0].transitions[0].conditions[0].parameter", "no parameter named 'Shut'"},
        BadController{"bool compared as a number", TWO_STATES("{ to: B, conditions: [{ parameter: Open, greater: 1 }] }"),
                      8, 63, "layers[0].states[0].transitions[0].conditions[0].greater",
                      "parameter 'Open' is a bool; write is: true or is: false"},
        BadController{"bool without a test", TWO_STATES("{ to: B, conditions: [{ parameter: Open }] }"), 8, 35,
                      "layers[0].states[0].transitions[0].conditions[0]", "is a bool"},
        BadController{"trigger with a test", TWO_STATES("{ to: B, conditions: [{ parameter: Hit, is: true }] }"), 8, 57,
                      "layers[0].states[0].transitions[0].conditions[0].is", "is a trigger"},
        BadController{"two tests", TWO_STATES("{ to: B, conditions: [{ parameter: Open, is: true, less: 2 }] }"), 8, 35,
                      "layers[0].states[0].transitions[0].conditions[0]", "found both is and less"},
        BadController{"negative duration", TWO_STATES("{ to: B, exit_time: 1, duration: -0.1 }"), 8, 46,
                      "layers[0].states[0].transitions[0].duration", "negative"},
        BadController{"offset past the end", TWO_STATES("{ to: B, exit_time: 1, offset: 1.5 }"), 8, 44,
                      "layers[0].states[0].transitions[0].offset", "between 0 and 1"}));

TEST(ControllerFile, MissingFileIsAnError) {
  testing::TempFolder empty;
  // Nothing is written to the folder, so the path is sure not to exist. The failure must come back
  // as an error in the result, not as an exception.
  const auto loaded = loadControllerFile(empty / "no_such.controller.yaml");
  ASSERT_FALSE(loaded);
  // Searches rather than compares, because the temporary folder in front of the file name differs
  // from run to run.
  EXPECT_NE(loaded.error().describe().find("no_such.controller.yaml: cannot open the file"), std::string::npos);
}

}  // namespace
}  // namespace somnia
