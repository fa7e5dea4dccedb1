#!/usr/bin/env python3
"""The dialog map of docs/architecture.md: for every template of PDDLGRES,
where its pieces live in the tree (template, id, procedure, opener,
control-text table and description section, constraint rows, help pairs,
capability gate, tests).  The map is read from the sources, never kept by
hand: a file moved or a piece renamed changes it.

    dlgmap.py [--root DIR]            print the table
    dlgmap.py [--root DIR] --write    rewrite the marked section of the document
    dlgmap.py [--root DIR] --check    fail when the document's section differs
    dlgmap.py --selftest              a stale or missing section must fail
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

BEGIN = '<!-- dialog map begin -->'
END = '<!-- dialog map end -->'
DOC = 'docs/architecture.md'

OPEN_CALL = re.compile(r'\b(MyDialogBox|DialogBoxParamW|CreateDialogParamW|CreatePanelDialog|OpenPageDialog|OpenMarkDialog|OpenSub|'
                       r'OnFinishing|RunPerPageSubDlg)\s*\(')
FUNC_DEF = re.compile(r'^(?!\s)(?!(?:if|for|while|switch|return|case|else|do)\b)'
                      r'[\w:<>\*&, ]*?\b([A-Za-z_]\w*)\s*\([^;]*$')
CAPS = re.compile(r'(?:caps\.|FEATURECAPS::|\bCAP\(\s*)([bn][A-Z]\w*)')
PROC_NAME = re.compile(r'\b(\w*Proc\w*)\b')
MAX_TESTS = 3
# Tests that name templates without opening a dialog: the check of the
# constraint rows against the templates.
NOT_DIALOG_TESTS = ('tests/constr/rowdialogs.py',)
# The line above a dialog procedure that does not run the page engine
# (RunPageProc) says why: "// A procedure of its own: <reason>".
OWN_REASON = re.compile(r'^//\s*A procedure of its own:\s*(.+?)\s*$')
ENGINE_CALL = re.compile(r'\b(RunPageProc|RunShiftDlgProc|RunPerPageSubDlg)\s*\(')


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def rel(root, path):
    return os.path.relpath(path, root).replace(os.sep, '/')


def short(path):
    """A driver path without its common prefix."""
    for p in ('driver/dproc/', 'driver/'):
        if path.startswith(p):
            return path[len(p):]
    return path


def sources(root, top, exts=('.cpp', '.h')):
    out = []
    for d, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(x for x in dirs if not x.startswith(('.', '__')))
        for f in sorted(files):
            if f.endswith(exts):
                out.append(os.path.join(d, f))
    return out


def templates(root):
    """(id, kind, caption) of every template the expected list names (by its
    name in the resource-id header, or by number)."""
    text = read(os.path.join(root, 'data/rdlg/expected-controls.txt'))
    ids = {n: v for v, n in idd_names(root).items()}
    return [(int(m.group(1)) if m.group(1).isdigit() else ids[m.group(1)], m.group(2), m.group(3))
            for m in re.finditer(r'^T (\w+) (\w+) "([^"]*)"', text, re.M)]


def idd_names(root):
    text = read(os.path.join(root, 'driver/shared/res/pdresid.h'))
    return {int(v): n for n, v in re.findall(r'^#define\s+(IDD_\w+)\s+(\d+)', text, re.M)}


def statements(text):
    """(first line number, text) of each statement, joined over lines."""
    out, buf, start = [], [], 0
    for i, line in enumerate(text.split('\n')):
        code = line.split('//')[0]
        if not buf:
            start = i
        buf.append(code)
        if code.rstrip().endswith((';', '{', '}', ':')) or not code.strip():
            out.append((start, ' '.join(buf)))
            buf = []
    if buf:
        out.append((start, ' '.join(buf)))
    return out


def enclosing_function(lines, at):
    for i in range(at, -1, -1):
        m = FUNC_DEF.match(lines[i])
        if m and not lines[i].rstrip().endswith(';'):
            return m.group(1)
    return None


class Tree:
    def __init__(self, root):
        self.root = root
        self.names = idd_names(root)
        self.ids = {n: i for i, n in self.names.items()}
        self.files = {}
        for top in ('driver',):
            for p in sources(root, top):
                r = rel(root, p)
                if r.startswith(('driver/rdlg/', 'driver/shared/res/')):
                    continue
                self.files[r] = read(p)
        self.tests = {rel(root, p): read(p) for p in sources(root, 'tests', ('.cpp', '.h', '.py'))}
        self.zpds = {rel(root, p): read(p) for p in sources(root, 'data', ('.zpds',))}
        self._alias, self._stmts, self._bodies, self._callers = {}, {}, {}, {}

    # -- procedures and openers ------------------------------------------------
    def ref_ids(self, expr, numbers):
        """Template ids an expression names: IDD_ names, and where allowed
        plain numbers that are template ids."""
        out = {self.ids[n] for n in re.findall(r'\bIDD_\w+\b', expr) if n in self.ids}
        if numbers:
            out |= {int(v) for v in re.findall(r'\b(\d{3,4})\b', expr) if int(v) in self.names}
        return out

    def aliases(self, f):
        """Names in a file that stand for a template, strong (named from
        IDD_ names, or a name that says template: kTemplate = 111) and weak
        (any k-constant whose number is a template id: enum { kFull = 2055 }),
        the weak ones read only where a template is expected."""
        if f in self._alias:
            return self._alias[f]
        text = self.files[f]
        strong, weak = {}, {}
        defs = re.findall(r'\b(\w+)\s*=\s*([^;,{}=]+)(?=[;,}])', text)
        for name, expr in defs:
            if name.startswith('IDD_'):
                continue
            named = re.search(r'Templ|Tmpl|PageId|DlgId', name) and not re.search(r'Width|Height|Size|Help', name)
            ids = self.ref_ids(expr, named)
            if ids:
                strong.setdefault(name, set()).update(ids)
            elif name.startswith('k') and re.fullmatch(r'\s*(\d{3,4})\s*', expr) and int(expr) in self.names:
                weak.setdefault(name, set()).add(int(expr))
        for name, expr in defs:        # tmpl = soft ? kSoftTemplate : kDevTemplate
            for a, ids in list(strong.items()) + list(weak.items()):
                if a != name and re.search(r'\b%s\b' % re.escape(a), expr) and re.search(r'\?|^\s*\w+\s*$', expr):
                    strong.setdefault(name, set()).update(ids)
            call = re.match(r'\s*(\w+)\s*\(', expr)   # tmpl = TemplateOf(type): what it returns
            if call and re.search(r'Templ|Tmpl', name + call.group(1)):
                for ret in re.findall(r'\breturn\b([^;]*);', self.function_body(f, call.group(1))):
                    for a, ids in list(strong.items()) + list(weak.items()):
                        if re.search(r'\b%s\b' % re.escape(a), ret):
                            strong.setdefault(name, set()).update(ids)
                    strong.setdefault(name, set()).update(self.ref_ids(ret, True))
                if not strong.get(name):
                    strong.pop(name, None)
        self._alias[f] = (strong, weak)
        return strong, weak

    def refs_in(self, stmt, f, template_expected):
        strong, weak = self.aliases(f)
        ids = self.ref_ids(stmt, template_expected)
        for a, targets in list(strong.items()) + (list(weak.items()) if template_expected else []):
            if re.search(r'\b%s\b' % re.escape(a), stmt):
                ids |= targets
        return ids

    def statements_of(self, f):
        if f not in self._stmts:
            self._stmts[f] = statements(self.files[f])
        return self._stmts[f]

    def pagedefs(self):
        """template id -> [(file, PAGEDEF name, help array, text table)]."""
        out = {}
        for f, text in self.files.items():
            for m in re.finditer(r'PAGEDEF\s+(\w+)\s*=\s*\{(.*?)\n\};', text, re.S):
                body = m.group(2)
                t = re.search(r'\.nTemplateId\s*=\s*([^,]+),', body)
                if not t:
                    continue
                hlp = re.search(r'\.pHelpIds\s*=\s*(\w+)', body)
                tab = re.search(r'\.nTextTable\s*=\s*(\w+)', body)
                for tid in self.refs_in(t.group(1), f, True):
                    out.setdefault(tid, []).append((f, m.group(1), hlp.group(1) if hlp else None,
                                                    tab.group(1) if tab else None))
        return out

    def openers(self):
        """template id -> [(file, function or None, procedure names, statement)].
        A call of MyDialogBox or one of its wrappers that names the template
        opens it (the function around the call is the opener); a table row
        that pairs a template with a dialog procedure binds the procedure."""
        out = {}
        skip = ('DLGPROC', 'DDProc_DlgProc', 'RunPageProc', 'ForwardPageProc')
        tables = []
        for f, text in self.files.items():
            lines = text.split('\n')
            for ln, st in self.statements_of(f):
                if re.search(r'\bINT_PTR\s+(?:WINAPI|CALLBACK)?\s*\w+\s*\(\s*HINSTANCE|\bPFN_', st):
                    continue
                if OPEN_CALL.search(st):
                    units = [(st, True)]
                else:
                    units = [(g, False) for g in re.findall(r'\{[^{}]*\}', st)]
                for u, call in units:
                    procs = [p for p in PROC_NAME.findall(u) if p not in skip and not p.startswith(('pfn', 'proc'))]
                    if not call and not procs:
                        continue
                    ids = self.refs_in(u, f, True)
                    fn = enclosing_function(lines, ln) if call else None
                    if fn and PROC_NAME.fullmatch(fn):
                        fn = None
                    for t in ids:
                        out.setdefault(t, []).append((f, fn, procs, u))
                    if not call and ids:
                        tab = re.search(r'\b(\w+)\s*(?:\[[^\]]*\])?\s*=\s*\{', st)
                        if tab:
                            tables.append((tab.group(1), ids))
        # A table of templates and procedures: opened by the function that
        # reads the table and calls an opener.
        for name, ids in tables:
            for f, text in self.files.items():
                if not re.search(r'\b%s\b' % name, text):
                    continue
                lines = text.split('\n')
                for ln, st in self.statements_of(f):
                    if OPEN_CALL.search(st):
                        fn = enclosing_function(lines, ln)
                        if fn and re.search(r'\b%s\b' % name, self.function_body(f, fn)):
                            for t in ids:
                                out.setdefault(t, []).append((f, fn, [], st))
        return out

    def pages(self):
        """template id -> 'duicore/sheetstate.cpp' row of the sheet's page list."""
        f = 'driver/duicore/sheetstate.cpp'
        text = self.files.get(f, '')
        return {int(n): f for n in re.findall(r'^\s*\{(\d+),\s*\d+,\s*"Property', text, re.M)}

    def routes(self):
        """template id -> route of PDDEVDEP's DDProcRouteOf."""
        out = {}
        for f, text in self.files.items():
            m = re.search(r'DDROUTE\s+DDProcRouteOf\s*\([^)]*\)\s*\{(.*?)\n\}', text, re.S)
            if not m:
                continue
            pending = []
            for line in m.group(1).split('\n'):
                c = re.match(r'\s*case\s+(\w+)\s*:', line)
                if c:
                    v = c.group(1)
                    pending.append(int(v) if v.isdigit() else self.ids.get(v))
                r = re.findall(r'\bDDROUTE_\w+', line)
                if r and pending:
                    for t in pending:
                        out[t] = (f, sorted(set(r)))
                    pending = []
        return out

    # -- control texts ---------------------------------------------------------
    def text_tables(self):
        """template id -> [(file, table, section)]; CTRLTEXT name -> same."""
        by_id, by_enum = {}, {}
        f = 'driver/dproc/model/uitables.cpp'
        text = self.files.get(f, '')
        sections = re.findall(r'^PD_CTRLTEXT\((\w+),\s*"([^"]*)"\)', self.files.get('driver/dproc/model/ctrltextlist.h', ''),
                              re.M)
        order = re.search(r'g_CtrlTableDefs\[[^\]]*\]\s*=\s*\{(.*?)\n\};', text, re.S)
        order = re.findall(r'ROWS\((\w+)\)', order.group(1)) if order else []
        section_of = {t: sections[i] for i, t in enumerate(order) if i < len(sections)}
        for m in re.finditer(r'CtrlRowDef\s+(\w+)\[\]\s*=\s*\{\s*\{\{(\w+)\}', text):
            table, tid = m.group(1), m.group(2)
            enum, sec = section_of.get(table, (None, None))
            row = (f, table, sec)
            if enum:
                by_enum[enum] = row
            t = int(tid) if tid.lstrip('-').isdigit() else self.ids.get(tid)
            if t and t > 0:
                by_id.setdefault(t, []).append(row)
        f = 'driver/ddproc/ddtables.cpp'
        for m in re.finditer(r'^\s*\{(\d+|IDD_\w+),\s*"(Dlg_\w+)"', self.files.get(f, ''), re.M):
            t = int(m.group(1)) if m.group(1).isdigit() else self.ids.get(m.group(1))
            by_id.setdefault(t, []).append((f, None, m.group(2)))
        return by_id, by_enum

    def section_file(self, section):
        if not section:
            return None
        name = re.split(r'[#:]', section)[0]
        for f, text in sorted(self.zpds.items()):
            if re.search(r'^\[%s\]' % re.escape(name), text, re.M):
                return f
        return None

    # -- constraint rows, tests, gates -----------------------------------------
    def constraint_rows(self):
        f = 'driver/dproc/constraints/constrdefs.cpp'
        out = {}
        for m in re.finditer(r'^\s*\{\{([^}]*)\},', self.files.get(f, ''), re.M):
            for t in re.findall(r'\w+', m.group(1)):
                tid = int(t) if t.isdigit() else self.ids.get(t)
                if tid:
                    out[tid] = out.get(tid, 0) + 1
        return f, out

    def opens_only(self, f, fn, tid):
        """TRUE when fn is an opener of this template alone (a page's
        command handler that opens several dialogs names none of them)."""
        body = self.function_body(f, fn)
        return bool(body) and all(t == tid for t in self.refs_in(body, f, True))

    def tests_of(self, name):
        pat = re.compile(r'\b%s\b' % re.escape(name))
        return sorted(rel_t for rel_t, text in self.tests.items()
                      if name in text and pat.search(text) and rel_t not in NOT_DIALOG_TESTS)

    def tests_calling(self, fn):
        """The tests that name a function of the module without defining
        one of that name themselves (a stand-in module is no test of it)."""
        define = re.compile(r'\b%s\s*\([^;{]*\)\s*\{' % re.escape(fn))
        return [f for f in self.tests_of(fn) if not define.search(self.tests[f])]

    def proc_file(self, proc):
        """The file that defines a dialog procedure."""
        if not hasattr(self, '_procs'):
            self._procs = {}
            for f, text in self.files.items():
                for m in re.finditer(r'^(?:static\s+)?(?:INT_PTR|BOOL|LRESULT)\s+(?:CALLBACK|WINAPI)\s+(\w+)\s*\([^;{]*\)\s*\{',
                                     text, re.M):
                    self._procs.setdefault(m.group(1), f)
        return self._procs.get(proc)

    def own_reason(self, f, proc):
        """None for a procedure that runs the page engine; else the reason
        written above its definition ('' when none is written)."""
        body = self.function_body(f, proc)
        if ENGINE_CALL.search(body):
            return None
        # or through a helper of the same file
        for g in set(re.findall(r'\b([A-Za-z_]\w*)\s*\(', body)):
            if g != proc and ENGINE_CALL.search(self.function_body(f, g)):
                return None
        lines = self.files[f].split('\n')
        for i, line in enumerate(lines):
            if re.match(r'^(?:static\s+)?(?:INT_PTR|BOOL|LRESULT)\s+(?:CALLBACK|WINAPI)\s+%s\s*\(' % re.escape(proc), line):
                j = i - 1
                while j >= 0 and lines[j].startswith('//'):
                    m = OWN_REASON.match(lines[j])
                    if m:
                        return m.group(1)
                    j -= 1
                return ''
        return ''

    def function_body(self, f, fn):
        key = (f, fn)
        if key not in self._bodies:
            self._bodies[key] = self._function_body(f, fn)
        return self._bodies[key]

    def _function_body(self, f, fn):
        """The body of a function defined at the file's top level."""
        text = self.files[f]
        head = re.compile(r'\b%s\s*\([^;{]*\)\s*(?:const\s*)?\{' % re.escape(fn))
        at = text.find(fn)
        while at >= 0:
            line = text.rfind('\n', 0, at) + 1
            if not text[line].isspace():
                m = head.match(text, at)
                if m:
                    end = text.find('\n}', m.end())
                    return text[m.end():end if end >= 0 else len(text)]
            at = text.find(fn, at + 1)
        return ''

    def callers(self, fn):
        """(file, statement with the case label before it, calling function)
        of each call of fn."""
        if fn in self._callers:
            return self._callers[fn]
        out = self._callers[fn] = []
        for f, text in self.files.items():
            if fn not in text:
                continue
            sts = self.statements_of(f)
            lines = text.split('\n')
            for i, (ln, st) in enumerate(sts):
                if fn in st and re.search(r'\b%s\b\s*[,)(]' % re.escape(fn), st) and not re.search(r'\b%s\s*\([^)]*\)\s*\{' % re.escape(fn), st):
                    before = sts[i - 1][1] if i and re.fullmatch(r'\s*case\s+\w+\s*:\s*', sts[i - 1][1]) else ''
                    # A row of a table (a PAGECTRL opener row) speaks for
                    # itself, not for the other rows of its table.
                    row = re.search(r'\{[^{}]*\b%s\b[^{}]*\}' % re.escape(fn), st)
                    if row:
                        st = row.group(0)
                    g = enclosing_function(lines, ln)
                    out.append((f, before + ' ' + st, g if g != fn and not (g and PROC_NAME.fullmatch(g)) else None))
        return out

    def gates(self, f, stmt, fn, depth=2):
        """Capability members checked where the dialog is opened: in the
        opening function, in a row or statement of the same file that names
        the control the opening statement answers (a PAGECTRL row's
        capability included), and so for the callers of the opening function."""
        text = self.files[f]
        found = set()
        if fn and depth == 2:
            # the checks just before the opening statement in its function
            body = self.function_body(f, fn)
            at = body.find(stmt.strip()[:24])
            if at >= 0:
                found |= set(CAPS.findall('\n'.join(body[:at].split('\n')[-12:])))
        if fn and depth:
            for g, st, caller in self.callers(fn):
                found |= self.gates(g, st, caller, depth - 1)
        for tok in set(re.findall(r'\b(?:ID_|IDC_)\w+', stmt)):
            t = re.escape(tok)
            for g in re.findall(r'\{[^{}]*\b%s\b[^{}]*\}' % t, text):
                found |= set(CAPS.findall(g))
            for _, st in self.statements_of(f):
                if tok in st and re.search(r'\b%s\b' % t, st) and not re.search(r'\{[^{}]*\b%s\b' % t, st):
                    found |= set(CAPS.findall(st))
        return found


