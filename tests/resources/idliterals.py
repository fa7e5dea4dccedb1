#!/usr/bin/env python3
"""Fails on a control id written as a number outside the resource-id header
and the templates.  Control ids are written once, in res/pdresid.h, and used
by name everywhere else.  A literal that is a control id fails in

  - a dialog-item call (GetDlgItem, SendDlgItemMessage, ...) or a call of any
    function of the tree whose parameter at that place is a control id (a
    parameter named nCtrlId, idCtl, ..., or id/nId after a window handle:
    the tests' Ctl(page, id), Text(h, id), Click(page, id) and their kin, and
    any function that hands its parameter on to one of those);
  - a case label, or a comparison with an id (nId, LOWORD(wParam), ...);
  - the control half of a help pair, or a row of the constraint control table;
  - a constant defined to it (enumerator, const/constexpr/static initialiser,
    #define, a member's designated initialiser, a loop variable) whose name
    says control id (kIdDefault, IDC_..., nCtrlId, ...) or that the code uses
    as one anywhere (in any of the places above);
  - an id table: a brace table whose member at that place says id (id, ids,
    nCtrlId, ...), an array named for ids or controls (kBuiltinCtrls), or a
    brace list that holds control names and a bare id beside them.

A struct a table is typed by is the one its own file or a file it includes
defines (a namesake elsewhere in the tree never stands in), and so is a
function whose control-id parameter a small number is handed to.  The
driver's control ids have four digits but the Help button's (9): a number of
fewer digits counts only in a dialog-item call, a call of such a function, a
list or table that also names a control, and a constant whose name says
control id.  A number that is both a control id and a template id is taken
for the template.  A few constants that share numbers with the driver's controls
but are another window's controls are listed in NOT_OURS with the reason.

    idliterals.py <source root>...      check the trees
    idliterals.py --selftest            each kind of planted id must be found
"""
import os
import re
import sys
import tempfile

ITEM_CALLS = ('GetDlgItem', 'SendDlgItemMessage', 'SendDlgItemMessageW', 'SetDlgItemText', 'SetDlgItemTextW',
              'GetDlgItemText', 'GetDlgItemTextW', 'SetDlgItemInt', 'GetDlgItemInt', 'CheckDlgButton',
              'IsDlgButtonChecked', 'CheckRadioButton', 'EnableDlgItem', 'ShowDlgItem', 'FocusDlgItem',
              'ControlRect')
# An expression that holds a control id on the other side of == or !=.
ID_WORD = r'(?:\w*(?:Id|ID)\b|LOWORD\s*\(\s*wp(?:aram)?\s*\)|GetDlgCtrlID\s*\([^()]*\)|nCtrl\w*|\w*CtlID)'
# The same, for a name on the other side to count as used for a control id.
CTRL_WORD = (r'(?:\b(?:id|nId|wId)\b|\w*(?:CtrlId|CtlId|CtlID|CtrlID)\b|\bnCtrl\w*|LOWORD\s*\(\s*wp(?:aram)?\s*\)|'
             r'GetDlgCtrlID\s*\([^()]*\))')
# The driver's control ids are four-digit numbers but for the Help button's
# (9).  A number of fewer digits counts only where nothing else can be meant:
# an argument of a dialog-item call or of a function with a control-id
# parameter that the file sees (its own or one it includes), a table named
# for controls that also names one, and a constant whose name says control id.
SMALL = r'\d{1,3}'
NUMBER = r'\d{1,4}'
PATTERNS = [
    ('case label', re.compile(r'\bcase\s+(\d{4})\s*:')),
    ('id comparison', re.compile(r'%s\s*[!=]=\s*(\d{4})\b' % ID_WORD)),
    ('id comparison', re.compile(r'\b(\d{4})\s*[!=]=\s*%s' % ID_WORD)),
    ('id comparison', re.compile(r'%s\s*[!=]=\s*([A-Za-z_]\w*)\b(?!\s*(?:->|\.|\(|\[))' % CTRL_WORD)),
    ('id comparison', re.compile(r'(?<![\w.>])([A-Za-z_]\w*)\s*[!=]=\s*%s' % CTRL_WORD)),
]
HELP_RE = re.compile(r'\b(?:DWORD|LONG|int|UINT)\s+(\w*[Hh]elp\w*)\[\w*\]\s*=\s*\{([^;]*?)\};', re.S)
ROW_RE = re.compile(r'CTRLDEF\s+g_CtrlDefs\[[^\]]*\]\s*=\s*\{(.*?)\n\};', re.S)

