/*
 * Builds the table that pairs each switch's type name with the component type it acts on, the
 * action and the moment it applies. Two small helpers make the rows with one target, while the
 * rows with two targets are written out in full. Nothing is switched here: callers get a read-only
 * view of the rows.
 */
#include "triggers/effect_switches.h"

namespace somnia {

namespace {
// Makes a one-target enabling row; only the holding switches need to pass `when`.
SwitchRow on(const char* type, const char* target, SwitchWhen when = SwitchWhen::AtStart) {
  return {type, when, {{target, SwitchAction::Enable}}};
}
// The disabling counterpart of on(), with the same default.
SwitchRow off(const char* type, const char* target, SwitchWhen when = SwitchWhen::AtStart) {
  return {type, when, {{target, SwitchAction::Disable}}};
}
}  // namespace

std::span<const SwitchRow> effectSwitchRows() {
  // Static because the returned span only points at the rows, and a local array would be gone
  // after the return.
  static const SwitchRow rows[] = {
      on("active_Animator", "Animator"),
      on("active_Animator2", "Animator", SwitchWhen::EveryFrame),
      on("active_ouverture_porte", "Animator"),
      off("desactive_Animator", "Animator"),
      off("desactive_Animator2", "Animator", SwitchWhen::EveryFrame),
      off("stop_Animator", "Animator"),
      on("active_blood", "BloodFilter"),
      off("desactive_blood", "BloodFilter"),
      on("active_blood_lift", "BloodVisionFilter"),
      on("active_ghost_effect_prison", "Distortion3DFilter"),
      off("desactive_ghost_effect_prison", "Distortion3DFilter"),
      on("active_oldmovie_effect_prison", "OldMovieFilter"),
      off("desactive_oldmovie_effect_prison", "OldMovieFilter"),
      on("active_dream_effect", "FlagDistortionFilter"),
      on("active_drunk", "AuraFilter"),
      off("stop_drunk", "AuraFilter"),
      on("active_filter_comic", "ComicsFilter"),
      on("active_filter_horror", "HorrorFilter"),
      {"active_filtre_fin", SwitchWhen::AtStart, {{"HorrorFilter", SwitchAction::Enable}, {"VHSRewindFilter", SwitchAction::Enable}}},
      {"stop_filtre_fin", SwitchWhen::EveryFrame, {{"HorrorFilter", SwitchAction::Disable}, {"VHSRewindFilter", SwitchAction::Disable}}},
      on("active_glitch", "VHSFilter"),
      on("active_shield", "ShieldFilter"),
      on("active_shake", "shake"),
      off("desactive_shake", "shake"),
      on("active_left_right", "LeftRigthHeadMovement"),
      off("desactive_left_right", "LeftRigthHeadMovement"),
      on("active_script", "VRAutowalk"),
      on("active_destroy_script", "DestroySelf"),
  };
  // The span takes its length from the array, so a new row needs no count updated.
  return rows;
}

}  // namespace somnia
