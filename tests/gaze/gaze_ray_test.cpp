/*
 * These tests move a simulated head, let time pass and check which gaze button the ray targets,
 * how long it has rested there and when the button fires. A test places objects, turns the head
 * with look or lookAway, advances the engine with frames or quarters (steps of 0.25 s), and then
 * reads the ray's state, the reticle or the calls that target recorded. A change to the head or
 * the scene shows in the ray only after a frame has run, so stepping comes between an action and
 * its checks. GazeRayTest covers the plain ray with a sprite reticle; HeadsetRayTest covers the
 * headset ray, whose reticle is a ring mesh fed through its material.
 */
#include <gmock/gmock.h>

#include "gaze_fixture.h"
#include "platform/physics/components/physics.h"
#include "platform/render/mesh_filter.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAre;

class GazeRayTest : public GazeTest {};

TEST_F(GazeRayTest, SpriteReticleTakesHoverColourOnlyOnAButtonThatCanActivate) {
  // This resting colour is set before the first frame, and the reticle must come back to exactly
  // this value below.
  reticleSprite->color = Color(0.2f, 0.2f, 0.2f, 1);
  ray->colorOnHover = Color(1, 0, 0, 1);
  GazeButton& b = button("B");
  // Half a second is two quarters: the first leaves the button waiting at 0.25 s, the second fires
  // it, and the third falls inside the 0.5 s cooldown.
  b.timeToActivate = 0.5f;
  b.waitTime = 0.5f;
  frames(1);
  look(b.gameObject());
  quarters(1);
  EXPECT_TRUE(ray->onButton);
  EXPECT_EQ(reticleSprite->color, Color(1, 0, 0, 1));
  quarters(1);  // fires
  quarters(1);  // cooling down
  // A button that is cooling down counts as no target even while the gaze still rests on it, so
  // the resting colour is back before the head turns away.
  EXPECT_EQ(reticleSprite->color, Color(0.2f, 0.2f, 0.2f, 1));
  EXPECT_EQ(ray->target(), nullptr);
  lookAway();
  quarters(1);
  EXPECT_EQ(reticleSprite->color, Color(0.2f, 0.2f, 0.2f, 1));
}

TEST_F(GazeRayTest, ObjectsWithoutAButtonAreLikeTheSky) {
  GazeButton& b = button("B");
  GameObject& wall = object("Wall");
  wall.transform().setPosition(nextPlace());
  collider(wall);
  look(b.gameObject());
  // Half a second on the button gives the timer something to lose, so the zero checked below shows
  // that a hit on the wall clears it.
  quarters(2);
  look(wall);
  quarters(1);
  EXPECT_FALSE(ray->onButton);
  EXPECT_EQ(ray->timeOnButton, 0.0f);
  EXPECT_EQ(ray->target(), nullptr);
}

TEST_F(GazeRayTest, AHeadsetButtonIsNotDrivenByThePlainRay) {
  GazeButton& b = button("Headset", "QRV_ZapperAction_Grvr");
  // With no time to wait the button would fire at once if the ray accepted it, so four silent
  // quarters cannot be explained by a timer still running.
  b.timeToActivate = 0;
  look(b.gameObject());
  quarters(4);
  EXPECT_FALSE(ray->onButton);
  EXPECT_TRUE(target->calls.empty());
}

TEST_F(GazeRayTest, ADestroyedOrHiddenTargetIsLetGoAndTheNextButtonTaken) {
  // Both cases run in one fixture, so the end of the body clears the recorded calls and removes
  // both buttons before the next round.
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    GazeButton& a = button("A");
    GazeButton& b = button("B");
    b.CallFunctionOnActivate = "deactivate";
    look(a.gameObject());
    quarters(2);
    // The head turns to B before A goes, so the next button is already under the gaze when the ray
    // lets go of A.
    look(b.gameObject());
    if (destroy) {
      a.gameObject().destroy();
      quarters(1);  // still there until the end of the frame: it goes on timing
      // 0.5 s from before plus this frame's 0.25 s.
      EXPECT_EQ(ray->timeOnButton, 0.75f);
    } else {
      // Hiding takes no extra frame: the single quarter below already finds B as the target.
      a.gameObject().setActive(false);
    }
    quarters(1);
    EXPECT_EQ(ray->target(), &b.gameObject());
    EXPECT_EQ(ray->timeOnButton, 0.25f) << "B starts from zero";
    if (!destroy) {
      EXPECT_TRUE(a.canActivate) << "A is not left cooling down for good";
    }
    quarters(3);
    // B had 0.25 s and three more quarters bring it to 1 s, where it fires once. Its own function
    // name tells its call apart from one made by A.
    EXPECT_THAT(target->calls, ElementsAre("deactivate"));
    target->calls.clear();
    lookAway();
    quarters(1);
    // In the destroyed case A is already gone and the reference must not be touched again.
    if (!destroy) a.gameObject().destroy();
    b.gameObject().destroy();
    quarters(1);
  }
  // A target destroyed while the gaze moves to the sky: released without errors.
  GazeButton& c = button("C");
  look(c.gameObject());
  quarters(2);
  c.gameObject().destroy();
  lookAway();
  // Messages from the two cases above are dropped, so the check covers just the release of C.
  capture.clear();
  quarters(2);
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
  EXPECT_FALSE(ray->onButton);
  EXPECT_EQ(ray->timeOnButton, 0.0f);
}