# A parameter, member or constant whose name says it holds a control id.
CTRL_PARAM = re.compile(r'^(?:n?Ctrl\w*|n?Ctl\w*|\w*(?:CtrlId|CtlId|CtrlID|CtlID)|idCtl\w*|idCtrl\w*|ctrl|ctl|cid)$')
ID_PARAM = re.compile(r'^(?:id|nId|ID)$')            # a control id after a window handle
ID_MEMBER = re.compile(r'^(?:id|ids|nId|nIds|n?Ctrl\w*|n?Ctl\w*|\w*(?:CtrlId|CtlId|CtrlID|CtlID)s?|idCtl\w*)$')
CONST_NAME = re.compile(r'(?:^kId[A-Z_]|^ID_|IDC_|IDC$|CtrlId|CtlId|^n?Ctrl|_CTRL_|^CTRL_|^kCtrl)')
GENERIC_MEMBER = re.compile(r'^(?:id|ids|nId|nIds)$')
TABLE_NAME = re.compile(r'(?:Ids|IDS|Ctrls|Ctls|CTRLS|Controls)$')
INT_TYPES = r'(?:int|INT|LONG|UINT|DWORD|WORD|SHORT|USHORT|unsigned|int32_t|uint32_t|uint16_t|long)'

# Tables whose numbers are not the driver's controls.
NOT_OURS_TABLES = {
    'kColorSetting': 'the device module\'s text rows of Color Setting are keyed by the description\'s '
                     'row numbers, which the template does not use as control ids',
}
# Constants that are another window's controls, not the driver's.
NOT_OURS = {
    'RECPS_IDC_LANDSCAPE': 'the recording test module\'s own page template',
    'RECPS_IDC_COPIES': 'the recording test module\'s own page template',
    'RECPS_IDC_PAPER': 'the recording test module\'s own page template',
    'MSDLG_LABEL_FIRST': 'the middle-server dialog numbers the controls it creates from these bases',
    'MSDLG_TEXT_FIRST': 'the middle-server dialog numbers the controls it creates from these bases',
    'MSDLG_NUMBER_FIRST': 'the middle-server dialog numbers the controls it creates from these bases',
    'MSDLG_CHOICE_FIRST': 'the middle-server dialog numbers the controls it creates from these bases',
    'MSDLG_DATE_FIRST': 'the middle-server dialog numbers the controls it creates from these bases',
    'MSDLG_LIST_FIRST': 'the middle-server dialog numbers the controls it creates from these bases',
    ('esfile.cpp', 'kCommonNameLabel'): 'a control of the system\'s common file dialog',
    ('esfile.cpp', 'kCommonTypeList'): 'a control of the system\'s common file dialog',
    ('editrule_test.cpp', 'kLabel'): 'a control of the test\'s own template',
    ('editrule_test.cpp', 'kElsewhere'): 'a control of the test\'s own template',
}


def load_ids(header):
    """Control ids and template ids of the header (a template id is no control id)."""
    text = open(header, encoding='utf-8').read()
    idc = {int(v) for v in re.findall(r'^#define\s+IDC_\w+\s+(\d+)', text, re.M)}
    idd = {int(v) for v in re.findall(r'^#define\s+IDD_\w+\s+(\d+)', text, re.M)}
    return idc, idd


def strip_comments(text):
    """The text with comments and string literals blanked, lines kept."""
    def blank(m):
        s = m.group(0)
        if s.startswith(('"', "'")):
            return s[0] + re.sub(r'[^\n]', ' ', s[1:-1]) + s[-1]
        return re.sub(r'[^\n]', ' ', s)
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text, flags=re.S)


