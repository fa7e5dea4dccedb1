#!/usr/bin/env python3
"""Fails on a window call in a floor of PDUIPROC that makes none, and on
the sheet's context named in the stores.

The model, the constraint rules, the stores and the stores as a sheet holds
them stand below the page frame: they are read by print paths, settings
files and tests with no window at all, so none of their files may call the
window system (a message box, a dialog item, a message sent to a control, a
window's data or place, a list view, an image list, a bitmap or icon loaded
from resources, a paint or window DC).  What needs a window lives on the
page frame or above (pageframe/uihelpers.h holds the small helpers).

The stores know no sheet either: no file of theirs names the sheet's
context (PAGECTX); what takes a sheet lives in sheetstore/.

Comments and strings are not read; the system's other calls (files,
registry, GDI drawing into a DC the caller owns, the spooler) are allowed.

    windowfree.py [--root DIR]     check the floors
    windowfree.py --selftest       a planted call or name must be found with file:line
"""
import argparse
import os
import re
import sys
import tempfile

FLOORS = ('driver/dproc/model', 'driver/dproc/constraints', 'driver/dproc/stores', 'driver/dproc/sheetstore')
# The floors that know no sheet, and the sheet's context as a name.
SHEET_FREE = ('driver/dproc/stores',)
SHEET_NAME = re.compile(r'\b((?:tag)?PAGECTX)\b')

WINDOW_CALLS = re.compile(r'(?<![\w.>:])(' + '|'.join((
    r'MessageBox\w*', r'MessageBeep',
    r'(?:Send|Post)(?:Notify)?Message[AW]?', r'SendDlgItemMessage[AW]?',
    r'(?:Get|Set)DlgItem\w*', r'CheckDlgButton', r'IsDlgButtonChecked', r'CheckRadioButton', r'GetDlgCtrlID',
    r'EnableWindow', r'ShowWindow', r'IsWindow\w*', r'GetWindow',
    r'(?:Get|Set)Window(?:Long|LongPtr|Text|TextLength|Rect|Pos|Placement|Word)[AW]?',
    r'(?:Create|Destroy|Find|Move)Window\w*', r'DialogBox\w*', r'CreateDialog\w*', r'EndDialog',
    r'(?:Invalidate|Validate)Rect', r'UpdateWindow', r'RedrawWindow', r'SetFocus', r'GetFocus',
    r'GetActiveWindow', r'GetParent', r'GetClientRect', r'ScreenToClient', r'ClientToScreen',
    r'Load(?:Bitmap|Icon|Cursor|Image)[AW]?', r'ImageList_\w+', r'ListView_\w+', r'TreeView_\w+',
    r'GetDC', r'GetWindowDC', r'ReleaseDC', r'BeginPaint', r'EndPaint', r'SetTimer', r'KillTimer',
    r'PropertySheet[AW]?', r'(?:Get|Set|Remove)Prop[AW]?', r'SetCapture', r'ReleaseCapture',
    r'TrackPopupMenu\w*', r'(?:Call|Def)WindowProc[AW]?', r'DefDlgProc[AW]?')) + r')\s*\(')


def strip(text):
    """The text with comments and string literals blanked, lines kept."""
    def blank(m):
        return re.sub(r'[^\n]', ' ', m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text, flags=re.S)


def floor_files(root, floor):
    """(path relative to root, text stripped) of every source of a floor."""
    for d, dirs, files in os.walk(os.path.join(root, floor)):
        dirs.sort()
        for f in sorted(files):
            if not f.endswith(('.cpp', '.h', '.inc')):
                continue
            path = os.path.join(d, f)
            with open(path, encoding='utf-8', errors='replace') as fh:
                text = strip(fh.read())
            yield os.path.relpath(path, root).replace(os.sep, '/'), text


def check(root):
    bad = []
    for floor in FLOORS:
        for rel, text in floor_files(root, floor):
            for m in WINDOW_CALLS.finditer(text):
                bad.append('%s:%d: %s makes the window call %s' %
                           (rel, text.count('\n', 0, m.start()) + 1, floor.split('/')[-1], m.group(1)))
    for floor in SHEET_FREE:
        for rel, text in floor_files(root, floor):
            for m in SHEET_NAME.finditer(text):
                bad.append('%s:%d: %s names the sheet\'s context %s' %
                           (rel, text.count('\n', 0, m.start()) + 1, floor.split('/')[-1], m.group(1)))
    return bad


# (file, text, the line the check must name, or None when it must pass)
PLANTED = [
    ('driver/dproc/model/box.cpp', 'int Ask(HWND h)\n{\n    return MessageBoxW(h, L"?", L"", MB_YESNO);\n}\n', 3),
    ('driver/dproc/stores/list.cpp', 'void F(HWND h)\n{\n    SendDlgItemMessageW(h, IDC_LIST, LB_RESETCONTENT, 0, 0);\n}\n', 3),
    ('driver/dproc/constraints/ask.h', '#pragma once\ninline LONG_PTR Ctx(HWND h) { return GetWindowLongPtrW(h, 8); }\n', 2),
    ('driver/dproc/model/fine.cpp',
     '// MessageBoxW is not called here\nUINT F(WCHAR *w) { return GetWindowsDirectoryW(w, 260); }\n'
     'const char *k = "SetFocus(h)";\nvoid G(Box &b) { b.SetFocus(); b->GetParent(); }\n', None),
    ('driver/dproc/pageframe/frame.cpp', 'void F(HWND h) { SetFocus(h); }\n', None),
    ('driver/dproc/sheetstore/lists.cpp', 'void F(HWND h)\n{\n    EnableWindow(h, FALSE);\n}\n', 3),
    ('driver/dproc/stores/sheet.h', '#pragma once\n#include "pdbase.h"\nvoid LoadLists(const PAGECTX *pCtx);\n', 3),
    ('driver/dproc/stores/fine.h',
     '#pragma once\n/* Not the PAGECTX of a sheet. */\nconst char *kName = "PAGECTX";\nLONG nPAGECTXSize;\n', None),
    ('driver/dproc/sheetstore/sheet.h', '#pragma once\nvoid LoadLists(const PAGECTX *pCtx);\n', None),
]


def selftest():
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for rel, text, _ in PLANTED:
            os.makedirs(os.path.dirname(os.path.join(tmp, rel)), exist_ok=True)
            with open(os.path.join(tmp, rel), 'w') as f:
                f.write(text)
        found = check(tmp)
        for rel, _, line in PLANTED:
            hit = [b for b in found if b.startswith('%s:' % rel)]
            if line is None:
                print('%-40s %s' % (rel, 'passes' if not hit else 'FLAGGED %s' % hit))
                ok &= not hit
            else:
                want = [b for b in hit if b.startswith('%s:%d:' % (rel, line))]
                print('%-40s %s' % (rel, 'found: ' + want[0] if want else 'MISSED (found %s)' % found))
                ok &= bool(want) and len(hit) == 1
    print('windowfree selftest: %s' % ('ok' if ok else 'FAILED'))
    return 0 if ok else 1


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                    '..', '..')))
    ap.add_argument('--selftest', action='store_true')
    a = ap.parse_args(argv)
    if a.selftest:
        return selftest()
    bad = check(a.root)
    for b in bad:
        print(b)
    print('%d window calls in the floors below the page frame or sheet contexts in the stores' % len(bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