def cell(items, none='—'):
    items = [i for i in items if i]
    return ', '.join(dict.fromkeys(items)) if items else none


def build_rows(root, missing=None):
    tree = Tree(root)
    defs, opens = tree.pagedefs(), tree.openers()
    pages, routes = tree.pages(), tree.routes()
    tab_by_id, tab_by_enum = tree.text_tables()
    cfile, crows = tree.constraint_rows()
    rows = []
    for tid, kind, caption in templates(root):
        name = tree.names.get(tid, '?')
        rc = 'driver/rdlg/dlg/dlg%d.rc' % tid
        tmpl = 'dlg%d.rc' % tid if os.path.exists(os.path.join(root, rc)) else 'missing'
        procs, openers, helps, gates, tables = [], [], [], set(), []
        pieces = set()  # function names of the procedures and openers
        for f, dname, hlp, tab in defs.get(tid, []):
            procs.append('`%s` %s' % (dname, short(f)))
            if hlp:
                helps.append('`%s` %s' % (hlp, short(f)))
            if tab and tab in tab_by_enum:
                tables.append(tab_by_enum[tab])
        for f, fn, pnames, st in opens.get(tid, []):
            if fn:
                openers.append('`%s` %s' % (fn, short(f)))
                gates |= tree.gates(f, st, fn)
                if re.match(r'Open|Popup_', fn) and tree.opens_only(f, fn, tid):
                    pieces.add(fn)
            for p in pnames:
                pf = tree.proc_file(p)
                if not pf:
                    continue
                why = tree.own_reason(pf, p)
                if why == '' and missing is not None:
                    missing.append('%s %s' % (short(pf), p))
                procs.append('`%s` %s%s' % (p, short(pf), ' (own: %s)' % why if why else ''))
                pieces.add(p)
                if not defs.get(tid):
                    arrays = re.findall(r'\bDWORD\s+(\w*[Hh]elp\w*)\[\w*\]\s*=', tree.files[pf])
                    body = tree.function_body(pf, p)
                    used = [h for h in arrays if re.search(r'\b%s\b' % h, body)] or \
                           [h for h in arrays if str(tid) in h] or arrays
                    for h in used:
                        helps.append('`%s` %s' % (h, short(pf)))
        if tid in pages:
            openers.append('page list %s' % short(pages[tid]))
        if tid in routes:
            f, names = routes[tid]
            procs.append('`DDProcRouteOf` %s' % short(f))
            for r in names:
                for g, text in sorted(tree.files.items()):
                    if g != f and re.search(r'\bcase\s+%s\s*:' % r, text):
                        procs.append('`%s` %s' % (r, short(g)))
        for row in tab_by_id.get(tid, []):
            if row not in tables:
                tables.append(row)
        tcells = []
        for f, table, sec in tables:
            zf = tree.section_file(sec)
            where = '`%s` %s' % (table, short(f)) if table else short(f)
            tcells.append('%s; [%s] %s' % (where, sec, short(zf) if zf else '(none)') if sec else where)
        # Tests that name the template, its procedure or its opener (a
        # test opens a dialog through its opener or hosts its procedure).
        tests = sorted(set(tree.tests_of(name)).union(*(tree.tests_calling(n) for n in sorted(pieces))))
        tcell = ', '.join(t[len('tests/'):] for t in tests[:MAX_TESTS])
        if len(tests) > MAX_TESTS:
            tcell += ' +%d' % (len(tests) - MAX_TESTS)
        rows.append([
            '%d %s' % (tid, kind), '`%s`' % name, tmpl, cell(procs), cell(openers), cell(tcells),
            '%d' % crows[tid] if tid in crows else '—', cell(helps), cell(sorted('`%s`' % g for g in gates)),
            tcell or '—',
        ])
    return rows, cfile


