#!/usr/bin/env python3
"""Writes the control's bitmaps (24-bit BMP): the toolbox icon and the toolbar strip.

Run from this folder; the .bmp files it writes are committed beside it.
"""
import struct

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
BLUE = (0, 0, 160)
RED = (200, 0, 0)
GREEN = (0, 128, 0)
YELLOW = (240, 200, 0)
WHITE = (255, 255, 255)


def write_bmp(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for r, g, b in pixels[y]:
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


class Canvas:
    def __init__(self, w, h, bg=GREY):
        self.px = [[bg] * w for _ in range(h)]
        self.w, self.h = w, h

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def rect(self, x0, y0, x1, y1, c, fill=None, dash=False):
        if fill:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    self.put(x, y, fill)
        for x in range(x0, x1 + 1):
            if not dash or x % 2 == 0:
                self.put(x, y0, c)
                self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            if not dash or y % 2 == 0:
                self.put(x0, y, c)
                self.put(x1, y, c)

    def circle(self, cx, cy, r, c):
        import math
        for i in range(64):
            a = 2 * math.pi * i / 64
            self.put(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), c)


def glass(c, ox, sign):
    c.circle(ox + 6, 6, 4, BLACK)
    c.line(ox + 9, 9, ox + 14, 14, BLACK)
    c.line(ox + 10, 9, ox + 14, 13, BLACK)
    c.line(ox + 4, 6, ox + 8, 6, BLUE)
    if sign == "+":
        c.line(ox + 6, 4, ox + 6, 8, BLUE)


def toolbar():
    c = Canvas(16 * 11, 16)
    # 0 zoom all: a frame with a drawing inside
    c.rect(1, 1, 14, 14, BLACK)
    c.line(3, 12, 12, 3, BLUE)
    c.rect(4, 4, 8, 8, RED)
    # 1 zoom window: dashed rectangle and a glass
    c.rect(16 + 1, 1, 16 + 10, 10, BLACK, dash=True)
    c.line(16 + 9, 9, 16 + 14, 14, BLUE)
    # 2 zoom out, 3 zoom in
    glass(c, 32, "-")
    glass(c, 48, "+")
    # 4 pan: a four-way arrow
    o = 64
    c.line(o + 8, 1, o + 8, 14, BLACK)
    c.line(o + 1, 8, o + 14, 8, BLACK)
    for d in (1, 2):
        c.line(o + 8 - d, 1 + d, o + 8 + d, 1 + d, BLACK)
        c.line(o + 8 - d, 14 - d, o + 8 + d, 14 - d, BLACK)
        c.line(o + 1 + d, 8 - d, o + 1 + d, 8 + d, BLACK)
        c.line(o + 14 - d, 8 - d, o + 14 - d, 8 + d, BLACK)
    # 5 layers: three stacked sheets
    o = 80
    for i, col in enumerate((RED, GREEN, BLUE)):
        c.rect(o + 2 + i * 2, 2 + i * 4, o + 11 + i * 2, 5 + i * 4, BLACK, fill=col)
    # 6 background colour: a palette
    o = 96
    c.rect(o + 1, 1, o + 14, 14, BLACK, fill=WHITE)
    c.rect(o + 3, 3, o + 6, 6, BLACK, fill=RED)
    c.rect(o + 9, 3, o + 12, 6, BLACK, fill=GREEN)
    c.rect(o + 3, 9, o + 6, 12, BLACK, fill=BLUE)
    c.rect(o + 9, 9, o + 12, 12, BLACK, fill=YELLOW)
    # 7 rotate: an open circle with an arrow head
    o = 112
    import math
    for i in range(52):
        a = 2 * math.pi * i / 64
        c.put(round(o + 8 + 5 * math.cos(a)), round(8 - 5 * math.sin(a)), BLUE)
    c.line(o + 12, 1, o + 14, 5, BLUE)
    c.line(o + 10, 5, o + 14, 5, BLUE)
    # 8 print setting, 9 print view, 10 print: a printer
    for o, extra in ((128, "gear"), (144, "glass"), (160, None)):
        c.rect(o + 4, 1, o + 11, 5, BLACK, fill=WHITE)
        c.rect(o + 1, 5, o + 14, 11, BLACK, fill=GREY)
        c.rect(o + 4, 9, o + 11, 14, BLACK, fill=WHITE)
        if extra == "gear":
            c.rect(o + 11, 7, o + 13, 9, RED, fill=RED)
        elif extra == "glass":
            c.circle(o + 8, 11, 2, BLUE)
        else:
            c.put(o + 12, 7, GREEN)
    return c.px


def toolbox():
    c = Canvas(16, 15)
    c.rect(0, 0, 15, 14, BLACK, fill=WHITE)
    c.line(2, 12, 13, 2, BLUE)
    c.rect(3, 3, 8, 7, RED)
    c.circle(10, 10, 3, GREEN)
    return c.px


if __name__ == "__main__":
    write_bmp("toolbar.bmp", toolbar())
    write_bmp("quillon.bmp", toolbox())
