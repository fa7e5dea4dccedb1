#!/usr/bin/env python3
"""Places the controls of a dialog template (driver/rdlg/dlg/dlg<id>.rc) in a
form layout and writes the .rc back.

A helper for laying out templates by hand: the .rc files stay the source, and
what this tool writes is a starting point that is read, pictured
(build/tests/resources/pictures) and touched up in the .rc itself.  It keeps
every control line (text, id, class and style) and changes only the order of
the lines, the positions and sizes, and the dialog's size; with a plan it may
also change a control's text.

Sizes: edit 12 high, combo box 12 plus its drop-down, check box and radio
button 10, push button 14 (OK, Cancel, Help, Default 50 wide), text 8, an
up-down 10 wide right against its edit, 7-unit margins; group boxes hold
their rows with 7 units inside.  Sections of rows go in columns; each section
has one label column, and the fields start after its widest label.

Without a plan the rows are found from the controls alone:
  - controls are taken in the order of their numeric ids; the controls whose
    names share a stem (IDC_SIZE, IDC_SIZE_LABEL, IDC_SIZE_EDIT) stay
    together, in id order, at the place of the first of them;
  - a text followed by a field (edit, combo box, list, trackbar) is the
    field's label and goes left of it; an up-down goes right against its
    edit, a short text after a field (a unit or a range) and a stop or hint
    icon go right of it;
  - a group box holds the controls that follow it up to the next group box;
  - check boxes, radio buttons and texts of their own take a row each;
  - a long dialog is set in two columns of sections.
With --plan the rows are the plan's (see plan_columns); a plan file holds
plans for several templates, each headed "= <template id>".  In both cases
OK, Cancel and Help go bottom right, Default bottom left and the separator
line above them, and the dialog is as large as its content.

  dlglayout.py [--header pdresid.h] [--plan FILE] dlg<id>.rc ...
"""
import argparse
import os
import re
import sys

M = 7          # margin of the dialog
GAP = 4        # between rows
HGAP = 4       # between controls of one row
GROUP_TOP = 11  # from a group box's top to its first row
GROUP_PAD = 7  # inside a group box, left, right and bottom
BUTTON_W, BUTTON_H = 50, 14
FIELD_W = {'edit': 60, 'roedit': 80, 'combo': 110, 'ocombo': 110, 'list': 110, 'olist': 110,
           'listview': 180, 'trackbar': 100}
HEIGHT = {'edit': 12, 'roedit': 12, 'combo': 12, 'ocombo': 12, 'check': 10, 'radio': 10,
          'button': 14, 'defbutton': 14, 'label': 8, 'spin': 12, 'stopicon': 10, 'icon': 12,
          'trackbar': 15, 'hint': 24}
DROP = 88      # drop-down height of a combo box, added to its field's 12
FIELDS = ('edit', 'roedit', 'combo', 'ocombo', 'list', 'olist', 'listview', 'trackbar')
GENERIC = {'LABEL', 'STATIC', 'ICON', 'STOPICON', 'PICTURE', 'SEPARATOR', 'GROUP', 'EDIT', 'COMBO',
           'LIST', 'CHECK', 'RADIO', 'BUTTON', 'HINT', 'TEXT', 'PANE', 'TAB', 'SPIN', 'FRAME'}
CONTROL_RE = re.compile(r'^\s*CONTROL "((?:[^"]|"")*)", (\w+), "(\w+)", ([^,]+), (-?\d+), (-?\d+), (\d+), (\d+)\s*$')
DIALOG_RE = re.compile(r'^(\w+) DIALOG (-?\d+), (-?\d+), (\d+), (\d+)\s*$')


def text_width(text):
    """Width of a text in dialog units of the 9-point shell font, generously."""
    w = 0.0
    for c in text:
        if c in 'il.,:;\'|!()[]/ ':
            w += 2.2
        elif c in 'mwMW%@':
            w += 7.0
        elif c.isupper() or c.isdigit() or c in '_-+?&':
            w += 5.2
        elif ord(c) < 128:
            w += 4.4
        else:
            w += 9.0
    return int(w + 3)


