#!/bin/bash
# Remakes the screenshots of Alice's house and the chase in docs/screenshots/: each is the last frame of a
# window run (no display needed) of a timeline a player could play, on a fresh settings file.
#   tools/chase_screenshots.sh [BUILD_DIR]      (default build/release)
set -u
cd "$(dirname "$0")/.."
S=${1:-build/release}/src/app/somnia
T=tests/chapters/timelines
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shot NAME SCENE TIMELINE|"" FRAMES [--stereo]
shot() {
  local in=""
  [ -n "$3" ] && in="--input $T/$3"
  $S --screenshot docs/screenshots/$1.png --scene $2 $in --frames $4 ${5:-} --settings "$work/$1.db" > "$work/$1.log" 2>&1
  echo "$1: status $?"
}
shot alice_start 03_1_Alice "" 240 &
shot alice_start_stereo 03_1_Alice "" 240 --stereo &
shot chase_release 04_Course_Poursuite 04_Course_Poursuite_shot_release.yaml 620 &
shot loading_chase Loading_04_course_poursuite "" 200 &
wait
shot chase_blackout 04_Course_Poursuite 04_Course_Poursuite_shot_blackout.yaml 1000 &
shot chase_caught 04_Course_Poursuite 04_Course_Poursuite_shot_caught.yaml 960 &
shot alice_taken 03_1_Alice 03_1_Alice_shot_taken.yaml 950 &
shot alice_still 03_1_Alice 03_1_Alice_shot_still.yaml 1110 &
wait
shot chase_door_stereo 04_Course_Poursuite 04_Course_Poursuite_shot_door.yaml 2430 --stereo &
shot alice_party 03_1_Alice 03_1_Alice_shot_party.yaml 2460 &
wait
