#!/usr/bin/env python3
"""Checks the dialog templates of PDDLGRES.

Reads the compiled templates (a .res file from windres, or the resource
section of a PE module), the list of templates and expected controls
(data/rdlg/expected-controls.txt, which names them as the resource-id
header does), the resource-id header and the driver's sources, and fails
when
  - two names of the resource-id header differ only by punctuation,
  - a template of the list is missing, extended (DLGTEMPLATEEX), of another
    language than 1041, or has the wrong caption, style or font,
  - a dialog or page carries DS_CONTEXTHELP or WS_VISIBLE other than the
    style list (data/rdlg/dialog-styles.txt) says, or that list does not give
    DS_CONTEXTHELP to exactly 70 of them and WS_VISIBLE to exactly 21 dialogs
    among those,
  - a dialog resource is not on the list,
  - an expected control is missing or has the wrong class or style,
  - controls overlap one another or lie outside their template (controls
    that the code shows one at a time may share one spot: the sets listed
    in data/rdlg/shared-spots.txt),
  - a control id that the code uses on a template (GetDlgItem,
    SendDlgItemMessage and the other dialog-item calls, control tables)
    is missing from it.
--list prints, for each template, its controls and the ids the code uses;
--numbers OUT writes the expected list with numbers for names (for the
readers that do not read the header).
"""
import argparse
import os
import re
import struct
import sys

RT_DIALOG = 5
LANG_JAPANESE_DEFAULT = 0x0411

WS_POPUP = 0x80000000
WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
DS_MODALFRAME = 0x80
DS_SETFONT = 0x40
DS_CONTROL = 0x400
DS_CONTEXTHELP = 0x2000

ATOMS = {0x80: 'button', 0x81: 'edit', 0x82: 'static', 0x83: 'listbox',
         0x84: 'scrollbar', 0x85: 'combobox'}


def load_kinds(path):
    """kind -> (class, mask, value): the style bits (style & mask) == value."""
    kinds = {}
    for line in open(path, encoding='utf-8'):
        line = line.split('#', 1)[0].split()
        if not line:
            continue
        kinds[line[0]] = (line[1].lower(), int(line[2], 0), int(line[3], 0))
    return kinds


def load_expected(path, names):
    """The template list and the controls expected on each, by number; the
    list names templates and controls as the resource-id header does (a
    number is taken as it is)."""
    def num(tok, n):
        if tok.isdigit():
            return int(tok)
        if tok not in names:
            raise SystemExit('%s:%d: %s is no name of the resource-id header' % (path, n, tok))
        return names[tok]
    templates, controls = {}, {}
    for n, line in enumerate(open(path, encoding='utf-8'), 1):
        if not line.strip() or line.startswith('#'):
            continue
        if line.startswith('T '):
            m = re.match(r'T (\w+) (dialog|page|panel) "(.*)"\s*$', line)
            if not m:
                raise SystemExit('%s:%d: bad template line' % (path, n))
            templates[num(m.group(1), n)] = (m.group(2), m.group(3))
        elif line.startswith('C '):
            _, t, i, k = line.split()
            controls.setdefault(num(t, n), {})[num(i, n)] = k
        else:
            raise SystemExit('%s:%d: bad line' % (path, n))
    return templates, controls


def write_numbers(templates, controls, out):
    """The list with numbers in place of names, for readers that do not
    read the header (the template tests, the wine runs)."""
    with open(out, 'w', encoding='utf-8') as f:
        f.write('# Written by rescheck.py --numbers from data/rdlg/expected-controls.txt.\n')
        for t, (kind, caption) in templates.items():
            f.write('T %d %s "%s"\n' % (t, kind, caption))
            for c, k in controls.get(t, {}).items():
                f.write('C %d %d %s\n' % (t, c, k))


def twin_errors(names):
    """Names of the header that differ only by punctuation (IDC_TONERSAVE
    beside IDC_TONER_SAVE): each must say what its control is."""
    groups = {}
    for n in names:
        groups.setdefault(re.sub(r'[^A-Za-z0-9]', '', n).upper(), []).append(n)
    return ['resource-id header: %s differ only by punctuation' % ' and '.join(sorted(g))
            for _, g in sorted(groups.items()) if len(g) > 1]


