#!/usr/bin/env python3
"""Writes the game's small generated sounds (Ogg Vorbis, mono, 44.1 kHz) under content/sounds/.

Made with Debian's sox (synthesis and effects) and espeak-ng (the voices):

    apt-get install -y sox espeak-ng libsox-fmt-all
    python3 tools/make_sounds.py            # writes into content/sounds/
    python3 tools/make_sounds.py --out DIR  # writes into DIR instead
    python3 tools/make_sounds.py --only door_creak

One table below: each row is a sound's name, its recipe and its length in seconds. A recipe is either the
arguments of a sox synthesis ("synth ..." and effects after it), or ("voice", text, sox effects) for a line
spoken by espeak-ng and then treated by sox. Noise is seeded (sox -R), so a run repeats the files.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

VOICE = "voice"

# name, recipe, length (seconds)
SOUNDS = [
    # Typewriter: two key clicks (the writer picks between its sources) and the bell of a new line.
    ("typing_click_1", "synth {len} whitenoise highpass 1800 lowpass 6000 fade q 0.002 {len} 0.03 gain -6", 0.045),
    ("typing_click_2", "synth {len} pinknoise highpass 1200 lowpass 5000 fade q 0.002 {len} 0.035 gain 4", 0.05),
    ("typing_bell", "synth {len} sine 1760 sine 2637 fade q 0.002 {len} 0.3 remix - gain -9", 0.35),
    # A scare: a rising, beating cluster with a noise hit, and a low room tone that loops.
    ("scare_stinger",
     "synth {len} sawtooth 110-220 sawtooth 116-233 whitenoise fade q 0.01 {len} 0.6 remix - lowpass 2500 "
     "overdrive 10 reverb 60 gain -4", 1.6),
    ("ambience_low", "synth {len} brownnoise synth {len} sine mix 55 lowpass 300 tremolo 0.2 40 gain -10 "
     "fade q 0.5 {len} 0.5", 8.0),
    # A door opening slowly: a rough tone sliding in pitch, narrowed to a squeak.
    ("door_creak", "synth {len} square 180-420 synth {len} sine amod 23 bandpass 900 400h "
     "tremolo 17 70 overdrive 6 fade q 0.1 {len} 0.3 gain -6", 2.0),
    # The ventriloquist's four lines, one per step of its cycle: low, slow and in a hollow room.
    ("ventriloquist_0", (VOICE, "Do you want to play with me?", "pitch -300 tempo 0.85 reverb 50"), 2.2),
    ("ventriloquist_1", (VOICE, "Come closer.", "pitch -400 tempo 0.8 reverb 50"), 1.4),
    ("ventriloquist_2", (VOICE, "I am standing up now.", "pitch -300 tempo 0.85 reverb 60"), 2.0),
    ("ventriloquist_3", (VOICE, "You will never leave.", "pitch -500 tempo 0.75 overdrive 4 reverb 70"), 2.4),
    # The prison and the lift: a dripping cell that loops, the duct's metal knocking, the lift's groan and hum,
    # and what the guard says behind the door.
    ("prison_drip", "synth {len} brownnoise synth {len} sine mix 1400 lowpass 900 "
     "tremolo 0.5 90 gain -12 fade q 0.3 {len} 0.3", 6.0),
    ("prison_knock", "synth {len} square 70 synth {len} brownnoise amod 3 lowpass 600 overdrive 8 "
     "reverb 70 fade q 0.01 {len} 0.4 gain -4", 1.2),
    ("lift_groan", "synth {len} sawtooth 60-38 synth {len} sine amod 7 lowpass 700 overdrive 12 "
     "reverb 50 fade q 0.2 {len} 0.6 gain -5", 2.8),
    ("lift_hum", "synth {len} sine 100 synth {len} sine mix 150 tremolo 0.3 20 lowpass 400 gain -12 "
     "fade q 0.5 {len} 0.5", 6.0),
    ("prison_guard", (VOICE, "I can hear you in there.", "pitch -600 tempo 0.8 overdrive 5 reverb 60"), 2.4),
]

RATE = 44100


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("make_sounds: " + " ".join(args) + " failed:\n" + result.stderr)


def make(name, recipe, length, out_dir, work):
    target = os.path.join(out_dir, name + ".ogg")
    common = ["-r", str(RATE), "-c", "1"]
    if isinstance(recipe, str):
        effects = recipe.format(len=length).split()
        run(["sox", "-R", "-n", *common, "-C", "3", target, *effects, "trim", "0", str(length)])
    else:
        _, text, effects = recipe
        spoken = os.path.join(work, name + ".wav")
        run(["espeak-ng", "-v", "en", "-s", "140", "-w", spoken, text])
        run(["sox", "-R", spoken, *common, "-C", "3", target, *effects.split(), "norm", "-3", "pad", "0", "0.3",
             "trim", "0", str(length)])
    return target


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "sounds"))
    parser.add_argument("--only", action="append", help="make only this sound (repeatable)")
    options = parser.parse_args()
    for tool in ("sox", "espeak-ng"):
        if not shutil.which(tool):
            sys.exit("make_sounds: needs " + tool + " (apt-get install -y sox espeak-ng libsox-fmt-all)")
    os.makedirs(options.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, recipe, length in SOUNDS:
            if options.only and name not in options.only:
                continue
            print(make(name, recipe, length, options.out, work))


if __name__ == "__main__":
    main()
