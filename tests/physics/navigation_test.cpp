/*
 * Exercises building a walkable mesh from boxes and triangles, querying it, and walking agents
 * over it. Movement happens in update(), so a test sets a destination, runs fixed steps of kDt and
 * then reads position, velocity and remaining distance. Ray casts, path searches and nearest
 * points need a mesh but no agent and no update. The last tests cover agents added before there is
 * a mesh, a rebuild under a walking agent, and input that must throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/navigation.h"

namespace somnia::physics {
namespace {

constexpr float kDt = 0.02f;

// A 20 x 20 floor (top at y = 0) with a 6 m wide wall across its middle, faces at z = -0.5 and 0.5.
NavGeometry roomWithWall() {
  NavGeometry g;
  g.addBox({0, -0.5f, 0}, {20, 1, 20});
  g.addBox({0, 1, 0}, {6, 2, 1});
  return g;
}

// Updates until the agent stops walking or time runs out; returns the seconds taken.
float walkUntilArrived(Navigation& nav, AgentId agent, float limit) {
  float t = 0.0f;
  // A pending path counts as walking, so the loop doesn't end before the route is ready. A result
  // of limit or more means the agent never arrived, which is why callers compare the result with
  // the same limit they passed.
  while (t < limit && (nav.hasPath(agent) || nav.pathPending(agent))) {
    nav.update(kDt);
    t += kDt;
  }
  return t;
}

// Gives each test a mesh of the room built with default settings. Tests that need to control when
// the mesh is built use plain TEST and their own Navigation.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override { nav.build(roomWithWall()); }
  Navigation nav;
};

TEST_F(NavigationTest, AgentWalksToItsDestination) {
  AgentId agent = nav.addAgent(AgentDesc{{-5, 0, -5}});
  ASSERT_TRUE(nav.isOnMesh(agent));
  ASSERT_TRUE(nav.setDestination(agent, {5, 0, -5}));
  // 50 steps of 0.02 s make one second: long enough to reach 3.5 m/s and to turn 90 degrees, which
  // takes 0.75 s at 120 degrees a second, but too short to finish the 10 m walk.
  for (int i = 0; i < 50; ++i) nav.update(kDt);
  EXPECT_TRUE(nav.hasPath(agent));
  EXPECT_NEAR(glm::length(nav.velocity(agent)), 3.5f, 0.2f);
  float walked = nav.position(agent).x + 5.0f;
  EXPECT_GT(walked, 2.0f);
  // The route is a straight 10 m along x, so the distance walked and the distance remaining must
  // add up to 10.
  EXPECT_NEAR(nav.remainingDistance(agent), 10.0f - walked, 0.1f);
  glm::vec3 forward = nav.rotation(agent) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, 1.0f, 0.01f);  // turned from +z to +x at 120 degrees a second

  EXPECT_LT(walkUntilArrived(nav, agent, 10.0f), 10.0f);
  EXPECT_NEAR(glm::distance(nav.position(agent), glm::vec3(5, 0, -5)), 0.0f, 0.1f);
  EXPECT_FALSE(nav.hasPath(agent));
  EXPECT_EQ(nav.remainingDistance(agent), 0.0f);
  // Another second of updates shows that the agent stays at rest after arriving.
  for (int i = 0; i < 50; ++i) nav.update(kDt);
  EXPECT_NEAR(glm::length(nav.velocity(agent)), 0.0f, 0.01f);
}

TEST_F(NavigationTest, StoppingDistanceStopsShort) {
  AgentDesc d{{-5, 0, -5}};
  d.stoppingDistance = 2.0f;
  AgentId agent = nav.addAgent(d);
  nav.setDestination(agent, {5, 0, -5});
  walkUntilArrived(nav, agent, 10.0f);
  for (int i = 0; i < 50; ++i) nav.update(kDt);  // let it brake
  // The goal is at x = 5 and the stopping distance is 2, so the agent should end near x = 3. The
  // wide tolerance leaves room for braking.
  EXPECT_NEAR(nav.position(agent).x, 3.0f, 0.4f);
}

TEST_F(NavigationTest, AgentSentBehindTheWallGoesAroundIt) {
  glm::vec3 start(0, 0, -5), goal(0, 0, 5);
  NavRaycastHit ray = nav.navRaycast(start, goal);
  EXPECT_TRUE(ray.blocked);
  // Stopped at the wall's face less the agent radius the mesh was shrunk by (cells are 1/6 m).
  EXPECT_NEAR(ray.point.z, -1.0f, 0.2f);
  EXPECT_NEAR(ray.point.x, 0.0f, 1e-3f);
  EXPECT_NEAR(ray.point.y, 0.0f, 0.1f);
  // The normal points back towards the start of the ray, which came from -z.
  EXPECT_LT(ray.normal.z, -0.9f);

  std::vector<glm::vec3> path = nav.findPath(start, goal);
  // A straight path would have two points, so a detour has at least one corner between start and
  // goal.
  ASSERT_GE(path.size(), 3u);
  EXPECT_GT(std::abs(path[1].x), 3.0f);  // round an end of the wall

  AgentId agent = nav.addAgent(AgentDesc{start});
  ASSERT_TRUE(nav.setDestination(agent, goal));
  nav.update(kDt);
  // Straight through the wall would be 10 m. Round a corner near (3.5, -1) it is about 5.3 + 2 +
  // 5.3 = 12.6 m, so more than 12 shows that the distance is measured along the path.
  EXPECT_GT(nav.remainingDistance(agent), 12.0f);
  EXPECT_LT(walkUntilArrived(nav, agent, 15.0f), 15.0f);
  EXPECT_NEAR(glm::distance(nav.position(agent), goal), 0.0f, 0.1f);
}

TEST_F(NavigationTest, RaycastAcrossOpenFloorAndToTheMeshEdge) {
  struct Case {
    const char* name;
    glm::vec3 from, to;
    bool blocked;
    glm::vec3 point;
    float tolerance;
  };
  const Case cases[] = {
      // The mesh stands up to one cell height (1/12 m) above the floor.
      {"open floor", {-5, 0, -5}, {5, 0, -5}, false, {5, 0, -5}, 0.1f},
      {"start above the floor", {-5, 1.5f, -5}, {5, 0, -5}, false, {5, 0, -5}, 0.1f},
      {"off the far edge", {0, 0, -5}, {0, 0, -30}, true, {0, 0, -9.5f}, 0.2f},
      {"start off the mesh", {50, 0, 50}, {0, 0, 0}, true, {50, 0, 50}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavRaycastHit hit = nav.navRaycast(c.from, c.to);
    EXPECT_EQ(hit.blocked, c.blocked);
    // A tolerance of 0 demands an exact match: a ray that starts off the mesh is blocked at its
    // own unchanged start. The far edge is expected at -9.5, not -10, because the mesh is shrunk
    // there as it is at the wall.
    EXPECT_NEAR(glm::distance(hit.point, c.point), 0.0f, c.tolerance);
  }
}

TEST_F(NavigationTest, NearestPoint) {
  auto near = nav.nearestPoint({2, 1.5f, -5});
  ASSERT_TRUE(near);
  EXPECT_NEAR(glm::distance(*near, glm::vec3(2, 0, -5)), 0.0f, 0.1f);
  // Too far from the mesh, the search gives an empty result, not the closest edge.
  EXPECT_FALSE(nav.nearestPoint({50, 0, 50}));
  auto onWallTop = nav.nearestPoint({0, 2.2f, 0});  // too narrow to stand on: the floor beside it
  ASSERT_TRUE(onWallTop);
  EXPECT_NEAR(onWallTop->y, 0.0f, 0.1f);
}

TEST(Navigation, AgentsOffTheMeshWaitUntilTheyAreOnIt) {
  Navigation nav;
  AgentId early = nav.addAgent(AgentDesc{{-5, 0, -5}});
  EXPECT_FALSE(nav.isOnMesh(early));
  // Without a mesh a destination is refused by returning false, not by throwing, and the update
  // below must leave the agent exactly where it was added.
  EXPECT_FALSE(nav.setDestination(early, {5, 0, -5}));
  nav.update(kDt);
  EXPECT_EQ(nav.position(early), glm::vec3(-5, 0, -5));

  nav.build(roomWithWall());
  // build() itself puts the waiting agent on the mesh; no update runs in between.
  EXPECT_TRUE(nav.isOnMesh(early));
  AgentId stray = nav.addAgent(AgentDesc{{50, 0, 50}});
  EXPECT_FALSE(nav.isOnMesh(stray));
  EXPECT_TRUE(nav.warp(stray, {5, 0, 5}));
  EXPECT_TRUE(nav.isOnMesh(stray));
  EXPECT_NEAR(glm::distance(nav.position(stray), glm::vec3(5, 0, 5)), 0.0f, 0.1f);
  // A failed warp returns false and leaves the agent valid, so it can still be removed on the next
  // line.
  EXPECT_FALSE(nav.warp(stray, {50, 0, 50}));
  EXPECT_TRUE(nav.removeAgent(stray));
  EXPECT_FALSE(nav.isValid(stray));
}

TEST(Navigation, RebuildKeepsAgentsWalking) {
  Navigation nav;
  nav.build(roomWithWall());
  AgentId agent = nav.addAgent(AgentDesc{{-5, 0, -5}});
  nav.setDestination(agent, {5, 0, -5});
  for (int i = 0; i < 20; ++i) nav.update(kDt);
  glm::vec3 before = nav.position(agent);
  nav.build(roomWithWall());
  EXPECT_NEAR(glm::distance(nav.position(agent), before), 0.0f, 0.1f);
  // The destination isn't set again after the rebuild, so arriving shows that it survived.
  EXPECT_LT(walkUntilArrived(nav, agent, 10.0f), 10.0f);
  EXPECT_NEAR(nav.position(agent).x, 5.0f, 0.1f);
}

TEST(Navigation, RejectsBadInput) {
  NavGeometry wallOnly;
  // All four corners have z = 0, so the quad stands upright and offers no floor to walk on.
  std::vector<glm::vec3> quad = {{0, 0, 0}, {0, 3, 0}, {4, 0, 0}, {4, 3, 0}};
  wallOnly.addMesh(quad, std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3});
  NavBuildSettings steep;
  steep.maxSlope = 90.0f;
  NavBuildSettings fine;
  // Over a 20 m floor this would be 20,000 x 20,000 = 400 million cells.
  fine.cellSize = 0.001f;

  struct Case {
    const char* name;
    std::function<void()> call;
  };
  Navigation nav;
  const Case buildCases[] = {
      {"no geometry", [&] { nav.build(NavGeometry{}); }},
      {"nothing walkable", [&] { nav.build(wallOnly); }},
      {"slope of 90 degrees", [&] { nav.build(roomWithWall(), steep); }},
      {"grid too large", [&] { nav.build(roomWithWall(), fine); }},
      {"index past vertices",
       [&] {
         // The throw has to come from addMesh(), as build() isn't called here: index 9 is past the
         // four vertices.
         NavGeometry g;
         g.addMesh(quad, std::vector<std::uint32_t>{0, 1, 9});
       }},
  };
  for (const Case& c : buildCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.call(), NavigationError);
  }
  // None of the failed builds may leave a mesh behind.
  EXPECT_FALSE(nav.hasMesh());
  // Finite but huge sizes (a scene file may give them) build or fail cleanly; their cell counts once
  // overflowed an int (undefined behaviour, reported by the sanitizer build).
  for (float NavBuildSettings::*size : {&NavBuildSettings::agentHeight, &NavBuildSettings::maxClimb, &NavBuildSettings::agentRadius}) {
    NavBuildSettings huge;
    huge.*size = 1e30f;
    Navigation other;
    // Both outcomes pass, a finished build or a NavigationError; any other exception fails the
    // test.
    try {
      other.build(roomWithWall(), huge);
    } catch (const NavigationError&) {
    }
  }

  nav.build(roomWithWall());
  AgentId agent = nav.addAgent(AgentDesc{{-5, 0, -5}});
  // These cases run in order on one agent. The stale case must stay last because it removes the
  // agent that the NaN case needs alive; otherwise that case could throw for the wrong reason.
  const Case agentCases[] = {
      {"zero radius", [&] { nav.addAgent(AgentDesc{{0, 0, -5}, 3.5f, 120.0f, 8.0f, 0.0f, 0.0f}); }},
      {"radius above the maximum", [&] { nav.addAgent(AgentDesc{{0, 0, -5}, 3.5f, 120.0f, 8.0f, 0.0f, 3.0f}); }},
      {"negative time", [&] { nav.update(-1.0f); }},
      {"nan destination", [&] { nav.setDestination(agent, {std::nanf(""), 0, 0}); }},
      {"stale agent",
       [&] {
         nav.removeAgent(agent);
         nav.position(agent);
       }},
  };
  for (const Case& c : agentCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.call(), PhysicsError);
  }
}

}  // namespace
}  // namespace somnia::physics