def table(root, missing=None):
    rows, cfile = build_rows(root, missing)
    head = ['template', 'id (`res/pdresid.h`)', 'file (`driver/rdlg/dlg/`)', 'procedure', 'opener',
            'control texts; description section', 'constraint rows (`%s`)' % short(cfile), 'help pairs',
            'capability gate', 'tests (`tests/`)']
    out = ['| ' + ' | '.join(head) + ' |', '|' + '---|' * len(head)]
    for r in rows:
        out.append('| ' + ' | '.join(c.replace('|', '\\|') for c in r) + ' |')
    return '\n'.join(out) + '\n'


def split_doc(text):
    a, b = text.find(BEGIN), text.find(END)
    if a < 0 or b < a:
        return None
    return text[:a + len(BEGIN)], text[a + len(BEGIN):b], text[b:]


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')))
    ap.add_argument('--write', action='store_true')
    ap.add_argument('--check', action='store_true')
    ap.add_argument('--selftest', action='store_true')
    a = ap.parse_args(argv)
    if a.selftest:
        return selftest(a.root)
    missing = []
    t = table(a.root, missing)
    if a.check and missing:
        for m in sorted(set(missing)):
            print('%s: a dialog procedure of its own without "// A procedure of its own: <reason>" above it' % m)
        return 1
    if not (a.write or a.check):
        sys.stdout.write(t)
        return 0
    doc = os.path.join(a.root, DOC)
    parts = split_doc(read(doc))
    if not parts:
        print('%s: no section between %s and %s' % (DOC, BEGIN, END))
        return 1
    want = '\n' + t
    if a.write:
        with open(doc, 'w', encoding='utf-8', newline='\n') as f:
            f.write(parts[0] + want + parts[2])
        return 0
    if parts[1] != want:
        old, new = parts[1].strip().split('\n'), want.strip().split('\n')
        for i in range(max(len(old), len(new))):
            o = old[i] if i < len(old) else '(none)'
            n = new[i] if i < len(new) else '(none)'
            if o != n:
                print('%s: dialog map is stale at row %d\n  document: %s\n  tree:     %s' % (DOC, i, o, n))
                break
        print('regenerate it with: python3 tools/rescheck/dlgmap.py --write')
        return 1
    return 0


