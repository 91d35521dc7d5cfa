#!/usr/bin/env bash
# The whole game in pictures: plays tests/chapters/whole_run_mode1.yaml in the window (SDL's offscreen driver
# when there is no display), keeping one picture of each scene visit in docs/screenshots/whole_run/, and
# writes the gallery page docs/gallery.md. With --page, only the page is written from the pictures there.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=docs/screenshots/whole_run
if [ "${1:-}" != "--page" ]; then
  settings=$(mktemp -d)
  trap 'rm -rf "$settings"' EXIT
  rm -rf "$dir"
  build/release/src/app/somnia --input tests/chapters/whole_run_mode1.yaml --settings "$settings/s.db" \
    --seconds 520 --mono --screenshot-every-scene "$dir" | grep -v "INFO: " || true
fi
python3 - "$dir" > docs/gallery.md <<'PY'
import os, sys
what = {
    "splash": "the splash on a first start",
    "tutorial": "the tutorial's lesson: rest the gaze on the button",
    "02_Beach_MainMenu": "the beach and its menu",
    "Loading_03_intro": "chapter 1's loading room",
    "03_Scene_Intro": "chapter 1, the intro: the flooded cellar and its corridor",
    "03_1_Alice": "Alice's house",
    "Loading_04_course_poursuite": "chapter 2's loading room",
    "Loading_04_course_poursuite_alice": "the chase's loading room after being caught",
    "04_Course_Poursuite": "chapter 2, the chase",
    "Loading_05_1_Prison": "chapter 3's loading room",
    "05_1_Aeration_Prison": "the prison cell",
    "Loading_05_aeration": "the duct's loading room",
    "05_Aeration_Prison": "the ventilation duct",
    "Loading_06_ascenseur": "chapter 4's loading room",
    "06_Ascenseur": "chapter 4, the lift",
    "Loading_07_egout": "chapter 5's loading room",
    "07_Egout": "chapter 5, the sewer and its cart",
    "08_reveil_fin": "the waking and the run's scoreboard",
    "chapitres": "the chapter menu, every chapter unlocked",
}
folder = sys.argv[1]
shots = sorted(f for f in os.listdir(folder) if f.endswith(".png"))
print("# The whole game in pictures\n")
print("One picture of each scene visit of a whole run from a fresh installation, in gameplay mode 1, with a")
print("death in the chase and one in the lift ([the whole run](chapters.md#the-whole-run)). Each is taken near")
print("the end of its visit, at 1280×720 in mono. Remake them with `tools/shoot_whole_run.sh`.\n")
print("| | |\n|---|---|")
cells = []
for f in shots:
    number, scene = f[:-4].split("_", 1)
    cells.append((f"![{scene}](screenshots/whole_run/{f})", f"{int(number)}. `{scene}`: {what.get(scene, scene)}"))
for i in range(0, len(cells), 2):
    pair = cells[i:i + 2] + [("", "")] * (2 - len(cells[i:i + 2]))
    print(f"| {pair[0][0]} | {pair[1][0]} |")
    print(f"| {pair[0][1]} | {pair[1][1]} |")
PY
