#!/usr/bin/env bash
# The sewer's and the waking's pictures in docs/screenshots/, drawn from the play-through timelines.
set -euo pipefail
cd "$(dirname "$0")/.."
somnia=build/release/src/app/somnia
shots=docs/screenshots
t=tests/chapters/timelines
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
shot() {  # FILE SCENE TIMELINE FRAMES [window options]
  local file=$1 scene=$2 timeline=$3 frames=$4
  shift 4
  rm -f "$settings/s.db"
  "$somnia" --scene "$scene" ${timeline:+--input "$t/$timeline"} --settings "$settings/s.db" --frames "$frames" \
    --screenshot "$shots/$file" "$@" > /dev/null
}
shot sewer_walk.png 07_Egout 07_Egout_mode1.yaml 560 --mono
shot sewer_ride.png 07_Egout 07_Egout_mode1.yaml 1560 --mono
shot sewer_ride_stereo.png 07_Egout 07_Egout_mode1.yaml 1560 --stereo
shot sewer_death.png 07_Egout 07_Egout_death.yaml 1850 --mono
shot sewer_ladder.png 07_Egout 07_Egout_mode1.yaml 4130 --mono
shot ending_scoreboard_stereo.png 08_reveil_fin "" 400 --stereo
