#!/usr/bin/env python3
"""Fails on a row of the constraint control table whose control is not in
the dialog the row names, and on a control whose kind the page rows, the
constraint rows and the template do not agree on.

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

A control that a page or dialog binds by a row of its PAGECTRL table and
that a constraint row names in the same template is described twice, each
time with a kind.  Both, and the control's class in the template, must say
the same: a check box is PAGECTL_CHECK, CTRL_CHECK and BS_AUTOCHECKBOX; a
list PAGECTL_COMBO, CTRL_COMBO and a ComboBox; a radio button
PAGECTL_RADIO, CTRL_RADIO and BS_AUTORADIOBUTTON; a number or text edit
PAGECTL_EDIT (or PAGECTL_LEAVECHECK), CTRL_EDIT and an Edit; a button that
opens a dialog PAGECTL_OPENER, CTRL_BUTTON and a push button.  A page row
must also name a control of its page's template of its own kind (a
PAGECTL_LABEL a text or a group box).  Each disagreement is named with the
file and line of every description.

A control that only a constraint row describes is held to its template's
class the same way, with the few pairs the engine means (CONSTR_PAIRS and
the label rows below, each with its reason); a row whose kind is known to
be wrong but cannot change yet is listed in KIND_EXCEPTIONS with its reason,
and an exception that no longer fits fails too.

    rowdialogs.py [--root DIR]      check the tree
    rowdialogs.py --selftest        planted bad rows and kinds must be found, with file:line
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
PAGES = 'driver/dproc'
BINDINGS = 'driver/dproc/constraints/constrctl.cpp'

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

ROW_RE = re.compile(r'^\s*\{\{([^}]*)\},\s*(\w+),\s*(\w+),\s*"([^"]*)",\s*"([^"]*)"')
CONTROL_RE = re.compile(r'^\s*CONTROL\s+"(?:[^"]|"")*"\s*,\s*(\w+)\s*,', re.M)
CLASS_RE = re.compile(r'^\s*CONTROL\s+"(?:[^"]|"")*"\s*,\s*(\w+)\s*,\s*"(\w+)"\s*,\s*([^,]*)', re.M)

# The kind each description gives a control, in one vocabulary.
PAGE_KINDS = {'PAGECTL_CHECK': 'check box', 'PAGECTL_COMBO': 'list', 'PAGECTL_RADIO': 'radio button',
              'PAGECTL_EDIT': 'edit', 'PAGECTL_LEAVECHECK': 'edit', 'PAGECTL_OPENER': 'push button',
              'PAGECTL_LABEL': 'text'}
CONSTR_KINDS = {'CTRL_CHECK': 'check box', 'CTRL_COMBO': 'list', 'CTRL_RADIO': 'radio button',
                'CTRL_EDIT': 'edit', 'CTRL_BUTTON': 'push button', 'CTRL_LIST': 'list box',
                'CTRL_PERPAGE': 'per-page column', 'CTRL_TRAYMEDIA': 'tray list'}

# Constraint kinds that sit on a template class of another name.
CONSTR_PAIRS = {
    # A per-page column stands for one setting of the per-page entries: the
    # rules read it from the current entry, shown in the per-page list and
    # edited through the setting-change list.
    ('per-page column', 'list box'): 'the per-page list shows the entries whose column the row reads',
    ('per-page column', 'list'): 'the setting-change list edits the column of the current entry',
    # The tray list of the Configure page: one line per tray with its media type.
    ('tray list', 'list box'): 'the tray list holds the media type of each tray',
}

# A label row: a text that stands for a setting edited elsewhere.  The
# engine only enables and disables the text (with its companions and icon);
# the row's kind says how the rules compare the setting (an option of a
# list, one option of a radio group, on or off, a number).  A value a rule
# forces is shown by kind, and showing a list, radio, check or button value
# leaves a text alone; an edit value would be written over the text, so an
# edit label row must bind no setting (no rule can then force its value).
LABEL_KINDS = ('list', 'radio button', 'check box', 'push button')
LABEL_UNBOUND_KINDS = ('edit',)

# Constraint-only rows whose kind disagrees with their template, each with
# the reason it stays for now.
LIST_DATA = ("a list box whose items carry the page's own data, not option rows: the engine's list-box "
             "display would read them as option rows, so the row keeps the combo kind, whose display "
             "leaves a list box alone")
KIND_EXCEPTIONS = {
    'Watermark_op': LIST_DATA,
    'Overlay_op': LIST_DATA,
    'ColAdj_EachObject_op': LIST_DATA,
}


def template_kind(cls, style):
    """The kind of a template's control by its class and style."""
    if cls == 'Button':
        for rx, kind in ((r'BS_(?:AUTO)?(?:CHECKBOX|3STATE)', 'check box'),
                         (r'BS_(?:AUTO)?RADIOBUTTON', 'radio button'), (r'BS_(?:DEF)?PUSHBUTTON', 'push button'),
                         (r'BS_GROUPBOX', 'text'), (r'BS_OWNERDRAW', 'picture')):
            if re.search(r'\b%s\b' % rx, style):
                return kind
        return 'button'
    return {'ComboBox': 'list', 'Edit': 'edit', 'ListBox': 'list box', 'SysListView32': 'list box',
            'Static': 'text'}.get(cls, cls)


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def load_names(root):
    text = read(os.path.join(root, IDS))
    return {n: int(v) for n, v in re.findall(r'^#define\s+(\w+)\s+(-?\d+)', text, re.M)}