TEST_F(GazeRayTest, ReachDecidesWhatIsHitAndNoReachHitsNothing) {
  GazeButton& b = button("B");  // 3 units ahead: its face is 2.4 units from the reticle
  look(b.gameObject());
  struct Case { float reach; bool hits; };
  // The first two reaches lie 0.05 on either side of the 2.4 units to the face. Infinity is a
  // valid reach, while zero, a negative number and NaN hit nothing and must not log an error
  // either.
  const Case cases[] = {{2.35f, false}, {2.45f, true}, {std::numeric_limits<float>::infinity(), true},
                        {0, false}, {-1, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reach);
    ray->rayLength = c.reach;
    capture.clear();
    frames(1);
    EXPECT_EQ(ray->onButton, c.hits);
    EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
  }
}

// The headset rig: the reticle carries a mesh renderer for the ring and the headset ray.
class HeadsetRayTest : public GazeTest {
 protected:
  // The component name given to the base class selects the headset ray in place of the plain one.
  HeadsetRayTest() : GazeTest("QRV_Zapper_Grvr") {
    // A test with a slower button can leave its time behind, such as the 2 s of "Slow", and the
    // growth test counts on starting from 1 s.
    GazeRay::shared(GazeKind::Headset).reticleActiveTime = 1;  // shared by the class for the whole process
    ringRenderer = &reticle->addComponent<MeshRenderer>();
    ringRenderer->material().setShader("ring reticle");
    ringRenderer->material().setColor("_Color", Color(0.1f, 0.1f, 0.1f, 1));
  }
  Material& ring() { return ringRenderer->material(); }
  // The diameter as the shader receives it, scaled by distance; ray->ring().outerAngle() is the
  // angle in degrees that the ring is heading for.
  float outer() { return ring().getFloat("_OuterDiameter"); }
  MeshRenderer* ringRenderer = nullptr;
};

TEST_F(HeadsetRayTest, BuildsTheRingMeshAndFeedsTheMaterial) {
  frames(1);
  auto* filter = reticle->getComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(filter->sharedMesh(), nullptr);
  // Two vertices for each of 21 spokes, which is 2 * (20 + 1) for 20 segments, and six indices for
  // each spoke make 126.
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 42u);
  EXPECT_EQ(filter->sharedMesh()->indexCount(), 126u);
  // Two seconds let the ring settle at its resting size before the diameters are read.
  frames(120);
  EXPECT_EQ(ring().getFloat("_DistanceInMeters"), 10.0f);
  EXPECT_NEAR(ring().getFloat("_InnerDiameter"), 0.0f, 1e-6f);
  // The resting angle is 0.5 degrees, so the diameter at 10 m is 2 * tan(0.25 degrees) * 10, about
  // 0.0873.
  EXPECT_NEAR(outer(), 0.0873f, 1e-4f);
}

TEST_F(HeadsetRayTest, RingGrowsAtOneOverTheActivationTimeAndShrinksAtEight) {
  GazeButton& b = button("Slow", "QRV_ZapperAction_Grvr");
  b.timeToActivate = 2;
  frames(60);
  // Sizes for 0.5 and 2 degrees at 10 m, about 0.087 and 0.349. The ring's distance stays 10
  // although the button is nearer.
  const float rest = ReticleRing::diameterAtUnitDistance(0.5f) * 10;
  const float wide = ReticleRing::diameterAtUnitDistance(2.0f) * 10;
  look(b.gameObject());
  // The ring moves before the ray in each frame, so a rate set by the ray applies from the next frame on;
  // and in the first frame on a new button the previous button's time (1 s) still applies.
  frames(2, 0.1f);
  EXPECT_EQ(GazeRay::shared(GazeKind::Headset).reticleActiveTime, 2.0f);
  float before = outer();
  frames(1, 0.1f);
  // Each frame covers the share dt * rate of the way that is left, here 0.1 * 0.5 = 5%.
  EXPECT_NEAR(outer() - before, (wide - before) * 0.1f * 0.5f, 1e-6f) << "rate 1 / 2 s";
  lookAway();
  // This frame still moves at the old rate; the shrinking rate set during it shows in the next
  // one.
  frames(1, 0.1f);
  before = outer();
  frames(1, 0.1f);
  // 0.1 * 8 covers 80% of the way, so 20% of the excess over the resting size remains.
  EXPECT_NEAR(outer() - rest, (before - rest) * 0.2f, 1e-6f) << "rate 8";
  // Without this the check above could pass with a ring that had never grown.
  EXPECT_GT(before, rest);
}

