/*
 * Checks navigation meshes built from a scene's colliders and the agents that walk on them. A
 * NavMeshSurface builds the mesh, an agent is given a destination and frames move its object along
 * the path, mostly at 1/30 s each. The static NavMesh queries (raycast, samplePosition,
 * calculatePath) are tried on the same yard. Without a mesh, or on one that cannot be built, the
 * calls fail with a log line instead of moving anything.
 */
#include "physics_components/physics_fixture.h"

namespace somnia {
namespace {

using testing::PhysicsTest;

// A 20 m square floor with a 6 m wide, 2 m tall wall across its middle (z from -0.5 to 0.5).
const char* kYardScene = R"(
objects:
  - name: Yard
    components:
      - type: NavMeshSurface
    children:
      - name: Floor
        position: [0, -0.5, 0]
        components:
          - type: BoxCollider
            size: [20, 1, 20]
      - name: Wall
        position: [0, 1, 0]
        components:
          - type: BoxCollider
            size: [6, 2, 1]
      - name: Sign
        position: [8, 1, 8]
        components:
          - type: BoxCollider
            isTrigger: true
            size: [3, 2, 3]
  - name: Nurse
    position: [0, 0, -5]
    components:
      - type: NavMeshAgent
)";

class NavigationTest : public PhysicsTest {
 protected:
  // The mesh is ready as soon as startScene returns, so tests may set a destination without
  // letting a frame pass first.
  NavigationTest() {
    startScene(kYardScene);
    nurse = scene().find("Nurse");
    agent = nurse->getComponent<NavMeshAgent>();
  }
  Vec3 at() const { return nurse->transform().position(); }
  GameObject* nurse;
  NavMeshAgent* agent;
};

TEST_F(NavigationTest, AnAgentWalksAroundTheWallToItsDestination) {
  ASSERT_TRUE(NavMesh::exists(engine));
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->setDestination({0, 0, 5}));
  frames(3, 1.0f / 30);
  EXPECT_TRUE(agent->hasPath());
  // The straight line is 10 m. With a radius of 0.5 the agent rounds the wall's end near x = 3.5,
  // which makes the way about 12.6 m.
  EXPECT_GT(agent->remainingDistance(), 10.0f) << "around the wall, not through it";
  EXPECT_GT(glm::length(agent->velocity()), 0.5f);
  frames(300, 1.0f / 30);
  EXPECT_LT(glm::distance(at(), Vec3(0, 0, 5)), 0.3f);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f);
  EXPECT_NEAR(agent->destination().z, 5.0f, 0.2f);
}

TEST_F(NavigationTest, AnAgentSentBehindTheWallStopsAtTheMeshEdgeTheRayFound) {
  // As a walkable surface does: a point seen behind an obstacle sends the agent to where the mesh ray stopped.
  NavMeshRayHit ray = NavMesh::raycast(engine, at(), {0, 0, 5});
  ASSERT_TRUE(ray.blocked);
  EXPECT_NEAR(ray.position.z, -0.5f - 0.5f, 0.2f) << "the wall less the agent radius";
  EXPECT_NEAR(ray.distance, 4.0f, 0.2f);
  EXPECT_NEAR(ray.normal.z, -1.0f, 0.05f);
  ASSERT_TRUE(agent->setDestination(ray.position));
  frames(200, 1.0f / 30);
  EXPECT_LT(glm::distance(at(), ray.position), 0.3f);
  EXPECT_LT(at().z, -0.5f) << "still in front of the wall";

  // x = -8 lies beyond the wall's end at -3, so nothing blocks this ray and its position is the
  // target itself.
  NavMeshRayHit open = NavMesh::raycast(engine, {-8, 0, -5}, {-8, 0, 5});
  EXPECT_FALSE(open.blocked);
  EXPECT_NEAR(open.position.z, 5.0f, 1e-3f);
}

TEST_F(NavigationTest, StoppingKeepsThePathAndResumingFinishesIt) {
  ASSERT_TRUE(agent->setDestination({-8, 0, -5}));
  frames(30, 1.0f / 30);
  agent->setStopped(true);
  frames(30, 1.0f / 30);
  // The second that passes before this reading lets the agent come to rest, so braking does not
  // count as movement.
  Vec3 held = at();
  frames(30, 1.0f / 30);
  EXPECT_LT(glm::distance(at(), held), 0.01f);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_GT(agent->remainingDistance(), 1.0f);
  agent->setStopped(false);
  frames(120, 1.0f / 30);
  EXPECT_LT(glm::distance(at(), Vec3(-8, 0, -5)), 0.3f);
}