class Ctl:
    def __init__(self, m, names):
        self.text, self.name, self.cls, self.style = m.group(1), m.group(2), m.group(3), m.group(4)
        self.id = names.get(self.name, 0)
        self.x, self.y, self.w, self.h = (int(m.group(i)) for i in range(5, 9))
        self.kind = kind_of(self.cls, self.style)
        s = re.sub(r'^IDC_', '', self.name)
        s = re.sub(r'(_\d+)+$', '', s)
        self.stem = None if s in GENERIC or s.startswith('ID') or self.name in ('IDOK', 'IDCANCEL') else s

    def line(self):
        return '    CONTROL "%s", %s, "%s", %s, %d, %d, %d, %d' % (
            self.text, self.name, self.cls, self.style, self.x, self.y, self.w, self.h)


def kind_of(cls, style):
    c = cls.lower()
    st = set(s.strip() for s in style.split('|'))
    if c == 'static':
        for s, k in (('SS_ICON', 'icon'), ('SS_BITMAP', 'picture'), ('SS_ETCHEDHORZ', 'sep'),
                     ('SS_OWNERDRAW', 'pane')):
            if s in st:
                return k
        return 'label'
    if c == 'button':
        for s, k in (('BS_GROUPBOX', 'group'), ('BS_AUTOCHECKBOX', 'check'), ('BS_AUTORADIOBUTTON', 'radio'),
                     ('BS_DEFPUSHBUTTON', 'defbutton'), ('BS_OWNERDRAW', 'stopicon')):
            if s in st:
                return k
        return 'button'
    if c == 'edit':
        if 'ES_READONLY' in st:
            return 'hint' if 'ES_MULTILINE' in st else 'roedit'
        return 'edit'
    if c == 'combobox':
        return 'ocombo' if 'CBS_OWNERDRAWFIXED' in st else 'combo'
    if c == 'listbox':
        return 'olist' if 'LBS_OWNERDRAWFIXED' in st else 'list'
    return {'syslistview32': 'listview', 'systabcontrol32': 'tab', 'msctls_updown32': 'spin',
            'msctls_trackbar32': 'trackbar'}.get(c, 'other')


def is_unit(c):
    """A short text that follows a field: a unit or a range."""
    t = c.text
    return c.kind == 'label' and 0 < len(t) <= 18 and (
        t[0] in '[(%°' or t.split(' ')[0].lower() in ('mm', 'inch', 'point', 'pt', 'dpi', 'digits', '%')
        or re.match(r'^\d', t) is not None)


class Row:
    """Controls side by side: an optional label in the label column, then the
    rest left to right from the field column."""

    def __init__(self, label=None, items=None, full=False):
        self.label, self.items, self.full = label, items or [], full

    def height(self):
        hs = [self.label.h] if self.label else []
        hs += [min(c.h, 14) if c.kind in ('combo', 'ocombo') else c.h for c in self.items]
        return max(hs or [8])

    def width(self, label_w):
        w = (label_w + HGAP) if (self.label or not self.full) and label_w else 0
        if self.full:
            w = 0
        return w + sum(c.w for c in self.items) + HGAP * max(0, len(self.items) - 1) - self.joined()

    def joined(self):
        return sum(HGAP for k, c in enumerate(self.items) if c.kind == 'spin' and k > 0 and
                   self.items[k - 1].kind in ('edit', 'roedit', 'spin'))


class Section:
    def __init__(self, group=None):
        self.group, self.rows = group, []


def size_controls(ctls):
    for c in ctls:
        k = c.kind
        if k == 'label':
            c.w, c.h = max(text_width(c.text), 8), 8
        elif k in ('check', 'radio'):
            c.w, c.h = text_width(c.text) + 14, 10
        elif k in ('button', 'defbutton'):
            c.w, c.h = max(BUTTON_W, text_width(c.text) + 10), 14
        elif k in ('edit', 'roedit'):
            c.w, c.h = FIELD_W[k], 12
        elif k in ('combo', 'ocombo'):
            c.w, c.h = FIELD_W[k], 12 + DROP
        elif k in ('list', 'olist'):
            c.w, c.h = FIELD_W[k], max(c.h, 40)
        elif k == 'listview':
            c.w, c.h = max(c.w, FIELD_W[k]), max(c.h, 60)
        elif k == 'trackbar':
            c.w, c.h = FIELD_W[k], 15
        elif k == 'spin':
            c.w, c.h = 10, 12
        elif k == 'stopicon':
            c.w, c.h = 10, 10
        elif k == 'icon':
            c.w, c.h = 12, 12
        elif k == 'hint':
            c.w, c.h = 160, 24
        elif k == 'sep':
            c.h = 1
        elif k == 'group':
            c.w = text_width(c.text) + 12