def selftest(root):
    """A copy of the pieces the map reads: in step it passes; a moved
    procedure, a stale row or missing markers fail."""
    me = os.path.abspath(__file__)
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for d in ('driver', 'data', 'tests', 'docs'):
            shutil.copytree(os.path.join(root, d), os.path.join(tmp, d),
                            ignore=shutil.ignore_patterns('__pycache__', '*.png', '*.bmp', '*.bin'))

        def run(*args):
            return subprocess.run([sys.executable, me, '--root', tmp] + list(args),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

        def expect(what, rc_ok):
            nonlocal ok
            r = run('--check')
            if (r.returncode == 0) != rc_ok:
                print('selftest: %s: check answered %d\n%s' % (what, r.returncode, r.stdout))
                ok = False

        run('--write')
        expect('a regenerated map', True)
        src = os.path.join(tmp, 'driver/dproc/paperdlg/perpagefinish.cpp')
        os.rename(src, os.path.join(tmp, 'driver/dproc/paperdlg/perpagefinish2.cpp'))
        expect('a moved procedure', False)
        run('--write')
        expect('the map regenerated after the move', True)
        doc = os.path.join(tmp, DOC)
        text = read(doc)
        with open(doc, 'w', encoding='utf-8') as f:
            f.write(text.replace(BEGIN, ''))
        expect('a document without its markers', False)
    print('dlgmap selftest: %s' % ('ok' if ok else 'FAILED'))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