def load_spots(path):
    """template id -> [set of control ids that may share one spot]."""
    spots = {}
    for n, line in enumerate(open(path, encoding='utf-8'), 1):
        line = line.split('#', 1)[0].split()
        if not line:
            continue
        if line[0] != 'S' or len(line) < 4 or not all(x.isdigit() for x in line[1:]):
            raise SystemExit('%s:%d: bad line' % (path, n))
        spots.setdefault(int(line[1]), []).append(set(int(x) for x in line[2:]))
    return spots


# How many of the modal templates carry each of the two optional styles.
CONTEXTHELP_COUNT = 70
VISIBLE_COUNT = 21


def load_styles(path, templates):
    """template id -> the optional style bits it carries, and the list's errors."""
    bits = {'DS_CONTEXTHELP': DS_CONTEXTHELP, 'WS_VISIBLE': WS_VISIBLE}
    styles, errors = {}, []
    for n, line in enumerate(open(path, encoding='utf-8'), 1):
        words = line.split('#', 1)[0].split()
        if not words:
            continue
        if not words[0].isdigit() or any(w not in bits for w in words[1:]):
            raise SystemExit('%s:%d: bad line' % (path, n))
        t = int(words[0])
        if t in styles:
            errors.append('style list: template %d twice' % t)
        styles[t] = sum(bits[w] for w in set(words[1:]))
    for t, st in sorted(styles.items()):
        kind = templates.get(t, ('?',))[0]
        if kind not in ('dialog', 'page'):
            errors.append('style list: template %d is no dialog or page' % t)
        elif st & WS_VISIBLE and (kind != 'dialog' or not st & DS_CONTEXTHELP):
            errors.append('style list: WS_VISIBLE on template %d, which is no dialog with '
                          'DS_CONTEXTHELP' % t)
    help_count = sum(1 for st in styles.values() if st & DS_CONTEXTHELP)
    visible_count = sum(1 for st in styles.values() if st & WS_VISIBLE)
    if help_count != CONTEXTHELP_COUNT:
        errors.append('style list: %d templates with DS_CONTEXTHELP, expected %d'
                      % (help_count, CONTEXTHELP_COUNT))
    if visible_count != VISIBLE_COUNT:
        errors.append('style list: %d templates with WS_VISIBLE, expected %d'
                      % (visible_count, VISIBLE_COUNT))
    return styles, errors


def load_header(path):
    names = {}
    for line in open(path, encoding='utf-8'):
        m = re.match(r'#define\s+(ID[A-Z]_\w+|IDOK|IDCANCEL)\s+(\d+)', line)
        if m:
            names[m.group(1)] = int(m.group(2))
    names.setdefault('IDOK', 1)
    names.setdefault('IDCANCEL', 2)
    return names


# ---------------------------------------------------------------- readers

def _sz_or_ord(b, off):
    if struct.unpack_from('<H', b, off)[0] == 0xFFFF:
        return struct.unpack_from('<H', b, off + 2)[0], off + 4
    end = off
    while struct.unpack_from('<H', b, end)[0] != 0:
        end += 2
    return b[off:end].decode('utf-16-le'), end + 2


def read_res(path):
    """[(type, name, language, data)] of a .res file."""
    b = open(path, 'rb').read()
    off, out = 0, []
    while off + 8 <= len(b):
        size, hsize = struct.unpack_from('<II', b, off)
        typ, p = _sz_or_ord(b, off + 8)
        name, p = _sz_or_ord(b, p)
        p = (p + 3) & ~3
        lang = struct.unpack_from('<H', b, p + 6)[0]
        data = b[off + hsize: off + hsize + size]
        if size or hsize != 32:
            out.append((typ, name, lang, data))
        off = (off + hsize + size + 3) & ~3
    return out


