// Registration: idempotent per name and class, one class under several names, and families whose members
// describe themselves from their rows.
#include <gmock/gmock.h>

#include "platform/core/field_dump.h"
#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;
using testing::EngineTest;

class Lamp : public Component {
 public:
  float brightness = 1;
  static void describe(TypeBuilder<Lamp>& t) { t.field("brightness", &Lamp::brightness); }
};

// Has no fields; it serves as a second class to clash with Lamp and as one class under two names.
class Fan : public Component {
 public:
  static void describe(TypeBuilder<Fan>&) {}
};

// A family: each member has its own named slots, with its row's defaults.
struct DialRow {
  const char* type;
  std::vector<std::pair<const char*, float>> slots;
};
const DialRow kDials[] = {{"Test_SmallDial", {{"low", 0.1f}}}, {"Test_BigDial", {{"low", 1}, {"high", 9}}}};

// One class behind several registered types; the row given at construction decides how many values
// an instance has.
class Dial : public Component {
 public:
  // Keeps the row's order, so values[i] belongs to slots[i]; describe() relies on this.
  explicit Dial(const DialRow& row) {
    for (auto& [name, value] : row.slots) values.push_back(value);
  }
  std::vector<float> values;
  static void describe(TypeBuilder<Dial>& t, const DialRow& row) {
    // The accessor captures just the index and returns a reference into the instance, so values
    // must not become shorter than the row.
    for (size_t i = 0; i < row.slots.size(); ++i) t.field(row.slots[i].first, [i](Dial& d) -> float& { return d.values[i]; });
  }
};

class RegistryTest : public EngineTest {
 protected:
  // One shared instance rather than a fresh registry for each test, so the tests here use names
  // that do not overlap.
  ComponentRegistry& registry = ComponentRegistry::instance();
};

TEST_F(RegistryTest, TheSameNameForTheSameClassIsRegisteredOnceAndForAnotherClassRefused) {
  const ComponentType& first = registry.add<Lamp>("Test_Lamp");
  // Comparing addresses shows that the second call returns the existing entry.
  EXPECT_EQ(&first, &registry.add<Lamp>("Test_Lamp"));
  EXPECT_THROW(registry.add<Fan>("Test_Lamp"), std::logic_error);
  EXPECT_EQ(registry.find("Test_Lamp")->cppType, typeid(Lamp));
}

TEST_F(RegistryTest, AClassUnderSeveralNamesIsAddedOnlyByName) {
  registry.add<Fan>("Test_CeilingFan");
  registry.add<Fan>("Test_DeskFan");
  GameObject& o = object("Room");
  try {
    o.addComponent<Fan>();
    // Reached only if addComponent chose a name by itself instead of throwing.
    ADD_FAILURE() << "picked one of the names";
  } catch (const EngineFailure& e) {
    EXPECT_THAT(e.what(), HasSubstr("Test_CeilingFan, Test_DeskFan"));
  }
  EXPECT_EQ(o.addComponent<Fan>("Test_DeskFan").typeName(), "Test_DeskFan");
  EXPECT_THROW(o.addComponent<Lamp>("Test_DeskFan"), EngineFailure) << "the name is of another class";
  EXPECT_EQ(o.components().size(), 1u) << "a refused component is not attached";
}

TEST_F(RegistryTest, FamilyMembersDescribeTheirOwnParametersWithTheirRowsDefaults) {
  // The factory receives the row of the member being created, which is how Dial does without a
  // default constructor.
  registry.addFamily<Dial>(kDials, [](const DialRow& row) { return std::make_unique<Dial>(row); });
  const ComponentType& small = *registry.find("Test_SmallDial");
  const ComponentType& big = *registry.find("Test_BigDial");
  EXPECT_EQ(small.fields.size(), 1u);
  ASSERT_EQ(big.fields.size(), 2u);
  EXPECT_EQ(big.fields[1].name, "high");
  EXPECT_FLOAT_EQ(defaultsOf(small)["low"].get<float>(), 0.1f);
  EXPECT_FLOAT_EQ(defaultsOf(big)["high"].get<float>(), 9.0f);

  auto& dial = object("Panel").addComponent<Dial>("Test_BigDial");
  // Slot 1 is "high", 9 by default; reading back 4 shows that the field reaches the live
  // component, not the row.
  dial.values[1] = 4;
  EXPECT_FLOAT_EQ(dumpField(*big.findField("high"), dial).get<float>(), 4.0f);
}

}  // namespace
}  // namespace somnia
