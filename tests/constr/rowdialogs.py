#!/usr/bin/env python3
"""Fails on a row of the constraint control table whose control is not in
the dialog the row names.

Each row of driver/dproc/constraints/constrdefs.cpp names the templates of
the pages and dialogs that hold its control.  The engine finds the row of a
control that changed by the asking dialog's window id, which the page
engine (and every dialog with its own procedure that runs the check) sets
to the dialog's template id; a row naming a template that does not hold its
control is never found there, so the rules on that control do not act in
its own dialog.  Every row must name at least one template, and each
template it names must hold the control, unless the row's keyword is one of
the reviewed exceptions below (each with its reason); an exception that no
longer fits a row fails too, so the list stays true.

    rowdialogs.py [--root DIR]      check the tree
    rowdialogs.py --selftest        a planted bad row must be found, with file:line
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

ROWS = 'driver/dproc/constraints/constrdefs.cpp'
IDS = 'driver/shared/res/pdresid.h'
TEMPLATES = 'driver/rdlg/dlg'

# Rows whose control is in no template they name, each with its reason.
NO_TEMPLATE = 'no template of the build holds the control; the row binds the keyword for the rules'
DEVICE_COLOUR = ("a control of the device module's colour-setting dialogs, which their host runs under the "
                 "Quality page's window id (up to eleven templates, more than a row holds)")
EXCEPTIONS = {
    'CP_StampText': NO_TEMPLATE,
    'CP_StampType': NO_TEMPLATE,
    'CP_FixedStamp_op': NO_TEMPLATE,
    'CP_RegistStamp_op': NO_TEMPLATE,
    'CP_DateTime': NO_TEMPLATE,
    'CP_SerialNumber': NO_TEMPLATE,
    'CP_Color': NO_TEMPLATE,
    'CP_Pattern': NO_TEMPLATE,
    'CP_PatternSize': NO_TEMPLATE,
    'CP_PatternOverWrite': NO_TEMPLATE,
    'CP_Angle': NO_TEMPLATE,
    'ColAdj_MatchBalance': NO_TEMPLATE,
    'ColAdj_ScreenSmooth': NO_TEMPLATE,
    'ICM_Method': NO_TEMPLATE,
    'ICM_Intent': NO_TEMPLATE,
    'RGBProf': DEVICE_COLOUR,
    'Img_RGBProf': DEVICE_COLOUR,
    'Img_RGBColorMatch': DEVICE_COLOUR,
    'Img_RGBGray': DEVICE_COLOUR,
    'Img_Destination': DEVICE_COLOUR,
    'Img_Halftone': DEVICE_COLOUR,
    'Text_RGBProf': DEVICE_COLOUR,
    'Text_RGBColorMatch': DEVICE_COLOUR,
    'Text_RGBGray': DEVICE_COLOUR,
    'Text_Destination': DEVICE_COLOUR,
    'Text_Halftone': DEVICE_COLOUR,
    'Graphics': DEVICE_COLOUR,
    'Graph_RGBProf': DEVICE_COLOUR,
    'Graph_RGBColorMatch': DEVICE_COLOUR,
    'Graph_RGBGray': DEVICE_COLOUR,
    'Graph_Destination': DEVICE_COLOUR,
    'Graph_Halftone': DEVICE_COLOUR,
    'Img_Edge': DEVICE_COLOUR,
    'Text_Edge': DEVICE_COLOUR,
    'Graph_Edge': DEVICE_COLOUR,
}

# A dialog that shows panels inside it: a row may name the dialog beside the
# panel that holds the control (as the Brightness row names the Color
# Adjust dialog and its Color Matching panel), and the panel's window runs
# the check under the panel's own id.
HOSTS = {'IDD_COLORADJUST': ('IDD_COLORMATCHPANEL', 'IDD_COLORPROFILEPANEL', 'IDD_COLORBALANCEPANEL',
                             'IDD_COLOROTHERSPANEL', 'IDD_COLOREACHETCPANEL')}

ROW_RE = re.compile(r'^\s*\{\{([^}]*)\},\s*(\w+),\s*\w+,\s*"([^"]*)",\s*"([^"]*)"')
CONTROL_RE = re.compile(r'^\s*CONTROL\s+"(?:[^"]|"")*"\s*,\s*(\w+)\s*,', re.M)


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def load_names(root):
    text = read(os.path.join(root, IDS))
    return {n: int(v) for n, v in re.findall(r'^#define\s+(\w+)\s+(-?\d+)', text, re.M)}


def number(token, names):
    return int(token) if re.fullmatch(r'-?\d+', token) else names.get(token)


def load_templates(root, names):
    """template id -> the control ids its template holds."""
    out = {}
    folder = os.path.join(root, TEMPLATES)
    for f in sorted(os.listdir(folder)):
        if not f.endswith('.rc'):
            continue
        text = read(os.path.join(folder, f))
        m = re.search(r'^(\w+)\s+DIALOG\b', text, re.M)
        if not m:
            continue
        tid = number(m.group(1), names)
        out[tid] = {number(c, names) for c in CONTROL_RE.findall(text)}
    return out


def hosted(dialog, cid, dialogs, names, templates):
    """A host the row names beside its panel that holds the control, or a
    panel the row names beside its host that holds it."""
    for host, panels in HOSTS.items():
        if dialog == host and any(p in dialogs and cid in templates.get(names.get(p), ()) for p in panels):
            return True
        if dialog in panels and host in dialogs and cid in templates.get(names.get(host), ()):
            return True
    return False


def check(root, exceptions=EXCEPTIONS):
    names = load_names(root)
    templates = load_templates(root, names)
    path = os.path.join(root, ROWS)
    bad, used = [], set()
    for ln, line in enumerate(read(path).split('\n'), 1):
        m = ROW_RE.match(line)
        if not m:
            continue
        dialogs = [t.strip() for t in m.group(1).split(',') if t.strip()]
        control, keyword = m.group(2), m.group(3)
        cid = number(control, names)
        where = '%s:%d' % (ROWS, ln)
        if cid is None:
            bad.append('%s: row %s: control %s is not a name of %s' % (where, keyword, control, IDS))
            continue
        if not dialogs:
            bad.append('%s: row %s names no dialog' % (where, keyword))
            continue
        missing = []
        for d in dialogs:
            tid = number(d, names)
            if tid not in templates:
                bad.append('%s: row %s names %s, which is no template of %s' % (where, keyword, d, TEMPLATES))
            elif cid not in templates[tid] and not hosted(d, cid, dialogs, names, templates):
                missing.append(d)
        if not missing:
            if keyword in exceptions:
                bad.append('%s: row %s is excepted but its dialogs hold %s: drop the exception' %
                           (where, keyword, control))
            continue
        if keyword in exceptions:
            used.add(keyword)
            continue
        holders = sorted(t for t, ids in templates.items() if cid in ids)
        held = ', '.join(str(h) for h in holders) if holders else 'no template'
        bad.append('%s: row %s names %s, which does not hold %s (held by %s)' %
                   (where, keyword, ', '.join(missing), control, held))
    for keyword in sorted(set(exceptions) - used):
        if not any('row %s ' % keyword in b for b in bad):
            bad.append('%s: the exception for %s fits no row: drop it' % (ROWS, keyword))
    return bad


def selftest(root):
    """The tree passes; a Booklet Setting row planted under Staple Setting
    and a row naming no dialog are found at their lines."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for rel in (ROWS, IDS, TEMPLATES):
            src, dst = os.path.join(root, rel), os.path.join(tmp, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, dst)
        found = check(tmp)
        print('tree: %s' % ('clean' if not found else 'FLAGGED %s' % found))
        ok &= not found
        rows = os.path.join(tmp, ROWS)
        lines = read(rows).split('\n')
        at = next(i for i, l in enumerate(lines) if '"BookletBinding"' in l)
        planted = lines[:]
        planted[at] = re.sub(r'\{\{[^}]*\}', '{{IDD_STAPLESETTING}', planted[at], count=1)
        planted.insert(at + 1, '    {{}, IDC_BORDER_LINE, CTRL_CHECK, "BookletBorder", "", 0, {}, 0},')
        with open(rows, 'w', encoding='utf-8') as f:
            f.write('\n'.join(planted))
        found = check(tmp)
        for line, what in ((at + 1, 'names IDD_STAPLESETTING, which does not hold IDC_OPENING_DIRECTION'),
                           (at + 2, 'names no dialog')):
            hit = [b for b in found if b.startswith('%s:%d: ' % (ROWS, line)) and what in b]
            print('%-60s %s' % (what, 'found: ' + hit[0] if hit else 'MISSED'))
            ok &= bool(hit)
        # An exception whose row is made right is stale.
        found = check(tmp, dict(EXCEPTIONS, BookletBorder='planted'))
        stale = [b for b in found if 'BookletBorder is excepted' in b]
        print('%-60s %s' % ('a stale exception', 'found' if stale else 'MISSED'))
        ok &= bool(stale)
    print('rowdialogs selftest: %s' % ('ok' if ok else 'FAILED'))
    return 0 if ok else 1


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')))
    ap.add_argument('--selftest', action='store_true')
    a = ap.parse_args(argv)
    if a.selftest:
        return selftest(a.root)
    bad = check(a.root)
    for b in bad:
        print(b)
    print('%d constraint rows name a dialog that does not hold their control' % len(bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
