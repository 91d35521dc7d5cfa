#!/usr/bin/env python3
"""Writes the game's small generated pictures (sprites and textures) under content/.

Standard library only: the PNG files are written with zlib and struct. The output is the same on every
run (a fixed pseudo-random seed), so the committed files change only when this script does.

    python3 tools/make_art.py            # writes into content/ next to this script's folder
    python3 tools/make_art.py --out DIR  # writes into DIR instead
"""
import argparse
import math
import os
import struct
import zlib


def png_bytes(width, height, pixels):
    """pixels: a list of rows from the top, each a list of (r, g, b, a) tuples of 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def clamp8(v):
    return max(0, min(255, int(round(v))))


def image(width, height, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1, x and y in pixels from the top left, sampled at pixel centres."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r, g, b, a = shade(x + 0.5, y + 0.5)
            row.append((clamp8(r * 255), clamp8(g * 255), clamp8(b * 255), clamp8(a * 255)))
        rows.append(row)
    return png_bytes(width, height, rows)


def smooth_edge(distance_inside, softness=1.0):
    """Coverage of a shape given the signed distance inside its edge, in pixels: a soft one-pixel edge."""
    return max(0.0, min(1.0, 0.5 + distance_inside / softness))


def rounded_box_distance(x, y, w, h, radius):
    """Signed distance inside a w by h box with rounded corners (positive inside)."""
    qx = abs(x - w / 2) - (w / 2 - radius)
    qy = abs(y - h / 2) - (h / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)
    return radius - outside


class Noise:
    """A small deterministic value noise (linear congruential lattice, smoothly interpolated)."""

    def __init__(self, seed, cell):
        self.seed = seed
        self.cell = cell

    def lattice(self, i, j):
        n = (i * 374761393 + j * 668265263 + self.seed * 144665) & 0xFFFFFFFF
        n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
        return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0

    def at(self, x, y, period):
        """Noise at (x, y) pixels, tiling every `period` cells so textures repeat without seams."""
        fx, fy = x / self.cell, y / self.cell
        i, j = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - i, fy - j
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

        def v(a, b):
            return self.lattice(a % period, b % period)

        top = v(i, j) * (1 - tx) + v(i + 1, j) * tx
        bottom = v(i, j + 1) * (1 - tx) + v(i + 1, j + 1) * tx
        return top * (1 - ty) + bottom * ty


# --- sprites -------------------------------------------------------------------------------------------------

def reticle_dot():
    size = 32

    def shade(x, y):
        d = math.hypot(x - size / 2, y - size / 2)
        return (1, 1, 1, smooth_edge(10 - d, 1.5))
    return size, size, shade


def button_panel():
    w, h = 256, 64

    def shade(x, y):
        inside = rounded_box_distance(x, y, w, h, 16)
        cover = smooth_edge(inside)
        border = 1 - smooth_edge(inside - 4)  # a lighter rim four pixels wide
        light = 0.78 + 0.22 * border - 0.08 * (y / h)  # slightly darker towards the bottom
        return (light, light, light, cover)
    return w, h, shade


def bar_piece(fill):
    w, h = 64, 8

    def shade(x, y):
        cover = smooth_edge(rounded_box_distance(x, y, w, h, 3))
        if fill:
            return (1, 1, 1, cover)
        return (0.08, 0.08, 0.1, 0.7 * cover)
    return w, h, shade


def spinner():
    size = 64

    def shade(x, y):
        dx, dy = x - size / 2, y - size / 2
        d = math.hypot(dx, dy)
        ring = min(smooth_edge(d - 20), smooth_edge(28 - d))
        angle = (math.atan2(dy, dx) / (2 * math.pi)) % 1.0  # 0..1 around the ring
        tail = max(0.0, angle - 0.15) / 0.85  # a gap, then a tail that brightens towards its head
        return (1, 1, 1, ring * tail)
    return size, size, shade


def moon_logo():
    """The title screen's picture: a crescent moon over a closed eye."""
    w, h = 256, 256

    def shade(x, y):
        moon = min(smooth_edge(70 - math.hypot(x - 128, y - 100)), 1 - smooth_edge(62 - math.hypot(x - 158, y - 84)))
        # the closed eye: a downward arc with three lashes
        ex, ey = x - 128, y - 196
        arc = smooth_edge(3.5 - abs(math.hypot(ex, ey + 60) - 70)) if ey > -8 and abs(ex) < 62 else 0.0
        lashes = 0.0
        for lx in (-36, 0, 36):
            bx = lx * 1.0
            by = math.sqrt(max(0.0, 70 ** 2 - bx ** 2)) - 60
            if by - 2 <= ey <= by + 18:
                lashes = max(lashes, smooth_edge(2.5 - abs(ex - bx * (1 + (ey - by) / 140))))
        a = max(moon, arc, lashes)
        return (0.86, 0.88, 1.0, a)
    return w, h, shade


