#!/usr/bin/env python3
"""Checks the settings-panel icons imggen draws from bitmaps.txt.

imggen_icons_test.py <repository root>

- icons that the panel draws through one shared mask keep that mask's
  outline exactly (a pixel outside it would be inverted on the page, a
  pixel inside it left undrawn would show the page through the icon);
- no two icons of the panel's picture kinds are drawn alike, so every
  variant can be told from its siblings;
- a picture of the panel's kinds is never empty and never fills its whole
  cell (each icon is a shape, with the page around it).
"""
import os
import sys

root = sys.argv[1]
sys.path.insert(0, os.path.join(root, 'tools', 'imggen'))
import imggen  # noqa: E402

rows = imggen.read_table(os.path.join(root, 'data', 'rindimg', 'bitmaps.txt'))
kinds = {i: (w, h, kind) for i, w, h, _, kind, _ in rows}
failures = []


def outline(i):
    w, h, kind = kinds[i]
    return [[c is not None for c in r] for r in imggen.draw(kind, w, h).px]


# image ids drawn through one mask: the rows that name several images
SHARED = [imggen.mask_images(kind) for _, (_, _, kind) in sorted(kinds.items())
          if kind.startswith('mask:') and ',' in kind]
if not {(897, 899, 900), (907, 908, 909)} <= set(map(tuple, SHARED)):
    failures.append('the interleave and watermark icons do not share their masks')
for group in SHARED:
    first = outline(group[0])
    for i in group[1:]:
        if outline(i) != first:
            failures.append(f'{i}: outline differs from {group[0]}, whose mask it is drawn through')

icons = {i: v for i, v in kinds.items() if v[2].startswith('icon:')}
if len(icons) < 80:
    failures.append(f'only {len(icons)} panel icons in the table')
seen = {}
for i, (w, h, kind) in sorted(icons.items()):
    px = imggen.draw(kind, w, h).px
    key = tuple(map(tuple, px))
    if key in seen and kind != 'icon:spare':
        failures.append(f'{i} ({kind}) is drawn like {seen[key]}')
    seen.setdefault(key, i)
    n = sum(c is not None for r in px for c in r)
    if n == 0 or n == w * h:
        failures.append(f'{i} ({kind}): {n} of {w * h} pixels drawn')

for f in failures:
    print(f)
print('FAILED' if failures else 'ok', len(icons), 'icons')
sys.exit(1 if failures else 0)
