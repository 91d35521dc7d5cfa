#!/bin/sh
# Remakes the screenshots of the prison and the lift chapters (docs/screenshots/prison_*.png, lift_*.png):
# each is a frame of a play-through timeline of tests/chapters/timelines, drawn by the game without a window.
#   tools/shoot_prison.sh [build/release/src/app/somnia]
set -e
cd "$(dirname "$0")/.."
somnia=${1:-build/release/src/app/somnia}
timelines=tests/chapters/timelines
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, scene, timeline, frame, extra options
shoot() {
  rm -f "$work/$1.db"
  "$somnia" --scene "$2" --input "$timelines/$3" --frames "$4" --settings "$work/$1.db" --screenshot "$out/$1.png" $5 \
    > "$work/$1.log" 2>&1 || { cat "$work/$1.log"; exit 1; }
  echo "$out/$1.png"
}

shoot prison_loading       Loading_05_1_Prison  05_1_Aeration_Prison_death.yaml 200
shoot prison_cell_wake     05_1_Aeration_Prison 05_1_Aeration_Prison_mode1.yaml 240
shoot prison_cell_wake_stereo 05_1_Aeration_Prison 05_1_Aeration_Prison_mode1.yaml 240 --stereo
shoot prison_cell_rune     05_1_Aeration_Prison 05_1_Aeration_Prison_mode1.yaml 500
shoot prison_cell_vent     05_1_Aeration_Prison 05_1_Aeration_Prison_mode1.yaml 750
shoot prison_cell_guard    05_1_Aeration_Prison 05_1_Aeration_Prison_death.yaml 1800
shoot prison_cell_death    05_1_Aeration_Prison 05_1_Aeration_Prison_death.yaml 3770
shoot prison_duct_climb    05_Aeration_Prison   05_Aeration_Prison_mode1.yaml 100
shoot prison_duct_climb_stereo 05_Aeration_Prison 05_Aeration_Prison_mode1.yaml 100 --stereo
shoot prison_duct_countdown 05_Aeration_Prison  05_Aeration_Prison_death.yaml 900
shoot prison_duct_death    05_Aeration_Prison   05_Aeration_Prison_death.yaml 2330
shoot lift_corridor        06_Ascenseur         06_Ascenseur_mode1.yaml 200
shoot lift_jolt            06_Ascenseur         06_Ascenseur_mode1.yaml 1000
shoot lift_hands           06_Ascenseur         06_Ascenseur_mode1.yaml 1320
shoot lift_hands_stereo    06_Ascenseur         06_Ascenseur_mode1.yaml 1320 --stereo
shoot lift_fall            06_Ascenseur         06_Ascenseur_mode1.yaml 1700
