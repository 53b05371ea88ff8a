#!/usr/bin/env python3
"""Draws the demo title's pictures as PNGs under src/ and encodes them with
quorvane-cli into PICS/, one picture per coding.

usage: make_pictures.py PATH/TO/quorvane-cli
"""
import math
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 384, 280


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def title(x, y):
    # A dark blue field with a ring and a bar: many shades, for CLUT8.
    cx, cy = W / 2, H / 2 - 20
    d = math.hypot(x - cx, y - cy)
    if 70 <= d <= 90:
        return (240, 200, 40)
    if 230 <= y < 270 and 20 <= x < 364:
        return (20, 40, 110)
    shade = int(30 + 60 * y / H)
    return (10, 10 + shade // 2, shade + 40)


def sky(x, y):
    # Smooth gradients suit DYUV.
    t = y / (H - 1)
    s = x / (W - 1)
    return (int(90 + 120 * t), int(140 + 80 * t * (1 - s)), int(230 - 60 * t))


STRIPE_COLOURS = [(200, 30, 30), (230, 140, 20), (240, 230, 40), (40, 170, 60), (30, 90, 200), (120, 40, 170),
                  (250, 250, 250)]


def stripes(x, y):
    # Seven colours in long runs, for RL7.
    return STRIPE_COLOURS[(y // 40) % len(STRIPE_COLOURS)]


def grid(x, y):
    # Sixteen colours, for CLUT4.
    i = ((x // 48) + (y // 35) * 8) % 16
    return ((i * 53) % 256, (i * 97 + 40) % 256, (i * 151 + 80) % 256)


PANELS = [((32, 60, 176, 150), (180, 40, 40)), ((208, 60, 352, 150), (40, 140, 60)),
          ((32, 170, 176, 250), (40, 70, 170)), ((208, 170, 352, 250), (150, 120, 30))]


def menu(x, y):
    # Four panels where the menu's hotspots lie (half of the menu units).
    for (x0, y0, x1, y1), colour in PANELS:
        if x0 <= x < x1 and y0 <= y < y1:
            edge = x in (x0, x1 - 1) or y in (y0, y1 - 1)
            return (255, 255, 255) if edge else colour
    return (24, 24, 32)


def reveal(x, y):
    # What a transparent hotspot lets through: the panels lit up.
    for (x0, y0, x1, y1), colour in PANELS:
        if x0 <= x < x1 and y0 <= y < y1:
            return tuple(min(255, c + 90) for c in colour)
    return (60, 0, 60)


BW, BH = 96, 64


def badge(x, y):
    # Eight colours in runs, for RL3; small, for the partial pictures.
    if x < 4 or y < 4 or x >= BW - 4 or y >= BH - 4:
        return (255, 255, 255)
    return [(220, 40, 40), (40, 200, 40), (40, 40, 220), (230, 230, 30)][(x // 24) % 4]


PICTURES = [
    ("title", W, H, title, "clut8", "title.cl8"),
    ("sky", W, H, sky, "dyuv", "sky.dyv"),
    ("stripes", W, H, stripes, "rl7", "stripes.rl7"),
    ("grid", W, H, grid, "clut4", "grid.cl4"),
    ("menu", W, H, menu, "clut8", "menu.cl8"),
    ("reveal", W, H, reveal, "clut7", "reveal.cl7"),
    ("badge", BW, BH, badge, "rl3", "badge.rl"),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    cli = sys.argv[1]
    os.makedirs(os.path.join(HERE, "src"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "PICS"), exist_ok=True)
    for name, width, height, fn, coding, out in PICTURES:
        png = os.path.join(HERE, "src", name + ".png")
        write_png(png, width, height, fn)
        subprocess.run([cli, "encode", png, "--coding", coding, "-o", os.path.join(HERE, "PICS", out)], check=True)


if __name__ == "__main__":
    main()
