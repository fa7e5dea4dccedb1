#!/usr/bin/env python3
"""Tiles the bitmaps of the image module into one PNG, each under its id.

contact.py <bitmaps.txt> <bmp folder> <source folder> <out.png> [first id] [last id]
contact.py <bitmaps.txt> <bmp folder> <source folder> <out.png> --ids 801-957,1086 [--scale 3]

The bmp folder is imggen's output (bmp/<id>.bmp); "file:" rows are read from
the source folder.  A picture that has a mask is shown through it, on a light
blue page so that its transparent parts stand out; masks themselves show
black where their picture is opaque.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from imggen import FONT, mask_images, read_table  # noqa: E402

PAGE = (200, 220, 255)
WIDTH = 1600


def read_bmp(path):
    d = open(path, 'rb').read()
    off = struct.unpack_from('<I', d, 10)[0]
    hs, w, h, _, bpp, _, _, _, _, ncol, _ = struct.unpack_from('<IiiHHIIiiII', d, 14)
    n = ncol or (1 << bpp if bpp <= 8 else 0)
    pal = [tuple(d[14 + hs + 4 * k:14 + hs + 4 * k + 3][::-1]) for k in range(n)]
    stride = (w * bpp + 31) // 32 * 4
    rows = []
    for y in range(abs(h)):
        r = d[off + ((abs(h) - 1 - y) if h > 0 else y) * stride:][:stride]
        if bpp == 1:
            rows.append([pal[(r[x // 8] >> (7 - x % 8)) & 1] for x in range(w)])
        elif bpp == 4:
            rows.append([pal[(r[x // 2] >> (0 if x % 2 else 4)) & 15] for x in range(w)])
        elif bpp == 8:
            rows.append([pal[r[x]] for x in range(w)])
        else:
            rows.append([tuple(r[3 * x:3 * x + 3][::-1]) for x in range(w)])
    return rows


def png(path, px):
    h, w = len(px), len(px[0])
    raw = b''.join(b'\0' + bytes(v for c in row for v in c) for row in px)

    def chunk(t, b):
        return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))


def main():
    table, bmps, src, out = sys.argv[1:5]
    rest = sys.argv[5:]
    scale, ids = 1, None
    if '--scale' in rest:
        k = rest.index('--scale')
        scale = int(rest[k + 1])
        del rest[k:k + 2]
    if '--ids' in rest:
        # only the pictures of these id ranges, their masks left out
        k = rest.index('--ids')
        spans = [tuple(map(int, (a.split('-') * 2)[:2])) for a in rest[k + 1].split(',')]
        ids = lambda i: any(a <= i <= b for a, b in spans)
        del rest[k:k + 2]
    lo = int(rest[0]) if len(rest) > 0 else 0
    hi = int(rest[1]) if len(rest) > 1 else 1 << 30
    rows = read_table(table)
    path = {i: os.path.join(src, kind[5:]) if kind.startswith('file:') else os.path.join(bmps, f'{i}.bmp')
            for i, _, _, _, kind, _ in rows}
    mask_of = {j: i for i, _, _, _, kind, _ in rows if kind.startswith('mask:') for j in mask_images(kind)}
    mask_of[410], mask_of[10034] = 411, 10035
    tiles = []
    for i, w, h, bpp, kind, _ in rows:
        if ids and not (ids(i) and not kind.startswith('mask:')):
            continue
        if lo <= i <= hi:
            img = read_bmp(path[i])
            if i in mask_of:
                m = read_bmp(path[mask_of[i]])
                img = [[PAGE if m[y][x] == (255, 255, 255) else c for x, c in enumerate(r)]
                       for y, r in enumerate(img)]
            img = [[c for c in r for _ in range(scale)] for r in img for _ in range(scale)]
            tiles.append((i, img))
    # shelf packing: tiles left to right, a new shelf when the row is full
    places, x, y, shelf = [], 4, 4, 0
    for i, img in tiles:
        tw, th = max(len(img[0]), 4 * len(str(i))) + 6, len(img) + 10
        if x + tw > WIDTH:
            x, y, shelf = 4, y + shelf, 0
        places.append((x, y, i, img))
        x, shelf = x + tw, max(shelf, th)
    canvas = [[PAGE] * WIDTH for _ in range(y + shelf + 4)]
    for x, y, i, img in places:
        for yy, row in enumerate(img):
            canvas[y + yy][x:x + len(row)] = row
        tx, ty = x, y + len(img) + 2
        for ch in str(i):
            for k, b in enumerate(FONT[ch]):
                if b == '1':
                    canvas[ty + k // 3][tx + k % 3] = (0, 0, 0)
            tx += 4
    png(out, canvas)


if __name__ == '__main__':
    main()
