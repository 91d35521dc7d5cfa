// The chaser: sent after its target over the navigation mesh, it shows its death object once it is close.
#include <gmock/gmock.h>

#include "support/engine_test.h"

namespace somnia::testing {
namespace {

class ChaserTest : public EngineTest {};

constexpr const char* kRoom = R"(
objects:
  - name: Floor
    position: [0, -0.5, 0]
    scale: [20, 1, 20]
    components: [{type: BoxCollider}, {type: NavMeshSurface, agentRadius: 0.3}]
  - name: Prey
    id: prey
    position: [0, 1.7, 6]
  - name: Caught
    id: caught
    active: false
  - name: Hunter
    position: [0, 0, -6]
    components:
      - {type: NavMeshAgent, speed: 3, radius: 0.3}
      - {type: Chaser, target: {ref: prey}, caught: {ref: caught}, catchDistance: 0.8}
)";

TEST_F(ChaserTest, WalksToItsTargetAndShowsCaughtWhenClose) {
  startScene(kRoom);
  frames(60);  // a second: 3 m of the 12
  EXPECT_FALSE(find("Caught").activeSelf());
  EXPECT_GT(find("Hunter").transform().position().z, -4.5f);
  frames(300);
  EXPECT_TRUE(find("Caught").activeSelf());
  EXPECT_NEAR(find("Hunter").transform().position().z, 6.0f, 0.9f);
  expectNoErrors();
}

TEST_F(ChaserTest, WithoutAnAgentItNamesItsObject) {
  startScene(R"(
objects:
  - name: Prey
    id: prey
  - name: Hunter
    position: [0, 0, -6]
    components:
      - {type: Chaser, target: {ref: prey}}
)");
  frames(2);
  EXPECT_TRUE(logged("\"Hunter\" has no NavMeshAgent to chase with"));
}

}  // namespace
}  // namespace somnia::testing
