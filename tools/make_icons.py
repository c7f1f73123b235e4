#!/usr/bin/env python3
"""Draws the two icons of the executable as images of 16, 24, 32 and 48
pixels, each of 16 colours (4 bits a pixel) with a transparency mask: the
small and large icon sizes of displays at 96 and 144 DPI, from which the
system scales the others.

ODAICON: a blue archive box with a zip stripe. DELICON: the same box with a
red cross, the remover's own icon. Run it to regenerate resources/*.ico.
"""
import struct
import sys


def box(size, cross):
    """The drawing on a grid of 32 units, each edge rounded to a whole pixel
    on its own, so that the outline stays one pixel wide at every size."""
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def at(units):
        return int(units * size / 32.0 + 0.5)

    def fill(x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = c
    left, top, right, bottom = at(3), at(6), at(29), at(29)
    fill(left, top, right, bottom, (40, 40, 90, 255))                  # outline
    fill(left + 1, top + 1, right - 1, bottom - 1, (70, 120, 210, 255))  # body
    fill(left + 1, top + 1, right - 1, at(12), (110, 160, 240, 255))     # lid
    stripe, width = at(14), max(2, at(4))
    fill(stripe, top + 1, stripe + width, bottom - 1, (240, 200, 60, 255))
    tooth = width // 3  # the teeth's inset from the stripe's edges
    for y in range(at(9), bottom - 2, at(3)):
        fill(stripe + tooth, y, stripe + width - tooth, y + max(1, at(1)), (120, 90, 20, 255))
    if cross:
        # Two strokes from corner to corner of the lower right quarter, three
        # units thick.
        x0, y0, x1 = at(14), at(14), at(30)
        thick = at(3)
        lo, hi = -(thick // 2), thick - thick // 2
        for y in range(y0 + lo, min(size, x1 - x0 + y0 + hi)):
            for x in range(x0, min(size, x1)):
                if lo <= (y - y0) - (x - x0) < hi or lo <= (y - y0) - (x1 - 1 - x) < hi:
                    px[y][x] = (210, 30, 30, 255)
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


SIZES = (16, 24, 32, 48)


def icon(cross):
    sizes = SIZES
    images = [bitmap(box(size, cross)) for size in sizes]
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
