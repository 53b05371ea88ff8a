#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the start-up picture's source, QUOR.png (384 x 280, at most 256
colours so the CLUT8 encoding is exact): a shaded backdrop, the program's
name in a block letter face of our own, and a row of colour swatches.

usage: make_quor_png.py OUT.png
Then: quorvane-cli encode OUT.png --coding clut8 -o QUOR.CL8
"""
import struct
import sys
import zlib

W, H = 384, 280

GLYPHS = {
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
}


def backdrop(x, y):
    # 48 bands from deep blue at the top to violet at the bottom.
    t = (y * 48 // H) / 47.0
    return (int(20 + 70 * t), int(24 + 10 * t), int(90 + 40 * t))


def main(out):
    px = [[backdrop(x, y) for x in range(W)] for y in range(H)]
    word, scale, gap = "QUORVANE", 7, 1
    width = (len(word) * (5 + gap) - gap) * scale
    x0, y0 = (W - width) // 2, 96

    def letters(dx, dy, colour):
        for i, ch in enumerate(word):
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, cell in enumerate(line):
                    if cell != '#':
                        continue
                    for sy in range(scale):
                        for sx in range(scale):
                            x = x0 + dx + (i * (5 + gap) + gx) * scale + sx
                            y = y0 + dy + gy * scale + sy
                            if 0 <= x < W and 0 <= y < H:
                                px[y][x] = colour(x, y)

    letters(4, 4, lambda x, y: (8, 8, 30))  # shadow
    letters(0, 0, lambda x, y: (255, 214 - (y - y0) * 2, 90 + (y - y0)))

    for x in range(x0, x0 + width):  # rule under the name
        for y in range(y0 + 7 * scale + 14, y0 + 7 * scale + 17):
            px[y][x] = (230, 230, 240)

    swatches = [(230, 40, 40), (240, 150, 30), (240, 230, 60), (60, 200, 80),
                (40, 170, 220), (70, 80, 230), (170, 70, 210), (240, 240, 240)]
    sw, top = 30, 214
    left = (W - (len(swatches) * sw + (len(swatches) - 1) * 8)) // 2
    for i, c in enumerate(swatches):
        for y in range(top, top + 20):
            for x in range(left + i * (sw + 8), left + i * (sw + 8) + sw):
                px[y][x] = c

    colours = {c for row in px for c in row}
    assert len(colours) <= 256, len(colours)

    raw = b''.join(b'\0' + bytes(v for c in row for v in c) for row in px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(out, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
