#!/usr/bin/env python3
"""Writes the walking-in-place timelines of the prison and lift chapters: the same looks as the gaze-walking
timelines, with the phone's accelerometer stepping at two steps a second (a rise above -0.7 g and a dip below
-1.3 g each step) wherever the player walks. Run it after changing the table; commit its output."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def stepping(start, end):
    """Accelerometer readings of a player stepping in place from `start` to `end` seconds."""
    events, t, up = [], start, True
    while t < end:
        events.append(f"- at: {t:.2f}\n  acceleration: [0, {-0.4 if up else -1.6}, 0]\n")
        t, up = t + 0.25, not up
    events.append(f"- at: {end:.2f}\n  acceleration: [0, -1, 0]\n")
    return events


# Each timeline: its file, its heading comment, and its events: (time, text of the actions) for looks and
# head turns, ("walk", start, end) for stepping.
TIMELINES = {
    "05_1_Aeration_Prison_mode2.yaml": (
        "The cell walking in place: light the three runes and find the poster by looking at them, then step\n"
        "# towards the vent and into it: it opens onto the duct's loading scene.",
        [(1.0, "look_at: RuneA"), (3.5, "look_at: RuneB"), (6.0, "look_at: RuneC"), (8.5, "look_at: Poster"),
         (11.0, "head: {yaw: -23}"), ("walk", 11.0, 16.0), (13.0, "head: {yaw: -90}")]),
    "05_Aeration_Prison_mode2.yaml": (
        "The duct walking in place: step to climb the shaft, and on along the duct looking at the hatch until\n"
        "# it opens; stop at the poster and look at it, then step on through the hatch: on to the lift.",
        [(1.0, "look_at: Hatch"), ("walk", 1.0, 7.5), (8.0, "look_at: Poster"), (10.5, "look_at: Exit"),
         ("walk", 10.5, 16.0)]),
    "06_Ascenseur_mode2.yaml": (
        "The lift walking in place: look at the poster in the corridor, step into the lift, look at the alarm\n"
        "# as soon as the hands come, and ride down to the sewer's loading scene.",
        [(1.0, "look_at: Poster"), (3.5, "look_at: Car/CarBack"), ("walk", 3.5, 7.2), (22.0, "look_at: Hands/Alarm")]),
}


def main():
    for name, (comment, items) in TIMELINES.items():
        events = []
        for item in items:
            if item[0] == "walk":
                events += [(float(e.split()[2]), e) for e in stepping(item[1], item[2])]
            else:
                events.append((item[0], f"- at: {item[0]:.2f}\n  {item[1]}\n"))
        events.sort(key=lambda e: e[0])
        with open(os.path.join(HERE, name), "w") as f:
            f.write("# " + comment + "\n# Written by make_stepping.py.\n" + "".join(e for _, e in events))


if __name__ == "__main__":
    main()
