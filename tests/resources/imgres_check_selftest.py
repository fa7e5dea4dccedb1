#!/usr/bin/env python3
"""The image-module checker finds each kind of fault: every case spoils the
compiled resources one way and expects its difference among those reported."""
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
]


def main():
    res, data, strings = sys.argv[1:4]
    base = ic.res_entries(open(res, 'rb').read())
    tables = ic.read_bitmaps(f'{data}/bitmaps.txt'), ic.read_icons(f'{data}/icons.txt'), ic.read_strings(strings)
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
    print(f'{len(CASES)} cases, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
