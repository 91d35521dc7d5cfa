/*
 * Ties component type names to the classes behind them. The two tables hold families whose members
 * differ only by the data in their rows, and registerLocomotionComponents() hands both tables and
 * the single classes to the registry. The switch rows refer to components by these registered
 * names, so a rename has to be made in both places.
 */
#include "locomotion/locomotion_components.h"

#include "locomotion/animated_motion.h"
#include "locomotion/chaser.h"
#include "locomotion/controller_switches.h"
#include "locomotion/head_turning.h"
#include "locomotion/walk_in_place.h"
#include "locomotion/walkers.h"
#include "locomotion/waypoints.h"
#include "triggers/switches.h"

namespace somnia {

namespace {

struct WalkerRow {
  const char* type;
  WalkTrigger trigger;
};
const WalkerRow kWalkers[] = {
    {"VRAutowalk", WalkTrigger::Toggle},
    {"VRAutowalk2", WalkTrigger::Held},
    {"VRLookWalk2", WalkTrigger::Held},
    {"VRLookWalk2_speed", WalkTrigger::Held},
};

using A = SwitchAction;
// A row gives the switch's name, when it acts and its actions on a target type; Set adds a field
// and its value as text. Fields must match the names in the target's describe(). Setting
// `walkMinTime` to 0.5 instead of its default 1.5 means that a rise and a dip 0.8 s apart no
// longer count as a step. `CharacterController` is the one target not registered below.
const SwitchRow kMovementSwitches[] = {
    {"active_Autowalk2", SwitchWhen::EveryFrame, {{"VRLookWalk2", A::Enable}}},
    {"stop_Autowalk2", SwitchWhen::EveryFrame, {{"VRLookWalk2", A::Disable}}},
    {"active_Autowalk2_speed", SwitchWhen::EveryFrame, {{"VRLookWalk2_speed", A::Enable}}},
    {"stop_Autowalk2_speed", SwitchWhen::EveryFrame, {{"VRLookWalk2_speed", A::Disable}}},
    {"speed_autowalk_bras", SwitchWhen::EveryFrame, {{"VRLookWalk2", A::Set, "speed", "1.4"}}},
    {"stop_speed_autowalk_bras", SwitchWhen::EveryFrame, {{"VRLookWalk2", A::Set, "speed", "1"}}},
    {"speed_autowalk2", SwitchWhen::EveryFrame, {{"VRLookWalk2_speed", A::Set, "speed", "3"}}},
    {"speed_geste2", SwitchWhen::EveryFrame,
     {{"WalkingFilter_V2", A::Set, "speedFactor", "0.005"}, {"WalkingFilter_V2", A::Set, "walkMinTime", "0.5"}}},
    {"active_walk", SwitchWhen::AtStart, {{"RotatingPlayer_V2", A::Enable}, {"WalkingFilter_V2", A::Enable}}},
    {"active_CharacControl", SwitchWhen::EveryFrame, {{"CharacterController", A::Enable}}},
    {"stop_CharacControl", SwitchWhen::EveryFrame, {{"CharacterController", A::Disable}}},
    // Climbing a shaft in place: the walking body steps up its own axis while this holds.
    {"start_climbing", SwitchWhen::EveryFrame, {{"WalkingFilter_V2", A::Set, "isClimbing", "true"}}},
    {"stop_climbing", SwitchWhen::EveryFrame, {{"WalkingFilter_V2", A::Set, "isClimbing", "false"}}},
};

}  // namespace

void registerLocomotionComponents(ComponentRegistry& registry) {
  registry.addFamily<Walker>(kWalkers, [](const WalkerRow& row) { return std::make_unique<Walker>(row.trigger); });
  // This walker and the next stay outside the family because one describes an extra field and the
  // other overrides update().
  registry.add<LookWalker>("VRLookWalk");
  registry.add<GamepadWalker>("VRBluetoothController");
  registry.add<WalkingFilter>("WalkingFilter");
  registry.add<WalkingFilterV2>("WalkingFilter_V2");
  registry.add<RotatingPlayer>("RotatingPlayer");
  registry.add<RotatingPlayerV2>("RotatingPlayer_V2");
  registry.add<LeftRigthHeadMovement>("LeftRigthHeadMovement");
  registry.add<VRWaypoint>("VRWaypoint");
  registry.add<VRWalkableSurface>("VRWalkableSurface");
  registry.add<QRV_ToggleCharacterController>("QRV_ToggleCharacterController");
  registry.add<QRV_charControllerDemo>("QRV_charControllerDemo");
  registry.add<demoTeleport>("demoTeleport");
  registry.add<AnimatedMotion>("AnimatedMotion");
  registry.add<Chaser>("Chaser");
  registerSwitchFamily(registry, kMovementSwitches);
}

}  // namespace somnia