def read_pe(path):
    """[(type, name, language, data)] of a PE module's resource section."""
    b = open(path, 'rb').read()
    pe = struct.unpack_from('<I', b, 0x3C)[0]
    if b[pe:pe + 4] != b'PE\0\0':
        raise SystemExit('%s: not a PE file' % path)
    nsec, = struct.unpack_from('<H', b, pe + 6)
    optsize, = struct.unpack_from('<H', b, pe + 20)
    opt = pe + 24
    magic, = struct.unpack_from('<H', b, opt)
    ddir = opt + (112 if magic == 0x20B else 96)
    rva, _ = struct.unpack_from('<II', b, ddir + 2 * 8)
    secs = []
    for i in range(nsec):
        s = opt + optsize + 40 * i
        vsize, va, rsize, roff = struct.unpack_from('<IIII', b, s + 8)
        secs.append((va, max(vsize, rsize), roff))

    def at(r):
        for va, size, roff in secs:
            if va <= r < va + size:
                return r - va + roff
        raise SystemExit('%s: bad resource address' % path)
    base = at(rva)

    def entries(d):
        named, ids = struct.unpack_from('<HH', b, base + d + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from('<II', b, base + d + 16 + 8 * i)
            if name & 0x80000000:
                o = base + (name & 0x7FFFFFFF)
                n, = struct.unpack_from('<H', b, o)
                name = b[o + 2:o + 2 + 2 * n].decode('utf-16-le')
            yield name, target
    out = []
    for typ, t1 in entries(0):
        for name, t2 in entries(t1 & 0x7FFFFFFF):
            for lang, t3 in entries(t2 & 0x7FFFFFFF):
                drva, dsize = struct.unpack_from('<II', b, base + t3)
                out.append((typ, name, lang, b[at(drva):at(drva) + dsize]))
    return out


def parse_dialog(data):
    """The template as a dict; None for a DLGTEMPLATEEX."""
    if struct.unpack_from('<HH', data, 0) == (1, 0xFFFF):
        return None
    style, exstyle, cdit, x, y, cx, cy = struct.unpack_from('<IIHhhhh', data, 0)
    p = 18
    menu, p = _sz_or_ord(data, p)
    cls, p = _sz_or_ord(data, p)
    title, p = _sz_or_ord(data, p)
    font = None
    if style & DS_SETFONT:
        pt, = struct.unpack_from('<H', data, p)
        face, p = _sz_or_ord(data, p + 2)
        font = (pt, face)
    items = []
    for _ in range(cdit):
        p = (p + 3) & ~3
        istyle, iex, ix, iy, icx, icy, iid = struct.unpack_from('<IIhhhhH', data, p)
        p += 18
        icls, p = _sz_or_ord(data, p)
        itext, p = _sz_or_ord(data, p)
        extra, = struct.unpack_from('<H', data, p)
        p += 2 + extra
        icls = ATOMS.get(icls, icls) if isinstance(icls, int) else icls.lower()
        items.append({'id': iid, 'class': icls, 'style': istyle, 'text': itext,
                      'rect': (ix, iy, icx, icy)})
    return {'style': style, 'exstyle': exstyle, 'rect': (x, y, cx, cy),
            'caption': title if isinstance(title, str) else '', 'font': font,
            'items': items}


# ---------------------------------------------------------------- code scan

ITEM_CALLS = (r'GetDlgItem|SendDlgItemMessageW?|SetDlgItemTextW?|GetDlgItemTextW?|'
              r'SetDlgItemInt|GetDlgItemInt|CheckDlgButton|IsDlgButtonChecked|'
              r'CheckRadioButton|EnableDlgItem|ShowDlgItem|FocusDlgItem')
CALL_RE = re.compile(r'\b(?:%s)\s*\(\s*[^,()]+(?:\([^()]*\))?\s*,\s*(IDC_\w+|IDOK|IDCANCEL|\d+)' % ITEM_CALLS)
IDD_RE = re.compile(r'\b(IDD_\w+)\b')
TABLE_RE = re.compile(r'\bIDC_\w+\b')


# 'file' -> the templates the file names: a use that the nearest template
# lacks may belong to another template of the same file (a panel the dialog hosts)
FILE_TEMPLATES = {}


def scan_code(roots, names):
    """template id -> {control id: 'file:line'} for the uses the code makes."""
    uses = {}
    for root in roots:
        for d, _, files in os.walk(root):
            for f in sorted(files):
                if not f.endswith(('.cpp', '.h', '.c')) or f == 'pdresid.h':
                    continue
                path = os.path.join(d, f)
                text = open(path, encoding='utf-8', errors='replace').read()
                ids_in_file = [m for m in IDD_RE.finditer(text) if m.group(1) in names]
                if not ids_in_file:
                    continue
                FILE_TEMPLATES[path] = {names[m.group(1)] for m in ids_in_file}
                for m in CALL_RE.finditer(text):
                    tok = m.group(1)
                    cid = int(tok) if tok.isdigit() else names.get(tok)
                    if cid is None:
                        continue
                    # the template named last before the use (or the first one)
                    before = [x for x in ids_in_file if x.start() < m.start()]
                    tm = (before[-1] if before else ids_in_file[0]).group(1)
                    line = text.count('\n', 0, m.start()) + 1
                    uses.setdefault(names[tm], {}).setdefault(cid, '%s:%d' % (path, line))
                # control tables: rows that pair a template with a control, {IDD_x, IDC_y, ...}
                for m in re.finditer(r'\{\s*(IDD_\w+)\s*,\s*(IDC_\w+|IDOK|IDCANCEL)\b', text):
                    if m.group(1) in names and m.group(2) in names:
                        line = text.count('\n', 0, m.start()) + 1
                        uses.setdefault(names[m.group(1)], {}).setdefault(
                            names[m.group(2)], '%s:%d' % (path, line))
    return uses


# ---------------------------------------------------------------- checks

def layout_errors(t, d, spots=()):
    """Controls outside the template or overlapping one another, in dialog
    units.  A combo box counts with the height of its closed field; a group
    box or a frame may hold other controls but must not cut through them; controls of
    one shared-spot set may lie on one another."""
    errs = []
    present = set(it['id'] for it in d['items'])
    for s in spots:
        for cid in sorted(s - present):
            errs.append('template %d: shared spot names control %d, which the template lacks' % (t, cid))
    _, _, cx, cy = d['rect']
    boxes = []
    for it in d['items']:
        x, y, w, h = it['rect']
        if it['class'] == 'combobox':
            h = min(h, 14)
        if x < 0 or y < 0 or x + w > cx or y + h > cy:
            errs.append('template %d: control %d lies outside the template' % (t, it['id']))
        group = ((it['class'] == 'button' and it['style'] & 0xF == 7)
                 or (it['class'] == 'static' and it['style'] & 0x1F in (0x07, 0x08, 0x09, 0x12)))
        boxes.append((it['id'], group, x, y, x + w, y + h))
    sharing = set()
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if a[2] >= b[4] or b[2] >= a[4] or a[3] >= b[5] or b[3] >= a[5]:
                continue
            if any(a[0] in s and b[0] in s for s in spots):
                sharing.update((a[0], b[0]))
                continue
            if a[1] or b[1]:
                g, o = (a, b) if a[1] else (b, a)
                if g[2] <= o[2] and g[3] <= o[3] and o[4] <= g[4] and o[5] <= g[5]:
                    continue
            errs.append('template %d: controls %d and %d overlap' % (t, a[0], b[0]))
    for s in spots:
        for cid in sorted((s & present) - sharing):
            errs.append('template %d: control %d of a shared spot shares it with none of its set' % (t, cid))
    return errs


def check(resources, templates, controls, kinds, uses, list_out=None, spots=None, styles=None):
    """styles: template id -> the DS_CONTEXTHELP and WS_VISIBLE bits it must
    carry (None: not checked)."""
    errors = []
    dialogs = {}
    for typ, name, lang, data in resources:
        if typ != RT_DIALOG:
            continue
        if not isinstance(name, int) or name not in templates:
            errors.append('dialog %r is not on the template list' % (name,))
            continue
        if lang != LANG_JAPANESE_DEFAULT:
            errors.append('dialog %d: language 0x%04X, not 0x0411' % (name, lang))
        d = parse_dialog(data)
        if d is None:
            errors.append('dialog %d: extended template (DLGTEMPLATEEX)' % name)
            continue
        dialogs[name] = d
    for t in sorted(set(spots or {}) - set(templates)):
        errors.append('shared spots of template %d, which is not on the list' % t)
    for t, (kind, caption) in sorted(templates.items()):
        d = dialogs.get(t)
        if d is None:
            errors.append('template %d missing' % t)
            continue
        st = d['style']
        if kind == 'panel':
            want = WS_CHILD | DS_CONTROL | DS_SETFONT
            bad = st & (WS_POPUP | WS_CAPTION)
        else:
            want = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
            bad = st & WS_CHILD
        if st & want != want or bad:
            errors.append('template %d: style 0x%08X' % (t, st))
        if styles is not None:
            want_optional = styles.get(t, 0)
            if st & (DS_CONTEXTHELP | WS_VISIBLE) != want_optional:
                names = [n for n, bit in (('DS_CONTEXTHELP', DS_CONTEXTHELP), ('WS_VISIBLE', WS_VISIBLE))
                         if want_optional & bit]
                errors.append('template %d: style 0x%08X, the style list wants %s' % (
                    t, st, ' and '.join(names) or 'neither DS_CONTEXTHELP nor WS_VISIBLE'))
        if d['caption'] != caption:
            errors.append('template %d: caption %r, expected %r' % (t, d['caption'], caption))
        face = '\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af' if t == 188 else 'MS Shell Dlg'
        if d['font'] != (9, face):
            errors.append('template %d: font %r' % (t, d['font']))
        items = {}
        for it in d['items']:
            if it['id'] in items and it['id'] not in (0, 0xFFFF):
                errors.append('template %d: control %d twice' % (t, it['id']))
            items[it['id']] = it
        for cid, k in sorted(controls.get(t, {}).items()):
            it = items.get(cid)
            if it is None:
                errors.append('template %d: control %d (%s) missing' % (t, cid, k))
                continue
            cls, mask, value = kinds[k]
            if it['class'] != cls or it['style'] & mask != value:
                errors.append('template %d: control %d is %s 0x%08X, expected %s (%s)'
                              % (t, cid, it['class'], it['style'], k, cls))
        errors += layout_errors(t, d, (spots or {}).get(t, ()))
        for cid, where in sorted(uses.get(t, {}).items()):
            others = FILE_TEMPLATES.get(where.rsplit(':', 1)[0], set()) - {t}
            if cid not in items and not any(cid in {it['id'] for it in dialogs[o]['items']}
                                            for o in others if o in dialogs):
                errors.append('%s: control %d used on template %d, which lacks it' % (where, cid, t))
        if list_out is not None:
            list_out.append('%d %s "%s": %d controls; code uses: %s' % (
                t, kind, caption, len(d['items']),
                ' '.join(str(c) for c in sorted(uses.get(t, {}))) or '-'))
    return errors, dialogs


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    src = ap.add_mutually_exclusive_group()
    src.add_argument('--res', help='compiled resources (.res)')
    src.add_argument('--pe', help='PE module (PDDLGRES.DLL of the Windows build)')
    ap.add_argument('--expected', default=os.path.join(top, 'data/rdlg/expected-controls.txt'))
    ap.add_argument('--spots', default=os.path.join(top, 'data/rdlg/shared-spots.txt'))
    ap.add_argument('--kinds', default=os.path.join(here, 'kinds.txt'))
    ap.add_argument('--styles', default=os.path.join(top, 'data/rdlg/dialog-styles.txt'))
    ap.add_argument('--header', default=os.path.join(top, 'driver/shared/res/pdresid.h'))
    ap.add_argument('--code', action='append', help='source folder to scan (default: driver/)')
    ap.add_argument('--list', action='store_true', help='print each template and the ids the code uses')
    ap.add_argument('--numbers', metavar='OUT', help='write the expected list with numbers for names and stop')
    a = ap.parse_args(argv)
    names = load_header(a.header)
    templates, controls = load_expected(a.expected, names)
    if a.numbers:
        write_numbers(templates, controls, a.numbers)
        return 0
    if not a.res and not a.pe:
        ap.error('one of --res and --pe is required')
    kinds = load_kinds(a.kinds)
    styles, style_errors = load_styles(a.styles, templates)
    style_errors += twin_errors([n for n in names if n not in ('IDOK', 'IDCANCEL')])
    uses = scan_code(a.code or [os.path.join(top, 'driver')], names)
    resources = read_res(a.res) if a.res else read_pe(a.pe)
    listing = [] if a.list else None
    errors, dialogs = check(resources, templates, controls, kinds, uses, listing, load_spots(a.spots), styles)
    errors = style_errors + errors
    if listing:
        print('\n'.join(listing))
    ncontrols = sum(len(d['items']) for d in dialogs.values())
    for e in errors:
        print('rescheck: ' + e, file=sys.stderr)
    print('rescheck: %d templates, %d controls, %d errors' % (len(dialogs), ncontrols, len(errors)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
