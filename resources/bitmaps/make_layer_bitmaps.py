#!/usr/bin/env python3
"""Writes layers.bmp (24-bit BMP): the layer list's two 16x16 state images side by side,
a lit bulb for a layer that is on and a dark one for a layer that is off. Magenta pixels
are transparent in the image list.

Run from this folder; the .bmp file it writes is committed beside it.
"""
from make_bitmaps import write_bmp

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
YELLOW = (255, 232, 0)
LIGHT = (255, 255, 192)
SILVER = (192, 192, 192)


def bulb(glass, shine, outline):
    """One 16x16 bulb: a round glass on a screw base, on magenta."""
    px = [[MAGENTA] * 16 for _ in range(16)]
    cx, cy, r = 7.5, 6.0, 5.0
    for y in range(16):
        for x in range(16):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= r - 0.9:
                px[y][x] = glass
            elif d <= r + 0.1 and y <= 10:
                px[y][x] = outline
    for x, y in ((5, 4), (6, 3), (5, 5)):
        px[y][x] = shine
    # The neck and the screw base.
    for y in range(11, 15):
        for x in range(5, 11):
            px[y][x] = SILVER if y % 2 else GREY
        px[y][4] = outline
        px[y][11] = outline
    for x in range(6, 10):
        px[15][x] = outline
    return px


def main():
    on = bulb(YELLOW, LIGHT, BLACK)
    off = bulb(DARK, GREY, BLACK)
    strip = [on[y] + off[y] for y in range(16)]
    write_bmp("layers.bmp", strip)


if __name__ == "__main__":
    main()
