#!/usr/bin/env python3
"""Writes the icon and cursor resources of the icon loader's test module:
good images and groups, and damaged ones that a resource compiler would
not take from a script, as raw files named by a generated script.

usage: icotgen.py <output folder>   (writes icotimages.rc and the files)

Every good image is all one colour (index 1) with its top-left quarter
transparent (AND 1 over colour 0, black).
An image is a BITMAPINFOHEADER whose height counts both halves, its
colours, the XOR rows and the AND rows (1 bpp), bottom-up; a cursor's
starts with its hot spot (two WORDs).
"""
import os
import struct
import sys


def stride(w, bpp):
    return (w * bpp + 31) // 32 * 4


def image(w, h, bpp, palette, index):
    hdr = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, bpp, 0, 0, 0, 0, len(palette), 0)
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    xor = b''
    mask = b''
    for y in range(h):  # bottom-up: the last h/2 rows are the top half
        row = bytearray(stride(w, bpp))
        m = bytearray(stride(w, 1))
        for x in range(w):
            if y >= h // 2 and x < w // 2:
                m[x // 8] |= 0x80 >> (x % 8)  # transparent: AND 1, XOR colour 0 (black)
                continue
            if bpp == 1:
                row[x // 8] |= (index & 1) << (7 - x % 8)
            elif bpp == 4:
                row[x // 2] |= (index & 15) << (4 if x % 2 == 0 else 0)
        xor += bytes(row)
        mask += bytes(m)
    return hdr + pal + xor + mask


def icon_entry(w, h, bpp, size, iid):
    return struct.pack('<BBBBHHIH', w % 256, h % 256, 16 if bpp == 4 else 2 if bpp == 1 else 0, 0, 1, bpp, size, iid)


def cursor_entry(w, h, bpp, size, iid):
    return struct.pack('<HHHHIH', w, h * 2, 1, bpp, size, iid)


def directory(kind, entries, count=None):
    return struct.pack('<HHH', 0, kind, len(entries) if count is None else count) + b''.join(entries)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    green = image(16, 16, 1, [(0, 0, 0), (0, 160, 0)], 1)
    red = image(16, 16, 4, [(0, 0, 0), (200, 0, 0)] + [(0, 0, 0)] * 14, 1)
    blue = image(32, 32, 1, [(0, 0, 0), (0, 0, 200)], 1)
    bad = bytearray(red)
    struct.pack_into('<i', bad, 8, 33)  # a height that does not hold two halves
    struct.pack_into('<H', bad, 14, 3)  # 3 bits a pixel
    cursor = struct.pack('<HH', 5, 7) + image(32, 32, 1, [(0, 0, 0), (255, 255, 255)], 1)
    rows = [
        # (id, type, bytes, what)
        (1, 3, green, '16x16, 1 bpp, green'),
        (2, 3, red, '16x16, 4 bpp, red'),
        (3, 3, blue, '32x32, 1 bpp, blue'),
        (4, 3, red[:-40], 'the red image cut 40 bytes short'),
        (5, 3, bytes(bad), 'the red image with a bad header'),
        (6, 1, cursor, 'cursor 32x32, 1 bpp, white, hot spot (5, 7)'),
        (7, 1, b'\x05\x00', 'a cursor of two bytes, not even its hot spot'),
        (300, 14, directory(1, [icon_entry(16, 16, 1, len(green), 1), icon_entry(16, 16, 4, len(red), 2),
                                icon_entry(32, 32, 1, len(blue), 3)]), 'green, red and blue'),
        (301, 14, directory(1, [icon_entry(16, 16, 4, len(red), 2)], count=5), 'a count of 5 over one entry'),
        (302, 14, directory(1, [icon_entry(16, 16, 4, 100, 99)]), 'an entry naming no image'),
        (303, 14, directory(1, [icon_entry(16, 16, 4, len(red), 4)]), 'the cut image'),
        (304, 14, directory(1, [icon_entry(16, 16, 4, len(red), 5)]), 'the image with a bad header'),
        (305, 14, directory(2, [icon_entry(16, 16, 4, len(red), 2)]), 'a cursor directory'),
        (306, 14, b'\x00\x00\x01\x00', 'four bytes'),
        (307, 14, directory(1, [icon_entry(16, 16, 4, 0x7FFFFFFF, 2)]), 'an entry claiming 2 GB for the red image'),
        (400, 12, directory(2, [cursor_entry(32, 32, 1, len(cursor), 6)]), 'the cursor'),
        (401, 12, directory(2, [cursor_entry(32, 32, 1, 2, 7)]), 'the two-byte cursor'),
    ]
    rc = ['// Written by icotgen.py; do not edit.']
    for iid, rtype, data, what in rows:
        name = os.path.join(out, f'{rtype}-{iid}.bin')
        with open(name, 'wb') as f:
            f.write(data)
        rc.append(f'// {what}')
        rc.append(f'{iid} {rtype} "{name}"')
    text = '\n'.join(rc) + '\n'
    target = os.path.join(out, 'icotimages.rc')
    if not os.path.exists(target) or open(target).read() != text:
        with open(target, 'w') as f:
            f.write(text)


if __name__ == '__main__':
    main()