def line_at(text, pos):
    return text.count('\n', 0, pos) + 1


def closing(text, i):
    """Index of the brace that closes the one at i, or -1."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] in '([{':
            depth += 1
        elif text[j] in ')]}':
            depth -= 1
            if depth == 0:
                return j
    return -1


def number(token, names):
    return int(token) if re.fullmatch(r'-?\d+', token) else names.get(token)


def template_texts(root, names):
    """(template id, file name, text) of every template file."""
    folder = os.path.join(root, TEMPLATES)
    for f in sorted(os.listdir(folder)):
        if not f.endswith('.rc'):
            continue
        text = read(os.path.join(folder, f))
        m = re.search(r'^(\w+)\s+DIALOG\b', text, re.M)
        if m:
            yield number(m.group(1), names), f, text


def load_templates(root, names):
    """template id -> the control ids its template holds."""
    return {tid: {number(c, names) for c in CONTROL_RE.findall(text)}
            for tid, _, text in template_texts(root, names)}


def load_template_kinds(root, names):
    """template id -> {control id: (kind, file:line)}."""
    out = {}
    for tid, f, text in template_texts(root, names):
        kinds = out.setdefault(tid, {})
        for c in CLASS_RE.finditer(text):
            kinds.setdefault(number(c.group(1), names), (template_kind(c.group(2), c.group(3)),
                                                         '%s/%s:%d' % (TEMPLATES, f, line_at(text, c.start()))))
    return out


def load_constraint_rows(root, names):
    """[(file:line, keyword, template ids, control id, control name, kind)]."""
    rows = []
    for ln, line in enumerate(read(os.path.join(root, ROWS)).split('\n'), 1):
        m = ROW_RE.match(line)
        if m:
            dialogs = [number(t.strip(), names) for t in m.group(1).split(',') if t.strip()]
            rows.append(('%s:%d' % (ROWS, ln), m.group(4), dialogs, number(m.group(2), names), m.group(2),
                         m.group(3)))
    return rows


def load_page_rows(root, names):
    """[(file:line, template ids, control id, control name, kind)] of every
    PAGECTRL row.  A table's templates are those of the PAGEDEFs of its file
    that name it (.pCtrls); a table no PAGEDEF names (a dialog that hands it
    to the engine's helpers itself) belongs to the templates its file's
    PAGEDEFs or names hold."""
    rows = []
    top = os.path.join(root, PAGES)
    for d, dirs, files in os.walk(top):
        dirs.sort()
        for f in sorted(files):
            if not f.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(d, f)
            text = read(path)
            if 'PAGECTRL' not in text:
                continue
            rel = os.path.relpath(path, root).replace(os.sep, '/')
            # a file's own names for ids (enum { kFront = IDC_FRONT_COVER_PAGE }, kTemplate = IDD_...)
            local = {a: names[b] for a, b in re.findall(r'\b(k\w+)\s*=\s*((?:IDC|IDD)_\w+)\b', text) if b in names}

            def value(tok):
                return number(tok, names) if number(tok, names) is not None else local.get(tok)
            links = {}
            for m in re.finditer(r'\bPAGEDEF\s+(\w+)\s*=\s*\{', text):
                body = text[m.end():closing(text, m.end() - 1)]
                t = re.search(r'\.nTemplateId\s*=\s*(\w+)', body)
                c = re.search(r'\.pCtrls\s*=\s*(\w+)', body)
                if t and c and value(t.group(1)) is not None:
                    links.setdefault(c.group(1), []).append(value(t.group(1)))
            mine = sorted({t for ts in links.values() for t in ts}) or \
                sorted({names[n] for n in re.findall(r'\bIDD_\w+', text) if n in names})
            for m in re.finditer(r'\bPAGECTRL\s+(\w+)\s*\[[^\]]*\]\s*=\s*\{', text):
                body = text[m.end():closing(text, m.end() - 1)]
                linked = m.group(1) in links
                for r in re.finditer(r'\.nCtrlId\s*=\s*(\w+)\s*,\s*\.nKind\s*=\s*(\w+)', body):
                    rows.append(('%s:%d' % (rel, line_at(text, m.end() + r.start())),
                                 links[m.group(1)] if linked else None, mine, value(r.group(1)), r.group(1),
                                 r.group(2)))
    return rows


def check_kinds(root, exceptions=KIND_EXCEPTIONS):
    """The disagreements of a control's kinds, each with every place that
    gives one."""
    names = load_names(root)
    tkinds = load_template_kinds(root, names)
    constr = load_constraint_rows(root, names)
    bad, described = [], set()
    for where, linked, mine, cid, cname, kind in load_page_rows(root, names):
        if kind not in PAGE_KINDS:
            bad.append('%s: page row of %s has the kind %s, which is no PAGECTL_ kind' % (where, cname, kind))
            continue
        if cid is None:
            bad.append('%s: page row control %s is not a name of %s' % (where, cname, IDS))
            continue
        want = PAGE_KINDS[kind]
        # the templates the row is on: its PAGEDEF's, or those of its file's that hold the control
        on = linked if linked is not None else [t for t in mine if cid in tkinds.get(t, {})]
        for t in on:
            described.add((t, cid))
            held = tkinds.get(t, {}).get(cid)
            if held is None:
                if linked is not None and t in tkinds:
                    bad.append('%s: page row %s is on template %s, which does not hold it' % (where, cname, t))
                continue
            tkind, tplace = held
            if tkind != want and not (want == 'text' and tkind == 'text'):
                bad.append('%s: page row %s is a %s (%s) but %s makes it a %s' %
                           (where, cname, want, kind, tplace, tkind))
            for cwhere, keyword, dialogs, ccid, _, ckind in constr:
                if ccid != cid or t not in dialogs:
                    continue
                if CONSTR_KINDS.get(ckind) != want:
                    bad.append('%s: constraint row %s binds %s as %s (a %s) but %s makes it %s (a %s) and %s a %s' %
                               (cwhere, keyword, cname, ckind, CONSTR_KINDS.get(ckind, 'unknown kind'), where,
                                kind, want, tplace, tkind))
    bad += check_constraint_only(root, names, tkinds, constr, described, exceptions)
    # one disagreement named once, however many templates show it
    return sorted(set(bad), key=bad.index)


def load_bound_keywords(root):
    """The keywords the control table binds to a setting."""
    return set(re.findall(r'\bB\("(\w+)"', read(os.path.join(root, BINDINGS))))


def article(kind):
    return ('an ' if kind[:1] in 'aeiou' else 'a ') + kind


def constraint_pair_fits(want, tkind, keyword, bound):
    """Whether a constraint row of kind want fits a template control of
    kind tkind."""
    if want == tkind or (want, tkind) in CONSTR_PAIRS:
        return True
    if tkind == 'text':
        return want in LABEL_KINDS or (want in LABEL_UNBOUND_KINDS and keyword not in bound)
    return False


def check_constraint_only(root, names, tkinds, constr, described, exceptions):
    """The constraint rows of controls no page row describes in the
    template, held to the template's class."""
    bad, used, fits = [], set(), set()
    bound = load_bound_keywords(root)
    for where, keyword, dialogs, cid, cname, ckind in constr:
        want = CONSTR_KINDS.get(ckind)
        for t in dialogs:
            held = tkinds.get(t, {}).get(cid)
            if held is None or (t, cid) in described:
                continue
            tkind, tplace = held
            if want is not None and constraint_pair_fits(want, tkind, keyword, bound):
                fits.add(keyword)
                continue
            if keyword in exceptions:
                used.add(keyword)
                continue
            why = ' and binds a setting a rule may write over the text' if want == 'edit' and tkind == 'text' else ''
            bad.append('%s: constraint row %s binds %s as %s (%s) but %s makes it %s%s' %
                       (where, keyword, cname, ckind, article(want or 'unknown kind'), tplace, article(tkind), why))
    for keyword in sorted(set(exceptions) - used):
        if keyword in fits:
            bad.append('%s: row %s is excepted but its kind fits its template: drop the exception' % (ROWS, keyword))
        else:
            bad.append('%s: the kind exception for %s fits no row: drop it' % (ROWS, keyword))
    return bad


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
        control, keyword = m.group(2), m.group(4)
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
    ok &= selftest_kinds(root)
    print('rowdialogs selftest: %s' % ('ok' if ok else 'FAILED'))
    return 0 if ok else 1


def selftest_kinds(root):
    """The tree's kinds agree; an opener bound as a check box by its
    constraint row, a page row of the wrong kind, a template control of
    another class, a control only a constraint row describes given another
    kind and an edit label row of a bound setting are each found at their
    file and line; a stale kind exception is found too."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for rel in (IDS, TEMPLATES, PAGES):
            src, dst = os.path.join(root, rel), os.path.join(tmp, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, dst)
        found = check_kinds(tmp)
        print('kinds: %s' % ('agree' if not found else 'DISAGREE %s' % found))
        ok &= not found

        def plant(rel, old, new):
            path = os.path.join(tmp, rel)
            text = read(path)
            at = text.index(old)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text[:at] + new + text[at + len(old):])
            return '%s:%d: ' % (rel, line_at(text, at))

        def expect(what, where, words):
            nonlocal ok
            found = check_kinds(tmp)
            hit = [b for b in found if b.startswith(where) and all(w in b for w in words)]
            print('%-60s %s' % (what, 'found: ' + hit[0] if hit else 'MISSED (found %s)' % found))
            ok &= bool(hit)
        # the Margin Setting button of the Layout page, bound as a check box by its constraint row
        where = plant(ROWS, 'IDC_MARGIN_SETTING, CTRL_BUTTON,', 'IDC_MARGIN_SETTING, CTRL_CHECK,')
        expect('an opener whose constraint row says check box', where,
               ('SetBindingShift', 'CTRL_CHECK', 'pages/layoutpage.cpp:', 'PAGECTL_OPENER', 'dlg101.rc:'))
        plant(ROWS, 'IDC_MARGIN_SETTING, CTRL_CHECK,', 'IDC_MARGIN_SETTING, CTRL_BUTTON,')
        # the Collate box of the Basic page as a list on its page row
        page = 'driver/dproc/pages/basicspage.cpp'
        where = plant(page, '.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_CHECK', '.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_COMBO')
        expect('a check box whose page row says list', where, ('IDC_COLLATE', 'dlg100.rc:', 'check box'))
        expect('... and its constraint row disagrees', ROWS, ('Collate', 'CTRL_CHECK', where.rstrip(': ')))
        plant(page, '.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_COMBO', '.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_CHECK')
        # the template makes the Margin Setting button a check box
        rc = TEMPLATES + '/dlg101.rc'
        old = 'IDC_MARGIN_SETTING, "Button", BS_PUSHBUTTON'
        plant(rc, old, 'IDC_MARGIN_SETTING, "Button", BS_AUTOCHECKBOX')
        expect('an opener whose template says check box', 'driver/dproc/pages/layoutpage.cpp:',
               ('IDC_MARGIN_SETTING', 'PAGECTL_OPENER', 'dlg101.rc:', 'check box'))
        plant(rc, 'IDC_MARGIN_SETTING, "Button", BS_AUTOCHECKBOX', old)
        # a control only a constraint row describes: the Verify button as a check box
        where = plant(ROWS, 'IDC_VERIFY, CTRL_BUTTON,', 'IDC_VERIFY, CTRL_CHECK,')
        expect('a constraint-only button whose row says check box', where,
               ('Verify', 'CTRL_CHECK', 'dlg2171.rc:', 'push button'))
        plant(ROWS, 'IDC_VERIFY, CTRL_CHECK,', 'IDC_VERIFY, CTRL_BUTTON,')
        # a label row of a bound setting as an edit: a forced value would replace the text
        where = plant(ROWS, 'IDC_GLOSSY_MODE_LABEL, CTRL_CHECK,', 'IDC_GLOSSY_MODE_LABEL, CTRL_EDIT,')
        expect('a label row of a bound setting as an edit', where,
               ('GlossyMode', 'CTRL_EDIT', 'dlg105.rc:', 'write over the text'))
        plant(ROWS, 'IDC_GLOSSY_MODE_LABEL, CTRL_EDIT,', 'IDC_GLOSSY_MODE_LABEL, CTRL_CHECK,')
        # an exception whose row agrees with its template is stale
        found = check_kinds(tmp, dict(KIND_EXCEPTIONS, Verify='planted'))
        stale = [b for b in found if 'Verify is excepted' in b and 'drop the exception' in b]
        print('%-60s %s' % ('a stale kind exception', 'found' if stale else 'MISSED (found %s)' % found))
        ok &= bool(stale)
    return ok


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
    kinds = check_kinds(a.root)
    for b in kinds:
        print(b)
    print('%d controls whose page row, constraint row and template disagree on their kind' % len(kinds))
    return 1 if bad or kinds else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
