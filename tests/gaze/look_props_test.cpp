// The interaction ray and the material it swaps, and the object that turns its back to a target.
#include <gtest/gtest.h>

#include "gaze/interaction_ray.h"
#include "gaze/look_props.h"
#include "look_fixture.h"
#include "platform/physics/components/collider.h"

namespace somnia::testing {
namespace {

class LookPropsTest : public LookTest {
 protected:
  // A flashlight target: a box collider, a mesh renderer, the marker and the material swap.
  RaycastEmission& target(const std::string& name, Vec3 position, bool marked = true) {
    GameObject& o = renderedObject(name, position);
    o.addComponent<BoxCollider>();
    // The marker is what the interaction ray looks for; without it the object still has a collider
    // to be hit but is never rayed.
    if (marked) o.addComponent<InteractObject>();
    auto& e = o.addComponent<RaycastEmission>();
    e.normal_mat = Asset<Material>(normal, "materials/normal.yaml");
    e.raycasted_mat = Asset<Material>(lit, "materials/lit.yaml");
    return e;
  }
  // Turns the camera about the vertical axis. From the origin 45 degrees points at (2, 0, 2),
  // where Crate stands, and -45 degrees at Unmarked.
  void aim(float yaw) { camera->transform().setLocalEulerAngles({0, yaw, 0}); }
  // Both materials look alike; the tests tell them apart by pointer, through sharedMaterial().
  std::shared_ptr<Material> normal = std::make_shared<Material>();
  std::shared_ptr<Material> lit = std::make_shared<Material>();
};

TEST_F(LookPropsTest, TheInteractionRaySetsRayedWhileItRestsOnAMarkedObject) {
  auto& ray = camera->addComponent<InteractionRay>();
  RaycastEmission& box = target("Box", {0, 0, 2});
  RaycastEmission& crate = target("Crate", {2, 0, 2});
  RaycastEmission& unmarked = target("Unmarked", {-2, 0, 2}, false);
  RaycastEmission& distant = target("Distant", {0, 4, 8});
  // Two frames leave room for the ray to set rayed in one and the material to follow in the next,
  // whichever component updates first.
  frames(2);
  EXPECT_TRUE(box.rayed);
  EXPECT_EQ(ray.current(), &box.gameObject());
  EXPECT_EQ(box.gameObject().getComponent<MeshRenderer>()->sharedMaterial(), lit.get());
  EXPECT_EQ(crate.gameObject().getComponent<MeshRenderer>()->sharedMaterial(), normal.get());

  aim(45);
  frames(2);
  EXPECT_FALSE(box.rayed);
  EXPECT_TRUE(crate.rayed);
  EXPECT_EQ(box.gameObject().getComponent<MeshRenderer>()->sharedMaterial(), normal.get());

  aim(-45);  // onto an object without the marker
  frames(1);
  EXPECT_FALSE(crate.rayed);
  EXPECT_FALSE(unmarked.rayed);

  camera->transform().setLocalEulerAngles({-26.565f, 0, 0});  // towards the distant one, beyond the ray's reach
  frames(1);
  EXPECT_FALSE(distant.rayed);
  // The pitch is atan(4 / 8), and the object's centre is about 8.9 units away, so 20 reaches it
  // without moving the camera.
  ray.rayLength = 20;
  frames(1);
  EXPECT_TRUE(distant.rayed);
  ray.setEnabled(false);
  // No frame runs in between: disabling the ray clears the mark at once, so an object does not
  // stay lit by a ray that has stopped.
  EXPECT_FALSE(distant.rayed);
}

TEST_F(LookPropsTest, RaycastEmissionWithoutAMeshRendererReportsIt) {
  object("Bare").addComponent<RaycastEmission>();
  frames(1);
  EXPECT_EQ(capture.count("Missing reference in RaycastEmission.update of \"Bare\": a MeshRenderer reference"), 1u);
}

TEST_F(LookPropsTest, LookAtGivenKeepsItsBackToTheObjective) {
  GameObject& statue = object("Statue");
  statue.transform().setPosition({1, 0, 1});
  GameObject& player = object("Player");
  player.transform().setPosition({1, 0, 5});
  auto& turner = statue.addComponent<LookAtGiven>();
  frames(1);  // without an objective nothing turns
  EXPECT_EQ(statue.transform().eulerAngles(), Vec3(0, 0, 0));

  turner.lookObjective = &player;
  // The player is straight ahead along +z, so a back turned to it means a forward of -z.
  frames(1);
  Vec3 forward = statue.transform().forward();
  EXPECT_NEAR(forward.x, 0, 1e-5f);
  EXPECT_NEAR(forward.z, -1, 1e-5f);

  // Now the player is along +x from the statue, and forward must become -x.
  player.transform().setPosition({5, 0, 1});
  frames(1);
  forward = statue.transform().forward();
  EXPECT_NEAR(forward.x, -1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
}

}  // namespace
}  // namespace somnia::testing