TEST_F(HeadsetRayTest, RingShrinksWhileTheButtonCoolsDownAndGrowsAgainAfter) {
  GazeButton& b = button("B", "QRV_ZapperAction_Grvr");
  b.timeToActivate = 0.5f;
  b.waitTime = 1;
  look(b.gameObject());
  quarters(2);  // fires
  ASSERT_EQ(target->calls.size(), 1u);
  quarters(1);
  EXPECT_EQ(ray->ring().outerAngle(), 0.5f);
  // Cooling down gives the same angle and rate as looking at the sky.
  EXPECT_EQ(ray->ring().speed(), 8.0f);
  // With the quarter above this makes 1 s of cooldown, which frees the button; the ray needs one
  // more quarter to see that and widen the ring.
  quarters(3);
  EXPECT_TRUE(b.canActivate);
  quarters(1);
  EXPECT_EQ(ray->ring().outerAngle(), 2.0f);
  // The growth rate is 1 / 0.5 s.
  EXPECT_EQ(ray->ring().speed(), 2.0f);
}

TEST_F(HeadsetRayTest, ColourIsTheDefaultEveryFrameWhileLookingAtTheSky) {
  ray->colorOnHover = Color(1, 0, 0, 1);
  frames(1);
  // Three rounds show that the default is written again in each frame, not just once when a button
  // is left.
  for (int i = 0; i < 3; ++i) {
    ring().setColor("_Color", Color(0, 1, 0, 1));  // something else paints the ring
    frames(1);
    EXPECT_EQ(ring().getColor("_Color"), Color(0.1f, 0.1f, 0.1f, 1));
  }
  GazeButton& b = button("B", "QRV_ZapperAction_Grvr");
  look(b.gameObject());
  frames(1);
  EXPECT_EQ(ring().getColor("_Color"), Color(1, 0, 0, 1));
}

TEST_F(HeadsetRayTest, FindsAButtonOnAChildColliderOfARigidBody) {
  GameObject& body = drone("QRV_ZapperAction_Grvr");
  GameObject& part = body.transform().find("Switch")->gameObject();
  auto& b = *GazeButton::on(part, GazeKind::Headset);
  // This button comes from drone() instead of button(), so the function and its receiver are set
  // by hand for target to record the call.
  b.CallFunctionOnActivate = "activate";
  b.GameObjectToActivate = &target->gameObject();
  b.timeToActivate = 0.25f;
  look(part);
  // One quarter is enough to find the button and to reach its 0.25 s.
  quarters(1);
  EXPECT_EQ(ray->target(), &part);
  EXPECT_THAT(target->calls, ElementsAre("activate"));
  // What the ray met: the body as the hit object, the child as the collider's object.
  auto hit = Physics::raycast(engine, reticle->transform().position(), reticle->transform().forward(), 50);
  ASSERT_TRUE(hit);
  // The button sits on the child, so a ray that looked for it on the hit object would miss it;
  // that is what the plain ray does in the next test.
  EXPECT_EQ(&hit->gameObject(), &body);
  EXPECT_EQ(&hit->colliderObject(), &part);
}

TEST_F(GazeRayTest, ThePlainRaySeesOnlyTheBodyOfAChildCollider) {
  GameObject& body = drone("QRV_ZapperAction");
  look(body.transform().find("Switch")->gameObject());
  quarters(2);
  EXPECT_FALSE(ray->onButton);
}

TEST_F(HeadsetRayTest, SegmentCountsOutsideTheRangeAreReportedAndClamped) {
  struct Case { int asked, used; };
  // The largest case would ask for 2 * (2000000000 + 1) vertices, more than a 32-bit int can hold;
  // the limit keeps it at 20002.
  for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{2000000000, 10000}}) {
    GameObject& o = object("Ring");
    o.addComponent<MeshRenderer>();
    // Adding by type name returns the base type; the cast holds because this name creates a
    // GazeRay.
    auto& r = static_cast<GazeRay&>(o.addComponent("QRV_Zapper_Grvr"));
    // Set before the first frame, which is when the mesh is built and the count is checked.
    r.reticleSegments = c.asked;
    capture.clear();
    frames(1);
    EXPECT_EQ(capture.count("Ring: reticleSegments must be between 1 and 10000, got " + std::to_string(c.asked) +
                            "; using " + std::to_string(c.used) + "."),
              1u);
    EXPECT_EQ(o.getComponent<MeshFilter>()->sharedMesh()->vertexCount(), 2u * (c.used + 1));
    o.destroy();
    frames(1);
  }
}

TEST_F(HeadsetRayTest, WithoutARendererTheRayStillWorks) {
  GameObject& o = object("BareRing");
  o.addComponent("QRV_Zapper_Grvr");
  GazeButton& b = button("B", "QRV_ZapperAction_Grvr");
  b.timeToActivate = 0.25f;
  // This covers two cases at once: BareRing never had a renderer, and the fixture's own ring has
  // one that is switched off.
  ringRenderer->setEnabled(false);
  look(b.gameObject());
  capture.clear();
  quarters(1);
  EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
  EXPECT_FALSE(target->calls.empty());
}

}  // namespace
}  // namespace somnia::testing
