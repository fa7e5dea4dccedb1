#!/usr/bin/env python3
"""Fails on a four-digit literal used as a control id outside the resource-id
header and the templates: in a dialog-item call, a case label, a comparison
with an id, a help-pair array (the control half of each pair) or a row of
the constraint control table.  Control ids are written once, in
res/pdresid.h, and used by name.

    idliterals.py <source root>...      check the trees
    idliterals.py --selftest            a planted literal must be found
"""
import os
import re
import sys
import tempfile

ITEM_CALLS = (r'GetDlgItem|SendDlgItemMessageW?|SetDlgItemTextW?|GetDlgItemTextW?|SetDlgItemInt|'
              r'GetDlgItemInt|CheckDlgButton|IsDlgButtonChecked|CheckRadioButton|EnableDlgItem|'
              r'ShowDlgItem|FocusDlgItem|ControlRect')
ID_WORD = r'(?:\w*(?:Id|ID)\b|LOWORD\s*\(\s*wp(?:aram)?\s*\)|GetDlgCtrlID\s*\([^()]*\)|nCtrl\w*|\w*CtlID)'
PATTERNS = [
    ('dialog-item call', re.compile(r'\b(?:%s)\s*\(\s*(?:[^,()]|\([^()]*\))+,\s*(\d{4})\b' % ITEM_CALLS)),
    ('case label', re.compile(r'\bcase\s+(\d{4})\s*:')),
    ('id comparison', re.compile(r'%s\s*[!=]=\s*(\d{4})\b' % ID_WORD)),
    ('id comparison', re.compile(r'\b(\d{4})\s*[!=]=\s*%s' % ID_WORD)),
]
HELP_RE = re.compile(r'\b(?:DWORD|LONG|int|UINT)\s+(\w*[Hh]elp\w*)\[\w*\]\s*=\s*\{([^;]*?)\};', re.S)
ROW_RE = re.compile(r'CTRLDEF\s+g_CtrlDefs\[[^\]]*\]\s*=\s*\{(.*?)\n\};', re.S)


def load_ids(header):
    """Control ids and template ids of the header (a template id is no control id)."""
    text = open(header, encoding='utf-8').read()
    idc = {int(v) for v in re.findall(r'^#define\s+IDC_\w+\s+(\d+)', text, re.M)}
    idd = {int(v) for v in re.findall(r'^#define\s+IDD_\w+\s+(\d+)', text, re.M)}
    return idc, idd


def scan_text(text, idc, idd):
    found = []

    def add(pos, what, num):
        n = int(num)
        if n in idc and n not in idd:
            found.append((text.count('\n', 0, pos) + 1, what, n))

    for what, rx in PATTERNS:
        for m in rx.finditer(text):
            add(m.start(), what, m.group(1))
    for m in HELP_RE.finditer(text):
        items = m.group(2).split(',')
        pos = m.start(2)
        for i, it in enumerate(items):
            if i % 2 == 0 and re.fullmatch(r'\s*\d{4}\s*', it):
                add(pos, 'help pair', it.strip())
            pos += len(it) + 1
    for m in ROW_RE.finditer(text):
        for r in re.finditer(r'(?<![\w.])(\d{4})(?![\w.])', m.group(1)):
            add(m.start(1) + r.start(), 'constraint row', r.group(1))
    return found


def scan(roots, header):
    idc, idd = load_ids(header)
    bad = []
    for root in roots:
        for d, dirs, files in os.walk(root):
            dirs[:] = [x for x in dirs if not x.startswith(('build', '.', '__'))]
            for f in sorted(files):
                if f.endswith(('.cpp', '.h')) and f != 'pdresid.h':
                    p = os.path.join(d, f)
                    for line, what, n in scan_text(open(p, encoding='utf-8', errors='replace').read(), idc, idd):
                        bad.append('%s:%d: %s uses the literal control id %d' % (p, line, what, n))
    return bad


def selftest(header):
    planted = {
        'call': 'void F(HWND h) { ShowWindow(GetDlgItem(h, 1032), SW_HIDE); }\n',
        'case': 'int F(int id) { switch (id) { case 1032: return 1; } return 0; }\n',
        'comparison': 'bool F(LONG nId) { return nId == 1032; }\n',
        'help': 'const DWORD kHelpIds[] = {1032, 9510, 0, 0};\n',
    }
    clean = ('const DWORD kHelpIds[] = {IDC_DEFAULT, 1032, 0, 0};\n'      # a help id of the same number
             'int F(int cp) { return GetDlgItemInt(h, IDC_DEFAULT, 0, 0) + (cp == 1252); }\n')
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in planted.items():
            d = os.path.join(tmp, name)
            os.mkdir(d)
            open(os.path.join(d, 'planted.cpp'), 'w').write(text)
            found = scan([d], header)
            print('%-12s %s' % (name, 'found' if found else 'MISSED'))
            ok &= bool(found)
        d = os.path.join(tmp, 'clean')
        os.mkdir(d)
        open(os.path.join(d, 'clean.cpp'), 'w').write(clean)
        found = scan([d], header)
        print('%-12s %s' % ('clean', 'ok' if not found else 'FLAGGED: %s' % found))
        ok &= not found
    return 0 if ok else 1


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    header = os.path.join(top, 'driver', 'shared', 'res', 'pdresid.h')
    if argv and argv[0] == '--selftest':
        return selftest(header)
    roots = argv or [os.path.join(top, 'driver', 'dproc'), os.path.join(top, 'driver', 'duicore'),
                     os.path.join(top, 'driver', 'ddproc'), os.path.join(top, 'tests')]
    bad = scan(roots, header)
    for b in bad:
        print(b)
    print('%d literal control ids' % len(bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
