#!/usr/bin/env python3
"""Draws the page logo (500) with its mask (501) and a mask (503) for the
version-page logo, which the package does not carry, for a test module that
shows how the logos are drawn when they are there.  Masks are 1-bit: set
(white) where the logo is, clear where the page shows through; the pictures
are white outside the logo.

    logoart.py <output folder> <version logo bmp>
"""
import os
import struct
import sys


def bmp(path, w, h, bpp, palette, pixel):
    stride = ((w * bpp + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            v = pixel(x, y)
            if bpp == 1:
                row[x // 8] |= v << (7 - x % 8)
            else:
                row[x // 2] |= v << (4 if x % 2 == 0 else 0)
        rows.append(bytes(row))
    bits = b"".join(rows)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    off = 14 + 40 + len(pal)
    data = (struct.pack("<2sIHHI", b"BM", off + len(bits), 0, 0, off) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(bits), 2835, 2835, len(palette), 0) + pal + bits)
    with open(path, "wb") as f:
        f.write(data)


def main():
    out, version_logo = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    pal16 = [(255, 255, 255), (200, 30, 30)] + [(255, 255, 255)] * 14
    mono = [(0, 0, 0), (255, 255, 255)]
    # The page logo: a red disc of radius 9 in a 24 x 20 picture.
    inside = lambda x, y: (x - 12) ** 2 + (y - 10) ** 2 <= 81
    bmp(os.path.join(out, "logo500.bmp"), 24, 20, 4, pal16, lambda x, y: 1 if inside(x, y) else 0)
    bmp(os.path.join(out, "logo501.bmp"), 24, 20, 1, mono, lambda x, y: 1 if inside(x, y) else 0)
    # The version logo's mask: the whole picture but a 4-pixel margin.
    with open(version_logo, "rb") as f:
        head = f.read(26)
    w, h = struct.unpack("<ii", head[18:26])
    bmp(os.path.join(out, "logo503.bmp"), w, h, 1, mono,
        lambda x, y: 1 if 4 <= x < w - 4 and 4 <= y < h - 4 else 0)
    with open(os.path.join(out, "logos.rc"), "w") as f:
        for nid, name in ((500, "logo500.bmp"), (501, "logo501.bmp"), (503, "logo503.bmp")):
            f.write('%d BITMAP "%s"\n' % (nid, os.path.join(out, name)))
        f.write('502 BITMAP "%s"\n' % version_logo)


if __name__ == "__main__":
    main()
