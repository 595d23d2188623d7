#!/usr/bin/env python3
"""Writes the view's cursors (32 x 32 monochrome .cur) and the snap-mark bitmaps (16 x 16, 24-bit BMP).

Run from this folder; the files it writes are committed beside it. Each cursor is a filled shape: its inside is
white, its edge black, and pick cross-hairs invert the screen so that they show on any background.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bitmaps"))
from make_bitmaps import write_bmp  # noqa: E402

SIZE = 32

# Pixel kinds of a cursor: (AND bit, XOR bit).
CLEAR, BLACK, WHITE, INVERT = (1, 0), (0, 0), (0, 1), (1, 1)


def write_cur(path, pixels, hot):
    """pixels: SIZE rows of SIZE kinds, top row first; hot: the hot spot (x, y)."""
    def mask(bit):
        data = bytearray()
        for y in range(SIZE - 1, -1, -1):  # bottom-up
            row = 0
            for x in range(SIZE):
                row = (row << 1) | pixels[y][x][bit]
            data += row.to_bytes(SIZE // 8, "big")
        return bytes(data)

    xor, and_ = mask(1), mask(0)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(and_), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + xor + and_
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def outlined(inside):
    """A cursor from a shape test inside(x, y): white inside, black on the shape's edge and one pixel around."""
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(x, y):
                edge = any(not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                px[y][x] = BLACK if edge else WHITE
    return px


def in_rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def near_segment(x, y, ax, ay, bx, by, r):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / float(vx * vx + vy * vy)))
    return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= r


def pick_cursor():
    # Cross-hair through (15, 15) with a 7 x 7 pick box around the hot spot.
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    for i in range(2, 29):
        if abs(i - 15) > 3:
            px[15][i] = INVERT
            px[i][15] = INVERT
    for i in range(12, 19):
        for x, y in ((i, 12), (i, 18), (12, i), (18, i)):
            px[y][x] = INVERT
    return px


def magnifier(x, y):
    d = math.hypot(x - 11, y - 11)
    return (d <= 9 and d >= 0) or near_segment(x, y, 17, 17, 27, 27, 2.2)


def magnifier_cursor():
    px = outlined(magnifier)
    # The lens ring is black, its glass white.
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - 11, y - 11)
            if 6.5 < d <= 9:
                px[y][x] = BLACK
    return px


def hand(x, y):
    if in_rect(x, y, 9, 14, 23, 25) or near_segment(x, y, 11, 26, 21, 26, 2.5):
        return True
    for fx, top in ((10, 6), (14, 4), (18, 5), (22, 8)):
        if in_rect(x, y, fx - 1, top, fx + 1, 15) or math.hypot(x - fx, y - top) <= 1.5:
            return True
    return near_segment(x, y, 9, 20, 4, 14, 1.6)


def pointing_hand(x, y):
    if in_rect(x, y, 8, 15, 22, 27):
        return True
    if in_rect(x, y, 8, 3, 11, 16) or math.hypot(x - 9.5, y - 3) <= 1.6:
        return True
    for fx in (14, 18, 21):
        if in_rect(x, y, fx - 1, 12, fx + 1, 16):
            return True
    return near_segment(x, y, 8, 21, 4, 16, 1.6)


def pencil_cursor():
    px = outlined(lambda x, y: near_segment(x, y, 7, 24, 27, 4, 3.2) or
                  near_segment(x, y, 3, 28, 7, 24, 0.5 + 2.7 * min(1.0, math.hypot(x - 3, y - 28) / 5.7)))
    px[29][2] = BLACK
    return px


def snap_mark(test):
    """16 x 16 mark on white (the transparent colour)."""
    mark = (0, 200, 0)
    return [[mark if test(x, y) else (255, 255, 255) for x in range(16)] for y in range(16)]


def square(x, y):
    return (x in (3, 4, 11, 12) and 3 <= y <= 12) or (y in (3, 4, 11, 12) and 3 <= x <= 12)


def triangle(x, y):
    # Apex (7.5, 2), base y = 13 from x 1 to 14; the outline is two pixels wide.
    if y == 13 or y == 12:
        return 1 <= x <= 14
    if 2 <= y < 12:
        half = (y - 2) * 6.5 / 11.0
        return abs(abs(x - 7.5) - half) <= 1.0
    return False


def circle_cross(x, y):
    d = math.hypot(x - 7.5, y - 7.5)
    return 5.0 <= d <= 6.5 or (x in (7, 8) and 1 <= y <= 14) or (y in (7, 8) and 1 <= x <= 14)


if __name__ == "__main__":
    write_cur("pick.cur", pick_cursor(), (15, 15))
    write_cur("zoom.cur", magnifier_cursor(), (11, 11))
    write_cur("pan.cur", outlined(hand), (16, 16))
    write_cur("link.cur", outlined(pointing_hand), (9, 2))
    write_cur("pen.cur", pencil_cursor(), (2, 29))
    write_bmp("snap_end.bmp", snap_mark(square))
    write_bmp("snap_mid.bmp", snap_mark(triangle))
    write_bmp("snap_center.bmp", snap_mark(circle_cross))