def split_top(s):
    """s split at the commas outside brackets, each part with its offset."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(s):
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth -= 1
        elif ch == ',' and depth == 0:
            parts.append((start, s[start:i]))
            start = i + 1
    parts.append((start, s[start:]))
    return parts


def matching(text, i):
    """Index of the bracket that closes the one at i, or -1."""
    pairs = {'(': ')', '[': ']', '{': '}'}
    stack = []
    for j in range(i, len(text)):
        ch = text[j]
        if ch in pairs:
            stack.append(pairs[ch])
        elif ch in ')]}':
            if not stack or stack.pop() != ch:
                return -1
            if not stack:
                return j
    return -1


def param_names(params):
    """[(type words, name)] of a parameter list."""
    out = []
    for _, p in split_top(params):
        p = p.split('=')[0].strip()
        m = re.match(r'(.*?)(\w+)\s*(?:\[[^\]]*\])?$', p, re.S)
        if m:
            out.append((m.group(1).strip(), m.group(2)))
    return out


def member_names(body):
    """The member names of a struct body, in order (ids[7] counts once)."""
    names = []
    for decl in body.split(';'):
        decl = re.sub(r'\s+', ' ', decl).strip()
        if not decl or decl.startswith(('static ', 'typedef ', 'using ', 'enum ')) or '(' in decl:
            continue
        decl = re.sub(r'\[[^\]]*\]', '', decl)
        first = decl.split(',')
        m = re.match(r'.*?(\w+)$', first[0].strip())
        if not m:
            continue
        names.append(m.group(1))
        names += [re.sub(r'[^\w].*', '', x.strip().lstrip('*&')) for x in first[1:]]
    return names


class Tree:
    """What the check knows of the whole tree: functions with a control-id
    parameter, struct members and constants defined to a control id."""

    def __init__(self, idc, idd):
        self.idc, self.idd = idc, idd
        # function -> {(place of the id, number of parameters or None)}
        self.id_params = {name: {(i, None) for i in ITEM_CALLS_POS[name]} for name in ITEM_CALLS_POS}
        self.id_param_files = {}    # function -> the files that define it with a control-id parameter
        self.structs = {}       # name -> {path: members}
        self.includes = {}      # path -> the files it includes, resolved in the tree
        self.consts = []        # (path, line, name, value, says id)
        self.used_as_id = set()
        self.used_in = {}       # name -> files that use it as a control id

    def is_ctrl(self, n):
        return n in self.idc and n not in self.idd

    def learn(self, text, path=''):
        for m in re.finditer(r'\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?[{;]', text):
            ps = param_names(m.group(2))
            for i, (typ, name) in enumerate(ps):
                if not re.search(r'\b%s\s*$' % INT_TYPES, typ):
                    continue
                after_window = i > 0 and re.search(r'\bHWND\b', ps[i - 1][0])
                if CTRL_PARAM.match(name) or (after_window and ID_PARAM.match(name)):
                    self.id_params.setdefault(m.group(1), set()).add((i, len(ps)))
                    self.id_param_files.setdefault(m.group(1), set()).add(path)
        for m in re.finditer(r'\bstruct\s+(\w+)\s*(?::[^{;]*)?\{', text):
            end = matching(text, m.end() - 1)
            if end > 0:
                members = member_names(text[m.end():end])
                self.structs.setdefault(m.group(1), {})[path] = members
                t = re.match(r'\s*(\w+)\s*;', text[end + 1:])
                if t:
                    self.structs.setdefault(t.group(1), {})[path] = members

    def learn_includes(self, texts):
        """Each file's quoted includes, as files of the tree: beside the file,
        else any file whose path ends with the included path."""
        by_tail = {}
        for p in texts:
            parts = p.replace(os.sep, '/').split('/')
            for i in range(len(parts)):
                by_tail.setdefault('/'.join(parts[i:]), []).append(p)
        for p, text in texts.items():
            found = []
            for inc in re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', text, re.M):
                near = os.path.normpath(os.path.join(os.path.dirname(p), inc))
                found += [near] if near in texts else by_tail.get(inc.replace('\\', '/'), [])
            self.includes[p] = found

    def seen_from(self, path):
        """The file and every file it includes, nearest first."""
        seen, order = {path}, [path]
        for p in order:
            for q in self.includes.get(p, ()):
                if q not in seen:
                    seen.add(q)
                    order.append(q)
        return order

    def sees_id_function(self, name, path):
        """The file calls a dialog-item call or a control-id function that it
        or a file it includes defines (not a namesake elsewhere)."""
        return name in ITEM_CALLS_POS or bool(self.id_param_files.get(name, set()) & set(self.seen_from(path)))

    def members_of(self, typ, path):
        """The members of the struct a table of the file names: its own
        file's definition first, then one in a file it includes (nearest
        first); a name defined elsewhere only counts when the tree defines
        it once.  A namesake in another part of the tree never stands in."""
        defs = self.structs.get(typ)
        if not defs:
            return None
        for p in self.seen_from(path):
            if p in defs:
                return defs[p]
        return next(iter(defs.values())) if len(defs) == 1 else None

    def learn_forwarding(self, text, path=''):
        """A parameter that the function hands on as a control id is one too
        (FocusItem(int id) { ... GetDlgItem(h_, id) ... })."""
        for m in re.finditer(r'\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?\{', text):
            end = matching(text, m.end() - 1)
            if end < 0:
                continue
            ps = param_names(m.group(2))
            ints = {name: i for i, (typ, name) in enumerate(ps) if re.search(r'\b%s\s*$' % INT_TYPES, typ)}
            if not ints:
                continue
            for name, _, args in calls(text[m.end():end]):
                for i, arity in self.id_params.get(name, ()):
                    if i < len(args) and arity in (None, len(args)) and args[i][1].strip() in ints:
                        self.id_params.setdefault(m.group(1), set()).add((ints[args[i][1].strip()], len(ps)))
                        self.id_param_files.setdefault(m.group(1), set()).add(path)


ITEM_CALLS_POS = {name: (1,) for name in ITEM_CALLS}
ITEM_CALLS_POS['CheckRadioButton'] = (1, 2, 3)


def calls(text):
    """(name, offset, [(offset, argument)]) of each call in the text."""
    for m in re.finditer(r'\b([A-Za-z_]\w*)\s*\(', text):
        end = matching(text, m.end() - 1)
        if end < 0:
            continue
        yield m.group(1), m.start(), [(m.end() + o, a) for o, a in split_top(text[m.end():end])]


def brace_tables(text):
    """(array name, element type, offset of the body, body) of each
    `T name[...] = {...};` and each `struct {...} name[] = {...};`."""
    rx = re.compile(r'(?:\bstruct\s*\{(?P<anon>[^{}]*)\}|\b(?P<type>\w+))\s*(?:const\s+)?\**\s*'
                    r'(?P<name>\w+)\s*((?:\[[^\]]*\])+)\s*=\s*\{', re.S)
    for m in rx.finditer(text):
        end = matching(text, m.end() - 1)
        if end < 0:
            continue
        typ = member_names(m.group('anon')) if m.group('anon') is not None else m.group('type')
        yield m.group('name'), typ, m.end(), text[m.end():end], m.group(4).count('[')


def scan_text(text, tree, path='', found_consts=None):
    """[(line, what, number)] of the literal control ids of one file."""
    raw = text
    text = strip_comments(text)
    found = []
    seen = set()

    def line_of(pos):
        return raw.count('\n', 0, pos) + 1

    def add(pos, what, num):
        n = int(num)
        pos = text.index(str(num).strip(), pos)
        if tree.is_ctrl(n) and (pos, n) not in seen:
            seen.add((pos, n))
            found.append((line_of(pos), what, n, pos))

    def token(pos, what, tok, small=False):
        tok = tok.strip()
        if re.fullmatch(r'\d{4}', tok) or (small and re.fullmatch(SMALL, tok)):
            add(pos, what, tok)
        elif re.fullmatch(r'[A-Za-z_]\w*', tok):
            tree.used_as_id.add(tok)
            tree.used_in.setdefault(tok, set()).add(path)

    for what, rx in PATTERNS:
        for m in rx.finditer(text):
            token(m.start(), what, m.group(1))
    # columns of tables that the code hands on as control ids: r[0] or r.id
    # of a loop over the table, or table[i][0], table[i].id
    loops = dict((m.group(1), m.group(2)) for m in re.finditer(
        r'\bfor\s*\(\s*(?:const\s+)?[\w:<>]+\s*[&*]?\s*(\w+)\s*:\s*(\w+)\s*\)', text))
    used_cols = {}

    def id_arg(off, what, a, small):
        token(off, what, a, small)
        m = re.fullmatch(r'\s*(\w+)\s*(?:\[[^\]]*\]\s*)?(?:\[(\d+)\]|(?:\.|->)(\w+))\s*', a)
        if m:
            col = int(m.group(2)) if m.group(2) else m.group(3)
            used_cols.setdefault(loops.get(m.group(1), m.group(1)), set()).add(col)

    for name, pos, args in calls(text):
        for i, arity in tree.id_params.get(name, ()):
            if i < len(args) and arity in (None, len(args)):
                off, a = args[i]
                id_arg(off, 'call of %s' % name if name not in ITEM_CALLS_POS else 'dialog-item call', a,
                       tree.sees_id_function(name, path))
        # a test's comparison of control ids with a list of numbers
        if name in ('EXPECT_EQ', 'ASSERT_EQ', 'EXPECT_NE', 'ASSERT_NE') and len(args) == 2:
            for (_, x), (yoff, y) in ((args[0], args[1]), (args[1], args[0])):
                if re.search(CTRL_WORD, x):
                    for r in re.finditer(r'(?<![\w.])(\d{4})(?![\w.])', y):
                        add(yoff + r.start(), 'id comparison', r.group(1))
    for m in HELP_RE.finditer(text):
        for i, (off, it) in enumerate(split_top(m.group(2))):
            if i % 2 == 0:
                token(m.start(2) + off, 'help pair', it)
    for m in ROW_RE.finditer(text):
        for r in re.finditer(r'(?<![\w.])(\d{4})(?![\w.])', m.group(1)):
            add(m.start(1) + r.start(), 'constraint row', r.group(1))
    help_spans = [(m.start(), m.end()) for m in HELP_RE.finditer(text)]
    member_spans = []
    for name, typ, off, body, dims in brace_tables(text):
        if 'help' in name.lower() or name in NOT_OURS_TABLES or any(a <= off < b for a, b in help_spans):
            continue
        members = typ if isinstance(typ, list) else tree.members_of(typ, path)
        if TABLE_NAME.search(name):
            names_control = re.search(r'\bIDC_\w+', body) is not None
            for r in re.finditer(r'(?<![\w.])(%s|[A-Za-z_]\w*)(?![\w.(])' % NUMBER, body):
                token(off + r.start(), 'id table %s' % name, r.group(1), names_control)
            continue
        used = used_cols.get(name, set())
        if not members and not used:
            continue
        member_spans.append((off, off + len(body)))
        entries = {}          # column -> [(offset, element text)]
        for roff, row in split_top(body):
            if not row.strip().startswith('{'):
                continue
            inner = roff + row.index('{') + 1
            for i, (eoff, el) in enumerate(split_top(row[row.index('{') + 1:row.rindex('}')])):
                d = re.match(r'\s*\.(\w+)\s*=', el)
                member = d.group(1) if d else (members[i] if members and i < len(members) else None)
                if i in used or member in used or (member and ID_MEMBER.match(member)):
                    skip = d.end() if d else 0
                    col = member if member in used or (member and ID_MEMBER.match(member)) else i
                    entries.setdefault(col, []).append((off + inner + eoff + skip, el[skip:]))
        for col, els in entries.items():
            values = [(o + r.start(), r.group(1)) for o, el in els
                      for r in re.finditer(r'(?<![\w.])(-?\d+|[A-Za-z_]\w*)(?![\w.(])', el)]
            values = [(o, v) for o, v in values if v not in ('0', '-1')]
            named = [v for _, v in values if not v.lstrip('-').isdigit()
                     or v in ('1', '2') or (v.isdigit() and tree.is_ctrl(int(v)))]
            # a member named only id or ids holds control ids when most of its
            # values are (unless the code hands it on as one)
            if (col not in used and isinstance(col, str) and GENERIC_MEMBER.match(col)
                    and 4 * len(named) < 3 * len(values)):
                continue
            for o, v in values:
                token(o, 'id table %s' % name, v)
    # a flat brace list that names controls and holds a bare id beside them
    for m in re.finditer(r'\{([^{}]*)\}', text):
        items = [(o, x.strip()) for o, x in split_top(m.group(1))]
        if any(x.startswith('IDC_') for _, x in items) and not any(
                a <= m.start() < b for a, b in help_spans + member_spans):
            for o, x in items:
                if re.fullmatch(NUMBER, x):
                    add(m.start(1) + o, 'id list', x)
    # constants defined to a control id
    defs = [(m.start(), m.group(1), m.group(2)) for m in
            re.finditer(r'^[ \t]*#[ \t]*define[ \t]+(\w+)[ \t]+\(?(%s)\)?[ \t]*$' % NUMBER, text, re.M)]
    defs += [(m.start(), m.group(1), m.group(2)) for m in
             re.finditer(r'\b(\w+)\s*=\s*(%s)\b(?=\s*[,;})])' % NUMBER, text)]
    for pos, name, num in defs:
        n = int(num)
        if tree.is_ctrl(n) and name not in NOT_OURS and (os.path.basename(path), name) not in NOT_OURS \
                and found_consts is not None:
            found_consts.append((path, line_of(pos), name, n, bool(CONST_NAME.search(name))))
    return found


def files_of(roots):
    for root in roots:
        for d, dirs, files in os.walk(root):
            dirs[:] = sorted(x for x in dirs if not x.startswith(('build', '.', '__')))
            for f in sorted(files):
                if f.endswith(('.cpp', '.h', '.c', '.inc')) and f != 'pdresid.h':
                    yield os.path.join(d, f)


def scan(roots, header):
    idc, idd = load_ids(header)
    tree = Tree(idc, idd)
    texts = {p: open(p, encoding='utf-8', errors='replace').read() for p in files_of(roots)}
    stripped = {p: strip_comments(text) for p, text in texts.items()}
    for p, text in stripped.items():
        tree.learn(text, p)
    tree.learn_includes(texts)
    for _ in range(2):
        for p, text in stripped.items():
            tree.learn_forwarding(text, p)
    bad, consts = [], []
    for p, text in texts.items():
        for line, what, n, _ in scan_text(text, tree, p, consts):
            bad.append('%s:%d: %s uses the literal control id %d' % (p, line, what, n))
    for p, line, name, n, says in consts:
        if n < 1000 and not says:
            continue
        # a constant of a source file counts where that file uses it, one of a header anywhere
        users = tree.used_in.get(name, set())
        if says or (p in users if not p.endswith('.h') else users):
            bad.append('%s:%d: constant %s is defined to the control id %d' % (p, line, name, n))
    return bad


# Each planted file holds one kind of literal id; the check must name its line.
PLANTED = {
    'call': ('void F(HWND h)\n{\n    ShowWindow(GetDlgItem(h, {ID}), SW_HIDE);\n}\n', 3),
    'case': 'int F(int id) { switch (id) {\n case {ID}: return 1; } return 0; }\n',
    'comparison': 'bool F(LONG nId) {\n return nId == {ID}; }\n',
    'help': 'const DWORD kHelpIds[] = {{ID}, 9510, 0, 0};\n',
    'enumerator': 'enum {\n    kIdOk = {ID},\n};\n',
    'constant used as id': 'namespace {\nconst LONG kInfoBox = 1845,\n    kDefault = {ID};\n}\n'
                           'void F(HWND h) { EnableWindow(GetDlgItem(h, kDefault), FALSE); }\n',
    'define': '#define MY_BUTTON {ID}\nvoid F(HWND h) { SetFocus(GetDlgItem(h, MY_BUTTON)); }\n',
    'member initialiser': 'CONSTRCALL c = {\n    .nCtrlId = {ID},\n};\n',
    'pair table': 'void F(HWND h) {\n    static const struct {\n        LONG id, kind;\n    } rows[] = {{1, 1},\n'
                  '                {{ID}, 4}};\n    (void)h;\n}\n',
    'column table': 'void ClipTestCtrlText(HWND hDlg, LONG nCtrlId, int kind, LPCWSTR t, DWORD m);\n'
                    'void F(HWND h) {\n    static const LONG rows[][2] = {{1, 1},\n        {{ID}, 1}};\n'
                    '    for (const auto &r : rows)\n        ClipTestCtrlText(h, r[0], r[1], NULL, 0);\n}\n',
    'struct table': 'struct CapGroup {\n    LONG nCap;\n    LONG ids[7];\n};\nconst CapGroup kCaps[] = {\n'
                    '    {3, {IDC_STAPLE, {ID}}},\n};\n',
    'named table': 'static const LONG kBuiltinCtrls[] = {IDC_BINDING,\n {ID}};\n',
    'id list': 'void F(HWND h) {\n    Hide(h, {IDC_LAYOUT, {ID}});\n}\n',
    'test helper': 'HWND Ctl(HWND page, int id) { return GetDlgItem(page, id); }\n'
                   'TEST(Page, Default) {\n    PdTestClickControl(Ctl(page, {ID}));\n}\n',
    'expected ids': 'TEST(Table, Copies) {\n    EXPECT_EQ(std::vector<LONG>(r->nSubCtrlId, r->nSubCtrlId + 2),\n'
                    '              (std::vector<LONG>{{ID}, 0}));\n}\n',
    'forwarding': 'void FocusItem(int id) { SetFocus(GetDlgItem(h_, id)); }\n'
                  'void G() {\n    FocusItem({ID});\n}\n',
    'own call': 'void AddItem(CONSTRCALL *c, LONG nCtrlId, const char *kw) { }\n'
                'void G(CONSTRCALL *c) {\n    AddItem(c, {ID}, "Staple_op");\n}\n',
}
# Trees of several files: (the files, the file and line the check must name).
# A struct a table names is read in the table's own file and its includes,
# so a namesake elsewhere in the tree, whichever the walk meets first, does
# not hide the table's id column.
NAMESAKE_ONE = 'struct Group { int nField; int ids[3]; };\nconst Group kG[] = {{1, {{ID}, 0, 0}}};\n'
NAMESAKE_TWO = 'struct Group { int nOther; int nCount; };\n'
PLANTED_TREES = {
    'namesake after': ({'a/one.cpp': NAMESAKE_ONE, 'b/two.h': NAMESAKE_TWO}, 'a/one.cpp', 2),
    'namesake before': ({'b/one.cpp': NAMESAKE_ONE, 'a/two.h': NAMESAKE_TWO}, 'b/one.cpp', 2),
    'struct in include': ({'a/group.h': 'struct Group { int nField; int ids[3]; };\n',
                           'a/one.cpp': '#include "group.h"\nconst Group kG[] = {{1, {{ID}, 0, 0}}};\n',
                           'b/group.h': NAMESAKE_TWO}, 'a/one.cpp', 2),
    # the Help button's id is below a thousand
    'small constant': ({'a/one.cpp': 'namespace {\nconst LONG kIdHelp = {HELP};\n}\n'}, 'a/one.cpp', 2),
    'small call': ({'a/one.cpp': 'void F(HWND h)\n{\n    EnableWindow(GetDlgItem(h, {HELP}), FALSE);\n}\n'},
                   'a/one.cpp', 3),
    'small list': ({'a/one.cpp': 'void F(HWND h) {\n    for (int id : {IDOK, IDC_DEFAULT, {HELP}})\n'
                                 '        Hide(h, id);\n}\n'}, 'a/one.cpp', 2),
}
# Each of these uses the number of a control for something else and must pass.
CLEAN = [
    'const DWORD kHelpIds[] = {IDC_DEFAULT, {ID}, 0, 0};\n',                   # a help id of the same number
    'int F(int cp) { return GetDlgItemInt(h, IDC_DEFAULT, 0, 0) + (cp == 1252); }\n',
    '#define CONSTR_ACT_EVALUATE {ID}\nint F(int a) { switch (a) { case CONSTR_ACT_EVALUATE: return 1; } return 0; }\n',
    'static const WORD kPort[2][2] = {{1025, {ID}}, {1031, 1043}};\n',           # bitmap ids
    'const LONG nTrayId = 1001;\nRECTL r = {1000, 1000, {ID}, 1016};\n',
    'struct Row { LONG id; LONG nHelp; };\nconst Row kRows[] = {{IDC_DEFAULT, {ID}}};\n',
    'struct Lang { LONG id; const char *w; };\nconst Lang kLangs[] = {{5, "a"}, {7, "b"}, {9, "c"}, {{ID}, "d"}};\n',
    'BOOL F(HWND h, int x, int y) { return x < y; }\nBOOL G(HWND h) { return F(h, {ID}, 3); }\n',
    # small numbers where the place may mean something else
    'bool F(const PAPERSIZEITEM *r) { return r->nId == {HELP}; }\n',
    'struct Hole { const char *k; int id; };\nconst Hole kPunchIds[] = {{"TwoHoles", 4}, {"ThreeHoles", {HELP}}};\n',
    'struct Case { LONG id; const char *key; };\nconst Case kCases[] = {{1, "Letter"}, {{HELP}, "A4"}};\n',
    'void G() { Bmp b; b.Fill({HELP}); }\n',                                  # no control-id function it sees
    'struct S { LONG nDuplex; };\nvoid G(S *s) { s->nDuplex = {HELP}; }\n',
    'int F(int n) { switch (n) { case {HELP}: return 1; } return 0; }\n',
]
CLEAN_TREES = [
    # a function of the same name with a control id elsewhere in the tree
    {'a/dlg.cpp': 'struct Box { void Fill(int id); };\nvoid Box::Fill(int id) { SetFocus(GetDlgItem(h, id)); }\n',
     'b/draw.cpp': 'void G() { Bmp b; b.Fill({HELP}); }\n'},
]


def selftest(header):
    idc, idd = load_ids(header)
    text = open(header, encoding='utf-8').read()
    planted_id = str(int(re.search(r'^#define\s+IDC_DEFAULT\s+(\d+)', text, re.M).group(1)))
    help_id = str(int(re.search(r'^#define\s+IDC_HELPBUTTON\s+(\d+)', text, re.M).group(1)))

    def fill(body):
        return body.replace('{ID}', planted_id).replace('{HELP}', help_id)

    def plant(d, files):
        for rel, body in files.items():
            os.makedirs(os.path.dirname(os.path.join(d, rel)), exist_ok=True)
            with open(os.path.join(d, rel), 'w') as f:
                f.write(fill(body))
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for name, case in PLANTED.items():
            body, want = case if isinstance(case, tuple) else (case, None)
            body = body.replace('{ID}', planted_id)
            if want is None:
                want = body[:body.index(planted_id)].count('\n') + 1
            d = os.path.join(tmp, name.replace(' ', '-'))
            os.mkdir(d)
            path = os.path.join(d, 'planted.cpp')
            open(path, 'w').write(body)
            found = scan([d], header)
            hit = [f for f in found if f.startswith('%s:%d:' % (path, want))]
            print('%-20s %s' % (name, hit[0][len(tmp) + 1:] if hit else 'MISSED (found %s)' % found))
            ok &= bool(hit)
        for name, (files, where, line) in PLANTED_TREES.items():
            d = os.path.join(tmp, name.replace(' ', '-'))
            plant(d, files)
            found = scan([d], header)
            hit = [f for f in found if f.startswith('%s:%d:' % (os.path.join(d, where), line))]
            print('%-20s %s' % (name, hit[0][len(tmp) + 1:] if hit else 'MISSED (found %s)' % found))
            ok &= bool(hit)
        for i, files in enumerate([{'clean.cpp': body} for body in CLEAN] + CLEAN_TREES):
            d = os.path.join(tmp, 'clean%d' % i)
            plant(d, files)
            found = scan([d], header)
            print('%-20s %s' % ('clean %d' % i, 'ok' if not found else 'FLAGGED: %s' % found))
            ok &= not found
    return 0 if ok else 1


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    header = os.path.join(top, 'driver', 'shared', 'res', 'pdresid.h')
    if argv and argv[0] == '--selftest':
        return selftest(header)
    roots = argv or [os.path.join(top, 'driver'), os.path.join(top, 'tests'), os.path.join(top, 'tools')]
    bad = scan(roots, header)
    for b in bad:
        print(b)
    print('%d literal control ids' % len(bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
