#!/usr/bin/env bash
# Makes the committed Ogg Vorbis test files. Needs python3 and oggenc (Debian: vorbis-tools), which
# are needed only to run this script again, never to build or test.
set -euo pipefail
cd "$(dirname "$0")"

# Raw 16-bit little-endian PCM of a sine at half scale: tone RATE CHANNELS SECONDS HZ [HZ_RIGHT]
tone() {
  python3 - "$@" <<'PY'
import math, struct, sys
rate, channels, seconds, hz = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
hz_right = float(sys.argv[5]) if len(sys.argv) > 5 else hz
out = bytearray()
for i in range(int(rate * seconds)):
    for c in range(channels):
        f = hz if c == 0 else hz_right
        out += struct.pack('<h', int(0.5 * 32767 * math.sin(2 * math.pi * f * i / rate)))
sys.stdout.buffer.write(out)
PY
}

# 0.5 s mono 440 Hz at 22050 Hz.
tone 22050 1 0.5 440 | oggenc --quiet -r -B 16 -C 1 -R 22050 -q 2 -o tone_mono_22050.ogg -
# 0.25 s stereo, 440 Hz left and 880 Hz right, at 44100 Hz.
tone 44100 2 0.25 440 880 | oggenc --quiet -r -B 16 -C 2 -R 44100 -q 2 -o tone_stereo_44100.ogg -
