#!/usr/bin/python3
"""Regenerates the Japanese glyph set from Python's cp932 codec and compares
it with a GLYPHSET image; prints OK or the first difference.

    glyphset_check.py GLYPHSET.bin
"""
import struct
import sys


def repertoire():
    """Character -> code: every code of the page read toward Unicode, less the
    controls and the user-defined area; the code is the one the page gives
    the character back, except that a character the page holds both in the
    rows 0xED-0xEE and 0xFA-0xFC takes its 0xFA-0xFC code."""
    chars = set()
    ibm = {}
    for b in range(256):
        try:
            chars.add(bytes([b]).decode('cp932'))
        except UnicodeDecodeError:
            pass
        for t in range(0x40, 0xFD):
            try:
                s = bytes([b, t]).decode('cp932')
            except UnicodeDecodeError:
                continue
            if len(s) == 1:
                chars.add(s)
                if 0xFA <= b <= 0xFC:
                    ibm.setdefault(s, b << 8 | t)
    rep = {}
    for c in chars:
        u = ord(c)
        if u < 0x20 or u in (0x7F, 0x80) or 0xE000 <= u <= 0xF8FF:
            continue
        e = c.encode('cp932')
        code = e[0] if len(e) == 1 else e[0] << 8 | e[1]
        if 0xED00 <= code <= 0xEEFF and c in ibm:
            code = ibm[c]
        rep[u] = code
    return rep


def build(rep):
    chars = sorted(rep)
    runs = []
    for i, u in enumerate(chars):
        if runs and u == chars[i - 1] + 1:
            runs[-1][1] += 1
        else:
            runs.append([i, 1])
    cj = 16 + 8 * len(runs)
    out = struct.pack('<4I', cj, 0, len(chars), len(runs))
    for first, n in runs:
        out += struct.pack('<HHI', chars[first], n, cj + 4 * first)
    out += b''.join(struct.pack('<I', rep[u]) for u in chars)
    return out, len(chars), len(runs)


def main():
    have = open(sys.argv[1], 'rb').read()
    want, n, runs = build(repertoire())
    if (n, runs) != (7484, 4247):
        print('codec gives %d characters in %d runs' % (n, runs))
        return 1
    if have == want:
        print('OK')
        return 0
    at = next((i for i in range(min(len(have), len(want))) if have[i] != want[i]), min(len(have), len(want)))
    print('differs at byte %d (sizes %d, %d)' % (at, len(have), len(want)))
    return 1


if __name__ == '__main__':
    sys.exit(main())
