#!/usr/bin/env python3
"""The image-module checker finds each kind of fault: every case spoils the
compiled resources or the bitmap list one way and expects its difference
among those reported."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import imgres_check as ic  # noqa: E402


def drop(key):
    return lambda e: e.pop(key)


def patch(key, off, fmt, value):
    def f(e):
        d = bytearray(e[key])
        struct.pack_into(fmt, d, off, value)
        e[key] = bytes(d)
    return f


def relang(key, lang):
    return lambda e: e.__setitem__((key[0], key[1], lang), e.pop(key))


def add(key):
    return lambda e: e.__setitem__(key, e[(2, 213, ic.LANG)])


def restring(block, old, new):
    def f(e):
        k = (6, block, ic.LANG)
        e[k] = e[k].replace(old.encode('utf-16-le'), new.encode('utf-16-le'))
    return f


CASES = [
    ('missing bitmap', drop((2, 213, ic.LANG)), 'bitmap 213: missing'),
    ('extra bitmap', add((2, 218, ic.LANG)), 'bitmap 218: not listed'),
    ('wrong width', patch((2, 217, ic.LANG), 4, '<i', 66), 'bitmap 217: 66 x 93'),
    ('wrong depth', patch((2, 371, ic.LANG), 14, '<H', 4), 'bitmap 371:'),
    ('bitmap language', relang((2, 801, ic.LANG), 0x409), 'type 2 id 801: language 0x409'),
    ('missing icon group', drop((14, 473, ic.LANG)), 'icon group 473: missing'),
    ('missing icon image', drop((3, 35, ic.LANG)), 'icon image 35: missing'),
    ('group names another image', patch((14, 135, ic.LANG), 6 + 12, '<H', 2), 'icon group 135 entry 0'),
    ('cursor image id', patch((12, 10033, ic.LANG), 6 + 12, '<H', 38), 'cursor group 10033 entry 0'),
    ('keyword changed', restring(9016 // 16 + 1, 'DuplexNoTumble', 'DuplexNoTumblX'), 'string 9016:'),
    ('string language', relang((6, 1, ic.LANG), 0x409), 'string block 1: language 0x409'),
    ('colour table of another size', patch((2, 485, ic.LANG), 32, '<I', 256), 'bitmap 485: 256 colours, fixed 21'),
]


def relist(i, row):
    return lambda b: b.__setitem__(i, row)


# Edits of the bitmap list that the fixed rows, the id ranges or the
# image/mask pairs must catch.
TABLE_CASES = [
    ('turn mark drawn at another size', relist(11000, (24, 96, 4, 'turn')), 'fixed 11000: listed 24 x 96'),
    ('strip row count', relist(6050, (32, 864, 4, 'pagesper')), 'fixed 6050: listed 32 x 864'),
    ('tab sheets at 4 bits', relist(463, (174, 183, 4, 'tabs:2')), 'fixed 463: listed 4 bits'),
    ('hand-drawn file of 24 bits', relist(410, (16, 16, 24, 'file:res/hint.bmp')), 'listed 410: 24 bits'),
    ('mask of another size', relist(486, (48, 47, 1, 'mask:485')), 'listed 486: mask of 485'),
    ('picture where a mask is fixed', relist(465, (174, 183, 8, 'tabs:2')), 'fixed 465: not a 1-bit mask'),
    ('mask where a picture is fixed', relist(463, (174, 183, 1, 'mask:464')), 'fixed 463: listed as a mask'),
    ('id outside the ranges', relist(218, (65, 93, 4, 'sheet')), 'listed 218: outside the id ranges'),
    ('id dropped', lambda b: b.pop(11022), 'listed 11022: not listed'),
]


def main():
    res, data, strings = sys.argv[1:4]
    base = ic.res_entries(open(res, 'rb').read())
    tables = (ic.read_bitmaps(f'{data}/bitmaps.txt'), ic.read_icons(f'{data}/icons.txt'), ic.read_strings(strings),
              ic.read_fixed(f'{data}/fixed.txt'))
    failed = 0
    if ic.check(dict(base), *tables):
        print('the unspoilt resources already differ')
        failed += 1
    for name, spoil, expect in CASES:
        e = dict(base)
        spoil(e)
        errs = ic.check(e, *tables)
        if not any(x.startswith(expect) for x in errs):
            print(f'{name}: expected "{expect}", got {errs[:3]}')
            failed += 1
    for name, spoil, expect in TABLE_CASES:
        bitmaps = dict(tables[0])
        spoil(bitmaps)
        errs = ic.check_table(bitmaps, tables[3])
        if not any(x.startswith(expect) for x in errs):
            print(f'{name}: expected "{expect}", got {errs[:3]}')
            failed += 1
    print(f'{len(CASES) + len(TABLE_CASES)} cases, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
