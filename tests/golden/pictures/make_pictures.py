#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the run-length coded (RL7) pictures the golden-frame titles share:
# full-plane patterns whose every transition frame is easy to tell apart.
import struct


def chunk(cid, data):
    return cid + struct.pack(">I", len(data)) + data


def picture(palette, rows):
    plte = b"\0" * 4 + bytes(c for rgb in palette for c in rgb)
    ihdr = struct.pack(">HHHHH", 384, 384, 280, 8, 8) + b"\0\x10\x80\x80"
    idat = b"".join(rows)
    chunks = chunk(b"PLTE", plte) + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat)
    return b"FORM" + struct.pack(">I", 4 + len(chunks)) + b"IMAG" + chunks


def runs(colours_and_lengths):
    out = b""
    for colour, n in colours_and_lengths:
        out += bytes([0x80 | colour, n])
    return out


BARS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255), (255, 255, 255),
        (128, 128, 128)]
# Eight vertical bars of 48 pixels, shifted by one colour every 70 rows.
bars = [runs([(((x + y // 70) % 8), 48) for x in range(8)]) for y in range(280)]
open("bars.rl7", "wb").write(picture(BARS, bars))

# A vertical ramp: each row one colour of a 128-entry gradient.
RAMP = [(2 * i, 64 + i, 255 - 2 * i) for i in range(128)]
ramp = [runs([(y * 128 // 280, 0)]) for y in range(280)]
open("ramp.rl7", "wb").write(picture(RAMP, ramp))

# A checkerboard of 32-pixel squares in two colours.
CHECKS = [(230, 120, 20), (90, 40, 160)]
checks = [runs([((x + y // 32) % 2, 32) for x in range(12)]) for y in range(280)]
open("checks.rl7", "wb").write(picture(CHECKS, checks))
