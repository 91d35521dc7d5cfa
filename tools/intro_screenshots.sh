#!/bin/sh
# Remakes the intro chapter's screenshots in docs/screenshots/ (no display needed):
#   tools/intro_screenshots.sh [SOMNIA [NAME...]]     (default build/release/src/app/somnia, every picture)
# Each picture is a frame of a timeline a player could play: tests/chapters/timelines/03_Scene_Intro_mode1.yaml
# for the chapter (gaze walking), docs/screenshots/timelines/opening_new_game.yaml for the beach's opening.
set -e
somnia=${1:-build/release/src/app/somnia}
[ $# -gt 0 ] && shift
only="$*"
out=docs/screenshots
chapter=tests/chapters/timelines/03_Scene_Intro_mode1.yaml
db=$(mktemp -d)
shot() {  # shot NAME SCENE FRAMES TIMELINE [--stereo]
  case " ${only:-$1} " in *" $1 "*) ;; *) return 0 ;; esac
  rm -f "$db/settings.db"
  "$somnia" --screenshot "$out/$1.png" --scene "$2" --frames "$3" ${4:+--input "$4"} --settings "$db/settings.db" $5 >/dev/null
  echo "$out/$1.png"
}
shot opening_tide 02_Beach_MainMenu 1320 docs/screenshots/timelines/opening_new_game.yaml
shot opening_dusk 02_Beach_MainMenu 1860 docs/screenshots/timelines/opening_new_game.yaml
shot loading_intro Loading_03_intro 50 ""
shot intro_waking 03_Scene_Intro 800 $chapter
shot intro_waking_stereo 03_Scene_Intro 800 $chapter --stereo
shot intro_handle 03_Scene_Intro 1060 $chapter
shot intro_lamp_dies 03_Scene_Intro 1540 $chapter
shot intro_poster 03_Scene_Intro 1702 $chapter
shot intro_figure 03_Scene_Intro 2100 $chapter
shot intro_figure_stereo 03_Scene_Intro 2100 $chapter --stereo
shot intro_exit 03_Scene_Intro 2600 $chapter
shot intro_wake_up 03_Scene_Intro 3000 $chapter
rm -rf "$db"
