#pragma once
// Turning by head. RotatingPlayer and RotatingPlayer_V2 measure the head's yaw relative to the body every
// physics step: beyond `angleTHmax` to the right or `angleTHmin` to the left the body turns, by the animator's
// "turnRight" / "turnLeft" or (V2 without `hasAnimWithMovement`) by turning its own object `rotSpeed` degrees a
// step. Both carry the headset rig `cardB` to the follower point on the body (V1 80 % of the way from the head).
// LeftRigthHeadMovement shifts a rail vehicle sideways, and can bank it, as the head rolls.
#include "platform/animation/components/animator_component.h"
#include "platform/core/registry.h"

namespace somnia {


class RotatingPlayer : public Component {
 public:
  Ref<Animator> animPlayer;
  ObjectRef cardB;
  ObjectRef player;
  ObjectRef head;
  float angleTHmin = 0;
  float angleTHmax = 0;
  float relYangle = 0;  // read-out
  ObjectRef referenceFollower;

  void fixedUpdate() override;

  static void describe(TypeBuilder<RotatingPlayer>& t) { describeCommon(t); }

 protected:
  enum class Turn { None, Left, Right };
  template <class T>
  static void describeCommon(TypeBuilder<T>& t) {
    t.field("animPlayer", &T::animPlayer)
        .field("cardB", &T::cardB)
        .field("player", &T::player)
        .field("head", &T::head)
        .field("angleTHmin", &T::angleTHmin)
        .field("angleTHmax", &T::angleTHmax)
        .field("relYangle", &T::relYangle)
        .field("referenceFollower", &T::referenceFollower);
  }
  // The turn for a head rotation `h`: writes relYangle.
  Turn turnFor(const Quat& h);
  void signal(Turn turn);  // the animator's booleans, the one turned on first
};

class RotatingPlayerV2 : public RotatingPlayer {
 public:
  bool hasAnimWithMovement = false;
  float rotSpeed = 0.6f;  // degrees per physics step
  bool invertDirectionAxis = true;

  void fixedUpdate() override;

  static void describe(TypeBuilder<RotatingPlayerV2>& t) {
    describeCommon(t);
    t.field("hasAnimWithMovement", &RotatingPlayerV2::hasAnimWithMovement)
        .field("rotSpeed", &RotatingPlayerV2::rotSpeed)
        .field("invertDirectionAxis", &RotatingPlayerV2::invertDirectionAxis);
  }
};

class LeftRigthHeadMovement : public Component {
 public:
  ObjectRef cardboardHead;
  ObjectRef vehicle;
  Vec3 rotationAngles{0.0f};  // read-out: the head's Euler angles relative to the vehicle
  bool rotateShip = false;
  ObjectRef railReferencePos;
  List<float> leftAnglesHead;   // roll range (exclusive bounds) of one side
  List<float> rightAnglesHead;  // and of the other
  float dispFactor = 0;

  void lateUpdate() override;

  static void describe(TypeBuilder<LeftRigthHeadMovement>& t) {
    t.field("cardboardHead", &LeftRigthHeadMovement::cardboardHead)
        .field("vehicle", &LeftRigthHeadMovement::vehicle)
        .field("rotationAngles", &LeftRigthHeadMovement::rotationAngles)
        .field("rotateShip", &LeftRigthHeadMovement::rotateShip)
        .field("railReferencePos", &LeftRigthHeadMovement::railReferencePos)
        .field("leftAnglesHead", &LeftRigthHeadMovement::leftAnglesHead)
        .field("rightAnglesHead", &LeftRigthHeadMovement::rightAnglesHead)
        .field("dispFactor", &LeftRigthHeadMovement::dispFactor);
  }
};

}  // namespace somnia
