#!/usr/bin/python3
"""Prints 65,536 characters: '1' where the character is one that code page
932 (Python's cp932 codec, single and double bytes read toward Unicode)
produces, less the controls U+0000-U+001F, U+007F, U+0080 and the
user-defined area U+E000-U+F8FF; '0' elsewhere."""
import sys

members = set()
for b in range(256):
    for s in ([bytes([b])] + [bytes([b, t]) for t in range(0x40, 0xFD)]):
        try:
            c = s.decode('cp932')
        except UnicodeDecodeError:
            continue
        if len(c) == 1:
            members.add(ord(c))
members = {u for u in members if not (u < 0x20 or u in (0x7F, 0x80) or 0xE000 <= u <= 0xF8FF)}
sys.stdout.write(''.join('1' if u in members else '0' for u in range(0x10000)) + '\n')
