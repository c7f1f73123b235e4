#!/usr/bin/env python3
"""Draws the two icons of the executable as 32x32 and 16x16 images of 16
colours (4 bits a pixel) with a transparency mask.

ODAICON: a blue archive box with a zip stripe. DELICON: the same box with a
red cross, the remover's own icon. Run it to regenerate resources/*.ico.
"""
import struct
import sys


def box(size, cross):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    s = size / 32.0
    def fill(x0, y0, x1, y1, c):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[y][x] = c
    fill(3, 6, 29, 29, (40, 40, 90, 255))        # outline
    fill(4, 7, 28, 28, (70, 120, 210, 255))      # body
    fill(4, 7, 28, 12, (110, 160, 240, 255))     # lid
    fill(14, 7, 18, 28, (240, 200, 60, 255))     # stripe
    for y in range(9, 27, 3):
        fill(15, y, 17, y + 1, (120, 90, 20, 255))  # zip teeth
    if cross:
        for i in range(0, 16):
            for t in range(-1, 2):
                for (x, y) in ((14 + i, 14 + i + t), (29 - i, 14 + i + t)):
                    if 0 <= x < 32 and 0 <= y < 32:
                        fill(x, y, x + 1, y + 1, (210, 30, 30, 255))
    return px


def bitmap(px):
    """An icon image of 4 bits a pixel: the drawing has fewer than 16 colours
    and no partial transparency, so it looks the same as a 32-bit one on
    every system, the 9x family included, at a fifth of the size."""
    size = len(px)
    colours = [(0, 0, 0)]  # index 0: the transparent pixels, black under the mask
    for row in px:
        for (r, g, b, a) in row:
            if a and (r, g, b) not in colours:
                colours.append((r, g, b))
    if len(colours) > 16:
        raise SystemExit("the drawing has more than 16 colours")
    palette = b''.join(bytes((b, g, r, 0)) for (r, g, b) in colours)
    palette += bytes(4 * (16 - len(colours)))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    pixel_row = ((size * 4 + 31) // 32) * 4
    mask_row = ((size + 31) // 32) * 4
    rows = b''
    mask = b''
    for y in range(size - 1, -1, -1):
        row = bytearray(pixel_row)
        bits = bytearray(mask_row)
        for x, (r, g, b, a) in enumerate(px[y]):
            if a:
                row[x // 2] |= colours.index((r, g, b)) << (4 * (1 - x % 2))
            else:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows += bytes(row)
        mask += bytes(bits)
    return header + palette + rows + mask


def icon(cross):
    images = [bitmap(box(32, cross)), bitmap(box(16, cross))]
    sizes = [32, 16]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for img, sz in zip(images, sizes):
        out += struct.pack('<BBBBHHII', sz, sz, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    return out


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else 'resources'
    with open(folder + '/odaicon.ico', 'wb') as f:
        f.write(icon(False))
    with open(folder + '/delicon.ico', 'wb') as f:
        f.write(icon(True))
