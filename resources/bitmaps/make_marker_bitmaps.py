#!/usr/bin/env python3
"""Writes the four marker-type icons of the markup property sheet (24-bit BMP, 16x16): prompt (an "i" in a blue
disc), notice (a "!" in a yellow triangle), question (a "?" in a green disc) and error (an "x" in a red disc).

Run from this folder; the .bmp files it writes are committed beside it.
"""
from make_bitmaps import write_bmp

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BLUE = (0, 64, 200)
YELLOW = (240, 200, 0)
GREEN = (0, 140, 0)
RED = (200, 0, 0)


def disc(colour):
    px = [[WHITE] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.2 ** 2:
                px[y][x] = colour
    return px


def triangle(colour):
    px = [[WHITE] * 16 for _ in range(16)]
    for y in range(1, 15):
        half = (y - 1) * 7.5 / 13
        for x in range(16):
            if abs(x - 7.5) <= half + 0.5:
                px[y][x] = colour
    return px


def mark(px, cells, colour):
    for x, y in cells:
        px[y][x] = colour
    return px


def main():
    info = mark(disc(BLUE), [(7, 3), (8, 3)] + [(x, y) for y in range(6, 13) for x in (7, 8)], WHITE)
    notice = mark(triangle(YELLOW), [(x, y) for y in range(5, 11) for x in (7, 8)] + [(7, 12), (8, 12)], BLACK)
    question = mark(disc(GREEN), [(6, 4), (7, 3), (8, 3), (9, 4), (9, 5), (8, 6), (7, 7), (7, 8), (7, 11)], WHITE)
    error = mark(disc(RED), [(4 + i, 4 + i) for i in range(8)] + [(11 - i, 4 + i) for i in range(8)], WHITE)
    for name, px in (("marker_prompt.bmp", info), ("marker_notice.bmp", notice),
                     ("marker_question.bmp", question), ("marker_error.bmp", error)):
        write_bmp(name, px)


if __name__ == "__main__":
    main()
