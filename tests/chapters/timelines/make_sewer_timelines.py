#!/usr/bin/env python3
"""Writes the sewer's walking-in-place timeline (07_Egout_mode2.yaml): the phone's accelerometer bobbing
as a player steps on the spot, two steps a second, during the walking spans; the head's looks between."""
import math

DT = 1 / 60
OUT = "07_Egout_mode2.yaml"

# (from, to) seconds of stepping on the spot
STEPS = [(0.5, 5.5), (8.0, 12.0)]
# the player's looks, as in the gaze-walking play
LOOKS = [
    (0.1, "head: {pitch: 0, yaw: 0}"),
    (5.6, "look_at: Pillar/Poster"),
    (7.8, "head: {pitch: 0, yaw: 0}"),
    (12.5, "look_at: CartParked/Lever"),
    (22.0, "head: {roll: -30}"),
    (39.0, "head: {roll: 30}"),
    (52.5, "head: {roll: -30}"),
    (68.0, "look_at: Ride/Ladder"),
]


def main():
    events = [(at, look) for at, look in LOOKS]
    for start, end in STEPS:
        frame = 0
        while start + frame * DT < end:
            at = start + frame * DT
            y = -1.0 + 0.45 * math.sin(2 * math.pi * 2 * frame * DT)
            events.append((at, f"acceleration: [0, {y:.4f}, 0]"))
            frame += 1
        events.append((end, "acceleration: [0, -1, 0]"))
    events.sort(key=lambda e: e[0])
    with open(OUT, "w") as out:
        out.write("# The sewer walking in place (gameplay mode 2; written by make_sewer_timelines.py)\n")
        for at, what in events:
            out.write(f"- {{at: {at:.4f}, {what}}}\n")


if __name__ == "__main__":
    main()