def order(ctls):
    """Numeric id order with the members of a stem kept together."""
    by_stem = {}
    for c in ctls:
        if c.stem:
            by_stem.setdefault(c.stem, []).append(c)
    out, done = [], set()
    for c in sorted(ctls, key=lambda c: c.id):
        if id(c) in done:
            continue
        members = sorted(by_stem[c.stem], key=lambda c: c.id) if c.stem else [c]
        # within a stem: labels first, then the field, its up-down, the rest
        rank = {'label': 0}
        first_label = [m for m in members if m.kind == 'label' and not is_unit(m)][:1]
        fields = [m for m in members if m.kind in FIELDS]
        if first_label and fields and len(members) <= 6:
            rest = [m for m in members if m is not first_label[0]]
            rest.sort(key=lambda m: (0 if m.kind in FIELDS else 1 if m.kind == 'spin' else 2, m.id))
            members = first_label + rest
        for m in members:
            done.add(id(m))
            out.append(m)
    return out


def build_sections(ctls):
    sections = [Section()]
    i = 0
    pending_spin = []
    while i < len(ctls):
        c = ctls[i]
        nxt = ctls[i + 1] if i + 1 < len(ctls) else None
        sec = sections[-1]
        if c.kind == 'group':
            sections.append(Section(c))
            i += 1
            continue
        if c.kind == 'label' and nxt is not None and nxt.kind in FIELDS and text_width(c.text) <= 110:
            row = Row(c, [nxt])
            i += 2
            i = attach(ctls, i, row)
            sec.rows.append(row)
            continue
        if c.kind in FIELDS:
            row = Row(None, [c])
            i = attach(ctls, i + 1, row)
            sec.rows.append(row)
            continue
        if c.kind in ('stopicon', 'icon', 'spin') and sec.rows and sec.rows[-1].items and \
                not any(x.kind == c.kind for x in sec.rows[-1].items) and not sec.rows[-1].full:
            sec.rows[-1].items.append(c)
            i += 1
            continue
        if c.kind in ('icon', 'stopicon') and nxt is not None and nxt.kind in ('hint', 'label'):
            row = Row(None, [c, nxt], full=True)
            sec.rows.append(row)
            i += 2
            continue
        if c.kind in ('button', 'defbutton') and sec.rows and sec.rows[-1].items and \
                all(x.kind in ('button', 'defbutton') for x in sec.rows[-1].items) and \
                len(sec.rows[-1].items) < 3:
            sec.rows[-1].items.append(c)
            i += 1
            continue
        if c.kind in ('check', 'radio', 'label', 'hint', 'picture', 'pane', 'sep', 'tab', 'other'):
            row = Row(None, [c], full=True)
            i = attach(ctls, i + 1, row) if c.kind in ('check', 'radio') else i + 1
            sec.rows.append(row)
            continue
        sec.rows.append(Row(None, [c], full=c.kind not in ('button', 'defbutton')))
        i += 1
    return [s for s in sections if s.rows or s.group]


def attach(ctls, i, row):
    """Takes the up-down, unit texts and icons that follow a field."""
    while i < len(ctls):
        c = ctls[i]
        have = [x.kind for x in row.items]
        if c.kind == 'spin' and 'spin' not in have and any(k in ('edit', 'roedit') for k in have):
            row.items.append(c)
        elif is_unit(c) and have.count('label') < 2:
            row.items.append(c)
        elif c.kind in ('stopicon', 'icon') and c.kind not in have:
            row.items.append(c)
        else:
            break
        i += 1
    return i


def label_width(sections):
    return max([r.label.w for s in sections for r in s.rows if r.label] or [0])


