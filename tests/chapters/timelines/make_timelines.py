#!/usr/bin/env python3
"""Writes the chapters' play-through input timelines (tests/chapters/timelines/*.yaml) from short plans.

A plan is a list of phases, each (seconds, what the player does): "walk" walks along the view, "stand"
stands still, with the head at the given pitch (and yaw). Mode 1 (gaze walking) walks by looking down
35 degrees; mode 2 (walking in place) walks by stepping on the spot, which the phone's accelerometer feels
as a bob of 0.45 g at two steps a second, the head level. Only the player's own inputs are written:
head poses, the accelerometer and "Fire1".

    python3 tests/chapters/timelines/make_timelines.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
WALK_PITCH = 35   # gaze walking: VRLookWalk walks from 30 degrees down
STEP_RATE = 16    # accelerometer samples a second while stepping


def walk(seconds, pitch=None, yaw=0):
    return ("walk", seconds, pitch, yaw)


def stand(seconds, pitch=0, yaw=0):
    return ("stand", seconds, pitch, yaw)


def timeline(plan, mode, title, every_frame=False):
    """every_frame: the head pose is written for every frame, for window runs (screenshots), where the
    devices put the head back in every frame the timeline does not set it."""
    lines = [f"# {title} (gameplay mode {mode}; written by make_timelines.py)"]
    t = 0.1
    for kind, seconds, pitch, yaw in plan:
        if kind == "walk":
            head_pitch = WALK_PITCH if mode == 1 else (pitch if pitch is not None else 0)
        else:
            head_pitch = pitch
        lines.append(f"- {{at: {t:.3f}, head: {{pitch: {head_pitch}, yaw: {yaw}}}}}")
        if every_frame:
            first, last = int(round(t * 60)) + 1, int(round((t + seconds) * 60))
            lines += [f"- {{frame: {f}, head: {{pitch: {head_pitch}, yaw: {yaw}}}}}" for f in range(first, last + 1)]
        if mode == 2 and kind == "walk":
            n = int(seconds * STEP_RATE)
            for i in range(n):
                at = t + i / STEP_RATE
                g = -1.0 + 0.45 * math.sin(2 * math.pi * 2 * (i / STEP_RATE))
                lines.append(f"- {{at: {at:.4f}, acceleration: [0, {g:.4f}, 0]}}")
            lines.append(f"- {{at: {t + n / STEP_RATE:.4f}, acceleration: [0, -1, 0]}}")
        t += seconds
    return "\n".join(lines) + "\n"


# The chase: out of the cell's reach, past the blackout and the heavy legs, to the grille; the lock by gaze;
# on through the door to the way out.
CHASE = {1: [walk(39), stand(3, pitch=5), walk(14)],
         2: [walk(31), stand(3, pitch=3), walk(15)]}
# Caught: a few steps to set the thing free, then standing still until it comes.
CHASE_CAUGHT = [walk(5), stand(40)]
# The drop: walking into the alcove on the right.
CHASE_FALL = [walk(33), stand(0.5, pitch=35, yaw=90), walk(4, yaw=90)]

# Alice: down the hall after her to the dolls' chairs; the lock by gaze; on to her table; her hand by gaze.
ALICE = {1: [walk(30), stand(3, pitch=3), walk(7), stand(6, pitch=15)],
         2: [walk(30), stand(3, pitch=3), walk(7), stand(6, pitch=15)]}
# Taken: into the dark closet on the left of the hall.
ALICE_TAKEN = [walk(12.6), stand(0.3, pitch=35, yaw=-90), walk(4, yaw=-90)]

# For the screenshots: a few steps to let the thing out, then turning round to face it.
SHOT_CHASE_RELEASE = [walk(6.5), stand(4, pitch=0, yaw=180)]

SHOT_CHASE_BLACKOUT = [walk(15), stand(4)]
SHOT_CHASE_DOOR = CHASE[1][:2]
SHOT_ALICE_STILL = [walk(17), stand(6)]
SHOT_ALICE_PARTY = ALICE[1]

FILES = {
    "04_Course_Poursuite_shot_blackout.yaml": (SHOT_CHASE_BLACKOUT, 1, "The chase, for a screenshot: the blackout", True),
    "04_Course_Poursuite_shot_door.yaml": (SHOT_CHASE_DOOR, 1, "The chase, for a screenshot: the lock", True),
    "04_Course_Poursuite_shot_caught.yaml": (CHASE_CAUGHT, 1, "The chase, for a screenshot: caught", True),
    "03_1_Alice_shot_still.yaml": (SHOT_ALICE_STILL, 1, "Alice's house, for a screenshot: time stops", True),
    "03_1_Alice_shot_party.yaml": (SHOT_ALICE_PARTY, 1, "Alice's house, for a screenshot: her party", True),
    "03_1_Alice_shot_taken.yaml": (ALICE_TAKEN, 1, "Alice's house, for a screenshot: the closet", True),
    "04_Course_Poursuite_shot_release.yaml": (SHOT_CHASE_RELEASE, 1, "The chase, for a screenshot: facing the thing let out", True),
    "03_1_Alice_mode1.yaml": (ALICE[1], 1, "Alice's house played to the end"),
    "03_1_Alice_mode2.yaml": (ALICE[2], 2, "Alice's house played to the end"),
    "03_1_Alice_taken.yaml": (ALICE_TAKEN, 1, "Alice's house: into the closet she warned of"),
    "04_Course_Poursuite_mode1.yaml": (CHASE[1], 1, "The chase played to the end"),
    "04_Course_Poursuite_mode2.yaml": (CHASE[2], 2, "The chase played to the end"),
    "04_Course_Poursuite_caught.yaml": (CHASE_CAUGHT, 1, "The chase: standing still until it catches the player"),
    "04_Course_Poursuite_fall.yaml": (CHASE_FALL, 1, "The chase: walking into the alcove's drop"),
}


def main():
    for name, (plan, mode, title, *every_frame) in FILES.items():
        with open(os.path.join(HERE, name), "w") as f:
            f.write(timeline(plan, mode, title, *every_frame))
        print(name)


if __name__ == "__main__":
    main()