TEST_F(NavigationTest, TheAgentTurnsTowardsWhereItWalksAndFollowsATeleport) {
  ASSERT_TRUE(agent->setDestination({8, 0, -5}));  // straight along +x
  frames(60, 1.0f / 30);
  // A yaw of 0 looks along +z, so walking along +x means 90 degrees.
  EXPECT_NEAR(nurse->transform().eulerAngles().y, 90.0f, 2.0f);
  nurse->transform().setPosition({-8, 0, 8});
  frames(1, 1.0f / 30);
  EXPECT_LT(glm::distance(agent->nextPosition(), Vec3(-8, 0, 8)), 0.3f);
  frames(300, 1.0f / 30);
  EXPECT_LT(glm::distance(at(), Vec3(8, 0, -5)), 0.3f) << "walking on to its destination from there";
}

TEST_F(NavigationTest, AnIdleAgentLeavesItsObjectWhereSomethingElsePutsIt) {
  // With no path the agent does not write to its object: the height of 0.5 must stay exactly as
  // set, while the agent's own position follows underneath on the mesh at y = 0.
  nurse->transform().setPosition({-8, 0.5f, 8});  // above the mesh, as a character controller on a step
  frames(5, 1.0f / 30);
  EXPECT_EQ(at(), Vec3(-8, 0.5f, 8)) << "not pulled down onto the mesh";
  EXPECT_LT(glm::distance(agent->nextPosition(), Vec3(-8, 0, 8)), 0.3f) << "the agent follows";
  // This point lies within the Sign, a trigger, which leaves no hole in the mesh and does not stop
  // the agent.
  ASSERT_TRUE(agent->setDestination({8, 0, 8}));
  frames(300, 1.0f / 30);
  EXPECT_LT(glm::distance(at(), Vec3(8, 0, 8)), 0.3f) << "walking, it moves the object again";
}

TEST_F(NavigationTest, SamplePositionFindsTheMeshNearby) {
  auto p = NavMesh::samplePosition(engine, {3, 0.8f, -6}, 1.0f);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 0.0f, 0.3f);
  EXPECT_FALSE(NavMesh::samplePosition(engine, {3, 5, -6}, 1.0f));
  EXPECT_FALSE(NavMesh::samplePosition(engine, {50, 0, 0}, 1.0f));
  // The Sign's top is at y = 2, within reach of this search, but no mesh lies on it; the floor's
  // is 2.2 m down, too far for 0.5.
  EXPECT_FALSE(NavMesh::samplePosition(engine, {8, 2.2f, 8}, 0.5f)) << "triggers are not walked on";
  EXPECT_THROW(NavMesh::samplePosition(engine, {0, 0, 0}, -1.0f), physics::PhysicsError);
  auto path = NavMesh::calculatePath(engine, at(), {0, 0, 5});
  // A straight path would have two points, its start and its end. Going round the wall adds at
  // least one more.
  EXPECT_GE(path.size(), 3u) << "a corner at the wall's end";
}

TEST_F(PhysicsTest, WithoutASurfaceThereIsNoMeshAndAgentsWait) {
  floor();
  GameObject& walker = object("Walker");
  auto& agent = walker.addComponent<NavMeshAgent>();
  EXPECT_FALSE(NavMesh::exists(engine));
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.setDestination({3, 0, 0}));
  EXPECT_TRUE(capture.contains(
      "NavMeshAgent on \"Walker\": setDestination needs an active agent standing on a navigation mesh"));
  // With no mesh at all a ray counts as blocked, so a caller cannot take the missing mesh for a
  // free way.
  EXPECT_TRUE(NavMesh::raycast(engine, {0, 0, 0}, {3, 0, 0}).blocked);

  // A surface enabled later builds the mesh before the next agent update, and the agent steps onto it.
  object("Level").addComponent<NavMeshSurface>();
  // The agent was added before any mesh existed; one frame is enough for it to find its place
  // without being added again.
  frames(1);
  EXPECT_TRUE(NavMesh::exists(engine));
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(agent.setDestination({3, 0, 0}));
  frames(120);
  EXPECT_LT(glm::distance(walker.transform().position(), Vec3(3, 0, 0)), 0.3f);
}

TEST_F(PhysicsTest, ASurfaceWithNothingToWalkOnLogsWhy) {
  // The scene has no collider yet, so the build fails as soon as the surface is added. The failure
  // is logged and exists() stays false; nothing is thrown.
  object("Level").addComponent<NavMeshSurface>();
  EXPECT_FALSE(NavMesh::exists(engine));
  EXPECT_TRUE(capture.contains("The navigation mesh of scene \"test\" could not be built: no geometry"));
  GameObject& agentObject = object("Agent");
  auto& agent = agentObject.addComponent<NavMeshAgent>();
  agent.radius = 5;  // wider than any navigation allows
  frames(1);
  EXPECT_TRUE(capture.contains("NavMeshAgent on \"Agent\": agent radius"));
}

}  // namespace
}  // namespace somnia