def headset_icon():
    """The notice screen's picture: a phone headset seen from the front."""
    w, h = 256, 128

    def shade(x, y):
        body = smooth_edge(rounded_box_distance(x - 16, y - 24, 224, 88, 28)) if 16 <= x <= 240 and 24 <= y <= 112 else 0.0
        nose = smooth_edge(26 - math.hypot(x - 128, y - 118))
        lens_l = smooth_edge(24 - math.hypot(x - 82, y - 66))
        lens_r = smooth_edge(24 - math.hypot(x - 174, y - 66))
        strap = smooth_edge(6 - abs(y - 40)) if x < 20 or x > 236 else 0.0
        shell = max(0.0, body - nose)
        lenses = max(lens_l, lens_r)
        a = max(shell, strap)
        light = 0.9 - 0.55 * lenses
        return (light, light, light * 1.05, max(a, lenses * body))
    return w, h, shade


def panel():
    size = 64

    def shade(x, y):
        cover = smooth_edge(rounded_box_distance(x, y, size, size, 12))
        return (0.04, 0.05, 0.08, 0.72 * cover)
    return size, size, shade


# --- textures ------------------------------------------------------------------------------------------------

def sand():
    size = 64
    coarse, fine = Noise(11, 16), Noise(12, 4)

    def shade(x, y):
        n = 0.65 * coarse.at(x, y, size // 16) + 0.35 * fine.at(x, y, size // 4)
        return (0.80 + 0.12 * n, 0.70 + 0.10 * n, 0.50 + 0.08 * n, 1)
    return size, size, shade


def water():
    size = 64
    swell = Noise(21, 16)

    def shade(x, y):
        wave = 0.5 + 0.5 * math.sin((y + 6 * swell.at(x, y, size // 16)) * 2 * math.pi / 16)
        crest = wave ** 8
        return (0.08 + 0.5 * crest, 0.30 + 0.45 * crest, 0.45 + 0.35 * crest, 0.9)
    return size, size, shade


def wood():
    size = 32
    grain = Noise(31, 8)

    def shade(x, y):
        g = 0.5 + 0.5 * math.sin((x + 5 * grain.at(x, y, size // 8)) * 2 * math.pi / 8)
        return (0.45 + 0.12 * g, 0.30 + 0.08 * g, 0.18 + 0.05 * g, 1)
    return size, size, shade


def stripes():
    """The beach umbrella's cloth: red and white bands."""
    size = 32

    def shade(x, y):
        band = int(x // 8) % 2
        return (0.9, 0.2 + 0.75 * band, 0.2 + 0.75 * band, 1)
    return size, size, shade


def chase_brick():
    """The chase's corridor walls: dark, wet bricks with black mortar."""
    w, h = 64, 64
    dirt = Noise(41, 8)

    def shade(x, y):
        row = int(y // 8)
        bx = (x + (8 if row % 2 else 0)) % 16
        mortar = 1.0 if (y % 8) < 1.2 or bx < 1.2 else 0.0
        n = dirt.at(x, y, 8)
        v = (0.30 + 0.12 * n) * (1 - 0.8 * mortar)
        return (v * 1.1, v * 0.85, v * 0.8, 1)
    return w, h, shade


def alice_wallpaper():
    """Alice's rooms: faded pink wallpaper with pale stripes and damp stains."""
    w, h = 64, 64
    stain = Noise(51, 16)

    def shade(x, y):
        stripe = 0.5 + 0.5 * math.cos(x * 2 * math.pi / 16)
        dot = smooth_edge(2.5 - math.hypot((x % 16) - 8, (y % 16) - 8))
        n = stain.at(x, y, 16)
        v = 0.55 + 0.15 * stripe + 0.15 * dot - 0.35 * max(0.0, n - 0.4)
        return (v * 0.85, v * 0.62, v * 0.66, 1)
    return w, h, shade


def poster(hue):
    """A torn poster: an eye on a dark ground, a pale frame."""
    w, h = 64, 96

    def shade(x, y):
        frame = 1.0 if x < 4 or x > 59 or y < 4 or y > 91 else 0.0
        eye = smooth_edge(18 - math.hypot((x - 32) * 0.7, y - 40))
        pupil = smooth_edge(6 - math.hypot(x - 32, y - 40))
        bar = 1.0 if 70 < y < 78 and 10 < x < 54 else 0.0
        r, g, b = hue
        v = 0.08 + 0.8 * eye - 0.85 * pupil
        c = (r * v, g * v, b * v)
        if frame or bar:
            c = (0.85, 0.82, 0.75)
        return (*c, 1)
    return w, h, shade



def prison_concrete():
    """The cell's stained concrete: blotches and a few dark streaks running down."""
    size = 64
    blotch, grit = Noise(41, 16), Noise(42, 4)

    def shade(x, y):
        n = 0.6 * blotch.at(x, y, size // 16) + 0.4 * grit.at(x, y, size // 4)
        streak = 0.12 if (x * 7 + int(4 * blotch.at(x, 0, size // 16))) % 23 == 0 else 0
        v = 0.34 + 0.22 * n - streak
        return (v, v * 0.97, v * 0.92, 1)
    return size, size, shade


def prison_metal():
    """The duct's and the lift's sheet metal: rust patches on a grey, with seams."""
    size = 64
    rust = Noise(51, 16)

    def shade(x, y):
        r = rust.at(x, y, size // 16)
        seam = 0.6 if x % 32 == 0 or y % 32 == 0 else 1
        g = (0.45 + 0.1 * r) * seam
        k = max(0.0, r - 0.55) * 2.2
        return (g + 0.25 * k, g - 0.05 * k, g - 0.15 * k, 1)
    return size, size, shade


def prison_rune():
    """A glowing rune: a circle crossed by a branched stroke, on black."""
    size = 64

    def shade(x, y):
        cx, cy = x - 31.5, y - 31.5
        r = math.hypot(cx, cy)
        ring = smooth_edge(2.5 - abs(r - 24), 1.5)
        stroke = smooth_edge(2.5 - abs(cx), 1.2) * smooth_edge(20 - abs(cy), 1.2)
        branch = smooth_edge(2.5 - abs(cy + 0.8 * cx - 6), 1.2) * smooth_edge(14 - r, 1.2)
        a = max(ring, stroke, branch)
        return (0.3 + 0.7 * a, 0.9 * a, 0.75 * a, 1)
    return size, size, shade


ART = {
    "sprites/reticle_dot.png": reticle_dot,
    "sprites/button.png": button_panel,
    "sprites/bar_back.png": lambda: bar_piece(False),
    "sprites/bar_fill.png": lambda: bar_piece(True),
    "sprites/spinner.png": spinner,
    "sprites/moon_logo.png": moon_logo,
    "sprites/headset.png": headset_icon,
    "sprites/panel.png": panel,
    "textures/sand.png": sand,
    "textures/water.png": water,
    "textures/wood.png": wood,
    "textures/stripes.png": stripes,
    "textures/chase_brick.png": chase_brick,
    "textures/chase_poster.png": lambda: poster((1.0, 0.35, 0.3)),
    "textures/alice_wallpaper.png": alice_wallpaper,
    "textures/alice_poster.png": lambda: poster((0.6, 0.8, 1.0)),
    "textures/prison_concrete.png": prison_concrete,
    "textures/prison_metal.png": prison_metal,
    "textures/prison_rune.png": prison_rune,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content"), help="the content folder to write into")
    args = parser.parse_args()
    for rel, make in ART.items():
        w, h, shade = make()
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(image(w, h, shade))
        print(f"{rel}: {w}x{h}, {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