def place_section(sec, x0, y0, label_w=None, field_pad=None):
    """Positions the rows of a section, the fields after a label column of
    label_w (the section's own widest label when None) that starts field_pad
    units right of x0 (the group box's inner margin when None); returns
    (width, height)."""
    inner_x = x0 + (GROUP_PAD if sec.group else 0)
    y = y0 + (GROUP_TOP if sec.group else 0)
    if label_w is None:
        label_w = label_width([sec])
    content_w = 0
    for r in sec.rows:
        h = r.height()
        x = inner_x
        if r.label:
            r.label.x, r.label.y = x, y + (h - 8) // 2 if h > 8 else y
            r.label.y = y + 2 if h >= 12 else y
        if not r.full and label_w:
            x = x0 + (inner_x - x0 if field_pad is None else field_pad) + label_w + HGAP
        for c in r.items:
            if c.kind == 'spin' and r.items.index(c) > 0 and \
                    r.items[r.items.index(c) - 1].kind in ('edit', 'roedit', 'spin'):
                x -= HGAP
            c.x = x
            ch = min(c.h, 14) if c.kind in ('combo', 'ocombo') else c.h
            c.y = y + (h - ch) // 2 if c.kind in ('label', 'stopicon', 'icon', 'spin', 'check', 'radio') else y
            if c.kind == 'label' and h >= 12:
                c.y = y + 2
            k = r.items.index(c)
            if c.kind == 'spin' and k > 0 and r.items[k - 1].kind in ('edit', 'roedit', 'spin'):
                c.y, c.h = r.items[k - 1].y, r.items[k - 1].h
            elif c.kind == 'spin':
                c.y, c.h = y, 12
            x += c.w + HGAP
        content_w = max(content_w, x - HGAP - inner_x)
        y += h + GAP
    if sec.group:
        y += GROUP_PAD - GAP
    height = y - y0 - (0 if sec.group else GAP)
    w = content_w + (2 * GROUP_PAD if sec.group else 0)
    if sec.group:
        w = max(w, sec.group.w)
    return w, height


def auto_columns(body):
    """Sections and columns found from the controls alone."""
    sections = []
    for s in build_sections(order(body)):
        # a long run of rows outside group boxes is cut so it can take two columns
        if s.group is None and len(s.rows) > 14:
            half = (len(s.rows) + 1) // 2
            first, second = Section(), Section()
            first.rows, second.rows = s.rows[:half], s.rows[half:]
            sections += [first, second]
        else:
            sections.append(s)
    # measure the sections, then set them in one or two columns
    sizes = [place_section(s, 0, 0) for s in sections]
    total = sum(h for _, h in sizes) + 7 * max(0, len(sections) - 1)
    columns = [sections]
    if total > 250 and len(sections) > 1:
        acc, split = 0, len(sections)
        for k, (_, h) in enumerate(sizes):
            if acc + h > total / 2 and k > 0:
                split = k if acc + h - total / 2 > total / 2 - acc else k + 1
                break
            acc += h + 7
        split = max(1, min(split, len(sections) - 1))
        columns = [sections[:split], sections[split:]]
    return columns


def plan_columns(body, plan):
    """Sections and columns as a plan gives them.  A plan is a list of lines:
         group <id>        a group box; the rows up to "end" go inside it
         end               closes the group box
         row <ids> | <ids> labels in the label column, the rest from the field column
         full <ids>        controls side by side from the left edge
         col               the next sections go in a new column to the right
         text <id> <text>  gives the control that text (then sized for it)
       An id may carry a size: 1234:80 (width) or 1234:80x40.  Controls the
       plan leaves out are set after it as the automatic layout would."""
    by_id = {c.id: c for c in body}
    used = set()
    columns, sec = [[]], None

    def ctl(tok):
        cid, _, size = tok.partition(':')
        c = by_id.get(int(cid))
        if c is None:
            raise SystemExit('plan: control %s is not in the template' % cid)
        used.add(c.id)
        if size:
            w, _, h = size.partition('x')
            c.w = int(w)
            if h:
                c.h = int(h)
        return c
    for line in plan:
        words = line.split()
        if not words:
            continue
        if words[0] == 'text':
            c = by_id.get(int(words[1]))
            if c is None:
                raise SystemExit('plan: control %s is not in the template' % words[1])
            c.text = line.split(None, 2)[2] if len(words) > 2 else ''
            size_controls([c])
        elif words[0] == 'col':
            columns.append([])
            sec = None
        elif words[0] == 'group':
            sec = Section(ctl(words[1]))
            columns[-1].append(sec)
        elif words[0] == 'end':
            sec = None
        elif words[0] in ('row', 'full'):
            if sec is None:
                sec = Section()
                columns[-1].append(sec)
            if words[0] == 'full':
                sec.rows.append(Row(None, [ctl(w) for w in words[1:]], full=True))
            else:
                left, _, right = ' '.join(words[1:]).partition('|')
                lefts = [ctl(w) for w in left.split()]
                sec.rows.append(Row(lefts[0] if lefts else None, [ctl(w) for w in right.split()]))
        else:
            raise SystemExit('plan: bad line %r' % line)
    rest = [c for c in body if c.id not in used]
    if rest:
        print('plan leaves out %s' % ' '.join(str(c.id) for c in rest), file=sys.stderr)
        columns[-1] += build_sections(order(rest))
    return [c for c in columns if c]


