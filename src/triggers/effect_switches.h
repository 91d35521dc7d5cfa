#pragma once
// The object and effect switches: each enables or disables one kind of component on `otherObject` (an
// animator, a camera filter, the camera shake, head turning, auto-walk, the self-hider), when it starts and,
// for the holding ones, every frame. They are rows of the one switch mechanism (triggers/switches.h).
//
//   Switch                              Target on otherObject             Action   When
//   active_Animator                     Animator                          enable   at start
//   active_Animator2                    Animator                          enable   every frame
//   active_ouverture_porte              Animator                          enable   at start
//   desactive_Animator                  Animator                          disable  at start
//   desactive_Animator2                 Animator                          disable  every frame
//   stop_Animator                       Animator                          disable  at start
//   active_blood / desactive_blood      BloodFilter                       en/dis   at start
//   active_blood_lift                   BloodVisionFilter                 enable   at start
//   active_/desactive_ghost_effect_prison   Distortion3DFilter            en/dis   at start
//   active_/desactive_oldmovie_effect_prison OldMovieFilter               en/dis   at start
//   active_dream_effect                 FlagDistortionFilter              enable   at start
//   active_drunk / stop_drunk           AuraFilter                        en/dis   at start
//   active_filter_comic                 ComicsFilter                      enable   at start
//   active_filter_horror                HorrorFilter                      enable   at start
//   active_filtre_fin                   HorrorFilter, then VHSRewindFilter enable  at start
//   stop_filtre_fin                     HorrorFilter, then VHSRewindFilter disable every frame
//   active_glitch                       VHSFilter                         enable   at start
//   active_shield                       ShieldFilter                      enable   at start
//   active_shake / desactive_shake      shake                             en/dis   at start
//   active_left_right / desactive_left_right  LeftRigthHeadMovement       en/dis   at start
//   active_script                       VRAutowalk                        enable   at start
//   active_destroy_script               DestroySelf                       enable   at start
#include <span>

#include "triggers/switches.h"

namespace somnia {

std::span<const SwitchRow> effectSwitchRows();

}  // namespace somnia
