#!/usr/bin/env python3
"""Makes the game's small sounds (Ogg Vorbis, mono) under content/sounds/ with sox and espeak-ng.

Every sound is one row of SOUNDS: its file name, its length in seconds and its recipe. A recipe is a list
of layers mixed together; a layer is either

    ("synth", "SOX EFFECTS")   sox -n ... synth LENGTH SOX EFFECTS   (a generator and its effects; {len}
                               stands for the length, for effects that need it), or
    ("voice", "TEXT", "ESPEAK OPTIONS", "SOX EFFECTS")   espeak-ng speaks TEXT, sox shapes it;

and the row's "finish" effects apply to the mix (fades, gain). Sox's noise generators are seeded, so a
run gives the same sounds again on the same sox. Needs the Debian packages sox, libsox-fmt-all and
espeak-ng (apt-get install -y sox libsox-fmt-all espeak-ng); the game and its tests need only the files.

    python3 tools/make_sounds.py               # writes content/sounds/*.ogg
    python3 tools/make_sounds.py --out DIR     # writes into DIR instead
    python3 tools/make_sounds.py --only NAME   # one sound (the file name without .ogg)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 22050      # the sounds are small and soft: 22.05 kHz mono is plenty
QUALITY = "-1"    # Vorbis quality -1 (about 45 kbit/s at this rate)

# name, seconds, layers, finish
SOUNDS = [
    # The beach under the main menu: a slow swell of surf and a thin wind; loops every 12 s.
    ("beach_ambience", 12.0,
     [("synth", "brownnoise lowpass 700 tremolo 0.1667 70 gain -4"),
      ("synth", "pinknoise bandpass 1800 1.2q tremolo 0.0833 40 gain -20"),
      ("synth", "brownnoise lowpass 250 tremolo 0.25 50 gain -8")],
     "fade q 0.3 12 0.3 gain -n -4"),
    # A soft tick, four to the second while a gaze bar fills (the bar's source loops it).
    ("gaze_tick", 0.25,
     [("synth", "sine 1500 fade q 0.002 0.02 0.018 pad 0 0.23")],
     "gain -n -10"),
    # A button fired: two bright tones a fifth apart, dying away.
    ("menu_confirm", 0.6,
     [("synth", "pluck E5 fade q 0 0.6 0.5"),
      ("synth", "pluck B5 fade q 0 0.6 0.5 pad 0.06 0 trim 0 0.6")],
     "gain -n -3"),
    # The splash: a breath of wind as the logo comes, the name whispered, a low fall as it goes.
    ("splash_show", 1.6,
     [("synth", "pinknoise lowpass 900 fade h 0.7 1.6 0.8 gain -6"),
      ("synth", "sine 110 fade h 0.5 1.6 0.9 gain -14")],
     "gain -n -4"),
    ("splash_voice", 1.6,
     [("voice", "Somnia", "-v en+whisper -s 110 -p 30", "pitch -300 reverb 40 pad 0.1 0 trim 0 1.6")],
     "fade q 0 1.6 0.3 gain -n -3"),
    ("splash_hide", 1.2,
     [("synth", "sine 330:165 fade q 0.05 1.2 0.8 gain -8"),
      ("synth", "brownnoise lowpass 400 fade h 0.1 1.2 1 gain -12")],
     "gain -n -5"),
    # Typewriter: two key clicks (the writer picks between its sources) and the bell of a new line.
    ("typing_click_1", 0.045,
     [("synth", "whitenoise highpass 1800 lowpass 6000 fade q 0.002 {len} 0.03 gain -6")], ""),
    ("typing_click_2", 0.05,
     [("synth", "pinknoise highpass 1200 lowpass 5000 fade q 0.002 {len} 0.035 gain 4")], ""),
    ("typing_bell", 0.35,
     [("synth", "sine 1760 sine 2637 fade q 0.002 {len} 0.3 remix - gain -9")], ""),
    # A scare: a rising, beating cluster with a noise hit, and a low room tone that loops.
    ("scare_stinger", 1.6,
     [("synth", "sawtooth 110-220 sawtooth 116-233 whitenoise fade q 0.01 {len} 0.6 remix - lowpass 2500 "
                "overdrive 10 reverb 60 gain -4")], ""),
    ("ambience_low", 8.0,
     [("synth", "brownnoise synth {len} sine mix 55 lowpass 300 tremolo 0.2 40 gain -10 fade q 0.5 {len} 0.5")], ""),
    # A door opening slowly: a rough tone sliding in pitch, narrowed to a squeak.
    ("door_creak", 2.0,
     [("synth", "square 180-420 synth {len} sine amod 23 bandpass 900 400h tremolo 17 70 overdrive 6 "
                "fade q 0.1 {len} 0.3 gain -6")], ""),
    # The ventriloquist's four lines, one per step of its cycle: low, slow and in a hollow room.
    ("ventriloquist_0", 2.2,
     [("voice", "Do you want to play with me?", "-v en -s 140", "pitch -300 tempo 0.85 reverb 50 norm -3 pad 0 0.3")], ""),
    ("ventriloquist_1", 1.4,
     [("voice", "Come closer.", "-v en -s 140", "pitch -400 tempo 0.8 reverb 50 norm -3 pad 0 0.3")], ""),
    ("ventriloquist_2", 2.0,
     [("voice", "I am standing up now.", "-v en -s 140", "pitch -300 tempo 0.85 reverb 60 norm -3 pad 0 0.3")], ""),
    ("ventriloquist_3", 2.4,
     [("voice", "You will never leave.", "-v en -s 140", "pitch -500 tempo 0.75 overdrive 4 reverb 70 norm -3 pad 0 0.3")], ""),
    # The chase: the thing's ragged breathing (a loop on it, heard in space), its shriek when it catches the
    # player, and a heartbeat for the slow beat.
    ("chase_breath", 4.0,
     [("synth", "pinknoise bandpass 500 300h tremolo 0.9 90 lowpass 1400 reverb 40")],
     "fade q 0.3 4 0.3 gain -n -3"),
    ("chase_shriek", 1.4,
     [("synth", "sawtooth 600-1400"), ("synth", "sawtooth 630-1500"), ("synth", "whitenoise gain -6")],
     "bandpass 1100 900h overdrive 20 reverb 50 fade q 0.02 1.4 0.5 gain -n -3"),
    ("chase_heartbeat", 0.8,
     [("synth", "sine 55 fade q 0.01 0.12 0.1 pad 0 0.7 trim 0 0.8"),
      ("synth", "sine 50 fade q 0.01 0.1 0.08 pad 0.3 0.4 trim 0 0.8")],
     "lowpass 200 gain -n -2"),
    # Alice: her four lines, one per step of the ventriloquist's cycle, and the music box of her party room.
    ("alice_0", 2.4,
     [("voice", "Are you coming to my party?", "-v en+f3 -s 130", "pitch 300 tempo 0.9 reverb 60 norm -3 pad 0 0.3")], ""),
    ("alice_1", 2.0,
     [("voice", "This way. Follow me.", "-v en+f3 -s 130", "pitch 250 tempo 0.85 reverb 60 norm -3 pad 0 0.3")], ""),
    ("alice_2", 2.4,
     [("voice", "Don't open the other doors.", "-v en+f3 -s 130", "pitch 200 tempo 0.85 reverb 70 norm -3 pad 0 0.3")], ""),
    ("alice_3", 2.4,
     [("voice", "It is awake. Run.", "-v en+f3 -s 120", "pitch 100 tempo 0.75 overdrive 4 reverb 80 norm -3 pad 0 0.3")], ""),
    ("alice_music_box", 6.0,
     [("synth", "pluck E5 fade q 0 1.5 1.4 pad 0 4.5 trim 0 6"),
      ("synth", "pluck G5 fade q 0 1.5 1.4 pad 1.5 3 trim 0 6"),
      ("synth", "pluck B5 fade q 0 1.5 1.4 pad 3 1.5 trim 0 6"),
      ("synth", "pluck E6 fade q 0 1.5 1.4 pad 4.5 0 trim 0 6")],
     "reverb 70 gain -n -8"),
    # The intro chapter (a fade's stop ends the sound there, so each short hit is padded to the row's length):
    # the opening's tide swelling over the beach for 30 s, a cellar's dripping, a slow
    # heartbeat, a knock behind a door, a lamp bursting, and the voice that wakes the player.
    ("intro_tide_swell", 30.0,
     [("synth", "brownnoise lowpass 700 tremolo 0.12 60"),
      ("synth", "pinknoise lowpass 500 tremolo 0.07 50 gain -6"),
      ("synth", "sine 41 tremolo 0.5 80 gain -10")],
     "fade t 24 30 2 gain -n -3"),
    ("intro_drips", 1.2,
     [("synth", "sine 1400-500 fade q 0.005 0.12 0.1 pad 0 1.08 reverb 80 lowpass 3000")],
     "gain -n -8"),
    ("intro_heartbeat", 1.0,
     [("synth", "sine 48 fade q 0.01 0.12 0.08 pad 0 0.88"),
      ("synth", "sine 55 fade q 0.01 0.12 0.08 pad 0.3 0.58")],
     "lowpass 200 overdrive 3 gain -n -2"),
    ("intro_knock", 0.9,
     [("synth", "brownnoise lowpass 400 fade q 0.002 0.08 0.06 pad 0 0.82"),
      ("synth", "brownnoise lowpass 400 fade q 0.002 0.08 0.06 pad 0.3 0.52"),
      ("synth", "brownnoise lowpass 400 fade q 0.002 0.08 0.06 pad 0.6 0.22")],
     "reverb 60 gain -n -2"),
    ("intro_lamp_burst", 0.5,
     [("synth", "whitenoise highpass 1500 fade q 0.001 0.5 0.3"),
      ("synth", "sine 60 fade q 0.001 0.5 0.4 gain -6")],
     "gain -n -3"),
    ("intro_wake", 3.2,
     [("voice", "Wake up. Wake up.", "-v en -s 120", "pitch -450 tempo 0.7 reverb 80 echo 0.8 0.7 400 0.4 norm -3 pad 0 0.3")],
     ""),
    # The prison and the lift: a dripping cell that loops, the duct's metal knocking, the lift's groan and hum,
    # and what the guard says behind the door.
    ("prison_drip", 6.0,
     [("synth", "brownnoise lowpass 900 gain -10"), ("synth", "sine 1400 tremolo 0.5 90 gain -22")],
     "fade q 0.3 6 0.3 gain -n -6"),
    ("prison_knock", 1.2,
     [("synth", "square 70 lowpass 600 overdrive 8 reverb 70 fade q 0.01 1.2 0.4 gain -8")], "gain -n -4"),
    ("lift_groan", 2.8,
     [("synth", "sawtooth 60:38 lowpass 700 overdrive 12 reverb 50 fade q 0.2 2.8 0.6 gain -8")], "gain -n -4"),
    ("lift_hum", 6.0,
     [("synth", "sine 100 tremolo 0.3 20 gain -10"), ("synth", "sine 150 lowpass 400 gain -16")],
     "fade q 0.5 6 0.5 gain -n -10"),
    ("prison_guard", 2.4,
     [("voice", "I can hear you in there.", "-v en -s 130", "pitch -600 tempo 0.8 overdrive 5 reverb 60 norm -3 pad 0 0.3")],
     ""),
]


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("make_sounds: " + " ".join(command) + " failed:\n" + result.stderr)


def make_layer(layer, seconds, path, scratch):
    if layer[0] == "synth":
        effects = layer[1].format(len=seconds).split()
        run(["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "16", path, "synth", str(seconds)] + effects)
    elif layer[0] == "voice":
        _, text, voice, effects = layer
        spoken = os.path.join(scratch, "spoken.wav")
        run(["espeak-ng", "-w", spoken] + voice.split() + [text])
        run(["sox", "-R", spoken, "-r", str(RATE), "-c", "1", "-b", "16", path] + effects.split() + ["rate", str(RATE)])
    else:
        sys.exit("make_sounds: unknown layer kind " + repr(layer[0]))


def make_sound(name, seconds, layers, finish, out_dir):
    with tempfile.TemporaryDirectory() as scratch:
        parts = []
        for i, layer in enumerate(layers):
            part = os.path.join(scratch, "layer%d.wav" % i)
            make_layer(layer, seconds, part, scratch)
            parts.append(part)
        target = os.path.join(out_dir, name + ".ogg")
        mix = ["-m"] + parts if len(parts) > 1 else parts
        run(["sox", "-R"] + mix + ["-C", QUALITY, "-r", str(RATE), "-c", "1", target] + finish.split() +
            ["trim", "0", str(seconds)])
    return target


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "sounds"))
    parser.add_argument("--only", help="make only this sound")
    args = parser.parse_args()
    for tool in ("sox", "espeak-ng"):
        if not shutil.which(tool):
            sys.exit("make_sounds: %s is missing (apt-get install -y sox libsox-fmt-all espeak-ng)" % tool)
    os.makedirs(args.out, exist_ok=True)
    names = [row[0] for row in SOUNDS]
    if args.only and args.only not in names:
        sys.exit("make_sounds: no sound %r (the sounds are %s)" % (args.only, ", ".join(names)))
    for name, seconds, layers, finish in SOUNDS:
        if args.only and name != args.only:
            continue
        path = make_sound(name, seconds, layers, finish, args.out)
        print("%-20s %5.2f s %7d bytes" % (name + ".ogg", seconds, os.path.getsize(path)))


if __name__ == "__main__":
    main()