def layout(ctls, plan=None):
    size_controls(ctls)
    bottom_names = ('IDOK', 'IDCANCEL', 'IDC_HELPBUTTON', 'IDC_DEFAULT')
    bottom = [c for c in ctls if c.name in bottom_names]
    seps = [c for c in ctls if c.kind == 'sep' and c.name == 'IDC_SEPARATOR']
    body = [c for c in ctls if c not in bottom and c not in seps]
    columns = plan_columns(body, plan) if plan is not None else auto_columns(body)
    x = M
    bottom_y = M
    col_right = M
    for col in columns:
        if not col:
            continue
        # one label column for all sections of a column
        lw = label_width(col)
        pad = GROUP_PAD if any(s.group for s in col) else 0
        col_w = max(place_section(s, 0, 0, lw, pad)[0] for s in col)
        y = M
        for s in col:
            w, h = place_section(s, x, y, lw, pad)
            if s.group:
                s.group.x, s.group.y, s.group.w, s.group.h = x, y, col_w, h
            y += h + 7
        bottom_y = max(bottom_y, y - 7)
        col_right = x + col_w
        x = col_right + 7
    # buttons: Default left, OK / Cancel / Help right
    right_set = [c for c in bottom if c.name != 'IDC_DEFAULT']
    right_set.sort(key=lambda c: bottom_names.index(c.name))
    default = [c for c in bottom if c.name == 'IDC_DEFAULT']
    need = len(right_set) * BUTTON_W + HGAP * max(0, len(right_set) - 1)
    if default:
        need += BUTTON_W + 14
    width = max(col_right + M, need + 2 * M, 160)
    y = bottom_y + 7
    for s in seps:
        s.x, s.y, s.w, s.h = M, y, width - 2 * M, 1
        y += 6
    for c in default:
        c.x, c.y, c.w, c.h = M, y, BUTTON_W, BUTTON_H
    x = width - M - need + (BUTTON_W + 14 if default else 0)
    for c in right_set:
        c.x, c.y, c.w, c.h = x, y, BUTTON_W, BUTTON_H
        x += BUTTON_W + HGAP
    height = y + (BUTTON_H if bottom else -7) + M
    # widen full-width texts and hints to the column they sit in
    ordered = []
    for col in columns:
        for s in col:
            if s.group:
                ordered.append(s.group)
            for r in s.rows:
                if r.label:
                    ordered.append(r.label)
                ordered += r.items
    ordered += seps + default + right_set
    return width, height, ordered


def process(path, names, plan=None):
    lines = open(path, encoding='utf-8').read().split('\n')
    head, ctls, tail = [], [], []
    in_body = False
    for ln in lines:
        m = CONTROL_RE.match(ln)
        if m:
            ctls.append(Ctl(m, names))
            in_body = True
        elif not in_body:
            head.append(ln)
        else:
            tail.append(ln)
    width, height, ordered = layout(ctls, plan)
    for k, ln in enumerate(head):
        m = DIALOG_RE.match(ln)
        if m:
            head[k] = '%s DIALOG %s, %s, %d, %d' % (m.group(1), m.group(2), m.group(3), width, height)
    out = head + [c.line() for c in ordered] + tail
    open(path, 'w', encoding='utf-8').write('\n'.join(out))
    return width, height


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--header', default=os.path.join(top, 'driver/shared/res/pdresid.h'))
    ap.add_argument('--plan', help='file of layout plans, each headed "= <template id>"')
    ap.add_argument('rc', nargs='+')
    a = ap.parse_args(argv)
    names = {'IDOK': 1, 'IDCANCEL': 2}
    for ln in open(a.header, encoding='utf-8'):
        m = re.match(r'#define\s+(ID\w+)\s+(\d+)', ln)
        if m:
            names[m.group(1)] = int(m.group(2))
    plans = {}
    if a.plan:
        key = None
        for ln in open(a.plan, encoding='utf-8'):
            ln = ln.split('#', 1)[0].rstrip()
            if ln.startswith('='):
                key = int(ln[1:])
                plans[key] = []
            elif ln.strip() and key is not None:
                plans[key].append(ln)
    for p in a.rc:
        tid = int(re.sub(r'\D', '', os.path.basename(p)) or 0)
        w, h = process(p, names, plans.get(tid))
        print('%s: %d x %d' % (os.path.basename(p), w, h))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
