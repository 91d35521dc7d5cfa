/*
 * Drives the engine frame by frame and checks which callbacks a component gets and in what order.
 * A recording component appends each callback to one static journal, and a test alternates engine
 * actions with take(), which empties the journal, so each expectation covers just the stretch
 * since the last take. A second component fails on purpose in its update to show how errors are
 * contained. The function at the end registers both components so that addComponent can create
 * them.
 */
#include <gmock/gmock.h>

#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

using testing::EngineTest;

// Records every callback it gets, in order, into a shared journal.
class Recorder : public Component {
 public:
  // Shared by all recorders, so one list shows the order across objects; the label tells them
  // apart.
  static inline std::vector<std::string> journal;
  std::string label = "r";
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixedUpdate() override { note("fixed"); }
  void lateUpdate() override { note("late"); }
  void onDestroy() override { note("destroy"); }
  void note(const char* what) { journal.push_back(label + "." + what); }
  static void describe(TypeBuilder<Recorder>& t) { t.field("label", &Recorder::label); }
};

class LifecycleTest : public EngineTest {
 protected:
  // The journal is static and outlives a test, so entries left by the previous one must go before
  // this one begins.
  LifecycleTest() { Recorder::journal.clear(); }
  // Hands out the entries and leaves an empty journal behind, so nothing is checked twice.
  std::vector<std::string> take() { return std::exchange(Recorder::journal, {}); }
  // Frames shorter than a fixed step still add up to fixed steps; most tests look past them.
  std::vector<std::string> takeWithoutFixed() {
    auto all = take();
    std::erase(all, "r.fixed");
    return all;
  }
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
  auto& r = object("A").addComponent<Recorder>();
  EXPECT_THAT(take(), ::testing::ElementsAre("r.awake", "r.enable"));
  frames(1, 0.01f);  // shorter than a fixed step: no fixed update yet
  EXPECT_THAT(take(), ::testing::ElementsAre("r.start", "r.update", "r.late"));
  (void)r;
}

TEST_F(LifecycleTest, StartComesBeforeTheFirstFixedStepToo) {
  object("A").addComponent<Recorder>();
  take();
  // A frame of 0.02 s is long enough for one fixed step, which must fall between start and update.
  frames(1, 0.02f);
  EXPECT_THAT(take(), ::testing::ElementsAre("r.start", "r.fixed", "r.update", "r.late"));
}

TEST_F(LifecycleTest, DeactivationPausesWorkAndReactivationDoesNotRepeatStart) {
  GameObject& a = object("A");
  a.addComponent<Recorder>();
  frames(1, 0.01f);
  take();
  a.setActive(false);
  frames(2, 0.01f);
  // By now 0.03 s have passed, enough for a fixed step; the plain take() shows that an inactive
  // object gets none.
  EXPECT_THAT(take(), ::testing::ElementsAre("r.disable"));
  a.setActive(true);
  frames(1, 0.01f);
  EXPECT_THAT(takeWithoutFixed(), ::testing::ElementsAre("r.enable", "r.update", "r.late"));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWakesAtFirstActivationEvenIfDisabled) {
  GameObject& a = object("A");
  a.setActive(false);
  auto& r = a.addComponent<Recorder>();
  // Awake depends on the object being active, enable also on this flag, so the activation below
  // yields awake alone and start waits for setEnabled(true).
  r.setEnabled(false);
  EXPECT_TRUE(take().empty());
  a.setActive(true);
  EXPECT_THAT(take(), ::testing::ElementsAre("r.awake"));
  frames(1, 0.01f);
  EXPECT_TRUE(take().empty());
  r.setEnabled(true);
  frames(1, 0.01f);
  EXPECT_THAT(takeWithoutFixed(), ::testing::ElementsAre("r.enable", "r.start", "r.update", "r.late"));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
  GameObject& parent = object("P");
  GameObject& child = object("C", &parent);
  child.addComponent<Recorder>();
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_THAT(take(), ::testing::ElementsAre("r.awake", "r.enable", "r.disable"));
  EXPECT_EQ(scene().find("C"), nullptr);
  parent.setActive(true);
  EXPECT_EQ(scene().find("P/C"), &child);
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
  GameObject& a = object("A");
  auto& r = a.addComponent<Recorder>();
  ObjectRef ref(a);
  Ref<Recorder> cref(r);
  frames(1, 0.01f);
  take();
  a.destroy();
  EXPECT_TRUE(ref);  // still works until the end of the frame
  EXPECT_TRUE(cref);
  // The destroyed object still gets this frame's update and late update; disable and destroy
  // follow at its end.
  frames(1, 0.01f);
  EXPECT_THAT(takeWithoutFixed(), ::testing::ElementsAre("r.update", "r.late", "r.disable", "r.destroy"));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_THROW(ref->name(), MissingReference);
}

TEST_F(LifecycleTest, UpdatesRunInHierarchyPreOrderAndComponentOrder) {
  GameObject& a = object("A");
  GameObject& b = object("B");
  GameObject& a1 = object("A1", &a);
  // Components are added in the order b, a1, a, so the expected order cannot come from the order
  // of adding.
  for (auto [o, label] : {std::pair{&b, "b"}, {&a1, "a1"}, {&a, "a"}}) o->addComponent<Recorder>().label = label;
  a.addComponent<Recorder>().label = "a-second";
  frames(1, 0.01f);
  std::vector<std::string> updates;
  for (auto& j : take())
    if (j.ends_with(".update")) updates.push_back(j);
  EXPECT_THAT(updates, ::testing::ElementsAre("a.update", "a-second.update", "a1.update", "b.update"));
}

// A component whose update dereferences a missing reference.
class Broken : public Component {
 public:
  ObjectRef target;
  int attempts = 0;
  void update() override {
    // Counted before the failing access, so attempts that end in an exception are included.
    ++attempts;
    target->setActive(false);
  }
  static void describe(TypeBuilder<Broken>& t) { t.field("target", &Broken::target); }
};

TEST_F(LifecycleTest, MissingReferenceIsLoggedWithContextAndOthersGoOn) {
  GameObject& a = object("Menu");
  GameObject& b = object("Button", &a);
  auto& broken = b.addComponent<Broken>();
  // Sits after Broken on the same object, so its updates show that the exception ends just one
  // component's call.
  b.addComponent<Recorder>();
  frames(2, 0.01f);
  EXPECT_EQ(broken.attempts, 2);  // the next frame tries again
  auto errors = capture.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Missing reference in Test_Broken.update of \"Menu/Button\": a GameObject reference is missing or destroyed");
  int updates = 0;
  for (auto& j : take()) updates += j == "r.update";
  EXPECT_EQ(updates, 2);
}

TEST_F(LifecycleTest, ListIndexOutsideRaisesTheEngineFailure) {
  List<int> list{1, 2, 3};
  EXPECT_EQ(list[2], 3);
  // Valid indices are 0 to 2, so 3 is the first one outside.
  EXPECT_THROW(list[3], EngineFailure);
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerLifecycleTestComponents(ComponentRegistry& registry) {
  addTestComponent<Recorder>(registry, "Recorder");
  addTestComponent<Broken>(registry, "Broken");
}
}  // namespace somnia::testing
