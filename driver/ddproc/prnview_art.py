#!/usr/bin/env python3
"""Draws the printer-picture layers and the version-page logo of PDDEVDEP
as 4-bit BMP files and writes the resource script that names them.

    prnview_art.py <output folder>

Every layer is 200 x 150 pixels, white where it leaves the picture as it is
(the layers are ANDed onto each other), so one layer may add a part of the
printer, a paper path or an output destination without covering the rest.
"""
import os
import struct
import sys

W, H = 200, 150

PALETTE = [
    (255, 255, 255),  # 0 white
    (0, 0, 0),        # 1 black
    (96, 96, 96),     # 2 dark grey
    (160, 160, 160),  # 3 grey
    (214, 214, 214),  # 4 light grey
    (220, 40, 40),    # 5 red: paper path
    (40, 90, 220),    # 6 blue: destination
    (30, 160, 60),    # 7 green
    (240, 150, 30),   # 8 orange: fold
    (200, 220, 255),  # 9 pale blue
] + [(255, 255, 255)] * 6

WHITE, BLACK, DARK, GREY, LIGHT, RED, BLUE, GREEN, ORANGE, PALE = range(10)


class Canvas:
    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        self.px = [[WHITE] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c=BLACK):
        for x in range(x0, x1):
            self.dot(x, y0, c)
            self.dot(x, y1 - 1, c)
        for y in range(y0, y1):
            self.dot(x0, y, c)
            self.dot(x1 - 1, y, c)

    def box(self, x0, y0, x1, y1, c=LIGHT):
        self.fill(x0, y0, x1, y1, c)
        self.frame(x0, y0, x1, y1)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i // n
            y = y0 + (y1 - y0) * i // n
            for dy in range(-(width // 2), width - width // 2):
                for dx in range(-(width // 2), width - width // 2):
                    self.dot(x + dx, y + dy, c)

    def path(self, points, c, width=3):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    def arrow_left(self, x, y, c):
        # Head pointing left at (x, y).
        for i in range(6):
            self.line(x + i, y - i, x + i, y + i, c)


def body(c, out_unit):
    c.box(70, 48, 160, 112)
    c.fill(80, 56, 150, 60, DARK)          # paper exit
    c.box(140, 50, 156, 55, GREY)          # control panel
    for y0 in (84, 98):                    # trays 1 and 2
        c.frame(74, y0, 156, y0 + 12)
        c.fill(108, y0 + 5, 122, y0 + 7, DARK)
    if out_unit:
        c.box(63, 60, 71, 100, GREY)       # joint to the output unit


def common(c):
    c.box(72, 34, 158, 47, GREY)           # scanner
    c.box(80, 26, 150, 34)                 # document feeder
    c.fill(86, 29, 120, 31, DARK)


def in_unit(c, n):
    if n == 3:
        c.box(72, 112, 158, 146)           # large-capacity cabinet
        c.frame(78, 116, 152, 142)
        c.fill(108, 128, 122, 130, DARK)
        return
    for i in range(n):
        y0 = 112 + 13 * i
        c.box(72, y0, 158, y0 + 13)
        c.fill(108, y0 + 5, 122, y0 + 7, DARK)


def out_unit(c, kind):
    c.box(18, 52, 64, 124)
    c.line(18, 70, 4, 63, BLACK, 2)        # output tray
    c.fill(24, 58, 58, 62, DARK)
    if kind == "mailbin":
        c.box(20, 16, 62, 52)
        for y in (24, 31, 38, 45):
            c.line(20, y, 62, y, BLACK)
    if kind == "saddle":
        c.box(24, 100, 58, 120, PALE)
        c.line(41, 102, 41, 118, DARK)
        c.line(24, 118, 10, 124, BLACK, 2)  # booklet tray


def duplex(c):
    c.box(160, 62, 171, 106, GREY)
    c.path([(165, 68), (165, 100)], DARK, 1)


EXIT = [(152, 62), (90, 62)]


def tray_path(y, x_up):
    return [(100, y), (x_up, y), (x_up, 62)] + [(90, 62)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    layers = {}

    def layer(nid, draw):
        c = Canvas()
        draw(c)
        layers[nid] = c

    layer(101, lambda c: body(c, False))
    layer(108, lambda c: body(c, True))
    layer(105, common)
    layer(106, lambda c: in_unit(c, 1))
    layer(103, lambda c: in_unit(c, 2))
    layer(104, lambda c: in_unit(c, 3))
    layer(161, lambda c: out_unit(c, "plain"))
    layer(162, lambda c: out_unit(c, "mailbin"))
    layer(163, lambda c: out_unit(c, "saddle"))
    layer(107, duplex)
    layer(111, lambda c: c.path(tray_path(90, 152), RED))
    layer(113, lambda c: c.path(tray_path(104, 154), RED))
    layer(115, lambda c: c.path(tray_path(119, 156), RED))
    layer(117, lambda c: c.path(tray_path(131, 156), RED))
    layer(119, lambda c: c.path([(190, 80), (152, 80)] + EXIT, RED))
    layer(121, lambda c: c.path(tray_path(138, 156), RED))

    def dest(c, y_from, pts):
        c.path(pts, BLUE)
        c.arrow_left(pts[-1][0] - 4, pts[-1][1], BLUE)

    layer(165, lambda c: dest(c, 0, [(88, 62), (60, 62), (40, 70), (16, 70)]))
    for i, y in enumerate((20, 27, 34, 41)):
        layer(182 + i, lambda c, y=y: dest(c, 0, [(88, 62), (66, 62), (66, y), (30, y)]))
    layer(179, lambda c: c.path([(66, 62), (41, 80), (41, 110), (16, 122)], ORANGE))

    # The version page's logo: two letter blocks and a line under them.
    logo = Canvas(96, 40)
    logo.fill(8, 6, 14, 30, BLUE)
    logo.line(14, 30, 26, 6, BLUE, 5)
    logo.fill(34, 6, 58, 11, BLUE)
    logo.fill(43, 6, 49, 30, BLUE)
    logo.fill(62, 6, 88, 30, PALE)
    logo.frame(62, 6, 88, 30, BLUE)
    logo.line(4, 35, 92, 35, GREEN, 2)
    layers[502] = logo

    rc = ["// The printer-picture layers and the version-page logo (generated)."]
    for nid in sorted(layers):
        path = os.path.join(out, "prnview_%d.bmp" % nid)
        write_bmp(path, layers[nid])
        rc.append('%d BITMAP "%s"' % (nid, path.replace("\\", "/")))
    with open(os.path.join(out, "prnview_bitmaps.rc"), "w") as f:
        f.write("\n".join(rc) + "\n")


def write_bmp(path, c):
    stride = ((c.w * 4 + 31) // 32) * 4
    rows = []
    for y in range(c.h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(c.w):
            v = c.px[y][x] & 15
            if x % 2 == 0:
                row[x // 2] |= v << 4
            else:
                row[x // 2] |= v
        rows.append(bytes(row))
    bits = b"".join(rows)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    off = 14 + 40 + len(pal)
    head = struct.pack("<2sIHHI", b"BM", off + len(bits), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    data = head + info + pal + bits
    # Rewritten only when it changed, so the resources are not rebuilt for
    # nothing.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
