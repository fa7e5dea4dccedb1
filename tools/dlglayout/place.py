#!/usr/bin/env python3
"""Rewrites the controls of one dialog template source (driver/rdlg/dlg/dlg<id>.rc)
from a placement list, keeping each control's class and style.

    place.py driver/rdlg/dlg/dlg100.rc < placement.txt

A placement list has one line per control, in the order (and so the tab
order) the template gets them; every control of the template must be named
once.  Lines:

    SIZE <cx> <cy>                          the template's size
    <NAME> <x> <y> <cx> <cy> ["text"]       moves a control, optionally with a new text
    + label <NAME> "text" <x> <y> <cx> <cy> adds a left-aligned static text
    + rlabel <NAME> "text" <x> <y> <cx> <cy> adds a right-aligned static text
    + group <NAME> "text" <x> <y> <cx> <cy> adds a group box
    - <NAME>                                removes a control the code does not use
    # ...                                   comment

Coordinates are dialog units.  The .rc file stays the source: the list is a
one-off aid and is not kept.
"""
import re
import shlex
import sys

CTL = re.compile(r'^(\s*CONTROL\s+)("(?:[^"]|"")*")(\s*,\s*)(\w+|-?\d+)(\s*,\s*"[^"]*"\s*,\s*[^,]+(?:,|\s*\|\s*[^,]+)*?)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*$')
NEW = {
    'label': '"Static", SS_LEFT | WS_CHILD | WS_VISIBLE',
    'rlabel': '"Static", SS_RIGHT | WS_CHILD | WS_VISIBLE',
    'group': '"Button", BS_GROUPBOX | WS_CHILD | WS_VISIBLE',
}


def main(path, placement):
    lines = open(path, encoding='utf-8').read().split('\n')
    begin = lines.index('BEGIN')
    end = lines.index('END')
    controls = {}
    for ln in lines[begin + 1:end]:
        m = CTL.match(ln)
        if not m:
            raise SystemExit('%s: cannot read %r' % (path, ln))
        controls[m.group(4)] = m
    out, seen = [], set()
    size = None
    for n, raw in enumerate(placement.split('\n'), 1):
        raw = raw.strip()
        if not raw or raw.startswith('#'):
            continue
        f = shlex.split(raw, posix=False)
        if f[0] == 'SIZE':
            size = (int(f[1]), int(f[2]))
        elif f[0] == '-':
            if f[1] not in controls:
                raise SystemExit('line %d: no control %s' % (n, f[1]))
            seen.add(f[1])
        elif f[0] == '+':
            kind, name, text = f[1], f[2], f[3]
            x, y, cx, cy = (int(v) for v in f[4:8])
            out.append('    CONTROL %s, %s, %s, %d, %d, %d, %d' % (text, name, NEW[kind], x, y, cx, cy))
        else:
            m = controls.get(f[0])
            if m is None:
                raise SystemExit('line %d: no control %s' % (n, f[0]))
            if f[0] in seen:
                raise SystemExit('line %d: %s named twice' % (n, f[0]))
            seen.add(f[0])
            x, y, cx, cy = (int(v) for v in f[1:5])
            text = f[5] if len(f) > 5 else m.group(2)
            out.append('%s%s%s%s%s, %d, %d, %d, %d' % (m.group(1), text, m.group(3), m.group(4),
                                                       m.group(5), x, y, cx, cy))
    missing = [k for k in controls if k not in seen]
    if missing:
        raise SystemExit('not placed: ' + ' '.join(missing))
    if size:
        for i in range(begin):
            lines[i] = re.sub(r'(DIALOG\s+-?\d+\s*,\s*-?\d+\s*,\s*)\d+\s*,\s*\d+', r'\g<1>%d, %d' % size, lines[i])
    lines[begin + 1:end] = out
    open(path, 'w', encoding='utf-8').write('\n'.join(lines))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.stdin.read())
